#include "common/WindowInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace {

/// `c` typed into `target` as an input method gives text, without a key. Before Xlib's headers, whose
/// macros take the names of Qt's event types.
void sendTextEvent(QWidget* target, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vsp::bench {

namespace {

/// The bench's own connection to the app's X server, or null where the app does not run on X11.
Display* display()
{
    static Display* const d = []() -> Display* {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            return nullptr;
        }
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        Display* opened = XOpenDisplay(nullptr);
        if (opened && !XTestQueryExtension(opened, &event, &error, &major, &minor)) {
            XCloseDisplay(opened);
            opened = nullptr;
        }
        return opened;
    }();
    return d;
}

KeySym keySymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return XK_a + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return XK_0 + (key - Qt::Key_0);
    }
    switch (key) {
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Tab: return XK_Tab;
    default: return NoSymbol;
    }
}

/// Sends `sym`, pressing Shift for it where the keyboard map has it on the shifted level only, and
/// the modifiers around it. False when the keyboard map has no key for it.
bool sendKeySym(Display* d, KeySym sym, Qt::KeyboardModifiers modifiers)
{
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) {
        return false;
    }
    if (XkbKeycodeToKeysym(d, code, 0, 0) != sym) {
        modifiers |= Qt::ShiftModifier;
    }
    std::vector<KeyCode> held;
    if (modifiers & Qt::ControlModifier) {
        held.push_back(XKeysymToKeycode(d, XK_Control_L));
    }
    if (modifiers & Qt::ShiftModifier) {
        held.push_back(XKeysymToKeycode(d, XK_Shift_L));
    }
    if (modifiers & Qt::AltModifier) {
        held.push_back(XKeysymToKeycode(d, XK_Alt_L));
    }
    for (const KeyCode m : held) {
        XTestFakeKeyEvent(d, m, True, CurrentTime);
    }
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m) {
        XTestFakeKeyEvent(d, *m, False, CurrentTime);
    }
    XFlush(d);
    return true;
}

} // namespace

bool windowSystemInput()
{
    return display() != nullptr;
}

void sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    Display* d = display();
    const KeySym sym = keySymOf(key);
    if (!d || sym == NoSymbol || !sendKeySym(d, sym, modifiers)) {
        QTest::keyClick(target, key, modifiers);
    }
}

void sendText(QWidget* target, const QString& text)
{
    Display* d = display();
    for (const QChar c : text) {
        // Latin-1 characters have key symbols of their own code; others Unicode's (0x01000000 + code).
        const KeySym sym = c.unicode() < 0x100 ? KeySym(c.unicode()) : KeySym(0x01000000 + c.unicode());
        if (!d || !sendKeySym(d, sym, Qt::NoModifier)) {
            // A character the keyboard map has no key for: its text, as an input method would give it.
            sendTextEvent(target, c);
        }
    }
}

void sendClick(QWidget* target, QPoint pos)
{
    Display* d = display();
    if (!d) {
        QTest::mouseClick(target, Qt::LeftButton, {}, pos);
        return;
    }
    // The server's screen is in device pixels.
    const QPoint global = target->mapToGlobal(pos) * target->devicePixelRatioF();
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(d, Button1, True, CurrentTime);
    XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    XFlush(d);
}

} // namespace vsp::bench
