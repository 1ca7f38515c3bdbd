#pragma once

#include "Model/JournalEntry.h"
#include "Theme/Spring.h"
#include "Theme/TransitionOverlay.h"
#include "Views/Detail/DetailMotion.h"
#include "Views/Detail/DetailWidgets.h"
#include "Views/Detail/EditSession.h"
#include "Views/Detail/FocusChangeMotion.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppSettings;
class DetailToolbar;
class FormattableTextEditor;
class JournalStore;
class MoodStore;
class QMimeData;
class QStackedWidget;

namespace vsp::detail {
class DetailEditorArea;
class EntryEditPage;
class EntryFocusPage;
class EntryReadPage;
} // namespace vsp::detail

/// The right-hand column of the main window: one entry for reading, or edited in place in the column
/// or in focus mode. One long-lived view whose entry changes (never one per entry), so moving between
/// the layouts never loses what is being typed.
///
/// Edits are made on the copies of an EditSession and written only when it commits, as one
/// JournalStore::updateEntry: on Done, "VspToggleEdit" (Ctrl+E), a change of the shown entry, focus
/// mode off, the focus overlay's buttons, and when the app quits, the view is hidden or destroyed.
/// Nothing is written while the user types. Photos and voice notes added while editing are stored at once; removed ones are deleted from
/// disk only when the edit is committed, and files added to an edit that cannot be committed (its
/// entry went to the trash) are removed again.
///
/// "VspRequestDelete" (Ctrl+Backspace) asks "Delete this entry?" and moves the entry to the trash only
/// when confirmed. While a text field has the keyboard focus, Ctrl+Backspace is that field's: it
/// deletes the previous word and the menu's command does not fire.
class EntryDetailView final : public QWidget {
    Q_OBJECT

public:
    using Layout = vsp::detail::DetailLayout;

    EntryDetailView(JournalStore& store, MoodStore& moodStore, const JournalEntry& entry, QWidget* parent = nullptr);
    /// Commits an edit in progress.
    ~EntryDetailView() override;

    const JournalEntry& entry() const { return m_entry; }
    /// Shows another entry, or the same one as stored now. When the id changes while editing, the edits
    /// are first committed to the entry they belong to; editing then ends unless focus mode is on, and
    /// the copies are loaded from the new entry.
    void setEntry(const JournalEntry& entry);
    /// Readies, without showing it, the text this view would draw first for `entry`: its status line
    /// is measured, its title and the start of its body shaped in their fonts. Loading a font, its
    /// fallbacks and their shaping tables the first time takes milliseconds; done ahead for the entries
    /// likely to be opened first, the switch to them does not wait for it.
    void warmUp(const JournalEntry& entry) const;

    bool isEditing() const { return m_session->isEditing(); }
    Layout layout() const;

    /// Starts editing the copies as they stand (they are not reloaded).
    void startEditing();
    /// Ctrl+E: saves when editing, else starts editing.
    void toggleEdit();
    /// Commits to the shown entry, then stops editing unless focus mode is on.
    void saveEdits();
    /// Commits and stops editing (nothing happens when not editing).
    void commitEdits();
    /// Commits an edit in progress and goes on editing (quit, closing the window).
    void commitPendingEdits();
    /// Commits an edit in progress and ends it without laying anything out (the parent is going away).
    void commitBeforeTeardown();

    /// Asks for confirmation, then deletes. The question is answered by `confirm` (a dialog by default).
    void requestDelete();
    void setConfirmation(std::function<bool(const QString& question)> confirm) { m_confirm = std::move(confirm); }

    /// Shows the dates again against the store's clock (the status line's day, the expiration badge):
    /// called when the day changes.
    void refreshTimes();

    // ------------------------------------------------------------ attachments while editing
    /// Stores each picture file for the edited entry through the store and appends its name, in order;
    /// a file the store refuses is left out and the notice under the photos says why.
    void addImages(const QList<QUrl>& files);
    /// Shows the entry's photo large over the detail, replacing one already shown.
    void showLightbox(const QString& filename);
    /// Takes a drop onto the view: only while editing, only local files this build can read as images,
    /// for the entry being edited now. Returns whether the drop was taken.
    bool takeDrop(const QMimeData* mime);
    /// The local files of a drop that this build can read as images.
    static QStringList acceptableImageFiles(const QMimeData* mime);

    /// The detail's motion for the change of focus mode made this turn, for the window to paint as its
    /// columns move: the detail then stops playing it over itself. Null when focus mode did not change
    /// this turn, the detail is hidden or animations are off.
    std::shared_ptr<vsp::detail::FocusChangeMotion> takeFocusChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class EntryDetailViewTest;

    /// Puts the copies into the edit layouts and the editor.
    void loadEditors();
    void refreshEditStatus();
    /// Shows the edit copies' photos and voice notes, coming and going with `spring` on screen.
    void refreshEditAttachments(std::optional<vsp::Spring> spring = std::nullopt);
    /// Shows the layout of the current state. With a spring, a change of layout cross-fades (when
    /// animations run and the detail is on screen); the state itself has changed already.
    void showLayout(std::optional<vsp::Spring> spring = std::nullopt);
    void beginPageTransition(vsp::Spring spring);
    void saveEditsWith(std::optional<vsp::Spring> spring);
    void onFocusModeChanged();
    void playFocusChange(std::shared_ptr<vsp::detail::FocusChangeMotion> motion);
    void refreshFloatingBar();
    void applyTheme();
    void chooseFontDesign(const QString& design);

    JournalStore& m_store;
    QPointer<JournalStore> m_storeAlive;
    MoodStore& m_moodStore;
    AppSettings* m_settings;
    JournalEntry m_entry;
    /// What is being edited: the copies, their files and the commit.
    vsp::detail::EditSession* m_session;
    bool m_focusLayout = false;
    bool m_readStale = true;
    std::function<bool(const QString&)> m_confirm;

    DetailToolbar* m_toolbar = nullptr;
    QStackedWidget* m_pages = nullptr;
    vsp::detail::FocusOverlay* m_overlay = nullptr;
    vsp::detail::EntryReadPage* m_readPage = nullptr;
    vsp::detail::EntryEditPage* m_editPage = nullptr;
    vsp::detail::EntryFocusPage* m_focusPage = nullptr;
    QPointer<QWidget> m_lightbox;
    /// The cross-fade between layouts while it runs.
    QPointer<vsp::TransitionOverlay> m_pageTransition;
    /// The picture of the pages as shown, kept from one fade to the next.
    QPixmap m_shownPages;
    /// A change of focus mode played over the detail, and what it paints.
    QPointer<vsp::TransitionOverlay> m_focusTransition;
    std::shared_ptr<vsp::detail::FocusChangeMotion> m_focusMotion;
    std::weak_ptr<vsp::detail::FocusChangeMotion> m_lastFocusChange;
    /// The spring the next change of focus mode is made with, when the detail's own controls make it.
    std::optional<vsp::Spring> m_focusTrigger;

    /// The body's editor, lent to the layout that edits.
    vsp::detail::DetailEditorArea* m_editorArea = nullptr;
    FormattableTextEditor* m_editor = nullptr;
};
