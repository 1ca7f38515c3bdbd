#include "Views/Detail/DetailAccessibility.h"

#include "Platform/AccessibilityGuard.h"
#include "Views/Detail/BodyTextView.h"
#include "Views/Detail/EntryReadPage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>
#include <functional>

namespace vsp::detail {

namespace {

/// A painted or label text that the user reads and cannot change or select: its text through the text
/// interface, no caret and no selection. Lines are the text's own (ended by a line break), not where a
/// long line wraps on screen.
class ReadOnlyTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ReadOnlyTextAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> text)
        : QAccessibleWidget(widget, role),
          m_text(std::move(text))
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = role() != QAccessible::StaticText;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && role() == QAccessible::StaticText) {
            return all();
        }
        return QAccessibleWidget::text(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = all();
        startOffset = std::clamp(startOffset, 0, int(shown.size()));
        endOffset = std::clamp(endOffset, startOffset, int(shown.size()));
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(all().size()); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        }
        return lineAt(offset, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
        }
        int start = 0;
        lineAt(offset, &start, endOffset);
        if (start == 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return lineAt(start - 1, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
        }
        int end = 0;
        lineAt(offset, startOffset, &end);
        if (end >= characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return lineAt(end, startOffset, endOffset);
    }

    // Nothing of it can be selected, and it has no caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    /// The text as shown; nothing while the widget is out of sight (the lock cover hides the columns).
    QString all() const { return widget()->isVisible() ? m_text() : QString(); }

    /// The line holding `offset`, with its line break; the last line when `offset` is past the end.
    QString lineAt(int offset, int* startOffset, int* endOffset) const
    {
        const QString shown = all();
        offset = std::clamp(offset, 0, int(shown.size()));
        const qsizetype before = offset > 0 ? shown.lastIndexOf(u'\n', offset - 1) : -1;
        // A line break ends the line it closes: at its offset, that line is the one meant.
        *startOffset = int(before + 1);
        const qsizetype next = shown.indexOf(u'\n', std::max<qsizetype>(offset, *startOffset));
        *endOffset = next < 0 ? int(shown.size()) : int(next + 1);
        if (offset == shown.size() && offset > 0 && shown.back() == u'\n') {
            *startOffset = *endOffset = offset;
        }
        return shown.mid(*startOffset, *endOffset - *startOffset);
    }

    std::function<QString()> m_text;
};

/// The read layout's title, when `object` is it.
QLabel* readTitle(QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    for (QObject* o = label ? label->parent() : nullptr; o; o = o->parent()) {
        if (auto* page = qobject_cast<EntryReadPage*>(o)) {
            return page->title() == label ? label : nullptr;
        }
    }
    return nullptr;
}

QAccessibleInterface* makeDetailText(QObject* object)
{
    if (auto* body = qobject_cast<BodyTextView*>(object)) {
        return vsp::accessibility::guarded(
            new ReadOnlyTextAccessible(body, QAccessible::EditableText, [body] { return body->shownText(); }), body);
    }
    if (QLabel* title = readTitle(object)) {
        return vsp::accessibility::guarded(
            new ReadOnlyTextAccessible(title, QAccessible::StaticText, [title] { return title->text(); }), title);
    }
    return nullptr;
}

// Registered as the program starts, before any widget exists: an interface made for one of these before
// would be kept by Qt as it was.
const bool g_registered = [] {
    vsp::accessibility::addInterfaceMaker(makeDetailText);
    return true;
}();

} // namespace

void installAccessibleText()
{
    Q_UNUSED(g_registered);
}

} // namespace vsp::detail
