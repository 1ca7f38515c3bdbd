#pragma once

#include "Model/AudioClip.h"
#include "Model/JournalEntry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class JournalStore;

namespace vsp::detail {

/// One entry's edit in the detail, apart from the widgets that show it: the copies being edited, the
/// files added to and removed from them, and the one store call that writes them. The detail's pages
/// write what the user types into the copies and show them; nothing reaches the store until commit().
///
/// When an edit ends: it is committed when another entry is shown (switchTo), when focus mode goes off,
/// on Done, when the app quits or its session ends, and when the detail is hidden or torn down (the
/// lock cover hides it). cancel() drops it instead.
class EditSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditSession)

public:
    /// The copies an edit works on.
    struct Copies {
        QString title;
        QString body;
        std::optional<QByteArray> bodyRTF;
        QStringList tags;
        QString tagInput;
        bool hasExpiration = false;
        /// Record date; used only while hasExpiration is on.
        double expirationDate = 0;
        QString fontDesign = QStringLiteral("default");
        QStringList imageFilenames;
        QList<AudioClip> audioClips;
    };

    /// The editor that shows the body, read at commit: `flush` lands its coalesced rich-text write in
    /// the copies, `currentRTF` is its whole document (nothing when empty).
    struct BodySource {
        std::function<void()> flush;
        std::function<std::optional<QByteArray>()> currentRTF;
    };

    explicit EditSession(JournalStore& store, QObject* parent = nullptr);

    void setBodySource(BodySource source) { m_bodySource = std::move(source); }

    /// The entry whose copies these are.
    const QUuid& entryID() const { return m_entryID; }
    const Copies& copies() const { return m_copies; }
    bool isEditing() const { return m_editing; }

    /// Takes the entry's stored values as the copies and forgets the files of an edit that was not
    /// committed (they stay on disk). The editor's document counts as another entry's when the id
    /// changes. An expiration it lacks starts 7 days after the store's now.
    void load(const JournalEntry& entry);
    /// Starts editing the copies as they stand. Returns false, changing nothing, while editing already
    /// or when no stored entry has the copies' id.
    bool begin();
    /// The editor now shows the copies' body, untouched: its document is written back only once the
    /// user changes it.
    void bodyShown()
    {
        m_bodyInEditor = true;
        m_bodyEdited = false;
    }

    void setTitle(const QString& title) { m_copies.title = title; }
    /// The body as the user changed it, as plain text and as RTF (nothing for an emptied document).
    void setBodyText(const QString& text)
    {
        m_copies.body = text;
        m_bodyEdited = true;
    }
    void setBodyRTF(const std::optional<QByteArray>& rtf)
    {
        m_copies.bodyRTF = rtf;
        m_bodyEdited = true;
    }
    void setTags(const QStringList& tags) { m_copies.tags = tags; }
    void setTagInput(const QString& text) { m_copies.tagInput = text; }
    void setHasExpiration(bool on) { m_copies.hasExpiration = on; }
    /// Record date.
    void setExpirationDate(double date) { m_copies.expirationDate = date; }
    void setFontDesign(const QString& design) { m_copies.fontDesign = design; }

    /// Writes the copies into the stored entry as one update, only when something differs; files
    /// removed from the edit are deleted then. A tag left in the field is taken first when it is new
    /// (tagsChanged). Returns false, writing nothing, when the entry is no longer stored: files added to
    /// the edit are deleted then, as nothing refers to them. Editing goes on.
    bool commit();
    /// Commits an edit in progress and ends it; nothing happens when not editing.
    void end();
    /// Ends an edit writing nothing: files added to it are deleted, and the copies are the stored
    /// entry's again.
    void cancel();
    /// Another entry is shown: an edit in progress is committed to the entry it belongs to first.
    /// Editing then goes on with the new entry's copies only when `keepEditing` (focus mode).
    void switchTo(const JournalEntry& entry, bool keepEditing);

    /// Stores each picture file for the entry and appends its name, in order. Returns why each refused
    /// file was left out ("“name” was not added: why."), empty when all were added.
    QStringList addImages(const QList<QUrl>& files);
    /// A photo added in this edit is deleted at once; a stored one when the edit is committed.
    void removeImage(const QString& filename);
    /// Stores a finished recording (`duration` in seconds) and appends its clip. Nothing when the store
    /// fails.
    std::optional<AudioClip> addRecording(const QString& path, double duration);
    /// Returns whether the clip was in the copies.
    bool removeAudioClip(const AudioClip& clip);
    /// A clip's transcript came: it goes into the copies while they are being edited and hold the clip
    /// (returns true), else into the stored entry when it still holds the clip, as one update.
    bool takeTranscript(const QUuid& entryID, const QUuid& clipID, const QString& text);

Q_SIGNALS:
    /// Commit took the tag left in the field: the copies' tags and tag input changed.
    void tagsChanged();

private:
    void deleteAddedFiles();
    void forgetFiles();

    JournalStore& m_store;
    BodySource m_bodySource;
    QUuid m_entryID;
    Copies m_copies;
    bool m_editing = false;
    /// The editor shows this entry's document.
    bool m_bodyInEditor = false;
    /// The user changed the editor's document since it was shown: only then is its RTF written back.
    bool m_bodyEdited = false;
    /// Files stored during this edit, and stored ones removed from it (deleted when it is committed).
    QSet<QString> m_addedImages;
    QSet<QString> m_removedImages;
    QSet<QString> m_addedAudio;
    QSet<QString> m_removedAudio;
};

} // namespace vsp::detail
