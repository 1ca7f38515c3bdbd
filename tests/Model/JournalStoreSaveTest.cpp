/*
 * Exercises how JournalStore writes the journal to disk and how it recovers when it cannot. Failed
 * saves stay in memory and are reported until a later write succeeds, linked and odd files are
 * handled, written files are private, and copies and trash records behave. The folder lock is held
 * once, and background writes still reach the disk. Each test starts from folders reset by init()
 * and usually writes entries.json with the fixtures first. It then constructs a store on the
 * fixture clock and checks both its reported state and the bytes read back from the files. Some
 * tests drive vsp::writeFileAtomically, JournalLock or JournalFileWriter directly instead of the
 * store.
 */
#include "JournalStoreSaveTest.h"

#include "common/FixedFileChooser.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"

#include "Model/EntryCodec.h"
#include "Model/FileIO.h"
#include "Model/JournalStore.h"
#include "Model/JournalStoreLock.h"
#include "Model/JournalStoreWriter.h"
#include "Model/ThreadPriority.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixtures;

namespace {

// Builds a fixture entry whose body is `bytes` copies of 'w', so a journal holding it outgrows the
// small file or disk limits used below; for example, 20000 characters against a 4096-byte file
// limit.
JournalEntry bigEntry(const QString& title, qsizetype bytes)
{
    JournalEntry e = entry(title);
    e.body = QString(bytes, u'w');
    return e;
}

// Uses lstat, so a link reports its own mode rather than its target's, and masks with 0777 to drop
// the file type and the setuid, setgid and sticky bits. If lstat fails, the zeroed struct yields
// 0, which fails any comparison with 0600 or 0700.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Lists hidden files whose names contain .json after the leading dot, which these tests count as
// leftovers of a write; each test expects none after a save, whether the save succeeded or failed.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.json.*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// QtTest calls this before every test function, so each one starts from freshly reset user folders
// instead of files a previous test left behind.
void JournalStoreSaveTest::init()
{
    vsp::test::resetUserFolders();
}

// Two ways out of a failed save: an explicit retrySave, or the write triggered by the next change.
void JournalStoreSaveTest::failedSave_isReportedUntilAWriteCatchesUp_data()
{
    QTest::addColumn<bool>("byRetry");
    QTest::newRow("Try Again") << true;
    QTest::newRow("next change") << false;
}

void JournalStoreSaveTest::failedSave_isReportedUntilAWriteCatchesUp()
{
    QFETCH(bool, byRetry);
    // The journal on disk already holds 20000 characters, so any rewrite of it exceeds the
    // 4096-byte limit set below.
    writeJournal({bigEntry(QStringLiteral("old"), 20000)});
    JournalStore store(fixtures::fixtureClock().function());
    QSignalSpy unsaved(&store, &JournalStore::hasUnsavedChangesChanged);
    const JournalEntry kept = entry(QStringLiteral("kept in memory"));
    // Captures standard output so that the printed save failure can be checked.
    vsp::test::StdoutCapture out;
    {
        // While the limit is in scope, both the add and the favorite toggle fail to save; leaving
        // the block lifts the limit before recovery is tried.
        const vsp::test::FileSizeLimit limit(4096);
        store.addEntry(kept);
        store.toggleFavorite(kept);
    }
    QVERIFY(store.hasUnsavedChanges());
    QCOMPARE(store.lastSaveError(), QStringLiteral("File too large"));
    // Only one emission: the second failed save leaves hasUnsavedChanges true, so there is no
    // change to report.
    QCOMPARE(unsaved.size(), 1);
    QCOMPARE(out.lines().first(), QStringLiteral("Vesperlog: save failed \u2014 File too large"));
    // The failed writes left the old single-entry journal intact and no temporary file behind.
    QCOMPARE(readJournal().size(), 1);
    QVERIFY(leftovers(storeFolder()).isEmpty());

    const JournalEntry later = entry(QStringLiteral("later"));
    if (byRetry) {
        store.retrySave();
    } else {
        store.addEntry(later);
    }
    QVERIFY(!store.hasUnsavedChanges());
    QVERIFY(store.lastSaveError().isEmpty());
    // The second emission is the switch back to saved.
    QCOMPARE(unsaved.size(), 2);
    const QList<JournalEntry> onDisk = readJournal();
    // A retry writes the old entry plus kept, giving 2; the next-change path also writes later,
    // giving 3.
    QCOMPARE(onDisk.size(), byRetry ? 2 : 3);
    // The favorite toggled while saves were failing is not lost: the kept entry reaches disk
    // marked as favorite.
    QVERIFY(std::any_of(onDisk.cbegin(), onDisk.cend(),
                        [&](const JournalEntry& e) { return e.id == kept.id && e.isFavorite; }));
}

void JournalStoreSaveTest::fullDisk_namesTheCause()
{
    // Needs the right to mount a small disk for the store folder; without it the test is skipped
    // rather than failed.
    vsp::test::SmallDisk disk(storeFolder(), 2048);
    if (!disk.mounted()) {
        QSKIP("no right to mount a small disk here");
    }
    JournalStore store(fixtures::fixtureClock().function());
    // With 8192 bytes left, a body of 64 * 1024 = 65536 characters cannot fit, so the save must
    // fail and report the system's no-space message.
    disk.fillLeaving(8192);
    store.addEntry(bigEntry(QStringLiteral("too big for the disk"), 64 * 1024));
    QVERIFY(store.hasUnsavedChanges());
    QCOMPARE(store.lastSaveError(), QStringLiteral("No space left on device"));
    QVERIFY(leftovers(storeFolder()).isEmpty());
}

void JournalStoreSaveTest::fullDisk_deletedAndPurgedEntriesNeverComeBack()
{
    vsp::test::SmallDisk disk(storeFolder(), 2048);
    if (!disk.mounted()) {
        QSKIP("no right to mount a small disk here");
    }
    // Two entries of 150000 characters each, then only 3 * 4096 = 12288 bytes left free.
    writeJournal({bigEntry(QStringLiteral("one"), 150000), bigEntry(QStringLiteral("two"), 150000)});
    disk.fillLeaving(3 * 4096);
    {
        JournalStore store(fixtures::fixtureClock().function());
        const EntryList all = store.entries();
        for (const JournalEntry& e : all) {
            store.deleteEntry(e);
        }
        // Neither the trash nor the journal without them fits.
        QVERIFY(store.hasUnsavedChanges());
        // Purging the trash leaves files small enough to fit, so this save must succeed; if it
        // does not, the failure message shows lastSaveError.
        store.emptyTrash();
        QVERIFY2(!store.hasUnsavedChanges(), qPrintable(store.lastSaveError()));
    }
    // A fresh store reads only what reached disk, so neither entry may come back as live or
    // trashed.
    JournalStore relaunched(fixtures::fixtureClock().function());
    QVERIFY(relaunched.entries().isEmpty());
    QVERIFY(relaunched.trashedEntries().isEmpty());
}

void JournalStoreSaveTest::trashNeverWritten_purgedEntriesNeverComeBack()
{
    const JournalEntry gone = entry(QStringLiteral("deleted and purged"));
    writeJournal({gone, entry(QStringLiteral("stays"))});
    // A folder where trash.json should be: the deletion stays in entries.json for want of a record, until
    // the record is destroyed.
    QDir().mkpath(trashPath());
    {
        JournalStore store(fixtures::fixtureClock().function());
        store.deleteEntry(gone);
        QVERIFY(store.hasUnsavedChanges());
        QCOMPARE(readJournal().size(), 2);
        store.emptyTrash();
    }
    JournalStore relaunched(fixtures::fixtureClock().function());
    // After relaunch, only the surviving entry is live and the purged one is gone everywhere, even
    // though trash.json was never written.
    QCOMPARE(relaunched.entries().size(), 1);
    QVERIFY(!relaunched.entry(gone.id));
    QVERIFY(relaunched.trashedEntries().isEmpty());
}

void JournalStoreSaveTest::journalThroughLink_replacesTheTarget_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("entries.json") << QStringLiteral("entries.json");
    QTest::newRow("trash.json") << QStringLiteral("trash.json");
}

void JournalStoreSaveTest::journalThroughLink_replacesTheTarget()
{
    QFETCH(QString, file);
    const JournalEntry first = entry(QStringLiteral("first"));
    const JournalEntry second = entry(QStringLiteral("second"));
    writeJournal({first, second});
    // Moves the journal file into a folder outside the store and links to it from the store
    // folder.
    const QString synced = vsp::test::testHome() + QStringLiteral("/synced");
    QDir().mkpath(synced);
    const QString target = synced + u'/' + file;
    // trash.json may not exist yet, in which case nothing is moved and an empty array is written
    // at the target instead.
    QVERIFY(QFile::rename(storeFolder() + u'/' + file, target) || !QFileInfo::exists(storeFolder() + u'/' + file));
    if (!QFileInfo::exists(target)) {
        writeFile(target, "[]");
    }
    // The relative target resolves from the store folder, which sits two levels below the test
    // home, to the synced folder.
    QVERIFY(QFile::link(QStringLiteral("../../synced/") + file, storeFolder() + u'/' + file));
    {
        JournalStore store(fixtures::fixtureClock().function());
        QCOMPARE(store.entries().size(), 2);
        const JournalEntry added = entry(QStringLiteral("added"));
        // Adding and then deleting rewrites both entries.json and trash.json, so whichever file is
        // linked gets written through the link.
        store.addEntry(added);
        store.deleteEntry(added);
        QVERIFY(!store.hasUnsavedChanges());
    }
    // The save replaced the target's contents rather than the link, and left no temporary file in
    // either folder.
    QVERIFY(QFileInfo(storeFolder() + u'/' + file).isSymLink());
    QVERIFY(leftovers(synced).isEmpty());
    QVERIFY(leftovers(storeFolder()).isEmpty());
    JournalStore relaunched(fixtures::fixtureClock().function());
    // The added entry now sits in the trash, while first and second remain live.
    QCOMPARE(relaunched.trashedEntries().size(), 1);
    QCOMPARE(relaunched.entries().size(), 2);
}

void JournalStoreSaveTest::linkToUndecodableFile_isNeverReplaced()
{
    // The link points to a file that is not a journal.
    const QString other = vsp::test::testHome() + QStringLiteral("/notes.txt");
    writeFile(other, "someone else's file");
    QDir().mkpath(storeFolder());
    QVERIFY(QFile::link(other, entriesPath()));
    vsp::test::StdoutCapture out;
    JournalStore store(fixtures::fixtureClock().function());
    // Loading keeps a copy of the undecodable bytes as the damaged journal copy.
    QCOMPARE(readFile(store.damagedJournalCopy()), QByteArray("someone else's file"));
    store.addEntry(entry(QStringLiteral("kept in memory")));
    // The store refuses to overwrite the file: the change stays unsaved, the linked file keeps its
    // text, and the link stays a link.
    QVERIFY(store.hasUnsavedChanges());
    QVERIFY(store.lastSaveError().contains(QStringLiteral("could not be read as a journal")));
    QCOMPARE(readFile(other), QByteArray("someone else's file"));
    QVERIFY(QFileInfo(entriesPath()).isSymLink());
}

void JournalStoreSaveTest::danglingLink_isLeftAlone()
{
    // A link to a path inside a folder that does not exist.
    const QString missing = vsp::test::testHome() + QStringLiteral("/unmounted/entries.json");
    QDir().mkpath(storeFolder());
    QVERIFY(QFile::link(missing, entriesPath()));
    JournalStore store(fixtures::fixtureClock().function());
    // Loading through such a link does not count as a clean load.
    QVERIFY(!store.loadedCleanly());
    store.addEntry(entry(QStringLiteral("kept in memory")));
    QVERIFY(store.hasUnsavedChanges());
    // Saving neither creates the missing target nor replaces the link.
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(QFileInfo(entriesPath()).symLinkTarget(), missing);
}

// Each row names what stands at the written path and whether vsp::writeFileAtomically should
// succeed; only a regular file, reached directly or through a link, may be replaced.
void JournalStoreSaveTest::oneWriter_replacesOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("regular file") << QStringLiteral("file") << true;
    QTest::newRow("link to a regular file") << QStringLiteral("link to file") << true;
    QTest::newRow("FIFO") << QStringLiteral("fifo") << false;
    QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("link leading nowhere") << QStringLiteral("dangling link") << false;
}

void JournalStoreSaveTest::oneWriter_replacesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, written);
    const QString folder = vsp::test::testHome() + QStringLiteral("/writer");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/target.json");
    // The link kinds write through a separate link path, and the rest write at the target itself;
    // 'dangling link' needs its own test because it does not start with 'link'.
    const QString path = kind.startsWith(QLatin1String("link")) || kind == QLatin1String("dangling link")
                             ? folder + QStringLiteral("/through-link.json")
                             : target;
    // 'file' and 'link to file' get a regular file holding old, the FIFO kinds get a FIFO, and
    // 'folder' gets a directory; 'dangling link' leaves the target absent.
    if (kind.endsWith(QLatin1String("file"))) {
        writeFile(target, "old");
    } else if (kind.endsWith(QLatin1String("fifo"))) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(target));
    }
    if (path != target) {
        QVERIFY(QFile::link(target, path));
    }
    QString error;
    QCOMPARE(vsp::writeFileAtomically(path, QByteArray("new"), &error), written);
    // No link is ever replaced by a file, and the plain rows stay plain.
    QCOMPARE(QFileInfo(path).isSymLink(), path != target);
    QVERIFY(leftovers(folder).isEmpty());
    if (written) {
        QCOMPARE(readFile(target), QByteArray("new"));
        return;
    }
    // The error for a dangling link names the missing target; every other refusal says the target
    // is not a regular file.
    QCOMPARE(error, kind == QLatin1String("dangling link")
                        ? QStringLiteral("through-link.json is a link to %1, which does not exist").arg(target)
                        : target + QStringLiteral(" is not a regular file"));
    struct stat status { };
    // The refused target is left untouched: it is still present in every row except the dangling
    // one, and it is still not a regular file.
    const bool exists = ::lstat(QFile::encodeName(target).constData(), &status) == 0;
    QCOMPARE(exists, kind != QLatin1String("dangling link"));
    QVERIFY(!exists || !S_ISREG(status.st_mode));
}

void JournalStoreSaveTest::writtenFiles_arePrivate()
{
    // A damaged trash.json makes the store keep a damaged copy, whose mode is checked too.
    writeFile(trashPath(), "damaged");
    writeJournal({});
    // Loosens the existing file and folder modes, so the store must tighten them rather than
    // inherit them.
    QFile::setPermissions(entriesPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QFile::setPermissions(storeFolder(), QFileDevice::Permissions(0x7755));
    // With umask 0, nothing masks the modes the store itself chooses; the guard restores the
    // previous umask on every exit path.
    const mode_t umask = ::umask(0);
    const auto restore = qScopeGuard([&] { ::umask(umask); });
    JournalStore store(fixtures::fixtureClock().function());
    const JournalEntry e = entry(QStringLiteral("private"));
    // Both journal files get written: the add saves entries.json, and the delete also saves
    // trash.json.
    store.addEntry(e);
    store.deleteEntry(e);
    QCOMPARE(modeOf(storeFolder()), mode_t(0700));
    for (const QString& path : {entriesPath(), trashPath(), store.damagedTrashCopy()}) {
        QCOMPARE(modeOf(path), mode_t(0600));
    }
}

// Rows carry the CopyResult as an int for the test table; an empty destination leaves the chooser
// without a path and is expected to come back as Cancelled.
void JournalStoreSaveTest::saveCopy_writesBackupForm_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("expected");
    const QString home = vsp::test::testHome();
    QTest::newRow("chosen file") << home + QStringLiteral("/Documents/copy.json")
                                 << int(JournalStore::CopyResult::Written);
    QTest::newRow("cancelled") << QString() << int(JournalStore::CopyResult::Cancelled);
    QTest::newRow("missing folder") << home + QStringLiteral("/nowhere/copy.json")
                                    << int(JournalStore::CopyResult::Failed);
    // Writing a copy over the live journal itself is expected to fail.
    QTest::newRow("the journal itself") << entriesPath() << int(JournalStore::CopyResult::Failed);
}

void JournalStoreSaveTest::saveCopy_writesBackupForm()
{
    QFETCH(QString, destination);
    QFETCH(int, expected);
    const JournalEntry e = entry(QStringLiteral("only in memory"));
    writeJournal({entry(QStringLiteral("on disk"))});
    JournalStore store(fixtures::fixtureClock().function());
    {
        // The 100-byte limit makes this save fail, so e exists only in memory and the copy must be
        // made from memory, not from entries.json.
        const vsp::test::FileSizeLimit limit(100);
        store.addEntry(e);
    }
    vsp::test::FixedFileChooser chooser;
    if (!destination.isEmpty()) {
        chooser.exportPath = destination;
    }
    store.setFileChooser(&chooser);
    QString error;
    QCOMPARE(int(store.saveCopy(&error)), expected);
    // The chooser is asked exactly once in every row, the cancelled one included.
    QCOMPARE(chooser.exportRequests.size(), 1);
    if (expected == int(JournalStore::CopyResult::Written)) {
        // The copy decodes with ISO 8601 dates, holds both entries with the unsaved one first, and
        // is written with mode 0600.
        const auto decoded = vsp::decodeEntries(readFile(destination), vsp::DateEncoding::ISO8601);
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.value->size(), 2);
        QCOMPARE(decoded.value->first().id, e.id);
        QCOMPARE(modeOf(destination), mode_t(0600));
    } else if (expected == int(JournalStore::CopyResult::Failed)) {
        QVERIFY(!error.isEmpty());
        // A failed copy reports an error and leaves the journal on disk at its single entry.
        QCOMPARE(readJournal().size(), 1);
    }
}

void JournalStoreSaveTest::trashRecords_sameId_areToldApartByDeletionDate()
{
    JournalEntry older = entry(QStringLiteral("older version"));
    JournalEntry newer = older;
    newer.title = QStringLiteral("newer version");
    // The id is also live, with photos of its own.
    writeJournal({newer});
    // Two trash records share one id, deleted at fixtureNow() - 20 and fixtureNow() - 90; only
    // deletedAt tells them apart.
    writeFile(trashPath(),
              vsp::encodeTrash({TrashedEntry{newer, fixtureNow() - 20}, TrashedEntry{older, fixtureNow() - 90}}).bytes);
    // The id's photo folder also belongs to the live entry, so purging one record must not remove
    // it.
    const QString photo = JournalStore::imagesDirectory(newer.id) + QStringLiteral("/photo.png");
    writeFile(photo, "png");
    JournalStore store(fixtureClock().function());
    const TrashedEntry first = store.trashedEntries().at(0);
    const TrashedEntry second = store.trashedEntries().at(1);

    // Purging the second record removes only that record, both from memory and from trash.json.
    store.deletePermanently(second);
    QCOMPARE(store.trashedEntries(), QList<TrashedEntry>{first});
    QVERIFY(QFileInfo::exists(photo));
    QCOMPARE(readTrash(), QList<TrashedEntry>{first});

    // Once the live entry is gone, restoring brings back the record asked for and no other.
    store.deleteEntry(newer);
    // Deleting the live entry adds another record for the id with a later deletion date, so two
    // records share the id again.
    QCOMPARE(store.trashedEntries().size(), 2);
    store.deletePermanently(first);
    QCOMPARE(store.trashedEntries().size(), 1);
    // The remaining record is the one just added, which is later than the purged one.
    QVERIFY(store.trashedEntries().first().deletedAt > first.deletedAt);
    // Restoring a record that is no longer in the trash brings nothing back.
    store.restoreFromTrash(first);
    QVERIFY(!store.entry(newer.id));
    store.restoreFromTrash(store.trashedEntries().first());
    QCOMPARE(store.entry(newer.id)->title, QStringLiteral("newer version"));
    QVERIFY(store.trashedEntries().isEmpty());
    QVERIFY(readTrash().isEmpty());
}

void JournalStoreSaveTest::deleteOfEntryNoLongerLive_addsNothing()
{
    const JournalEntry e = entry(QStringLiteral("destroyed for good"));
    writeJournal({e});
    JournalStore store(fixtures::fixtureClock().function());
    store.deleteEntry(e);
    // Purges the record that the deletion just made.
    store.deletePermanently(store.trashedEntries().first());
    // A window still showing the entry deletes it again.
    store.deleteEntry(e);
    // The second delete of an entry that is no longer live creates no trash record, in memory or
    // on disk.
    QVERIFY(store.trashedEntries().isEmpty());
    QVERIFY(readTrash().isEmpty());
    QVERIFY(readJournal().isEmpty());
}

void JournalStoreSaveTest::journalLock_isHeldOncePerFolder()
{
    const QString folder = JournalStore::storeFolder();
    {
        JournalLock first(folder);
        // The first lock records its holder's address.
        QCOMPARE(first.acquire(QStringLiteral("/run/user/1/vesperlog.sock")), JournalLock::Result::Acquired);
        JournalLock second(folder);
        // A second lock on the same folder, even in the same process, finds it held and reads the
        // holder's pid and address.
        QCOMPARE(second.acquire(QStringLiteral("/elsewhere.sock")), JournalLock::Result::HeldElsewhere);
        QCOMPARE(second.holderPid(), qint64(::getpid()));
        QCOMPARE(second.holderAddress(), QStringLiteral("/run/user/1/vesperlog.sock"));
        // The address file is private to its owner.
        QCOMPARE(modeOf(first.addressPath()), mode_t(0600));
    }
    // Leaving the block released both locks, so a new lock acquires, even with no address.
    JournalLock later(folder);
    QCOMPARE(later.acquire(QString()), JournalLock::Result::Acquired);
}

void JournalStoreSaveTest::journalLock_leftByCrash_isTakenOver_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("holder gone") << false;
    QTest::newRow("empty lock file") << true;
}

void JournalStoreSaveTest::journalLock_leftByCrash_isTakenOver()
{
    QFETCH(bool, empty);
    // probe supplies the lock path and makes the final acquire.
    JournalLock probe(JournalStore::storeFolder());
    QByteArray contents;
    if (!empty) {
        // A lock written by this process, then given the id of a process that has ended.
        QLockFile own(probe.lockPath());
        QVERIFY(own.tryLock(0));
        // Keeps the lock file's text as QLockFile wrote it, then releases the lock.
        contents = readFile(probe.lockPath());
        own.unlock();
        // A child that exits at once and is reaped by waitpid yields the pid of a process that has
        // ended.
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        // Replaces the text before the first newline with that pid and keeps the rest as written.
        contents = QByteArray::number(child) + contents.mid(contents.indexOf('\n'));
    }
    // In the empty row, this writes an empty lock file.
    writeFile(probe.lockPath(), contents);
    // Either leftover must be taken over rather than reported as held.
    QCOMPARE(probe.acquire(QString()), JournalLock::Result::Acquired);
}

void JournalStoreSaveTest::backgroundWriting_writesTodaysBytes_data()
{
    QTest::addColumn<bool>("closeAtOnce");
    QTest::newRow("waited for") << false;
    // Changes that waited for an earlier write still reach the disk when the store goes.
    QTest::newRow("store closed at once") << true;
}

void JournalStoreSaveTest::backgroundWriting_writesTodaysBytes()
{
    QFETCH(bool, closeAtOnce);
    QList<JournalEntry> start;
    for (int i = 0; i < 40; ++i) {
        start << entry(QStringLiteral("entry %1").arg(i), localMoment(-i));
    }
    writeJournal(start);
    QByteArray entries;
    QByteArray trash;
    {
        JournalStore store(fixtures::fixtureClock().function());
        store.setBackgroundWriting(true);
        // A burst of changes, each handed over while earlier ones may still be written.
        for (int i = 0; i + 1 < 40; i += 3) {
            // i runs 0, 3, …, 36, giving thirteen rounds that each toggle entry i and delete entry
            // i + 1, so thirteen records reach the trash.
            store.toggleFavorite(start[i]);
            store.deleteEntry(start[i + 1]);
        }
        // Restoring one record and purging another leaves eleven records in the trash.
        store.restoreFromTrash(store.trashedEntries().last());
        store.deletePermanently(store.trashedEntries().first());
        // The expected bytes are encoded from the store's state in memory, before any write is
        // awaited.
        entries = vsp::encodeEntries(store.entries()).bytes;
        trash = vsp::encodeTrash(store.trashedEntries()).bytes;
        if (!closeAtOnce) {
            QVERIFY(store.waitForSaves(30000));
            QVERIFY(!store.hasUnsavedChanges());
        }
    }
    // entries.json must match in both rows, including the one whose store was destroyed without
    // waiting.
    QCOMPARE(readFile(entriesPath()), entries);
    if (!closeAtOnce) {
        // Closed at once, trash.json may still hold the restored record: the next launch keeps both.
        QCOMPARE(readFile(trashPath()), trash);
    }
}

void JournalStoreSaveTest::backgroundWrite_waitsWhileTheWindowWorks()
{
    // This thread plays the GUI thread, busy with an input from here on and never resting: the write
    // starts only once the wait has run out.
    writeJournal({entry(QStringLiteral("old"))});
    JournalStore store(fixtures::fixtureClock().function());
    store.setBackgroundWriting(true);
    // Marks the thread as resting again on every exit path, so later tests do not see it busy.
    const auto rest = qScopeGuard([] { vsp::guiThreadResting(); });
    QElapsedTimer busy;
    busy.start();
    vsp::guiThreadBusy();
    store.addEntry(entry(QStringLiteral("new")));
    QVERIFY(store.waitForSaves(30000));
    // The write was held back for at least kGuiRestWaitMs while the thread stayed busy.
    QVERIFY(busy.elapsed() >= vsp::kGuiRestWaitMs);
    QCOMPARE(readJournal().size(), 2);
}

void JournalStoreSaveTest::restoredRecord_leavesTrashOnceEntriesHoldIt_data()
{
    QTest::addColumn<bool>("entriesWrittenFirst");
    QTest::newRow("entries.json not written yet") << false;
    // A snapshot taken before the result of the write that put the entry back came in.
    QTest::newRow("entries.json already holds it") << true;
}

void JournalStoreSaveTest::restoredRecord_leavesTrashOnceEntriesHoldIt()
{
    QFETCH(bool, entriesWrittenFirst);
    const TrashedEntry record{entry(QStringLiteral("back")), fixtureNow()};
    // Drives the file writer directly with hand-built snapshots, without a store.
    vsp::JournalFileWriter files;
    QVERIFY(QDir().mkpath(fixtures::storeFolder()));
    vsp::JournalSnapshot snapshot;
    snapshot.entriesPath = entriesPath();
    snapshot.trashPath = trashPath();
    snapshot.entries = {record.entry};
    // The snapshot's entries belong to generation 1.
    snapshot.entriesGeneration = 1;
    // Only in the second row is entries.json written first, holding the restored entry.
    if (entriesWrittenFirst) {
        snapshot.writeEntries = true;
        QVERIFY(files.write(snapshot).entriesWritten);
    }
    snapshot.writeTrash = true;
    snapshot.trash = {record};
    // The trashed record was restored at generation 1.
    snapshot.restoredGenerations = {1};
    const vsp::JournalWriteResult result = files.write(snapshot);
    QVERIFY(result.trashWritten);
    // The writer carries the restored record in trash.json only while entries.json does not yet
    // hold generation 1; otherwise it drops the record and writes an empty trash.
    QCOMPARE(result.trashCarriedRestored, !entriesWrittenFirst);
    QCOMPARE(readFile(trashPath()),
             vsp::encodeTrash(entriesWrittenFirst ? QList<TrashedEntry>{} : QList<TrashedEntry>{record}).bytes);
}

void JournalStoreSaveTest::journalRewrittenInPlace_keepsEveryRichText_data()
{
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("as loaded") << false;
    QTest::newRow("after a save") << true;
}

void JournalStoreSaveTest::journalRewrittenInPlace_keepsEveryRichText()
{
    // `cp backup.json entries.json` writes into the very file the store read or wrote last (same inode),
    // as do editors that save in place: the next save still writes every rich text the store holds.
    QFETCH(bool, savedFirst);
    QList<JournalEntry> start;
    for (int i = 0; i < 5; ++i) {
        // Entry i gets an RTF body with i * 30 repeats of 'Bold words ', from none for entry 0 up
        // to 120 repeats, or 1320 characters, for entry 4.
        JournalEntry e = entry(QStringLiteral("rich %1").arg(i), fixtureNow() - i);
        e.bodyRTF = QStringLiteral("{\\rtf1\\ansi\\b %1\\b0  written on day %2\\par}")
                        .arg(QStringLiteral("Bold words ").repeated(i * 30))
                        .arg(i)
                        .toUtf8();
        start.append(e);
    }
    writeJournal(start);
    JournalStore store(fixtures::fixtureClock().function());
    if (savedFirst) {
        store.toggleFavorite(store.entries()[0]);
        QVERIFY(store.waitForSaves(30000));
    }
    // Reads the inode of entries.json to show that the overwrite below keeps the same file.
    const auto inode = [] {
        struct stat info { };
        ::stat(QFile::encodeName(entriesPath()).constData(), &info);
        return info.st_ino;
    };
    const ino_t before = inode();
    // The outside backup holds two of the five entries, one of them with an older RTF text.
    QList<JournalEntry> backup = {start[3], start[1]};
    backup[0].bodyRTF = QByteArray("{\\rtf1 an older text}");
    {
        QFile file(entriesPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = vsp::encodeEntries(backup).bytes;
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QCOMPARE(inode(), before);
    const QByteArray theirs = readFile(entriesPath());

    store.toggleFavorite(store.entries()[2]);
    // Asks the store to check its journal files before the pending save is awaited.
    store.checkJournalFiles();
    QVERIFY(store.waitForSaves(30000));
    QVERIFY(!store.hasUnsavedChanges());
    // The file another program wrote is left as it is; the store's journal goes beside it, every rich text
    // in it.
    QCOMPARE(readFile(entriesPath()), theirs);
    // The store's own journal is read from the outside copy of the entries file; it must hold all
    // five entries, with the same ids and RTF bodies, in the store's order.
    const QList<JournalEntry> saved =
        *vsp::decodeEntries(readFile(store.outsideCopy(JournalStore::JournalFile::Entries))).value;
    QCOMPARE(saved.size(), start.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const JournalEntry& held = store.entries()[i];
        QCOMPARE(saved[i].id, held.id);
        QVERIFY(held.bodyRTF.value().startsWith("{\\rtf1"));
        QVERIFY(saved[i].bodyRTF.has_value());
        QCOMPARE(saved[i].bodyRTF.value(), held.bodyRTF.value());
    }
    QCOMPARE(saved, store.entries().toList());
}

void JournalStoreSaveTest::backgroundWriting_reportsFailureThroughEventLoop()
{
    // As in the foreground test, the 20000-character journal cannot be rewritten under the
    // 4096-byte limit.
    writeJournal({bigEntry(QStringLiteral("old"), 20000)});
    JournalStore store(fixtures::fixtureClock().function());
    store.setBackgroundWriting(true);
    QSignalSpy unsaved(&store, &JournalStore::hasUnsavedChangesChanged);
    {
        const vsp::test::FileSizeLimit limit(4096);
        store.addEntry(entry(QStringLiteral("new")));
        // The operation returns before the disk is touched; the outcome arrives with the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(store.hasUnsavedChanges(), 30000);
    }
    QCOMPARE(store.lastSaveError(), QStringLiteral("File too large"));
    // Retried with the limit lifted, the background write succeeds; the spy counts the switch to
    // unsaved and the switch back.
    store.retrySave();
    QTRY_VERIFY_WITH_TIMEOUT(!store.hasUnsavedChanges(), 30000);
    QCOMPARE(unsaved.size(), 2);
    QCOMPARE(readJournal().size(), 2);
}

void JournalStoreSaveTest::killedDuringSave_losesNothingReportedSaved()
{
    // Four rounds, each killing a fresh child process in the middle of a save and then checking a
    // relaunched store.
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        // VESPERLOG_SAVE_CHILD names the helper program whose 'saved <id>' output lines are read
        // below.
        child.start(QStringLiteral(VESPERLOG_SAVE_CHILD), {});
        QVERIFY(child.waitForStarted());
        // Waits for 2 to 5 reports, since bounded(4) returns 0 to 3.
        const int wanted = 2 + int(QRandomGenerator::global()->bounded(4));
        QStringList saved;
        while (saved.size() < wanted) {
            QVERIFY(child.waitForReadyRead(30000));
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("saved "))) {
                    // mid(6) drops the six characters of 'saved '.
                    saved << line.mid(6);
                }
            }
        }
        // Somewhere in the write that follows the last report.
        QTest::qSleep(int(QRandomGenerator::global()->bounded(40)));
        ::kill(pid_t(child.processId()), SIGKILL);
        // The child was sent SIGKILL, so it had no chance to finish its write or clean up.
        QVERIFY(child.waitForFinished());
        // Reports printed before the kill but not yet read are collected as well.
        saved << QString::fromUtf8(child.readAllStandardOutput())
                     .split(u'\n')
                     .filter(QStringLiteral("saved "))
                     .replaceInStrings(QStringLiteral("saved "), QString());
        JournalStore relaunched(fixtures::fixtureClock().function());
        // The journal must load cleanly and hold every id reported as saved, whatever the kill
        // interrupted.
        QVERIFY(relaunched.loadedCleanly());
        for (const QString& id : std::as_const(saved)) {
            QVERIFY2(relaunched.entry(QUuid::fromString(id)), qPrintable(id));
        }
    }
}
