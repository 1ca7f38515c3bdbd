#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace vsp {

/// Work nobody waits for, done on the GUI thread in pieces while its event loop rests: a piece runs only
/// once the loop has rested `restMs` without a break, so an input or a frame waits at most for one
/// piece. The first piece waits for the longer `firstRestMs`: the app has finished starting when its
/// loop first rests that long, and a start measured to that rest is not lengthened.
class IdleTurns final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdleTurns)

public:
    IdleTurns(int firstRestMs, int restMs, QObject* parent = nullptr);

    /// Runs `piece` in turns until it returns false (no work left) or stop() is called; a call while
    /// turns are under way replaces their piece and waits for the first rest again.
    void start(std::function<bool()> piece);
    void stop();
    bool isActive() const { return bool(m_piece); }

Q_SIGNALS:
    /// The piece has said there is no work left.
    void finished();

private:
    void turn();

    const int m_firstRestMs;
    const int m_restMs;
    int m_needMs = 0;
    std::function<bool()> m_piece;
    QTimer m_timer;
    QMetaObject::Connection m_blocking;
};

} // namespace vsp
