#pragma once

/// What assistive technology reads of the entry detail beyond what Qt gives its widgets: the read
/// layout's title and painted body offer their text through Qt's text interface (a screen reader reads
/// the entry by character, word and line), and say they are read-only.
namespace vsp::detail {

/// The detail's texts are made by the accessibility factory from the program's start on; calling this
/// keeps their maker in the program (a static library's file nothing calls into is left out).
void installAccessibleText();

} // namespace vsp::detail
