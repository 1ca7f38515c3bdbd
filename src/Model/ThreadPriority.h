#pragma once

namespace vsp {

/// How far below the GUI thread background work runs (Linux niceness, 0…19): the lowest. At 10 a
/// journal write that started with a change still took enough of the processor to stretch the frame
/// that showed the change by milliseconds. A machine kept busy by other programs slows such work more,
/// but loses nothing of it: quitting waits for the journal's last write.
inline constexpr int kBackgroundNiceness = 19;

/// Lowers the calling thread to `kBackgroundNiceness`, once per thread: a GUI thread woken while such a
/// thread has its processor then takes it at once instead of waiting out the other's turn, and the
/// window does not stutter while a photo decodes or the journal is written. On Linux the niceness
/// belongs to the thread; where it cannot be lowered the thread runs as before.
void yieldToGuiThread();

} // namespace vsp
