#pragma once

class QObject;

/// What assistive technology may learn of the journal while the lock cover is up. Walking down from the
/// window reaches only the cover (ContentView's own interface); these two close the other ways in:
/// - an update handler in front of the platform's drops every event whose source lies under a raised
///   cover (a focus, state, text or table change of a hidden widget), so no client is handed an object
///   to climb from; the rest goes on to the handler installed before it, or to the platform;
/// - the accessibility guard (Platform/AccessibilityGuard.h) is told that what lies under a raised
///   cover is concealed: the interface of every widget under a ContentView's columns, and of every row
///   of its lists, whether held from before the lock or looked up by its id, gives no name,
///   description, value or text, no children or relations and none of its text, value or action
///   interfaces while the cover is up.
namespace vsp::cover {

/// Installs both once (ContentView does, before its interfaces are asked for; the app installs the
/// guard's factory itself at its start). Called again, it puts
/// the handler back in front of whatever handler is installed now and hands events on to that one.
void installAccessibilityGuard();

/// Whether the object lies under a ContentView whose cover is up: inside it and not the cover itself
/// nor anything on it.
bool liesUnderCover(const QObject* object);

} // namespace vsp::cover
