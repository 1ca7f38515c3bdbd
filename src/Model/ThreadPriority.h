#pragma once

namespace vsp {

/// How far below the GUI thread background work runs (Linux niceness, 0…19).
inline constexpr int kBackgroundNiceness = 10;

/// Lowers the calling thread to `kBackgroundNiceness`, once per thread: a GUI thread woken while such a
/// thread has its processor then takes it at once instead of waiting out the other's turn, and the
/// window does not stutter while a photo decodes or the journal is written. On Linux the niceness
/// belongs to the thread; where it cannot be lowered the thread runs as before.
void yieldToGuiThread();

} // namespace vsp
