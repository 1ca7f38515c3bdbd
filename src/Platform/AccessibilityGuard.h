#pragma once

class QAccessibleInterface;
class QObject;

/// What assistive technology is given of the app's widgets, decided in one place. Qt keeps every
/// interface it ever made under an id that any client may ask for (ids count up from 2^31), and makes
/// one the first time anything asks, an event of a widget still being built included: an interface made
/// before a guard existed, or by Qt behind a wrapper, stays readable under its own id. So one factory,
/// installed before the first widget exists, makes every widget's interface itself, and each one answers
/// only after asking isConcealed() on every call.
namespace vsp::accessibility {

/// Makes the interface of one of the app's own widget classes (a painted list, a text view) as
/// `guarded(new Interface(widget), widget)`, or returns null when `object` is none of its kind. Never
/// calls QAccessible::queryAccessibleInterface for `object` itself.
using InterfaceMaker = QAccessibleInterface* (*)(QObject* object);

/// Installs the factory that makes the interface of every widget: the first registered maker's that
/// answers (addInterfaceMaker), else the app's own for the Qt classes the journal shows (labels,
/// buttons, line and text edits, spin boxes, sliders, lists, plain widgets), each behind the guard.
/// Other Qt classes (menus, combo boxes, tables, check boxes of the Settings window) keep Qt's own,
/// unguarded interfaces. Call once the QApplication exists and before the first widget is made (the
/// app's start, a test's main); called again it does nothing.
void installFactory();

/// Adds a maker the factory asks before its own; the interface made is guarded like every other.
/// Makers added later are asked first.
void addInterfaceMaker(InterfaceMaker maker);

/// Sets what decides whether an object is hidden from assistive technology now (the journal under the
/// lock cover); none set: nothing is.
void setConcealment(bool (*concealed)(const QObject* object));
/// Whether `object` is hidden from assistive technology now. Null: false.
bool isConcealed(const QObject* object);

/// guarded() with the way to delete `inner`.
QAccessibleInterface* guardedWith(QAccessibleInterface* inner, QObject* owner, void (*destroy)(QAccessibleInterface*));

/// `inner` behind the guard, judged by `owner`: every call of the result, and of its text, editable
/// text, value and action interfaces, answers nothing while `owner` is concealed (no name, description,
/// value, text, children, relations or actions) and otherwise hands on to `inner`. The result owns
/// `inner`. An interface with no object of its own (a row of a list, owned by its list) is registered
/// by its maker as the result (QAccessible::registerAccessibleInterface), never as `inner`.
template <typename Interface>
QAccessibleInterface* guarded(Interface* inner, QObject* owner)
{
    // Qt's interfaces have protected destructors: the guard deletes through the class made.
    return guardedWith(inner, owner, [](QAccessibleInterface* made) { delete static_cast<Interface*>(made); });
}
/// Whether `iface` is one the guard made.
bool isGuarded(const QAccessibleInterface* iface);

} // namespace vsp::accessibility
