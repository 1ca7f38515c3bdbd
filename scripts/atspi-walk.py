#!/usr/bin/python3
"""What a screen reader sees of Vesperlog: starts the app on a journal of marked words, walks its
accessibility tree over AT-SPI as a screen reader does, and lists the controls a keyboard user can
reach without a name or a role. With --locked the journal is locked on launch; then the walk from
the window and every object path a client could guess (ids counting up from 2^31) must give none of
the journal's words.

Run it on a display with an accessibility bus (packages xvfb, dbus, at-spi2-core, python3-pyatspi):
    dbus-run-session -- xvfb-run -a scripts/atspi-walk.py build/src/App/vesperlog [--locked]
Prints what it found; exits 1 when a control has no name or role or a locked journal's word was read.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import uuid

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# Words found nowhere in the app's own texts: a title, a tag, a body and the user's name.
WORDS = ["Heronwatch", "marshland", "reedbeds", "Wilhelmina"]
# The first id Qt hands out, and how many past it a guessing client tries.
FIRST_ID = 2**31
GUESSES = 20000


def write_journal(home):
    """A private home with two entries carrying the words and the settings that name the user."""
    data = os.path.join(home, "data", "Vesperlog")
    config = os.path.join(home, "config", "Vesperlog")
    os.makedirs(data, mode=0o700)
    os.makedirs(config, mode=0o700)
    now = time.time() - 978307200  # seconds since 2001-01-01 UTC
    entries = []
    for i, (title, body, tags) in enumerate(
        [(WORDS[0], WORDS[2] + " at dawn", [WORDS[1]]), ("Second entry", "Plain words", [])]
    ):
        entries.append(
            {
                "id": str(uuid.uuid4()).upper(),
                "title": title,
                "body": body,
                "date": now - 60 * (i + 1),
                "tags": tags,
                "isFavorite": False,
                "type": "Journal",
                "fontDesign": "default",
                "isArchived": False,
                "imageFilenames": [],
                "audioClips": [],
            }
        )
    with open(os.path.join(data, "entries.json"), "w") as f:
        json.dump(entries, f)
    return config


def find_app(timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app and (app.get_name() or "").lower() == "vesperlog" and app.get_child_count() > 0:
                return app
        time.sleep(0.5)
    return None


def states_of(node):
    states = node.get_state_set()
    return {s.value_nick for s in Atspi.StateType.__enum_values__.values() if states.contains(s)}


def walk(node, depth=0):
    """Every object below `node` with its depth (a tree: no object is reached twice)."""
    if depth > 60:
        return
    yield node, depth
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child:
            yield from walk(child, depth + 1)


def texts_of(node):
    texts = [node.get_name() or "", node.get_description() or ""]
    text = node.get_text_iface()
    if text:
        texts.append(Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)) or "")
    value = node.get_value_iface()
    if value:
        texts.append(str(Atspi.Value.get_current_value(value)))
    return "\n".join(texts)


def get(a11y, bus_name, path, prop):
    value = a11y.call_sync(bus_name, path, "org.freedesktop.DBus.Properties", "Get",
                           GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", prop)),
                           GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 2000, None)
    return value.unpack()[0]


def guessed_paths():
    """Name, description and child count of every object path a client could guess, by id."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                          GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None)
    a11y = Gio.DBusConnection.new_for_address_sync(
        reply.unpack()[0],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    names = a11y.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                           None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    bus_name = None
    for name in names:
        try:
            if name.startswith(":") and get(a11y, name, "/org/a11y/atspi/accessible/root", "Name") == "Vesperlog":
                bus_name = name
        except GLib.Error:
            pass
    if not bus_name:
        print("Vesperlog's objects were not found on the accessibility bus")
        return
    found = 0
    for n in range(GUESSES):
        path = "/org/a11y/atspi/accessible/%d" % (FIRST_ID + n)
        got = []
        for prop in ("Name", "Description", "ChildCount"):
            try:
                got.append(str(get(a11y, bus_name, path, prop)))
            except GLib.Error:
                got = None
                break
        if got is not None:
            found += 1
            yield path, "\n".join(got)
    print("guessed %d paths, %d answered" % (GUESSES, found))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    locked = "--locked" in sys.argv[2:]
    home = tempfile.mkdtemp(prefix="vesperlog-atspi-")
    config = write_journal(home)
    with open(os.path.join(config, "Vesperlog.conf"), "w") as f:
        f.write("[General]\nuserName=%s\nhasCompletedOnboarding=true\nautoUpdates=false\n" % WORDS[3])
        if locked:
            f.write("appLockEnabled=true\n")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               VESPERLOG_INSTANCE_NAME="atspi-walk", ASAN_OPTIONS="detect_leaks=0")
    app_process = subprocess.Popen([program], env=env)
    failures = []
    try:
        app = find_app()
        if not app:
            print("Vesperlog did not appear on the accessibility bus")
            return 1
        time.sleep(3)  # the window shows, the list fills
        roles = {}
        unnamed = []
        rows = []
        heard = []
        for node, depth in walk(app):
            role = node.get_role_name()
            if "--tree" in sys.argv[2:]:
                shown = sorted(states_of(node) & {"showing", "focusable", "focused", "checkable", "checked",
                                                  "selected", "read-only", "editable"})
                print("  " * depth + "%s %r %r (%d) %s" % (role, node.get_name(), node.get_description(),
                                                          node.get_child_count(), " ".join(shown)))
            roles[role] = roles.get(role, 0) + 1
            states = states_of(node)
            if role == "list item":
                rows.append((node.get_name(), node.get_description(), sorted(states & {"selected", "focused"})))
            if "focusable" in states and "showing" in states and role not in ("list item", "menu item"):
                if not (node.get_name() or "").strip() or role in ("unknown", "filler", "panel"):
                    unnamed.append("%s %r at depth %d" % (role, node.get_name(), depth))
            if locked:
                texts = texts_of(node)
                heard += ["%s in %s" % (w, role) for w in WORDS if w in texts]
        if not locked:
            # New Entry, opened as a screen reader user would: its controls, and which type is chosen.
            for label in ("New entry", "New Entry"):  # the sidebar's button, then its launcher's row
                for node, depth in list(walk(app)):
                    if (node.get_role_name() == "push button" and node.get_name() == label
                            and "showing" in states_of(node)):
                        Atspi.Action.do_action(node.get_action_iface(), 0)
                        time.sleep(2)
                        break
            for node, depth in walk(app):
                states = states_of(node)
                if "showing" in states and node.get_role_name() == "frame" and node.get_name() == "New Entry":
                    print("New Entry opened")
                if "showing" in states and "checked" in states:
                    print("chosen: %s %r" % (node.get_role_name(), node.get_name()))
                if (node.get_role_name() not in ("list item", "menu item") and "focusable" in states
                        and "showing" in states and not (node.get_name() or "").strip()):
                    unnamed.append("%s %r at depth %d" % (node.get_role_name(), node.get_name(), depth))
        print("roles:", ", ".join("%s %d" % kv for kv in sorted(roles.items())))
        print("list rows: %d" % len(rows))
        for name, description, states in rows[:8]:
            print("  %r / %r %s" % (name, description, states))
        if unnamed:
            failures.append("controls without a name or a role")
            print("reachable controls without a name or a role:")
            for line in unnamed:
                print("  " + line)
        guessed = []
        for path, texts in guessed_paths():
            guessed += ["%s at %s" % (w, path) for w in WORDS if w in texts]
        if not locked:
            # The same guesses read the journal while it is open: the check above can see words.
            print("unlocked: %d of the journal's words read by guessing paths" % len(guessed))
        else:
            heard += guessed
            if heard:
                failures.append("the locked journal's words were read")
                for line in heard:
                    print("  read: " + line)
            else:
                print("locked: no word of the journal was read, walking or guessing paths")
    finally:
        app_process.terminate()
        app_process.wait(10)
    print("FAILED: " + "; ".join(failures) if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
