#pragma once

class QAccessibleInterface;
class QWidget;

namespace vsp::accessibility {

/// The app's own interface, behind the guard, for a widget of a Qt class the journal shows (a plain
/// widget, label, button, line or text edit, spin box, slider, scroll area, splitter, stacked widget,
/// single-column list), made the way Qt's own are but without Qt's cache ever holding an unguarded one.
/// Null for the classes left to Qt (menus, combo boxes, tables, trees, check boxes, group boxes, dialogs).
/// A painted widget may give its role in the property "accessibleRole" (an int of QAccessible::Role),
/// and one that is one choice of several its chosen state in "accessibleChecked" (a bool; it is then
/// checkable, and a button's action toggles); a painted control pressed by a key gives the key in
/// "accessiblePressKey" (an int of Qt::Key), which its press action sends.
///
/// A list's rows are items (role ListItem): name the model's Qt::AccessibleTextRole (else its
/// Qt::DisplayRole), description its Qt::AccessibleDescriptionRole, selected as the view's selection
/// model says and focused when also the view's current index while the view has the keyboard focus.
QAccessibleInterface* makeWidgetAccessible(QWidget* widget);

} // namespace vsp::accessibility
