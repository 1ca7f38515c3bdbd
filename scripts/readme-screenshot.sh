#!/usr/bin/env bash
# Makes docs/images/main-window.png, the README's picture of the main window: a small sample journal in a
# private home, the window drawn by the screenshot tool (`make bench` builds it) on a private Xvfb with
# openbox. `readme-screenshot.sh [build-bench]`.
set -euo pipefail
build_dir=${1:-build-bench}
here=$(cd "$(dirname "$0")/.." && pwd)
home=$(mktemp -d /tmp/vesperlog-shot-XXXXXX)
xvfb_pid=
openbox_pid=
trap 'kill $openbox_pid $xvfb_pid 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home"/{data/Vesperlog,config,state,cache,runtime}
chmod 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
       XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
python3 "$here/scripts/sample-journal.py" "$home/data/Vesperlog/entries.json"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$home/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$home/display")" QT_QPA_PLATFORM=xcb
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
"$build_dir/bench/shell_screenshots" "$here/docs/images/main-window.png" --appearance=dark --section=Journal \
    --select=first --size=1280x760
