// The journal files as another program may change them while the app runs: a sync client, an editor, or
// the user restoring a copy (`cp backup.json entries.json`).

#include "Model/ClockTimer.h"
#include "Model/Dates.h"
#include "Model/FileIO.h"
#include "Model/JournalStore.h"
#include "Model/JournalStoreWriter.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// A program that writes a file in pieces is left to finish before the file is read.
constexpr int kSettleMs = 300;

QString fileName(JournalStore::JournalFile file)
{
    return file == JournalStore::JournalFile::Entries ? QStringLiteral("entries.json") : QStringLiteral("trash.json");
}

QString baseName(JournalStore::JournalFile file)
{
    return file == JournalStore::JournalFile::Entries ? QStringLiteral("entries") : QStringLiteral("trash");
}

template <typename List>
bool sameRecords(const List& a, const List& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i))) {
            return false;
        }
    }
    return true;
}

QString bothNames(bool entries, bool trash)
{
    return entries && trash ? QStringLiteral("entries.json and trash.json")
           : entries        ? QStringLiteral("entries.json")
                            : QStringLiteral("trash.json");
}

} // namespace

void JournalStore::setWatchingFiles(bool on)
{
    if (on == bool(m_watch)) {
        return;
    }
    if (!on) {
        delete std::exchange(m_watch, nullptr);
        delete std::exchange(m_settle, nullptr);
        return;
    }
    m_watch = new QFileSystemWatcher(this);
    m_settle = new ClockTimer(*this, kSettleMs, this);
    connect(m_settle, &ClockTimer::timeout, this, &JournalStore::checkJournalFiles);
    const auto changed = [this] {
        rewatch();
        m_settle->start();
    };
    connect(m_watch, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watch, &QFileSystemWatcher::directoryChanged, this, changed);
    rewatch();
}

void JournalStore::rewatch()
{
    if (!m_watch) {
        return;
    }
    // A watch follows the file, not the name: after a rename over the name it would watch the old file,
    // so the names are watched anew after every change. The folders tell of the renames themselves.
    if (const QStringList files = m_watch->files(); !files.isEmpty()) {
        m_watch->removePaths(files);
    }
    QStringList paths;
    for (const QString& path : {entriesPath(), trashPath(), m_entriesTarget, m_trashTarget}) {
        if (path.isEmpty()) {
            continue;
        }
        const QFileInfo info(path);
        for (const QString& p : {info.absoluteFilePath(), info.absolutePath()}) {
            if (QFileInfo::exists(p) && !paths.contains(p) && !m_watch->directories().contains(p)) {
                paths << p;
            }
        }
    }
    if (!paths.isEmpty()) {
        m_watch->addPaths(paths);
    }
}

bool JournalStore::noteWrittenStamps(const vsp::JournalWriteResult& result)
{
    if (result.entriesWritten) {
        m_entriesStamp = result.entriesStamp;
    }
    if (result.trashWritten) {
        m_trashStamp = result.trashStamp;
    }
    if (!result.entriesChangedOutside && !result.trashChangedOutside) {
        return false;
    }
    // Not from inside the operation whose write this was: its own signals come first.
    QMetaObject::invokeMethod(this, &JournalStore::checkJournalFiles, Qt::QueuedConnection);
    return true;
}

void JournalStore::checkJournalFiles()
{
    // A write that was under way when the change was noticed counts as unsaved: the other program may
    // have written over it without knowing of it.
    const bool waitedForWrite = std::exchange(m_checkAfterWrite, false);
    if (m_settle) {
        m_settle->stop();
    }
    // The stamps of the store's own writes come with their results: a write under way ends first.
    const auto writing = [this] {
        if (m_writer && !m_writer->waitUntilIdle(0)) {
            m_checkAfterWrite = true;
            return true;
        }
        return false;
    };
    if (writing()) {
        return;
    }
    takeWriteResults();
    if (writing()) {
        return;
    }
    const vsp::FileStamp entriesNow = vsp::FileStamp::of(m_entriesTarget);
    const vsp::FileStamp trashNow = vsp::FileStamp::of(m_trashTarget);
    bool entries = entriesNow != m_entriesStamp;
    bool trash = trashNow != m_trashStamp;
    if (!entries && !trash) {
        return;
    }
    Q_EMIT aboutToTakeInOutsideChange();
    // Words given just now are being written (and that write leaves the file alone): looked at again after.
    if (writing()) {
        return;
    }

    const bool unsaved = m_entriesSavedGeneration < m_entriesGeneration || m_trashSavedGeneration < m_trashGeneration
                         || m_writeDeferred || waitedForWrite;
    // A removed file is written again: there is nothing of the other program's to keep.
    const bool entriesRemoved = entries && !entriesNow.exists;
    const bool trashRemoved = trash && !trashNow.exists;
    if (entriesRemoved) {
        entries = false;
        m_entriesStamp = {};
        m_files->expectEntries({});
        ++m_entriesGeneration;
    }
    if (trashRemoved) {
        trash = false;
        m_trashStamp = {};
        m_files->expectTrash({});
        ++m_trashGeneration;
    }
    if (entries || trash) {
        const std::optional<QString> read = unsaved ? std::nullopt : readAgain(entries, trash, false);
        if (!read) {
            keepBoth(entries, trash);
        } else if (!read->isEmpty()) {
            Q_EMIT outsideChangeTold(
                QStringLiteral("%1 was changed by another program; Vesperlog read it again.").arg(*read));
        }
    }
    requestWrite();
    if (entriesRemoved || trashRemoved) {
        Q_EMIT outsideChangeTold(QStringLiteral("%1 was removed by another program; Vesperlog wrote it again.")
                                     .arg(bothNames(entriesRemoved, trashRemoved)));
    }
}

std::optional<QString> JournalStore::readAgain(bool entries, bool trash, bool evenDamaged)
{
    // Both are read before either is taken in: a journal is taken whole or not at all.
    const QString entriesBlock = m_entriesSaveBlock;
    const QString entriesTarget = m_entriesTarget;
    const bool loadedCleanly = m_loadedCleanly;
    const vsp::FileStamp entriesStamp = vsp::FileStamp::of(entriesPath());
    EntryList fresh;
    bool failed = false;
    if (entries) {
        m_entriesSaveBlock.clear();
        m_loadedCleanly = true;
        fresh = load();
        failed = !m_loadedCleanly;
    }
    const QString trashBlock = m_trashSaveBlock;
    const QString trashTarget = m_trashTarget;
    const QString trashCopy = m_damagedTrashCopy;
    const vsp::FileStamp trashStamp = vsp::FileStamp::of(trashPath());
    QList<TrashedEntry> trashBefore = m_trashedEntries;
    if (trash) {
        m_trashSaveBlock.clear();
        m_damagedTrashCopy.clear();
        m_trashedEntries.clear();
        loadTrash();
        failed = failed || !m_trashSaveBlock.isEmpty() || !m_damagedTrashCopy.isEmpty();
        if (m_damagedTrashCopy.isEmpty()) {
            m_damagedTrashCopy = trashCopy;
        }
    }
    if (failed && !evenDamaged) {
        // The store's journal is the good one: it is kept beside the damaged file, which load() has
        // copied aside as at launch.
        m_entriesSaveBlock = entriesBlock;
        m_entriesTarget = entriesTarget;
        m_loadedCleanly = loadedCleanly;
        m_trashSaveBlock = trashBlock;
        m_trashTarget = trashTarget;
        m_trashedEntries = std::move(trashBefore);
        return std::nullopt;
    }

    const bool entriesSame = !entries || sameRecords(fresh, m_entries);
    const bool trashSame = !trash || sameRecords(m_trashedEntries, trashBefore);
    if (entries) {
        m_entriesStamp = entriesStamp;
    }
    if (trash) {
        m_trashStamp = trashStamp;
    }
    QSet<vsp::TrashKey> trashOnDisk;
    for (const TrashedEntry& r : std::as_const(m_trashedEntries)) {
        trashOnDisk.insert(vsp::trashKey(r));
    }
    m_files->startOver(m_entriesStamp, m_trashStamp, std::move(trashOnDisk));
    if (entries && !entriesSame) {
        const NavigationState before = navigationState();
        if (m_reminders) {
            QSet<QUuid> kept;
            for (const JournalEntry& e : fresh) {
                kept.insert(e.id);
                scheduleReminder(e);
            }
            for (const JournalEntry& e : std::as_const(m_entries)) {
                if (e.expirationDate && !kept.contains(e.id)) {
                    cancelReminder(e.id);
                }
            }
        }
        m_entries = std::move(fresh);
        m_useCounts.reset();
        m_todayCount.reset();
        m_streakMemo.reset();
        noteEntriesReplaced();
        if (m_selectedEntryID && indexOf(*m_selectedEntryID) < 0) {
            selectFirstListedEntry();
        }
        Q_EMIT entriesChanged();
        announceNavigation(before);
    }
    if (trash && !trashSame) {
        Q_EMIT trashedEntriesChanged();
    }
    return entriesSame && trashSame ? QString() : bothNames(!entriesSame, !trashSame);
}

void JournalStore::keepBoth(bool entries, bool trash)
{
    const QString date = vsp::toDateTime(now()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    for (const JournalFile file : {JournalFile::Entries, JournalFile::Trash}) {
        if (!(file == JournalFile::Entries ? entries : trash)) {
            continue;
        }
        const QString copy = vsp::uniquePath(storeFolder() + u'/' + baseName(file)
                                             + QStringLiteral(" (Vesperlog's copy %1).json").arg(date));
        // From now on the store writes there, and the other program's file is left as it is.
        targetOf(file) = copy;
        if (file == JournalFile::Entries) {
            m_entriesCopy = copy;
            m_entriesSaveBlock.clear();
            m_entriesStamp = {};
            m_files->expectEntries({});
            ++m_entriesGeneration;
        } else {
            m_trashCopy = copy;
            m_trashSaveBlock.clear();
            m_trashStamp = {};
            m_files->expectTrash({});
            ++m_trashGeneration;
        }
    }
    rewatch();
    Q_EMIT outsideCopiesChanged();
}

QString JournalStore::outsideCopy(JournalFile file) const
{
    return file == JournalFile::Entries ? m_entriesCopy : m_trashCopy;
}

void JournalStore::useOutsideFile(JournalFile file)
{
    QString& copy = file == JournalFile::Entries ? m_entriesCopy : m_trashCopy;
    if (copy.isEmpty()) {
        return;
    }
    // What is still being written goes to the store's copy, which stays.
    waitForSaves();
    const QString kept = std::exchange(copy, QString());
    readAgain(file == JournalFile::Entries, file == JournalFile::Trash, true);
    rewatch();
    Q_EMIT outsideCopiesChanged();
    Q_EMIT outsideChangeTold(
        QStringLiteral("Vesperlog reads and writes %1 again. Its own copy stays at %2.").arg(fileName(file), kept));
}

void JournalStore::keepOwnFile(JournalFile file)
{
    QString& copy = file == JournalFile::Entries ? m_entriesCopy : m_trashCopy;
    if (copy.isEmpty()) {
        return;
    }
    waitForSaves();
    const QString name = fileName(file);
    QString block;
    const QString target = writeTarget(file == JournalFile::Entries ? entriesPath() : trashPath(), &block);
    const auto refuse = [&](const QString& why) {
        Q_EMIT outsideChangeTold(QStringLiteral("%1 could not be kept aside \u2014 %2. Vesperlog goes on writing "
                                                "its own copy at %3.")
                                     .arg(name, why, copy));
    };
    if (!block.isEmpty()) {
        return refuse(block);
    }
    // Stamped before it is read: a change made meanwhile stops the write that would replace it.
    const vsp::FileStamp stamp = vsp::FileStamp::of(target);
    const vsp::FileRead read = vsp::readWholeFile(target);
    if (read.status == vsp::FileRead::Status::Unreadable) {
        return refuse(read.error);
    }
    QString keptAt;
    if (read.status == vsp::FileRead::Status::Ok) {
        const QString date = vsp::toDateTime(now()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
        keptAt = vsp::uniquePath(storeFolder() + u'/' + baseName(file)
                                 + QStringLiteral(" (changed by another program %1).json").arg(date));
        QString error;
        if (!vsp::writeFileAtomically(keptAt, read.bytes, &error)) {
            return refuse(error);
        }
    }
    copy.clear();
    targetOf(file) = target;
    if (file == JournalFile::Entries) {
        m_entriesStamp = stamp;
        m_files->expectEntries(stamp);
        ++m_entriesGeneration;
    } else {
        m_trashStamp = stamp;
        m_files->expectTrash(stamp);
        ++m_trashGeneration;
    }
    requestWrite();
    rewatch();
    Q_EMIT outsideCopiesChanged();
    Q_EMIT outsideChangeTold(keptAt.isEmpty() ? QStringLiteral("%1 holds Vesperlog's version again.").arg(name)
                                              : QStringLiteral("%1 holds Vesperlog's version again. The other "
                                                               "program's version was kept at %2.")
                                                    .arg(name, keptAt));
}
