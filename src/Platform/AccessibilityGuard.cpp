/*
 * Puts every widget's accessibility interface behind one guard. installFactory() registers
 * guardFactory with Qt once; Qt then calls it whenever it first needs an interface for an object,
 * and it tries the registered makers, newest first, before makeWidgetAccessible. Each interface
 * made this way is a GuardedAccessible that asks isConcealed() on every call. isConcealed() reads
 * the predicate that setConcealment() stored, so a change of that predicate reaches every existing
 * guard at its next call. The maker list, by contrast, is read only when an interface is made.
 */
#include "Platform/AccessibilityGuard.h"

#include "Platform/WidgetAccessibles.h"

#include <QAccessible>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace vsp::accessibility {

namespace {

// The predicate set by setConcealment(); while null, isConcealed() is false for every object.
bool (*g_concealed)(const QObject*) = nullptr;

// A function-local static, built at its first call, so makers can be added before anything else in
// this file has run.
QList<InterfaceMaker>& makers()
{
    static QList<InterfaceMaker> list;
    return list;
}

/// An interface that asks, on every call, whether its owner is concealed, and then answers nothing.
/// It carries the text, editable text, value and action interfaces itself, so that one of them kept
/// by a client from before the lock is guarded too; the others of `inner` (an image, a table) are not
/// handed out.
class GuardedAccessible final : public QAccessibleInterface,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface,
                                public QAccessibleValueInterface,
                                public QAccessibleActionInterface {
public:
    // m_owner is a QPointer: once the owner is destroyed it reads null and concealed() is true, so
    // the guard then answers nothing. The guard owns `inner` from here on.
    GuardedAccessible(QAccessibleInterface* inner, QObject* owner, void (*destroy)(QAccessibleInterface*))
        : m_inner(inner),
          m_owner(owner),
          m_destroy(destroy)
    { }
    // `inner` is deleted through the deleter passed in, which knows its real class.
    ~GuardedAccessible() override { m_destroy(m_inner); }
    Q_DISABLE_COPY_MOVE(GuardedAccessible)

    bool isValid() const override { return m_inner->isValid(); }
    // object(), window(), parent(), role(), isValid() and the colours hand on even while
    // concealed; the calls that give text, geometry, children, relations, state or sub-interfaces
    // are the ones blanked.
    QObject* object() const override { return m_inner->object(); }
    QWindow* window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        // No relations while concealed, so no labelled-by or similar link leads a client to other
        // widgets.
        return concealed() ? QList<QPair<QAccessibleInterface*, QAccessible::Relation>>() : m_inner->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return concealed() ? nullptr : m_inner->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return concealed() ? nullptr : m_inner->childAt(x, y);
    }
    QAccessibleInterface* parent() const override { return m_inner->parent(); }
    QAccessibleInterface* child(int index) const override { return concealed() ? nullptr : m_inner->child(index); }
    int childCount() const override { return concealed() ? 0 : m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return concealed() ? -1 : m_inner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return concealed() ? QString() : m_inner->text(t); }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (!concealed()) {
            m_inner->setText(t, text);
        }
    }
    // An empty rect while concealed, so neither position nor size is reported.
    QRect rect() const override { return concealed() ? QRect() : m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override
    {
        // Inner flags are kept, but while concealed the widget is marked invisible and is reported
        // as neither focused nor selected.
        QAccessible::State state = m_inner->state();
        if (concealed()) {
            state.invisible = true;
            state.focused = false;
            state.selected = false;
        }
        return state;
    }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Inner support is checked first, so the guard never claims an interface that `inner`
        // lacks, such as text on a button without it.
        if (concealed() || !m_inner->interface_cast(type)) {
            return nullptr;
        }
        // `this` is handed out rather than inner's interface, so a client that keeps the pointer
        // still passes through concealed() on every later call. Any other type, such as an image
        // or a table, is always null.
        switch (type) {
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::ValueInterface: return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
        default: return nullptr;
        }
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The outputs are set to 0 first, so a concealed or text-less widget reports an empty
        // selection instead of leaving the caller's values unset.
        if (QAccessibleTextInterface* t = textInner()) {
            t->selection(selectionIndex, startOffset, endOffset);
        }
    }
    int selectionCount() const override { return textInner() ? textInner()->selectionCount() : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        if (QAccessibleTextInterface* t = textInner()) {
            t->addSelection(startOffset, endOffset);
        }
    }
    void removeSelection(int selectionIndex) override
    {
        if (QAccessibleTextInterface* t = textInner()) {
            t->removeSelection(selectionIndex);
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (QAccessibleTextInterface* t = textInner()) {
            t->setSelection(selectionIndex, startOffset, endOffset);
        }
    }
    int cursorPosition() const override { return textInner() ? textInner()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (QAccessibleTextInterface* t = textInner()) {
            t->setCursorPosition(position);
        }
    }
    QString text(int startOffset, int endOffset) const override
    {
        return textInner() ? textInner()->text(startOffset, endOffset) : QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        *start = *end = -1;
        // start and end stay -1 when concealed: no text at that offset.
        return textInner() ? textInner()->textBeforeOffset(offset, type, start, end) : QString();
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        *start = *end = -1;
        return textInner() ? textInner()->textAfterOffset(offset, type, start, end) : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        *start = *end = -1;
        return textInner() ? textInner()->textAtOffset(offset, type, start, end) : QString();
    }
    int characterCount() const override { return textInner() ? textInner()->characterCount() : 0; }
    QRect characterRect(int offset) const override
    {
        return textInner() ? textInner()->characterRect(offset) : QRect();
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // -1 means no character is at that point.
        return textInner() ? textInner()->offsetAtPoint(point) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        if (QAccessibleTextInterface* t = textInner()) {
            t->scrollToSubstring(startIndex, endIndex);
        }
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        // The range defaults to the empty one at `offset` when nothing is asked of `inner`.
        return textInner() ? textInner()->attributes(offset, startOffset, endOffset) : QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        if (QAccessibleEditableTextInterface* e = editInner()) {
            e->deleteText(startOffset, endOffset);
        }
    }
    void insertText(int offset, const QString& text) override
    {
        if (QAccessibleEditableTextInterface* e = editInner()) {
            e->insertText(offset, text);
        }
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (QAccessibleEditableTextInterface* e = editInner()) {
            e->replaceText(startOffset, endOffset, text);
        }
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override { return valueInner() ? valueInner()->currentValue() : QVariant(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (QAccessibleValueInterface* v = valueInner()) {
            v->setCurrentValue(value);
        }
    }
    QVariant maximumValue() const override { return valueInner() ? valueInner()->maximumValue() : QVariant(); }
    QVariant minimumValue() const override { return valueInner() ? valueInner()->minimumValue() : QVariant(); }
    QVariant minimumStepSize() const override { return valueInner() ? valueInner()->minimumStepSize() : QVariant(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override { return actionInner() ? actionInner()->actionNames() : QStringList(); }
    QString localizedActionName(const QString& name) const override
    {
        return actionInner() ? actionInner()->localizedActionName(name) : QString();
    }
    QString localizedActionDescription(const QString& name) const override
    {
        return actionInner() ? actionInner()->localizedActionDescription(name) : QString();
    }
    void doAction(const QString& name) override
    {
        if (QAccessibleActionInterface* a = actionInner()) {
            a->doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return actionInner() ? actionInner()->keyBindingsForAction(name) : QStringList();
    }

private:
    // Checked afresh on every call: concealment can begin or end at any moment, for example as the
    // lock cover comes and goes.
    bool concealed() const { return !m_owner || isConcealed(m_owner); }
    // Each inner getter checks concealment before reaching `inner`, so every sub-interface method
    // goes through it too.
    QAccessibleTextInterface* textInner() const { return concealed() ? nullptr : m_inner->textInterface(); }
    QAccessibleEditableTextInterface* editInner() const
    {
        return concealed() ? nullptr : m_inner->editableTextInterface();
    }
    QAccessibleValueInterface* valueInner() const { return concealed() ? nullptr : m_inner->valueInterface(); }
    QAccessibleActionInterface* actionInner() const { return concealed() ? nullptr : m_inner->actionInterface(); }

    // Owned, and freed only through m_destroy.
    QAccessibleInterface* m_inner;
    QPointer<QObject> m_owner;
    void (*m_destroy)(QAccessibleInterface*);
};

// The class name Qt passes is ignored. A non-widget gets null, so this factory makes nothing for
// it.
QAccessibleInterface* guardFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    const QList<InterfaceMaker>& list = makers();
    // Walked from the back, so the maker added last is asked first. With A then B added, B
    // decides, and A is asked only when B returns null.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (QAccessibleInterface* made = (*it)(object)) {
            // The check runs only in debug builds. In release builds an unguarded interface from a
            // maker is returned as it is.
            Q_ASSERT_X(isGuarded(made), "vsp::accessibility", "a maker's interface must come from guarded()");
            return made;
        }
    }
    // No maker claimed the widget, so the app's own interfaces for Qt's widget classes are used.
    return makeWidgetAccessible(static_cast<QWidget*>(object));
}

} // namespace

void installFactory()
{
    // A local static initialised by a lambda: the factory is installed at the first call only,
    // even when calls race.
    static const bool installed = [] {
        QAccessible::installFactory(guardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void addInterfaceMaker(InterfaceMaker maker)
{
    // A maker added twice keeps its first place. Adding A, B, then A again leaves the list as A,
    // B, so B is still asked first.
    if (!makers().contains(maker)) {
        makers().append(maker);
    }
}

// The predicate is a plain function pointer; null conceals nothing.
void setConcealment(bool (*concealed)(const QObject*))
{
    g_concealed = concealed;
}

bool isConcealed(const QObject* object)
{
    // A null object and a missing predicate both give false without calling anything.
    return object && g_concealed && g_concealed(object);
}

QAccessibleInterface* guardedWith(QAccessibleInterface* inner, QObject* owner, void (*destroy)(QAccessibleInterface*))
{
    // The caller gets the guard, not `inner`; an interface with no object of its own is registered
    // under the guard.
    return new GuardedAccessible(inner, owner, destroy);
}

bool isGuarded(const QAccessibleInterface* iface)
{
    // True only for objects of this file's guard class; any other interface, or null, gives false.
    return dynamic_cast<const GuardedAccessible*>(iface) != nullptr;
}

} // namespace vsp::accessibility
