#pragma once

/// What assistive technology reads of the entry detail beyond what Qt gives its widgets: the read
/// layout's title and painted body offer their text through Qt's text interface (a screen reader reads
/// the entry by character, word and line), and say they are read-only.
namespace vsp::detail {

/// Installs the detail's interface factory once. Qt asks the factories installed last first: a guard over
/// every widget's interface (the lock cover's) is installed after this one, so that it is asked first and
/// wraps the interfaces this factory makes.
void installAccessibleText();

} // namespace vsp::detail
