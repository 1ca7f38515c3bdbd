#include "Model/IdleTurns.h"

#include "Model/ThreadPriority.h"

#include <QAbstractEventDispatcher>

namespace vsp {

IdleTurns::IdleTurns(int firstRestMs, int restMs, QObject* parent)
    : QObject(parent),
      m_firstRestMs(firstRestMs),
      m_restMs(restMs)
{
    m_timer.setSingleShot(true);
    // Never early: a coarse timer may fire a twentieth of its interval before the rest is long enough.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IdleTurns::turn);
}

void IdleTurns::start(std::function<bool()> piece)
{
    stop();
    m_piece = std::move(piece);
    m_needMs = m_firstRestMs;
    // The wait starts anew each time the loop goes to rest: the timer ends only a rest of the full
    // length, never one cut short by something else, which it would otherwise break into two.
    m_blocking = connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { m_timer.start(m_needMs); });
}

void IdleTurns::stop()
{
    m_piece = nullptr;
    m_timer.stop();
    disconnect(m_blocking);
}

void IdleTurns::turn()
{
    if (!m_piece) {
        return;
    }
    // Due amid work the loop did without going to rest (a nested loop's events): not a rest.
    if (guiRestBeforeNowMs() + 1 < m_needMs) {
        return;
    }
    const bool more = m_piece();
    if (!m_piece) {
        // Stopped from within the piece.
        return;
    }
    if (!more) {
        stop();
        Q_EMIT finished();
        return;
    }
    m_needMs = m_restMs;
}

} // namespace vsp
