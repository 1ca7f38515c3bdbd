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

} // namespace vsp
