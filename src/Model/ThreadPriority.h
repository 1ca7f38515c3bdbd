#pragma once

namespace vsp {

/// The niceness of background work (Linux, 0…19): the lowest, for where the idle class is not offered.
/// At 10 a journal write that started with a change still took the GUI thread's processor for
/// milliseconds while the change was being drawn. A machine kept busy by other programs slows such work
/// more, but loses nothing of it: quitting waits for the journal's last write.
inline constexpr int kBackgroundNiceness = 19;

/// Puts the calling thread in Linux's idle scheduling class and at `kBackgroundNiceness`, once per
/// thread: such a thread runs on processors the GUI thread leaves free and never takes one from it, so
/// the window does not stutter while a photo decodes or the journal is written. On Linux both belong to
/// the thread; where neither can be changed the thread runs as before.
void yieldToGuiThread();

/// The longest a piece of background work waits for the GUI thread to rest: about a frame.
inline constexpr int kGuiRestWaitMs = 16;

/// Called on the GUI thread as it starts handling something (an input, a timer, a frame) and as it is
/// about to rest: background work keeps out of the way in between.
void guiThreadBusy();
void guiThreadResting();

/// Called between the pieces of background work that would otherwise run beside the GUI thread: waits
/// while the GUI thread handles an input or draws a frame, at most `kGuiRestWaitMs` from when it started.
/// Even in the idle class a thread woken on the GUI thread's processor can be given it for a scheduler
/// tick (4 ms) once the GUI thread is preempted by anything. Returns at once while the GUI thread rests,
/// where nothing reported on it, and on the GUI thread itself.
void waitForGuiRest();

/// On the GUI thread, as it handles something: how long its event loop had rested before, in ms. 0 when
/// other work came first in this stretch (it began more than a millisecond ago); a very long rest where
/// the loop's rests and work are not reported (a test without the app).
double guiRestBeforeNowMs();

} // namespace vsp
