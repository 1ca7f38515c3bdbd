#pragma once

#include <QColor>
#include <QWidget>

class FloatingFormatBar;
class FormattableTextEditor;
class QVBoxLayout;
class RichTextHandle;
class SelectionState;

namespace vsp::detail {

class EditSession;

/// The body's one editor with its floating format bar, lent to whichever edit layout shows, so nothing
/// typed is lost when the layout changes. What is typed goes into the session's copies; the session
/// reads the live document when it commits.
class DetailEditorArea final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailEditorArea)

public:
    DetailEditorArea(EditSession& session, QWidget* parent = nullptr);

    FormattableTextEditor* editor() const { return m_editor; }
    /// Moves into `slot` (when not there already) and shows: in the focus layout as tall as its text,
    /// in the column with all the height it is given.
    void placeIn(QVBoxLayout* slot, bool focusLayout);
    /// Shows the floating bar over a selection while editing, else takes it away (at once when
    /// `animate` is off).
    void refreshFloatingBar(bool animate);
    /// Takes the editor's colours from the appearance; returns its selection colour.
    QColor applyTheme();

Q_SIGNALS:
    /// The body's plain text changed as the user typed.
    void bodyTextChanged(const QString& text);

private:
    EditSession& m_session;
    FormattableTextEditor* m_editor;
    RichTextHandle* m_handle;
    SelectionState* m_selection;
    FloatingFormatBar* m_floatingBar = nullptr;
    bool m_focusLayout = false;
    /// The text's height in the focus layout, pixels.
    int m_contentHeight = 500;
};

} // namespace vsp::detail
