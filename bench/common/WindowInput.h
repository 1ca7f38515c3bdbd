#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

/// Inputs as a user's: on X11 they are sent through the X server (XTest), so each travels the way a
/// real key or click does, from the server's socket through Qt's event handling; elsewhere (the
/// offscreen platform) they go to the widget through QTest.
namespace vsp::bench {

/// True when inputs go through the X server.
bool windowSystemInput();

/// Presses and releases `key` with `modifiers`, for whichever window has the keyboard (`target` takes
/// it where inputs do not go through the X server).
void sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// Types `text`, one key a character.
void sendText(QWidget* target, const QString& text);

/// Clicks the left button at `pos` in `target`.
void sendClick(QWidget* target, QPoint pos);

} // namespace vsp::bench
