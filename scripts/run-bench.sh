#!/usr/bin/env bash
# Runs every benchmark program on generated journals of 1,000, 10,000 and 50,000 entries; the app
# benchmark twice at each size, on a diary journal and on one of long entries.
#
# The windows are real ones, as a user has them: on a private Xvfb display with the openbox window manager,
# on Qt's xcb platform (QT_QPA_PLATFORM=offscreen runs them offscreen instead, which leaves out drawing to
# the X server). Both are started here and stopped by their process ids.
set -euo pipefail
build_dir=${1:-build-bench}
runtime=$(mktemp -d /tmp/vesperlog-bench-rt-XXXXXX)
# shellcheck source=sound-server.sh
source "$(dirname "$0")/sound-server.sh"
xvfb_pid=
openbox_pid=
stop_display() {
    [[ -n "$openbox_pid" ]] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    return 0
}
trap 'stop_sound_server; stop_display; rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
start_sound_server "$runtime/sound"

if [[ "${QT_QPA_PLATFORM:-xcb}" == xcb ]]; then
    # The first free display number: Xvfb writes it to the descriptor it is given once it listens.
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$runtime/display" ]] && break
        sleep 0.1
    done
    number=$(head -n 1 "$runtime/display")
    [[ -n "$number" ]] || { echo "Vesperlog: starting Xvfb failed — $(tail -n 1 "$runtime/xvfb.log")" >&2; exit 1; }
    export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
    openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
    openbox_pid=$!
    # The window manager owns the screen once it has set its supporting-window property.
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
for program in "$build_dir"/bench/bench_*; do
    [[ -f "$program" && -x "$program" ]] || continue
    # VESPERLOG_BENCH_PROGRAMS="bench_app bench_store" runs only those.
    [[ -z "${VESPERLOG_BENCH_PROGRAMS:-}" || " $VESPERLOG_BENCH_PROGRAMS " == *" $(basename "$program") "* ]] || continue
    mixes=("")
    [[ $(basename "$program") == bench_app ]] && mixes=(${VESPERLOG_BENCH_MIXES:-diary long})
    for size in ${VESPERLOG_BENCH_SIZES:-1000 10000 50000}; do
        for mix in "${mixes[@]}"; do
            echo "== $(basename "$program") --journal-size=$size${mix:+ --mix=$mix}"
            "$program" --journal-size="$size" ${mix:+--mix="$mix"}
        done
    done
done
