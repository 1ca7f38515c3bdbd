/*
 * Builds the accessible interfaces the app uses instead of Qt's for plain widgets, labels,
 * buttons, text fields, sliders and single-column lists. makeWidgetAccessible picks the class from
 * the widget's type and wraps each new interface with guarded. For the classes it leaves to Qt it
 * returns null. WidgetAccessible fills what Qt's base leaves empty, using the widget's own state
 * and the properties "accessibleRole", "accessibleChecked" and "accessiblePressKey".
 * SliderAccessible and TextFieldAccessible add the value, text and editable-text interfaces on top
 * of it. ListAccessible makes one ListRowAccessible per model row on demand and registers it with
 * QAccessible, keeping its id under a persistent index so a row keeps one interface until the
 * model drops it.
 */
#include "Platform/WidgetAccessibles.h"

#include "Platform/AccessibilityGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <utility>

namespace vsp::accessibility {

namespace {

/// A button's text without its mnemonic marks ("&Save" reads "Save", "&&" one "&").
QString withoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // Each "&" that has a character after it is dropped and that character kept, so "&Save" gives
    // "Save" and "a&&b" gives "a&b". A lone "&" at the very end is kept, because the test needs i
    // + 1 in range.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        plain.append(text[i]);
    }
    return plain;
}

/// Any widget as Qt describes it, with what its class adds: the role, a label's or a button's text as
/// its name, a field's or a slider's value, the checked, read-only and password states, and a button's
/// press and toggle actions.
class WidgetAccessible : public QAccessibleWidget {
public:
    explicit WidgetAccessible(QWidget* widget) : QAccessibleWidget(widget) { }
    ~WidgetAccessible() override = default;
    Q_DISABLE_COPY_MOVE(WidgetAccessible)

    QAccessible::Role role() const override
    {
        QWidget* w = widget();
        // A value set in "accessibleRole" wins over every class test below; any int is cast to a
        // role without checking.
        if (const QVariant set = w->property("accessibleRole"); set.isValid()) {
            return QAccessible::Role(set.toInt());
        }
        // A label with no text but a pixmap reads as a graphic; one with text, or with neither,
        // reads as static text.
        if (const auto* label = qobject_cast<QLabel*>(w)) {
            return label->text().isEmpty() && !label->pixmap().isNull() ? QAccessible::Graphic
                                                                        : QAccessible::StaticText;
        }
        if (qobject_cast<QAbstractButton*>(w)) {
            return QAccessible::Button;
        }
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            return QAccessible::EditableText;
        }
        if (qobject_cast<QAbstractSpinBox*>(w)) {
            return QAccessible::SpinBox;
        }
        // A scroll bar is also a QAbstractSlider, so this test must come before the slider test or
        // every scroll bar would report Slider.
        if (qobject_cast<QScrollBar*>(w)) {
            return QAccessible::ScrollBar;
        }
        if (qobject_cast<QAbstractSlider*>(w)) {
            return QAccessible::Slider;
        }
        if (qobject_cast<QSplitterHandle*>(w)) {
            return QAccessible::Grip;
        }
        if (qobject_cast<QSplitter*>(w)) {
            return QAccessible::Splitter;
        }
        if (qobject_cast<QStackedWidget*>(w)) {
            return QAccessible::LayeredPane;
        }
        return w->isWindow() ? QAccessible::Window : QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        QWidget* w = widget();
        // Qt's own text (such as an accessible name or description set on the widget) is kept;
        // each branch below only fills an empty result.
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            if (const auto* label = qobject_cast<QLabel*>(w)) {
                // Plain text, or auto text that does not look rich, is read as it is; anything
                // else goes through an HTML fragment so its tags are not read aloud.
                text = label->textFormat() == Qt::PlainText
                               || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()))
                           ? label->text()
                           : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
            } else if (const auto* button = qobject_cast<QAbstractButton*>(w)) {
                // A button without text, such as an icon-only one, falls back to its tooltip.
                text = button->text().isEmpty() ? button->toolTip() : withoutMnemonic(button->text());
            } else if (const auto* line = qobject_cast<QLineEdit*>(w)) {
                // An unnamed field takes its placeholder as its name; the Description branch gives
                // it only to fields that already have a name, so the prompt is never read twice.
                text = line->placeholderText();
            } else if (const auto* edit = qobject_cast<QTextEdit*>(w)) {
                text = edit->placeholderText();
            }
        } else if (t == QAccessible::Value && text.isEmpty()) {
            text = valueText();
        } else if (t == QAccessible::Description && text.isEmpty()) {
            // A named field's placeholder (a writing prompt) says what to put in it.
            if (const auto* line = qobject_cast<QLineEdit*>(w); line && !w->accessibleName().isEmpty()) {
                text = line->placeholderText();
            } else if (const auto* edit = qobject_cast<QTextEdit*>(w); edit && !w->accessibleName().isEmpty()) {
                text = edit->placeholderText();
            }
        } else if (t == QAccessible::Description && Qt::mightBeRichText(text)) {
            // A tooltip kept exact as rich text (vsp::plainToolTip) is read as the words it shows.
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        QWidget* w = widget();
        // A painted choice (a type, a mood, a font design, a section) is checked while chosen.
        const QVariant chosen = w->property("accessibleChecked");
        // The property makes any widget checkable, not just buttons; for a button it also
        // overrides isChecked below.
        if (chosen.isValid()) {
            state.checkable = true;
            state.checked = chosen.toBool();
        }
        if (const auto* button = qobject_cast<QAbstractButton*>(w)) {
            state.checkable = state.checkable || button->isCheckable();
            state.checked = chosen.isValid() ? chosen.toBool() : button->isChecked();
            // Pressed follows isDown, which is true while the button is held.
            state.pressed = button->isDown();
            if (const auto* push = qobject_cast<QPushButton*>(w)) {
                state.defaultButton = push->isDefault();
            }
        } else if (const auto* line = qobject_cast<QLineEdit*>(w)) {
            state.readOnly = line->isReadOnly();
            state.editable = !line->isReadOnly();
            // Every echo mode but Normal counts as a password field, including NoEcho.
            state.passwordEdit = line->echoMode() != QLineEdit::Normal;
            state.selectableText = true;
        } else if (const auto* edit = qobject_cast<QTextEdit*>(w)) {
            state.readOnly = edit->isReadOnly();
            state.editable = !edit->isReadOnly();
            state.multiLine = true;
            state.selectableText = true;
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // The press-key property takes precedence, so such a widget offers press even if it is a
        // checkable button. A disabled widget offers none of these actions, only what
        // QAccessibleWidget lists after them.
        if (widget()->property("accessiblePressKey").isValid() && widget()->isEnabled()) {
            names << pressAction();
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isEnabled()) {
            // A checkable button, or one marked by "accessibleChecked", offers toggle instead of
            // press; doAction answers both with click().
            names << (button->isCheckable() || button->property("accessibleChecked").isValid() ? toggleAction()
                                                                                               : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // A painted control pressed by a key: the key it answers, as a keyboard user presses it.
        if (const QVariant key = widget()->property("accessiblePressKey");
            key.isValid() && widget()->isEnabled() && name == pressAction()) {
            // Press and release are sent synchronously with sendEvent, so the widget has handled
            // both before doAction returns. The key is the property's int, sent with no modifiers.
            QKeyEvent press(QEvent::KeyPress, key.toInt(), Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &press);
            QKeyEvent release(QEvent::KeyRelease, key.toInt(), Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &release);
            return;
        }
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && button->isEnabled() && (name == pressAction() || name == toggleAction())) {
            // click() runs the button's own press, release and clicked path, so a checkable button
            // flips its checked state as a mouse click would.
            button->click();
            return;
        }
        // Any other action name, and any action on a disabled widget, goes to Qt's handling.
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return QAccessibleWidget::keyBindingsForAction(name);
    }

protected:
    /// What a field, spin box or slider holds, as read aloud: a password field's characters hidden.
    QString valueText() const
    {
        QWidget* w = widget();
        if (const auto* line = qobject_cast<QLineEdit*>(w)) {
            // Normal gives the text. NoEcho gives nothing, so not even the length is told. The
            // password modes give one bullet per character, so "abc" reads as "•••".
            switch (line->echoMode()) {
            case QLineEdit::Normal: return line->text();
            case QLineEdit::NoEcho: return QString();
            default: return QString(line->text().size(), u'•');
            }
        }
        if (const auto* edit = qobject_cast<QTextEdit*>(w)) {
            return edit->toPlainText();
        }
        if (const auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // A spin box reports its displayed text rather than a number.
            return spin->text();
        }
        if (const auto* slider = qobject_cast<QAbstractSlider*>(w)) {
            return QString::number(slider->value());
        }
        return QString();
    }
};

/// A slider's or scroll bar's value.
class SliderAccessible final : public WidgetAccessible, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QAbstractSlider* slider) : WidgetAccessible(slider) { }
    ~SliderAccessible() override = default;
    Q_DISABLE_COPY_MOVE(SliderAccessible)

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the value interface is added here; every other type is answered by the base.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : WidgetAccessible::interface_cast(type);
    }
    QVariant currentValue() const override { return slider()->value(); }
    // A non-numeric variant becomes 0 through toInt; QAbstractSlider::setValue then keeps the
    // value within minimum and maximum.
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    // The static_cast holds because the constructor only accepts a QAbstractSlider.
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
};

/// A line edit's or text edit's text, read by character, word, sentence and line, with its cursor and
/// selection; editable unless read-only. A password field gives its characters hidden.
class TextFieldAccessible final : public WidgetAccessible,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface {
public:
    explicit TextFieldAccessible(QWidget* field) : WidgetAccessible(field) { }
    ~TextFieldAccessible() override = default;
    Q_DISABLE_COPY_MOVE(TextFieldAccessible)

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // One object answers as both the text and the editable-text interface; other types go to
        // the base.
        switch (type) {
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
        default: return WidgetAccessible::interface_cast(type);
        }
    }
    // Both bases name a text(): the widget's names and values, and the field's characters.
    using WidgetAccessible::text;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Both offsets were zeroed first, so a nonzero index or an absent selection reads as the
        // empty range 0 to 0. A field has at most one selection.
        if (selectionIndex != 0) {
            return;
        }
        if (const QLineEdit* line = lineEdit(); line && line->hasSelectedText()) {
            *startOffset = line->selectionStart();
            *endOffset = line->selectionEnd();
        } else if (const QTextEdit* edit = textEdit(); edit && edit->textCursor().hasSelection()) {
            *startOffset = edit->textCursor().selectionStart();
            *endOffset = edit->textCursor().selectionEnd();
        }
    }
    int selectionCount() const override
    {
        if (const QLineEdit* line = lineEdit()) {
            return line->hasSelectedText() ? 1 : 0;
        }
        // A widget that is not a line edit is taken to be a text edit, because
        // makeWidgetAccessible builds this class only for those two.
        return textEdit()->textCursor().hasSelection() ? 1 : 0;
    }
    // The single selection is replaced, not added to.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0) {
            return;
        }
        if (QLineEdit* line = lineEdit()) {
            line->deselect();
        } else {
            QTextCursor cursor = textEdit()->textCursor();
            cursor.clearSelection();
            textEdit()->setTextCursor(cursor);
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0) {
            return;
        }
        // Offsets are clamped to the value text's length, so in a NoEcho field every offset
        // becomes 0. With "hello", setSelection(0, -3, 9) selects 0 to 5.
        const int count = characterCount();
        startOffset = std::clamp(startOffset, 0, count);
        endOffset = std::clamp(endOffset, 0, count);
        if (QLineEdit* line = lineEdit()) {
            // A line edit takes a start and a length, hence end minus start.
            line->setSelection(startOffset, endOffset - startOffset);
        } else {
            QTextCursor cursor = textEdit()->textCursor();
            // The anchor goes to the start and the caret to the end, so the caret ends at
            // endOffset.
            cursor.setPosition(startOffset);
            cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
            textEdit()->setTextCursor(cursor);
        }
    }
    int cursorPosition() const override
    {
        return lineEdit() ? lineEdit()->cursorPosition() : textEdit()->textCursor().position();
    }
    void setCursorPosition(int position) override
    {
        // The position is clamped to the same range as setSelection's offsets.
        position = std::clamp(position, 0, characterCount());
        if (QLineEdit* line = lineEdit()) {
            line->setCursorPosition(position);
        } else {
            QTextCursor cursor = textEdit()->textCursor();
            cursor.setPosition(position);
            textEdit()->setTextCursor(cursor);
        }
    }
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets count the characters of valueText, so a password field gives bullets and a
        // NoEcho field gives none.
        const QString all = valueText();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        // The end is clamped to no less than the start, so a reversed range gives an empty string.
        // With "abc", text(2, 1) clamps the end to 2 and returns "".
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(valueText().size()); }
    QRect characterRect(int offset) const override
    {
        // Only a text edit has a rectangle; a line edit always gets an empty QRect.
        const QTextEdit* edit = textEdit();
        if (!edit) {
            return QRect();
        }
        QTextCursor cursor(edit->document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        // cursorRect gives a thin caret in viewport coordinates. It is widened to the character's
        // advance and moved to screen coordinates by the viewport's global origin.
        QRect rect = edit->cursorRect(cursor);
        // At the last offset, text(offset, offset + 1) is empty and its advance is 0, so the width
        // is kept at 1 pixel.
        rect.setWidth(std::max(1, edit->fontMetrics().horizontalAdvance(text(offset, offset + 1))));
        return rect.translated(edit->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        if (QLineEdit* line = lineEdit()) {
            // Not const in Qt, though it changes nothing.
            return line->cursorPositionAt(line->mapFromGlobal(point));
        }
        // The point arrives in screen coordinates; a text edit maps it through its viewport, where
        // its document is laid out.
        const QTextEdit* edit = textEdit();
        return edit->cursorForPosition(edit->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int) override
    {
        // Only a text edit scrolls, and its own caret moves to the start index to do so. The end
        // index is ignored, and a line edit does nothing.
        if (QTextEdit* edit = textEdit()) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
            edit->setTextCursor(cursor);
            edit->ensureCursorVisible();
        }
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        // No text attributes are reported; the range given is the empty one at the offset.
        return QString();
    }

    // Both delete and insert are replacements: delete puts empty text over the range, and insert
    // replaces the empty range at the offset.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const int count = characterCount();
        startOffset = std::clamp(startOffset, 0, count);
        // As in text(), the end is clamped to at least the start, so a reversed range becomes an
        // insertion at the start.
        endOffset = std::clamp(endOffset, startOffset, count);
        if (QLineEdit* line = lineEdit()) {
            // A read-only field is left unchanged, and the caller is told nothing.
            if (!line->isReadOnly()) {
                // The line edit's whole text is rebuilt and set again. Offsets index the real
                // text, which in password mode has the same length as its bullets.
                QString all = line->text();
                all.replace(startOffset, endOffset - startOffset, text);
                line->setText(all);
            }
        } else if (QTextEdit* edit = textEdit(); !edit->isReadOnly()) {
            // A fresh cursor on the document edits the text without moving the view's own caret.
            QTextCursor cursor(edit->document());
            cursor.setPosition(startOffset);
            cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
            cursor.insertText(text);
        }
    }

private:
    // qobject_cast yields null for the other kind, so exactly one of these two is non-null for
    // this class.
    QLineEdit* lineEdit() const { return qobject_cast<QLineEdit*>(widget()); }
    QTextEdit* textEdit() const { return qobject_cast<QTextEdit*>(widget()); }
};

/// One row of a single-column list: an item named by the model's accessible text (else its display
/// text), described by its accessible description.
class ListRowAccessible final : public QAccessibleInterface {
public:
    // The index is kept as a persistent index, so it follows its row when rows move and turns
    // invalid when the row is removed.
    ListRowAccessible(QAbstractItemView* view, const QModelIndex& index) : m_view(view), m_index(index) { }
    ~ListRowAccessible() override = default;
    Q_DISABLE_COPY_MOVE(ListRowAccessible)

    bool isValid() const override { return m_view && m_index.isValid(); }
    // A row is not a QObject, so there is no object to give.
    QObject* object() const override { return nullptr; }
    // This is the top-level window's native window, or null once the view is gone.
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return QString();
        }
        switch (t) {
        case QAccessible::Name: {
            // Qt::AccessibleTextRole wins; when it is empty, the display text is used.
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description: return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid()) {
            return QRect();
        }
        // visualRect is in viewport coordinates, so it is moved by the viewport's screen origin.
        const QRect rect = m_view->visualRect(m_index);
        return rect.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A gone row or view reports only invalid, so nothing else is read from a dangling index.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = m_index.flags();
        state.selectable = flags.testFlag(Qt::ItemIsSelectable);
        // A row can take focus exactly when it can be selected.
        state.focusable = state.selectable;
        state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
        const QItemSelectionModel* selection = m_view->selectionModel();
        state.selected = selection && selection->isSelected(m_index);
        // Focused also needs the view to hold keyboard focus, so the current row of an unfocused
        // view is not focused.
        state.focused = selection && selection->currentIndex() == m_index && m_view->hasFocus();
        // A row is invisible, and offscreen, when the view is hidden or the row's rectangle lies
        // outside the viewport, for example when it is scrolled away.
        state.invisible = !m_view->isVisible() || !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
        state.offscreen = state.invisible;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }

    // The row's index as a plain index, which is invalid once the row is gone.
    QModelIndex index() const { return m_index; }

private:
    // QPointer turns null when the view is destroyed, which isValid checks.
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};

/// A single-column list whose rows are its children, each one interface for as long as its row lives
/// (kept by the row's persistent index, registered once).
class ListAccessible final : public WidgetAccessible {
public:
    explicit ListAccessible(QAbstractItemView* view) : WidgetAccessible(view) { }
    // Every row interface this list registered is deleted along with it.
    ~ListAccessible() override { forget(true); }
    Q_DISABLE_COPY_MOVE(ListAccessible)

    QAccessible::Role role() const override { return QAccessible::List; }
    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        // Children are the rows under the view's root index; a view without a model has none.
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model || index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Only column 0 is used, since the list is single-column.
        return rowInterface(model->index(index, 0, view()->rootIndex()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // This is a linear search of the registered rows for this interface's id. A row that was
        // found but removed, or that lies under another root since the view's root changed, gives
        // -1.
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                return it.key().isValid() && it.key().parent() == view()->rootIndex() ? it.key().row() : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? rowInterface(current) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, so they are mapped into the viewport before indexAt.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? rowInterface(index) : nullptr;
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    QAccessibleInterface* rowInterface(const QModelIndex& index) const
    {
        // Rows that are gone are swept out before the lookup, so the table holds only live rows
        // when a key is searched.
        followModel();
        const QPersistentModelIndex key(index);
        // A row asked for twice returns the interface already registered, so its identity stays
        // stable.
        if (const auto found = m_rows.constFind(key); found != m_rows.cend()) {
            return QAccessible::accessibleInterface(found.value());
        }
        // A new interface is guarded with the view as its widget and registered, and its id is
        // kept. QAccessible owns it until forget deletes it.
        QAccessibleInterface* row = guarded(new ListRowAccessible(view(), index), view());
        m_rows.insert(key, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    /// Watches the view's model for rows that go; lets their interfaces go before the next is looked up.
    void followModel() const
    {
        // This runs when the view's model differs from the watched one, including when the watched
        // model was destroyed and the QPointer went null.
        if (m_model != view()->model()) {
            // Replacing m_watch destroys the previous context object, and that ends its
            // connections to the old model.
            m_watch = std::make_unique<QObject>();
            m_model = view()->model();
            // The flag is set so the sweep below runs once for the new model.
            m_stale = true;
            if (m_model) {
                // The lambda captures this, but its connections live only as long as m_watch,
                // which this object owns. Removals, resets and layout changes only mark the table;
                // the sweep waits for the next lookup.
                const auto stale = [this] { m_stale = true; };
                QObject::connect(m_model, &QAbstractItemModel::rowsRemoved, m_watch.get(), stale);
                QObject::connect(m_model, &QAbstractItemModel::modelReset, m_watch.get(), stale);
                QObject::connect(m_model, &QAbstractItemModel::layoutChanged, m_watch.get(), stale);
            }
        }
        // exchange reads and clears the flag in one step, so each batch of changes causes one
        // sweep.
        if (std::exchange(m_stale, false)) {
            forget(false);
        }
    }
    /// Lets the interfaces of rows that are gone go (all of them: `all`).
    void forget(bool all) const
    {
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            // Unless all is set, only keys whose persistent index went invalid are dropped. Each
            // interface is deleted through QAccessible, which also takes it out of its cache.
            if (all || !it.key().isValid()) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_rows.erase(it);
            } else {
                ++it;
            }
        }
    }

    // These fields are mutable because const overrides such as child and childAt build and cache
    // row interfaces.
    mutable QHash<QPersistentModelIndex, QAccessible::Id> m_rows;
    mutable QPointer<QAbstractItemModel> m_model;
    // This is the context object for the model connections; replacing it cuts them.
    mutable std::unique_ptr<QObject> m_watch;
    // Model signals set this flag and followModel clears it.
    mutable bool m_stale = false;
};

/// Classes whose interfaces Qt makes better than a plain widget's and that the journal does not show.
bool leftToQt(const QWidget* widget)
{
    // Each class listed here gets null from makeWidgetAccessible, so Qt makes its interface.
    // Testing these first also keeps table and tree views, which are item views, out of
    // ListAccessible.
    return qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget)
           || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTabBar*>(widget)
           || qobject_cast<const QTableView*>(widget) || qobject_cast<const QTreeView*>(widget)
           || qobject_cast<const QHeaderView*>(widget) || qobject_cast<const QCheckBox*>(widget)
           || qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QGroupBox*>(widget)
           || qobject_cast<const QDialog*>(widget) || qobject_cast<const QMainWindow*>(widget)
           || qobject_cast<const QDialogButtonBox*>(widget) || qobject_cast<const QProgressBar*>(widget)
           || qobject_cast<const QCalendarWidget*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

QAccessibleInterface* makeWidgetAccessible(QWidget* widget)
{
    if (leftToQt(widget)) {
        return nullptr;
    }
    // Any item view left after leftToQt is treated as a single-column list.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        return guarded(new ListAccessible(view), widget);
    }
    // Sliders and scroll bars both come here; the role still tells them apart.
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        return guarded(new SliderAccessible(slider), widget);
    }
    // Only QLineEdit and QTextEdit come here, since QPlainTextEdit was left to Qt above.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) {
        return guarded(new TextFieldAccessible(widget), widget);
    }
    // Everything else comes here, including labels, buttons and spin boxes.
    return guarded(new WidgetAccessible(widget), widget);
}

} // namespace vsp::accessibility
