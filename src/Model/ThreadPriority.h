#pragma once

namespace vsp {

/// The longest a piece of background work waits for the GUI thread to rest: about a frame.
inline constexpr int kGuiRestWaitMs = 16;

/// Called on the GUI thread as it starts handling something (an input, a timer, a frame) and as it is
/// about to rest: background work keeps out of the way in between.
void guiThreadBusy();
void guiThreadResting();

/// Called between the pieces of background work that would otherwise run beside the GUI thread: waits
/// while the GUI thread handles an input or draws a frame, at most `kGuiRestWaitMs` from when it started.
/// Background threads run at normal priority, so work that must finish (a save before the app ends)
/// finishes on a busy machine too; pausing between short pieces is what keeps them off the GUI thread's
/// processor while it draws. Returns at once while the GUI thread rests, where nothing reported on it,
/// and on the GUI thread itself.
void waitForGuiRest();

/// On the GUI thread, as it handles something: how long its event loop had rested before, in ms. 0 when
/// other work came first in this stretch (it began more than a millisecond ago); a very long rest where
/// the loop's rests and work are not reported (a test without the app).
double guiRestBeforeNowMs();

} // namespace vsp
