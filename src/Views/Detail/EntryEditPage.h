#pragma once

#include "Model/AudioClip.h"
#include "Theme/Spring.h"
#include "Views/Detail/DetailRules.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

class EditableTagsView;
class FormatBar;
class JournalStore;
class QLabel;
class QLineEdit;
class QMimeData;
class QVBoxLayout;
class TransitionSlot;

namespace vsp::detail {

class EditSession;
class ExpirationEditRow;
class StatusLineView;

/// The detail's edit layout in the column: the status line, expiration, title, tags, format bar, the
/// body's editor (lent by the detail, see editorSlot) and the photos and voice notes of the edit. What
/// the user changes goes into the session's copies; the page shows them.
class EntryEditPage final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryEditPage)

public:
    EntryEditPage(JournalStore& store, EditSession& session, QWidget* parent = nullptr);

    /// Puts the session's copies into the fields.
    void load();
    /// Shows the title as the copies hold it (they follow the focus layout's field too).
    void showTitle();
    void showStatus(const QList<StatusPiece>& pieces);
    /// Shows the copies' photos and voice notes; a section that appears or empties comes or goes with
    /// `spring` while the page is on screen.
    void showAttachments(std::optional<vsp::Spring> spring = std::nullopt);
    /// Says under the photos why picked files were not added; hidden when `refused` is empty.
    void showRefusedImages(const QStringList& refused);

    /// See EntryDetailView::addImages.
    void addImages(const QList<QUrl>& files);
    void removeImage(const QString& filename);
    /// Takes a finished recording (`duration` in seconds): stores it, removes the temporary file,
    /// appends the clip and asks for its transcript. Nothing is added when the store fails.
    void addRecording(const QString& path, double duration);
    void removeAudioClip(const AudioClip& clip);
    /// The local files of a drop that this build can read as images.
    static QStringList acceptableImageFiles(const QMimeData* mime);
    /// Gives the title and tag fields their colours; `selection` is the editor's.
    void applyTheme(const QColor& selection);
    /// Narrows the column's side margins in a detail `width` pixels wide.
    void fitWidth(int width);

    FormatBar* formatBar() const { return m_formatBar; }
    /// Where the body's editor goes while this layout shows.
    QVBoxLayout* editorSlot() const { return m_editorSlot; }
    QLineEdit* titleField() const { return m_title; }
    EditableTagsView* tags() const { return m_tags; }

Q_SIGNALS:
    void photoOpened(const QString& filename);
    void fontDesignChosen(const QString& design);

private:
    EditSession& m_session;
    QVBoxLayout* m_column = nullptr;
    StatusLineView* m_status = nullptr;
    ExpirationEditRow* m_expirationRow = nullptr;
    QLineEdit* m_title = nullptr;
    EditableTagsView* m_tags = nullptr;
    FormatBar* m_formatBar = nullptr;
    QVBoxLayout* m_editorSlot = nullptr;
    QWidget* m_images = nullptr;
    QScrollArea* m_imagesScroll = nullptr;
    TransitionSlot* m_imagesSlot = nullptr;
    /// Why the last picked photos were not added; hidden when all were.
    QLabel* m_imageNotice = nullptr;
    QWidget* m_audio = nullptr;
    TransitionSlot* m_audioSlot = nullptr;
};

/// The detail's focus layout: the title, the format bar and the body's editor in a column in the middle,
/// the editor as tall as its text, scrolled as a whole.
class EntryFocusPage final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryFocusPage)

public:
    EntryFocusPage(EditSession& session, QWidget* parent = nullptr);

    void showTitle();
    FormatBar* formatBar() const { return m_formatBar; }
    QVBoxLayout* editorSlot() const { return m_editorSlot; }
    QLineEdit* titleField() const { return m_title; }

Q_SIGNALS:
    void fontDesignChosen(const QString& design);

private:
    EditSession& m_session;
    QLineEdit* m_title = nullptr;
    FormatBar* m_formatBar = nullptr;
    QVBoxLayout* m_editorSlot = nullptr;
};

/// Gives a title field of the edit layouts its colours; `selection` is the editor's.
void paintTitleField(QLineEdit* field, const QColor& selection);

} // namespace vsp::detail
