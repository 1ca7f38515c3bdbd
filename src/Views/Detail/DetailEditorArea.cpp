#include "Views/Detail/DetailEditorArea.h"

#include "Editor/Compose/ComposeRules.h"
#include "Editor/EditorPalette.h"
#include "Editor/FloatingFormatBar.h"
#include "Editor/FormattableTextEditor.h"
#include "Editor/RichTextHandle.h"
#include "Editor/SelectionState.h"
#include "Model/AppSettings.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Palette.h"
#include "Theme/Transitions.h"
#include "Views/Detail/DetailRules.h"
#include "Views/Detail/EditSession.h"

#include <QVBoxLayout>

#include <algorithm>

using vsp::Color;

namespace vsp::detail {

namespace {

/// The floating format bar comes and goes in the column's edit layout with this spring.
constexpr vsp::Spring kFloatingBarSpring{0.25, 0.8};
/// The least height of the editor in the column, pixels.
constexpr int kColumnMinimumHeight = 120;

} // namespace

DetailEditorArea::DetailEditorArea(EditSession& session, QWidget* parent)
    : QWidget(parent),
      m_session(session),
      m_editor(new FormattableTextEditor(this)),
      m_handle(new RichTextHandle(this)),
      m_selection(new SelectionState(this))
{
    setObjectName(QStringLiteral("detailEditorArea"));
    // Hidden until an edit puts it into a layout: shown behind the read layout, it would take the
    // keyboard focus, and keys meant for the list would change the body that the next edit commits.
    hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor->setObjectName(QStringLiteral("detailBody"));
    m_editor->setPlaceholder(QString());
    m_editor->setRichTextHandle(m_handle);
    m_editor->setSelectionState(m_selection);
    m_editor->setFontSize(AppSettings::instance().writingFontSize());
    layout->addWidget(m_editor);
    setMinimumHeight(kColumnMinimumHeight);
    m_floatingBar = new FloatingFormatBar(m_selection, this);
    m_floatingBar->hide();
    m_session.setBodySource({[this] { m_editor->flushEdits(); }, [this] { return m_handle->currentRTF(); }});
    connect(m_floatingBar, &FloatingFormatBar::formatRequested, m_editor, &FormattableTextEditor::applyFormat);
    const auto refresh = [this] { refreshFloatingBar(!m_focusLayout && vsp::animationsEnabled() && isVisible()); };
    connect(m_selection, &SelectionState::hasSelectionChanged, this, refresh);
    connect(m_selection, &SelectionState::selectionRectChanged, this, refresh);
    connect(m_editor, &FormattableTextEditor::plainTextChanged, this, [this](const QString& text) {
        m_session.setBodyText(text);
        Q_EMIT bodyTextChanged(text);
    });
    connect(m_editor, &FormattableTextEditor::richTextChanged, this,
            [this](const std::optional<QByteArray>& rtf) { m_session.setBodyRTF(rtf); });
    connect(m_editor, &FormattableTextEditor::contentHeightChanged, this, [this](int height) {
        m_contentHeight = height;
        if (m_focusLayout) {
            setFixedHeight(height);
        }
    });
}

void DetailEditorArea::placeIn(QVBoxLayout* slot, bool focusLayout)
{
    m_focusLayout = focusLayout;
    if (parentWidget() == nullptr || slot->indexOf(this) < 0) {
        slot->addWidget(this);
    }
    if (focusLayout) {
        m_editor->setAutoHeight(true);
        setFixedHeight(std::max(m_contentHeight, FormattableTextEditor::kMinimumContentHeight));
    } else {
        m_editor->setAutoHeight(false);
        setMinimumHeight(kColumnMinimumHeight);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    show();
}

void DetailEditorArea::refreshFloatingBar(bool animate)
{
    // In the column the bar also grows from 92 % about its lower edge as it fades in, and shrinks back
    // as it fades out; the focus layout takes it away at once.
    m_floatingBar->setHostTransition(m_focusLayout ? 1.0 : 0.92, kFloatingBarSpring);
    if (!m_session.isEditing() || !m_selection->hasSelection()) {
        m_floatingBar->dismiss(animate);
        return;
    }
    const QRectF selection = m_selection->selectionRect();
    const qreal barHeight = m_floatingBar->glassHeight();
    m_floatingBar->presentWithin(m_focusLayout ? vsp::compose::floatingBarOffset(selection, barHeight)
                                               : vsp::detail::editBarOffset(selection, barHeight));
}

QColor DetailEditorArea::applyTheme()
{
    const bool dark = AppearanceManager::instance().isDark();
    EditorPalette palette = dark ? EditorPalette::dark() : EditorPalette::light();
    palette.caret = Color::resolvedAccent(1.0).resolve();
    palette.selection = Color::resolvedAccent(dark ? 0.28 : 0.3).resolve();
    m_editor->setEditorPalette(palette);
    return palette.selection;
}

} // namespace vsp::detail
