#include "Views/Detail/EntryDetailView.h"

#include "Editor/Compose/ComposeRules.h"
#include "Editor/FormatBar.h"
#include "Editor/FormattableTextEditor.h"
#include "Editor/VesperlogTextView.h"
#include "Media/ImageGalleryView.h"
#include "Model/AppNotifications.h"
#include "Model/AppSettings.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/TransitionOverlay.h"
#include "Theme/Transitions.h"
#include "Views/Detail/DetailEditorArea.h"
#include "Views/Detail/DetailMotion.h"
#include "Views/Detail/DetailToolbar.h"
#include "Views/Detail/EditableTagsView.h"
#include "Views/Detail/EntryEditPage.h"
#include "Views/Detail/EntryReadPage.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using vsp::Color;
using namespace vsp::detail;

namespace {

/// The key of "Edit Entry" (Ctrl+E, the keypad's modifier aside).
bool isToggleEditKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_E && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

EntryDetailView::EntryDetailView(JournalStore& store, MoodStore& moodStore, const JournalEntry& entry, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_storeAlive(&store),
      m_moodStore(moodStore),
      m_settings(&AppSettings::instance()),
      m_entry(entry),
      m_session(new EditSession(store, this))
{
    setObjectName(QStringLiteral("entryDetail"));
    setAcceptDrops(true);
    setMouseTracking(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new DetailToolbar(
        store, moodStore, [this] { startEditing(); }, [this] { saveEdits(); }, [this] { requestDelete(); }, this);
    column->addWidget(m_toolbar);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    m_editorArea = new DetailEditorArea(*m_session, this);
    m_editor = m_editorArea->editor();
    connect(m_editorArea, &DetailEditorArea::bodyTextChanged, this, [this](const QString& text) {
        // Counting the words of a long body takes milliseconds a key: only while the count shows.
        if (m_focusLayout) {
            m_overlay->setWordCount(vsp::compose::wordCount(text));
        }
    });
    m_readPage = new EntryReadPage(store, moodStore, this);
    m_editPage = new EntryEditPage(store, *m_session, this);
    m_focusPage = new EntryFocusPage(*m_session, this);
    m_pages->addWidget(m_readPage);
    m_pages->addWidget(m_editPage);
    m_pages->addWidget(m_focusPage);
    m_overlay = new FocusOverlay(this);
    m_overlay->hide();
    m_overlay->setObjectName(QStringLiteral("focusOverlay"));

    // The body's editor is made before the pages and would come first in Tab order: it goes after the
    // format bar, so Tab from the body moves on to the photos and voice notes below it. The editor
    // hands its focus to the text: it moves as a whole (a widget that takes no focus is not moved), or
    // its place right after the toolbar would still lead Tab from there into the text, past the title.
    // The policy passes on to the text, so it keeps taking a click too: with Tab alone a click moved
    // the caret while the keys still went to the title or a format button.
    m_editor->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(vsp::lastFocusable(m_editPage->formatBar()), m_editor);
    for (FormatBar* bar : {m_editPage->formatBar(), m_focusPage->formatBar()}) {
        connect(bar, &FormatBar::formatRequested, m_editor, &FormattableTextEditor::applyFormat);
    }
    connect(m_editPage, &EntryEditPage::fontDesignChosen, this, &EntryDetailView::chooseFontDesign);
    connect(m_focusPage, &EntryFocusPage::fontDesignChosen, this, &EntryDetailView::chooseFontDesign);
    connect(m_readPage, &EntryReadPage::photoOpened, this, &EntryDetailView::showLightbox);
    connect(m_editPage, &EntryEditPage::photoOpened, this, &EntryDetailView::showLightbox);
    connect(m_overlay, &FocusOverlay::leaveRequested, this, [this] {
        // Leaving focus mode commits the edits and ends editing (see onFocusModeChanged): one update.
        m_focusTrigger = kOverlayLeaveSpring;
        m_store.setFocusMode(false);
    });
    connect(m_toolbar, &DetailToolbar::focusModeToggling, this,
            [this](vsp::Spring spring) { m_focusTrigger = spring; });

    m_confirm = [this](const QString& question) { return confirmMoveToTrash(this, question); };

    auto& notifications = AppNotifications::instance();
    connect(&notifications, &AppNotifications::VspToggleEdit, this, [this] {
        if (isVisible() && m_store.entry(m_entry.id)) {
            toggleEdit();
        }
    });
    connect(&notifications, &AppNotifications::VspRequestDelete, this, [this] {
        if (isVisible()) {
            requestDelete();
        }
    });
    connect(&store, &JournalStore::focusModeChanged, this, &EntryDetailView::onFocusModeChanged);
    connect(&store, &JournalStore::isLockedChanged, this, [this] {
        if (!m_store.isLocked()) {
            onFocusModeChanged();
        } else if (m_lightbox) {
            // A photo of the entry is journal data: the lock closes it.
            m_lightbox->deleteLater();
            m_lightbox = nullptr;
        }
    });
    // Ctrl+Backspace is also the menu's Delete Entry: in a text field it deletes the previous word. Ctrl+E
    // is Edit Entry even where a text field would move to the end of the line.
    qApp->installEventFilter(this);
    auto& appearance = AppearanceManager::instance();
    connect(&appearance, &AppearanceManager::appearanceChanged, this, &EntryDetailView::applyTheme);
    connect(&appearance, &AppearanceManager::accentChanged, this, &EntryDetailView::applyTheme);
    connect(m_settings, &AppSettings::readingFontSizeChanged, this, [this] {
        m_readStale = true;
        showLayout();
    });
    connect(m_settings, &AppSettings::writingFontSizeChanged, this, [this] {
        const double size = m_settings->writingFontSize();
        m_editor->setFontSize(size);
        m_editPage->formatBar()->setWritingFontSize(size);
        m_focusPage->formatBar()->setWritingFontSize(size);
        m_readStale = true;
        showLayout();
    });
    // Another entry's tags change what is related to this one. A change to this entry itself, or its
    // leaving the journal, brings an entry to show (setEntry), whose read page finds what is related
    // then: walking the whole journal here as well cost milliseconds of a favourite, an archive or a
    // move to Trash.
    connect(&store, &JournalStore::entriesChanged, this, [this] {
        const JournalEntry* stored = m_store.entry(m_entry.id);
        if (!isEditing() && stored && *stored == m_entry) {
            m_readPage->refreshRelated(m_entry, m_focusLayout);
        }
    });

    m_session->load(m_entry);
    applyTheme();
    m_focusLayout = m_store.focusMode();
    if (m_focusLayout && m_session->begin()) {
        loadEditors();
    }
    showLayout();
}

EntryDetailView::~EntryDetailView()
{
    if (m_storeAlive) {
        m_session->end();
    }
}

void EntryDetailView::chooseFontDesign(const QString& design)
{
    m_session->setFontDesign(design);
    m_editor->setFontDesign(design);
    // The other layout's bar shows the same choice.
    m_editPage->formatBar()->setSelectedFontDesign(design);
    m_focusPage->formatBar()->setSelectedFontDesign(design);
}

// ------------------------------------------------------------------------------------------ state

EntryDetailView::Layout EntryDetailView::layout() const
{
    if (!isEditing()) {
        return Layout::Read;
    }
    return m_focusLayout ? Layout::Focus : Layout::Edit;
}

void EntryDetailView::refreshTimes()
{
    m_readStale = true;
    refreshEditStatus();
    showLayout();
}

void EntryDetailView::loadEditors()
{
    const EditSession::Copies& copies = m_session->copies();
    m_editPage->load();
    m_focusPage->showTitle();
    m_focusPage->formatBar()->setSelectedFontDesign(copies.fontDesign);
    m_editor->setContent(copies.body, copies.bodyRTF, copies.fontDesign);
    m_session->bodyShown();
    m_overlay->setWordCount(vsp::compose::wordCount(copies.body));
    refreshEditStatus();
    refreshEditAttachments();
}

void EntryDetailView::warmUp(const JournalEntry& entry) const
{
    m_readPage->warmUp(entry);
}

void EntryDetailView::setEntry(const JournalEntry& entry)
{
    const bool otherEntry = entry.id != m_entry.id;
    // The new entry is taken first: the commit's own change notice then finds it shown already.
    m_entry = entry;
    // An edit of another entry is committed to the entry it belongs to; it goes on only in focus mode.
    m_session->switchTo(entry, m_focusLayout);
    if (otherEntry || !isEditing()) {
        m_editPage->showRefusedImages({});
    }
    if (otherEntry) {
        if (isEditing()) {
            loadEditors();
        }
        if (m_lightbox) {
            m_lightbox->deleteLater();
            m_lightbox = nullptr;
        }
    }
    m_readStale = true;
    refreshEditStatus();
    showLayout();
}

void EntryDetailView::startEditing()
{
    if (!m_session->begin()) {
        return;
    }
    loadEditors();
    showLayout(kEditSpring);
    m_editor->textView()->setFocus();
}

void EntryDetailView::toggleEdit()
{
    if (isEditing()) {
        saveEdits();
    } else {
        startEditing();
    }
}

void EntryDetailView::saveEdits()
{
    saveEditsWith(kEditSpring);
}

void EntryDetailView::saveEditsWith(std::optional<vsp::Spring> spring)
{
    // The keyboard in what is about to go (the editor, the edit layout's fields, Done) goes on to Edit,
    // not to the read page's next control (a photo), which would scroll the page there.
    const QWidget* focused = QApplication::focusWidget();
    const bool hadKeyboard = focused && isAncestorOf(focused);
    // The store has the words before anything moves on screen.
    if (m_store.focusMode()) {
        m_session->commit();
    } else {
        m_session->end();
        // The next edit starts from what was stored.
        m_session->load(m_entry);
        m_editPage->showRefusedImages({});
    }
    showLayout(spring);
    if (hadKeyboard && !isEditing()) {
        m_toolbar->focusEditButton();
    }
}

void EntryDetailView::commitEdits()
{
    if (!isEditing()) {
        return;
    }
    m_session->end();
    showLayout();
}

void EntryDetailView::commitBeforeTeardown()
{
    m_session->end();
}

void EntryDetailView::commitPendingEdits()
{
    if (isEditing()) {
        m_session->commit();
    }
}

void EntryDetailView::onFocusModeChanged()
{
    const bool on = m_store.focusMode();
    const vsp::Spring trigger = std::exchange(m_focusTrigger, std::nullopt).value_or(kMenuFocusSpring);
    // Under the lock cover focus mode neither opens the entry for editing nor commits it: the detail
    // follows once the journal is unlocked.
    if (on == m_focusLayout || m_store.isLocked()) {
        return;
    }
    if (vsp::animationsEnabled() && isVisible()) {
        // Pictured as it stands before anything changes (a change still moving as it shows), and handed
        // to the window before the commit below can make it move its columns.
        auto motion =
            std::make_shared<FocusChangeMotion>(m_toolbar, m_pages, m_overlay, [this]() -> std::optional<QRect> {
                const FormatBar* bar = m_focusPage->formatBar();
                if (m_pages->currentIndex() != int(Layout::Focus) || bar->isHidden()) {
                    return std::nullopt;
                }
                return QRect(bar->mapTo(m_pages, QPoint()), bar->size());
            });
        if (m_focusTransition) {
            motion->replaceOldLook(m_focusTransition->grab());
            m_focusTransition->finish();
        }
        if (m_pageTransition) {
            m_pageTransition->finish();
        }
        const bool editsAfter = on && (isEditing() || m_store.entry(m_entry.id));
        setFocusChangeSprings(*motion, layout(), editsAfter ? Layout::Focus : Layout::Read, trigger);
        playFocusChange(std::move(motion));
    }
    m_focusLayout = on;
    // The read layout has a look of its own in focus mode (a narrower column in the middle, no status
    // line): it is laid out again for the mode it shows in next, even when the entry did not change.
    m_readStale = true;
    if (on) {
        if (!isEditing() && m_store.entry(m_entry.id)) {
            m_session->load(m_entry);
            m_editPage->showRefusedImages({});
            m_session->begin();
            loadEditors();
        } else if (isEditing()) {
            // Edits in progress move along with the editor: nothing is reloaded, nothing is lost.
            m_focusPage->showTitle();
        }
        showLayout();
    } else if (isEditing()) {
        // The store has the words before anything moves.
        saveEditsWith(std::nullopt);
    } else {
        showLayout();
    }
    if (m_focusTransition) {
        // Above the focus overlay, which the new layout raised.
        m_focusTransition->raise();
    }
}

void EntryDetailView::playFocusChange(std::shared_ptr<FocusChangeMotion> motion)
{
    m_focusMotion = motion;
    m_lastFocusChange = motion;
    m_focusTransition = vsp::detail::playFocusChange(this, motion);
    connect(m_focusTransition, &vsp::TransitionOverlay::finished, this, [this, motion] {
        if (m_focusMotion == motion) {
            m_focusMotion.reset();
        }
    });
}

std::shared_ptr<FocusChangeMotion> EntryDetailView::takeFocusChange()
{
    // Only a change of this turn: one already moving over the detail goes on as it is.
    if (!m_focusTransition || m_focusTransition->isMoving() || !m_focusMotion) {
        return nullptr;
    }
    std::shared_ptr<FocusChangeMotion> motion = std::exchange(m_focusMotion, nullptr);
    m_focusTransition->finish();
    m_focusTransition = nullptr;
    return motion;
}

void EntryDetailView::requestDelete()
{
    const JournalEntry* stored = m_store.entry(m_entry.id);
    if (!stored) {
        return;
    }
    const JournalEntry target = *stored;
    if (m_confirm && m_confirm(tr("Delete this entry?"))) {
        m_store.deleteEntry(target);
    }
}

// ------------------------------------------------------------------------------------------ attachments

void EntryDetailView::addImages(const QList<QUrl>& files)
{
    m_editPage->addImages(files);
}

QStringList EntryDetailView::acceptableImageFiles(const QMimeData* mime)
{
    return EntryEditPage::acceptableImageFiles(mime);
}

void EntryDetailView::showLightbox(const QString& filename)
{
    if (m_lightbox) {
        m_lightbox->deleteLater();
    }
    auto* box = new ImageLightbox(
        m_entry.id, filename,
        [this] {
            if (m_lightbox) {
                m_lightbox->deleteLater();
                m_lightbox = nullptr;
            }
        },
        this);
    m_lightbox = box;
    box->show();
    box->raise();
    box->setFocus();
}

void EntryDetailView::dragEnterEvent(QDragEnterEvent* event)
{
    if (isEditing() && !acceptableImageFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void EntryDetailView::dragMoveEvent(QDragMoveEvent* event)
{
    if (isEditing()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

bool EntryDetailView::takeDrop(const QMimeData* mime)
{
    const QStringList files = isEditing() ? acceptableImageFiles(mime) : QStringList();
    if (files.isEmpty()) {
        return false;
    }
    QList<QUrl> urls;
    for (const QString& path : files) {
        urls.append(QUrl::fromLocalFile(path));
    }
    addImages(urls);
    return true;
}

void EntryDetailView::dropEvent(QDropEvent* event)
{
    if (takeDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// ------------------------------------------------------------------------------------------ showing

void EntryDetailView::refreshEditStatus()
{
    m_editPage->showStatus(vsp::detail::statusLine(m_entry, m_moodStore, m_store.now()));
}

void EntryDetailView::refreshEditAttachments(std::optional<vsp::Spring> spring)
{
    m_editPage->showAttachments(spring);
}

void EntryDetailView::beginPageTransition(vsp::Spring spring)
{
    if (!vsp::animationsEnabled() || !m_pages->isVisible()) {
        return;
    }
    m_pageTransition =
        crossFadePages(m_pages, spring, m_pageTransition, &m_shownPages, [this]() -> std::optional<QRect> {
            const FormatBar* bar = m_editPage->formatBar();
            if (m_pages->currentIndex() != int(Layout::Edit) || bar->isHidden()) {
                return std::nullopt;
            }
            return QRect(bar->mapTo(m_pages, QPoint()), bar->size());
        });
}

void EntryDetailView::showLayout(std::optional<vsp::Spring> spring)
{
    if (spring && m_pages->currentIndex() != int(layout())) {
        beginPageTransition(*spring);
    }
    m_toolbar->setVisible(!m_focusLayout);
    m_toolbar->setEntry(m_entry, isEditing(), spring.has_value() && isVisible());
    if (m_focusLayout && !m_overlay->isVisible()) {
        m_overlay->setWordCount(vsp::compose::wordCount(m_session->copies().body));
    }
    m_overlay->setVisible(m_focusLayout);
    m_overlay->raise();
    const Layout current = layout();
    if (current == Layout::Read) {
        if (std::exchange(m_readStale, false)) {
            m_readPage->showEntry(m_entry, m_focusLayout);
        }
        m_editorArea->refreshFloatingBar(false);
        m_pages->setCurrentIndex(0);
        return;
    }
    // The one editor moves to the layout on screen with its document, so nothing typed is lost.
    if (current == Layout::Focus) {
        m_editorArea->placeIn(m_focusPage->editorSlot(), true);
        m_focusPage->showTitle();
        m_pages->setCurrentIndex(2);
    } else {
        m_editorArea->placeIn(m_editPage->editorSlot(), false);
        m_editPage->showTitle();
        m_pages->setCurrentIndex(1);
    }
    refreshFloatingBar();
}

void EntryDetailView::refreshFloatingBar()
{
    m_editorArea->refreshFloatingBar(!m_focusLayout && vsp::animationsEnabled() && isVisible());
}

void EntryDetailView::applyTheme()
{
    const QColor selection = m_editorArea->applyTheme();
    m_editPage->applyTheme(selection);
    paintTitleField(m_focusPage->titleField(), selection);
    update();
}

void EntryDetailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Color::vspBackground().resolve());
}

void EntryDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(0, 0, width(), m_overlay->sizeHint().height());
    m_editPage->fitWidth(width());
    if (m_lightbox) {
        m_lightbox->setGeometry(rect());
    }
}

bool EntryDetailView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::DeleteStartOfWord) && watched == QApplication::focusWidget()
            && isEditableTextField(QApplication::focusWidget())) {
            key->accept();
            return true;
        }
        // Ctrl+E is "Edit Entry", which saves the edits; on X11 the text fields also take it as "move to
        // the end of the line" and would keep it from the window's shortcut. Only the detail's own fields
        // while editing give it up: elsewhere (New Entry's fields) it keeps the field's meaning.
        if (isToggleEditKey(*key) && isEditing() && watched == QApplication::focusWidget()
            && isAncestorOf(QApplication::focusWidget()) && isEditableTextField(QApplication::focusWidget())) {
            key->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntryDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window closing (or the detail giving way) keeps the words typed so far.
    if (!event->spontaneous()) {
        commitPendingEdits();
    }
}

void EntryDetailView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_overlay->setHovered(true);
}

void EntryDetailView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_overlay->setHovered(false);
}
