#include "Views/Detail/EditSession.h"

#include "Editor/Compose/ComposeRules.h"
#include "Editor/Compose/TagRules.h"
#include "Model/Dates.h"
#include "Model/JournalStore.h"
#include "Model/PendingAudio.h"
#include "Model/Uuid.h"

#include <algorithm>

namespace vsp::detail {

EditSession::EditSession(JournalStore& store, QObject* parent) : QObject(parent), m_store(store)
{ }

void EditSession::load(const JournalEntry& entry)
{
    if (entry.id != m_entryID) {
        // The editor still holds the previous entry's document: nothing of it is committed to this one.
        m_bodyInEditor = false;
    }
    m_entryID = entry.id;
    m_copies.title = entry.title;
    m_copies.body = entry.body;
    m_copies.bodyRTF = entry.bodyRTF;
    m_copies.tags = entry.tags;
    m_copies.tagInput.clear();
    m_copies.hasExpiration = entry.expirationDate.has_value();
    m_copies.expirationDate = entry.expirationDate.value_or(vsp::addDays(m_store.now(), 7));
    m_copies.fontDesign = entry.fontDesign;
    m_copies.imageFilenames = entry.imageFilenames;
    m_copies.audioClips = entry.audioClips;
    forgetFiles();
}

bool EditSession::begin()
{
    if (m_editing || !m_store.entry(m_entryID)) {
        return false;
    }
    m_editing = true;
    return true;
}

bool EditSession::commit()
{
    // The store's change notice may show another entry before this returns: the files go with this one.
    const QUuid id = m_entryID;
    // A tag left in the field counts when it is new; one already chosen stays in the field.
    {
        QString input = m_copies.tagInput;
        QStringList tags = m_copies.tags;
        if (vsp::tags::commit(input, tags)) {
            m_copies.tags = tags;
            m_copies.tagInput = input;
            Q_EMIT tagsChanged();
        }
    }
    if (m_bodyInEditor && m_bodySource.flush) {
        // The editor's coalesced RTF write lands now, so the copy is the document on screen.
        m_bodySource.flush();
    }
    const JournalEntry* stored = m_store.entry(id);
    if (!stored) {
        // The entry went to the trash with its stored content: files added to this edit belong to
        // nothing, and the ones removed from it still belong to the trashed entry.
        deleteAddedFiles();
        return false;
    }
    JournalEntry changed = *stored;
    if (m_copies.title != stored->title) {
        changed.title = vsp::compose::trimBlanks(m_copies.title);
    }
    // A document nobody touched keeps the stored body: RTF made afresh from it would differ from the
    // stored RTF (or give a plain entry RTF) and rewrite an entry that was only looked at.
    if (!m_bodyInEditor || m_bodyEdited) {
        changed.body = vsp::compose::trimBlanksAndLineBreaks(m_copies.body);
        std::optional<QByteArray> rtf =
            m_bodyInEditor && m_bodySource.currentRTF ? m_bodySource.currentRTF() : std::nullopt;
        changed.bodyRTF = rtf ? rtf : m_copies.bodyRTF;
        if (m_bodyInEditor && !rtf) {
            // An emptied document has no RTF: the stored one must not come back.
            changed.bodyRTF.reset();
        }
    }
    changed.tags = m_copies.tags;
    changed.expirationDate = m_copies.hasExpiration ? std::optional<double>(m_copies.expirationDate) : std::nullopt;
    changed.fontDesign = m_copies.fontDesign;
    changed.imageFilenames = m_copies.imageFilenames;
    changed.audioClips = m_copies.audioClips;
    // An edit that changed nothing leaves the journal file alone: there is nothing to write, and at
    // 10,000 entries writing it again would be most of the cost of moving to another entry.
    if (changed != *stored) {
        m_store.updateEntry(changed);
    }
    for (const QString& name : std::as_const(m_removedImages)) {
        if (!changed.imageFilenames.contains(name)) {
            m_store.deleteImage(name, id);
        }
    }
    for (const QString& name : std::as_const(m_removedAudio)) {
        const bool kept = std::any_of(changed.audioClips.begin(), changed.audioClips.end(),
                                      [&](const AudioClip& clip) { return clip.filename == name; });
        if (!kept) {
            m_store.deleteAudio(name, id);
        }
    }
    forgetFiles();
    return true;
}

void EditSession::end()
{
    if (m_editing) {
        commit();
        m_editing = false;
    }
}

void EditSession::cancel()
{
    deleteAddedFiles();
    m_editing = false;
    if (const JournalEntry* stored = m_store.entry(m_entryID)) {
        load(*stored);
    }
}

void EditSession::switchTo(const JournalEntry& entry, bool keepEditing)
{
    if (entry.id == m_entryID) {
        if (!m_editing) {
            // The next edit starts from the entry as stored now (a tag deleted elsewhere, a mood).
            load(entry);
        }
        return;
    }
    if (m_editing) {
        commit();
        m_editing = keepEditing;
    }
    load(entry);
}

QStringList EditSession::addImages(const QList<QUrl>& files)
{
    QStringList refused;
    for (const QUrl& url : files) {
        QString why = QStringLiteral("it is not a local file");
        const std::optional<QString> name =
            url.isLocalFile() ? m_store.attachImageFile(url.toLocalFile(), m_entryID, &why) : std::nullopt;
        if (!name) {
            refused.append(tr("“%1” was not added: %2.").arg(url.fileName(), why));
            continue;
        }
        m_copies.imageFilenames.append(*name);
        m_addedImages.insert(*name);
    }
    return refused;
}

void EditSession::removeImage(const QString& filename)
{
    m_copies.imageFilenames.removeAll(filename);
    if (m_addedImages.remove(filename)) {
        // Never part of the stored entry: nothing else refers to the file.
        m_store.deleteImage(filename, m_entryID);
    } else {
        m_removedImages.insert(filename);
    }
}

std::optional<AudioClip> EditSession::addRecording(const QString& path, double duration)
{
    const std::optional<AudioClip> clip =
        m_store.attachVoiceNote(PendingAudio{vsp::newUuid(), path, duration, {}}, m_entryID);
    if (clip) {
        m_copies.audioClips.append(*clip);
        m_addedAudio.insert(clip->filename);
    }
    return clip;
}

bool EditSession::removeAudioClip(const AudioClip& clip)
{
    const qsizetype before = m_copies.audioClips.size();
    m_copies.audioClips.removeIf([&](const AudioClip& c) { return c.id == clip.id; });
    if (before == m_copies.audioClips.size()) {
        return false;
    }
    if (m_addedAudio.remove(clip.filename)) {
        m_store.deleteAudio(clip.filename, m_entryID);
    } else {
        m_removedAudio.insert(clip.filename);
    }
    return true;
}

bool EditSession::takeTranscript(const QUuid& entryID, const QUuid& clipID, const QString& text)
{
    auto hasClip = [&](const AudioClip& clip) { return clip.id == clipID; };
    if (m_editing && m_entryID == entryID) {
        const auto it = std::find_if(m_copies.audioClips.begin(), m_copies.audioClips.end(), hasClip);
        if (it == m_copies.audioClips.end()) {
            // A clip removed from the edit takes its transcript with it.
            return false;
        }
        it->transcript = text;
        return true;
    }
    // Editing ended before the transcript came: it goes into the stored entry, if the clip is there.
    const JournalEntry* stored = m_store.entry(entryID);
    if (!stored) {
        return false;
    }
    JournalEntry changed = *stored;
    const auto it = std::find_if(changed.audioClips.begin(), changed.audioClips.end(), hasClip);
    if (it != changed.audioClips.end()) {
        it->transcript = text;
        m_store.updateEntry(changed);
    }
    return false;
}

void EditSession::deleteAddedFiles()
{
    for (const QString& name : std::as_const(m_addedImages)) {
        m_store.deleteImage(name, m_entryID);
    }
    for (const QString& name : std::as_const(m_addedAudio)) {
        m_store.deleteAudio(name, m_entryID);
    }
    forgetFiles();
}

void EditSession::forgetFiles()
{
    m_addedImages.clear();
    m_removedImages.clear();
    m_addedAudio.clear();
    m_removedAudio.clear();
}

} // namespace vsp::detail
