/*
 * Tests how JournalStore uses the files on disk: the first launch, stray temporary files, journal
 * and trash files that are damaged or unreadable, state kept in settings, file permissions, and
 * links that point to a user's own file. Before each test function, init resets the user folders.
 * A test then sets up files with the fixture helpers, builds a JournalStore on the fixture clock,
 * and checks both the store's memory and the bytes left on disk. StdoutCapture collects the
 * one-line messages the store prints so that tests can match them. Tests that change the
 * environment, a folder or permission bits put them back before they return, so the next reset can
 * clean up.
 */
#include "JournalStoreFilesTest.h"

#include "common/StoreFixtures.h"
#include "common/TestSupport.h"

#include "Model/AppSettings.h"
#include "Model/Dates.h"
#include "Model/EntryCodec.h"
#include "Model/JournalStore.h"
#include "Model/JournalStoreLock.h"
#include "Model/UserDefaults.h"
#include "Model/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

using namespace fixtures;

namespace {

QStringList corruptCopies(const QString& prefix)
{
    // Matches only files directly in the store folder, sorted by name, so a count of 1 means
    // exactly one copy was set aside for that prefix.
    return QDir(storeFolder()).entryList({prefix + QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// A data folder so deep that entries.json itself can be opened but any longer name beside it cannot:
// the way to make a copy fail even for a user who may write everywhere.
QString deepDataFolder(qsizetype entriesPathLength)
{
    // Builds the folder from segments of at most 200 'd' characters, then pads with 'e' until the
    // folder plus the fixed suffix is exactly the requested length.
    QString path = vsp::test::testHome() + QStringLiteral("/deep");
    // The suffix is subtracted so that the folder, once the store's own subfolder and file name
    // are appended, reaches entriesPathLength exactly.
    const qsizetype wanted = entriesPathLength - qsizetype(QStringLiteral("/Vesperlog/entries.json").size());
    while (path.size() < wanted) {
        // The minus one leaves room for the slash added before each segment. If only one character
        // is left, room is 0 and the loop stops. The second loop then adds a single 'e', so the
        // length still comes out exact.
        const qsizetype room = std::min<qsizetype>(200, wanted - path.size() - 1);
        if (room <= 0) {
            break;
        }
        path += u'/' + QString(room, u'd');
    }
    while (path.size() < wanted) {
        path += u'e';
    }
    return path;
}

/// The permission bits of a file or folder as the system reports them; -1 when it is missing.
int modeOf(const QString& path)
{
    struct stat info { };
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so a folder with mode 0700 compares equal to the literal 0700 used in the
    // data rows.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

void JournalStoreFilesTest::init()
{
    // Qt Test calls init before every test function, so no test sees a journal, trash or settings
    // left over by another.
    vsp::test::resetUserFolders();
}

void JournalStoreFilesTest::firstLaunch_createsFolderAndWritesNothing()
{
    // Removing the store folder first proves that the constructor creates it, while writing
    // neither entries.json nor trash.json until something changes.
    QDir(storeFolder()).removeRecursively();
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(QFileInfo(storeFolder()).isDir());
    QVERIFY(store.entries().isEmpty());
    QVERIFY(store.trashedEntries().isEmpty());
    QVERIFY(!store.selectedEntryID());
    QVERIFY(store.sortNewestFirst());
    QVERIFY(!QFileInfo::exists(entriesPath()));
    QVERIFY(!QFileInfo::exists(trashPath()));
    QVERIFY(store.loadedCleanly());
}

void JournalStoreFilesTest::temporaryFilesLeftByAKilledSave_areRemovedAtStart()
{
    writeJournal({entry(QStringLiteral("kept"))});
    const QString folder = storeFolder() + u'/';
    // Stale names are a dot, the file name, a dot and exactly six letters or digits. The foreign
    // names break that shape in one way each: a five-character suffix, a hyphen, no leading dot,
    // or an extra extension.
    const QStringList stale = {QStringLiteral(".entries.json.a1B2c3"), QStringLiteral(".trash.json.ZZ09zz")};
    // Not the shape of our own temporary files: someone else's, left alone.
    const QStringList foreign = {QStringLiteral(".entries.json.a1B2c"), QStringLiteral(".entries.json.a1-2c3"),
                                 QStringLiteral("entries.json.a1B2c3"), QStringLiteral(".entries.json.a1B2c3.bak")};
    for (const QString& name : stale + foreign) {
        // Every stray file holds half-written JSON, but only the exact-shape ones may be deleted,
        // and the real journal must still load its single entry.
        writeFile(folder + name, "[{\"half");
    }

    JournalStore store(fixtures::fixtureClock().function());

    for (const QString& name : stale) {
        QVERIFY2(!QFileInfo::exists(folder + name), qPrintable(name));
    }
    for (const QString& name : foreign) {
        QVERIFY2(QFileInfo::exists(folder + name), qPrintable(name));
    }
    QCOMPARE(store.entries().size(), 1);
}

void JournalStoreFilesTest::emptyArray_loadsWithoutCopy()
{
    // An empty array is valid JSON for an empty list, so it counts as a clean load, with no
    // corrupt copy made and nothing printed.
    writeFile(entriesPath(), "[]");
    vsp::test::StdoutCapture out;
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.entries().isEmpty());
    QVERIFY(corruptCopies(QStringLiteral("entries-corrupt-")).isEmpty());
    QVERIFY(out.lines().isEmpty());
}

void JournalStoreFilesTest::undecodableJournal_isCopiedAsideThenReplaced()
{
    // The record has no title key, and the store treats the whole file as undecodable: no entry
    // loads and loadedCleanly is false.
    const QByteArray damaged =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","body":"no title","date":1,"tags":[],"isFavorite":false,"type":"Note"}])";
    writeFile(entriesPath(), damaged);
    vsp::test::StdoutCapture out;
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.entries().isEmpty());
    QVERIFY(!store.loadedCleanly());

    const QStringList copies = corruptCopies(QStringLiteral("entries-corrupt-"));
    QCOMPARE(copies.size(), 1);
    // The copy name is the prefix, a date, and six digits for the time of day, then .json; the
    // copy keeps the damaged bytes unchanged.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^entries-corrupt-\d{4}-\d\d-\d\d-\d{6}\.json$)"))
                .match(copies[0])
                .hasMatch());
    const QString copyPath = storeFolder() + u'/' + copies[0];
    QCOMPARE(readFile(copyPath), damaged);
    QCOMPARE(out.lines(),
             QStringList{QStringLiteral("Vesperlog: entries.json could not be decoded \u2014 copy preserved at ")
                         + copyPath});
    // Nothing is written until the first change.
    QCOMPARE(readFile(entriesPath()), damaged);

    const JournalEntry added = entry(QStringLiteral("fresh start"));
    // The first change replaces entries.json with only the new entry, while the copy keeps the
    // damaged bytes it was given.
    store.addEntry(added);
    const QList<JournalEntry> onDisk = readJournal();
    QCOMPARE(onDisk.size(), 1);
    QVERIFY(onDisk.first() == added);
    QCOMPARE(readFile(copyPath), damaged);
}

void JournalStoreFilesTest::undecodableJournal_keepsOneCopyPerContent()
{
    // Launches within the same second: a second content must not share (and lose) the first's copy, and
    // a content seen before is not copied again.
    const QList<QByteArray> contents{"not json", "not json either", "not json", "not json either", "not json"};
    QStringList reported;
    // Each launch builds a fresh store over the content written just before it, and every copy it
    // reports must hold exactly those bytes.
    for (const QByteArray& bytes : contents) {
        writeFile(entriesPath(), bytes);
        JournalStore store(fixtures::fixtureClock().function());
        QCOMPARE(readFile(store.damagedJournalCopy()), bytes);
        reported << store.damagedJournalCopy();
    }
    const QStringList copies = corruptCopies(QStringLiteral("entries-corrupt-"));
    QCOMPARE(copies.size(), 2);
    // reported is [A, B, A, B, A], so mid(2) and mid(0, 3) are both [A, B, A]. Repeated content
    // points back to the copy already made for it.
    QCOMPARE(reported.mid(2), reported.mid(0, 3));
    QVERIFY(reported[0] != reported[1]);
}

void JournalStoreFilesTest::undecodableJournal_withoutCopy_isNeverOverwritten()
{
    // At 4090 characters the path to entries.json can still be opened, but the longer name of a
    // corrupt copy beside it cannot be created.
    const QString data = deepDataFolder(4090);
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    // The scope guard restores XDG_DATA_HOME even when a failing QVERIFY returns early from the
    // test.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previous); });
    QVERIFY2(QDir().mkpath(data + QStringLiteral("/Vesperlog")), "deep folder");
    // Confirms that the store really resolves its path under the deep folder, at exactly the
    // length requested.
    QCOMPARE(entriesPath().size(), 4090);
    writeFile(entriesPath(), "{broken");

    vsp::test::StdoutCapture out;
    JournalStore store(fixtures::fixtureClock().function());
    // With no copy made, saving entries is refused, so the damaged file stays the only record of
    // its content.
    QVERIFY(!store.canSaveEntries());
    QVERIFY(corruptCopies(QStringLiteral("entries-corrupt-")).isEmpty());
    QCOMPARE(out.lines().size(), 1);
    QVERIFY2(out.lines().first().startsWith(
                 QStringLiteral("Vesperlog: entries.json could not be decoded \u2014 no copy could be made")),
             qPrintable(out.lines().first()));

    // The entry is added in memory and the file keeps its broken bytes. The refused save prints a
    // second line.
    store.addEntry(entry(QStringLiteral("kept in memory")));
    QCOMPARE(store.entries().size(), 1);
    QCOMPARE(readFile(entriesPath()), QByteArray("{broken"));
    QCOMPARE(out.lines().size(), 2);
    QVERIFY(out.lines().last().startsWith(QStringLiteral("Vesperlog: save failed \u2014 ")));
}

void JournalStoreFilesTest::unreadableJournal_isNeverOverwritten_data()
{
    QTest::addColumn<QString>("kind");
    // A folder where the file should be cannot be read as a file, even by an all-powerful user.
    QTest::newRow("a folder") << QStringLiteral("folder");
    // Opened blocking, a FIFO nobody writes to would hold the launch for ever.
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    // Cannot be opened at all: the system calls it "No such device or address".
    QTest::newRow("a socket") << QStringLiteral("socket");
}

void JournalStoreFilesTest::unreadableJournal_isNeverOverwritten()
{
    // Each row puts a node at the journal path that is not a regular file, so any read or replace
    // attempt would hit it.
    QFETCH(QString, kind);
    QDir().mkpath(storeFolder());
    if (kind == QLatin1String("fifo")) {
        // A FIFO with no writer checks that loading does not block on it.
        QVERIFY(::mkfifo(QFile::encodeName(entriesPath()).constData(), 0600) == 0);
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(vsp::test::makeSocketFile(entriesPath()));
    } else {
        QDir().mkpath(entriesPath());
        writeFile(entriesPath() + QStringLiteral("/inside.txt"), "precious");
    }
    vsp::test::StdoutCapture out;
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.entries().isEmpty());
    QVERIFY(!store.canSaveEntries());
    QVERIFY(!store.loadedCleanly());
    // Only the end of the first line is checked, because its start carries the path.
    QVERIFY2(out.lines().first().endsWith(QStringLiteral("entries.json is not a regular file")),
             qPrintable(out.lines().first()));

    store.addEntry(entry(QStringLiteral("new")));
    struct stat status { };
    // lstat looks at the node itself, so the check proves that the FIFO, socket or folder is still
    // in place and was not swapped for a file.
    QCOMPARE(::lstat(QFile::encodeName(entriesPath()).constData(), &status), 0);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(S_ISFIFO(status.st_mode));
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(S_ISSOCK(status.st_mode));
    } else {
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(readFile(entriesPath() + QStringLiteral("/inside.txt")), QByteArray("precious"));
    }
    QVERIFY(out.lines().last().startsWith(QStringLiteral("Vesperlog: save failed \u2014 ")));
    QCOMPARE(store.entries().size(), 1);
}

void JournalStoreFilesTest::undecodableTrash_isCopiedAside()
{
    // The trash is valid JSON, but its record does not have the expected shape, so it is copied
    // aside under the trash prefix.
    writeFile(trashPath(), "[{\"entry\":1}]");
    vsp::test::StdoutCapture out;
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.trashedEntries().isEmpty());
    const QStringList copies = corruptCopies(QStringLiteral("trash-corrupt-"));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readFile(storeFolder() + u'/' + copies[0]), QByteArray("[{\"entry\":1}]"));
    QCOMPARE(out.lines().size(), 1);
    QVERIFY(out.lines().first().startsWith(
        QStringLiteral("Vesperlog: trash.json could not be decoded \u2014 copy preserved at ")));

    // With the copy made, the next trash save may replace the file.
    const JournalEntry e = entry(QStringLiteral("to trash"));
    store.addEntry(e);
    // Deleting the entry writes the trash again, now that the damaged bytes are safe in their
    // copy.
    store.deleteEntry(e);
    QCOMPARE(readTrash().size(), 1);
}

void JournalStoreFilesTest::trashThatCannotBeWritten_keepsDeletedEntryInJournal()
{
    const JournalEntry kept = entry(QStringLiteral("kept"));
    const JournalEntry deleted = entry(QStringLiteral("deleted while the trash cannot be written"));
    // The journal holds both entries, so the one to be deleted has a copy on disk before the trash
    // write fails.
    writeJournal({kept, deleted});
    // A folder where trash.json should be: it can be neither read nor replaced.
    QDir().mkpath(trashPath());
    vsp::test::StdoutCapture out;
    {
        JournalStore store(fixtures::fixtureClock().function());
        // In memory, the entry moves to the trash, but the trash save fails and prints its own
        // message.
        store.deleteEntry(*store.entry(deleted.id));
        QCOMPARE(store.entries().size(), 1);
        QCOMPARE(store.trashedEntries().size(), 1);
        QVERIFY(out.text().contains(QStringLiteral("Vesperlog: trash save failed \u2014 ")));

        // A later save of the journal must not drop it either.
        store.addEntry(entry(QStringLiteral("later")));
    }
    // Not in any file would mean lost at the next launch: it stays in the journal instead.
    JournalStore relaunched(fixtures::fixtureClock().function());
    QVERIFY(relaunched.entry(deleted.id));
    QCOMPARE(*relaunched.entry(deleted.id), deleted);
    QVERIFY(relaunched.entry(kept.id));
    // Three entries: kept, the deleted one still written in the journal because the trash could
    // not hold it, and later.
    QCOMPARE(relaunched.entries().size(), 3);
}

void JournalStoreFilesTest::journalThatCannotBeWritten_keepsRestoredEntryInTrash()
{
    const JournalEntry trashed = entry(QStringLiteral("restored while the journal cannot be written"));
    const JournalEntry other = entry(QStringLiteral("deleted later"));
    // The trash file is encoded directly, with the deletion time set to fixtureNow, so the store
    // starts with one trashed entry.
    writeFile(trashPath(), vsp::encodeTrash({TrashedEntry{trashed, fixtureNow()}}).bytes);
    // A folder where entries.json should be: it can be neither read nor replaced.
    QDir().mkpath(entriesPath());
    vsp::test::StdoutCapture out;
    {
        JournalStore store(fixtureClock().function());
        // Restored in memory, but the journal save fails, so the entry must stay in the trash file
        // on disk.
        store.restoreFromTrash(store.trashedEntries().first());
        QVERIFY(store.entry(trashed.id));
        QVERIFY(store.trashedEntries().isEmpty());
        QVERIFY(out.text().contains(QStringLiteral("Vesperlog: save failed \u2014 ")));

        // A later write of the trash must not drop it either.
        store.addEntry(other);
        store.deleteEntry(other);
    }
    // In no file at all would mean lost at the next launch: it stays in the trash instead.
    const QList<TrashedEntry> onDisk = readTrash();
    // Two records: the restored entry, kept because the journal could not hold it, and other,
    // trashed normally.
    QCOMPARE(onDisk.size(), 2);
    QVERIFY(std::any_of(onDisk.cbegin(), onDisk.cend(), [&](const TrashedEntry& r) { return r.entry == trashed; }));
}

void JournalStoreFilesTest::sortOrder_fromSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("newestFirst");
    // The absent row writes nothing, so the default applies.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("newest") << QVariant(QStringLiteral("newest")) << true;
    QTest::newRow("oldest") << QVariant(QStringLiteral("oldest")) << false;
    // A stored text that differs from newest only in case gives oldest first.
    QTest::newRow("other text") << QVariant(QStringLiteral("Newest")) << false;
}

void JournalStoreFilesTest::sortOrder_fromSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, newestFirst);
    // An invalid QVariant marks the absent row, so nothing is stored in the settings.
    if (stored.isValid()) {
        UserDefaults::instance().setValue(QStringLiteral("sortOrder"), stored);
    }
    JournalStore store(fixtures::fixtureClock().function());
    QCOMPARE(store.sortNewestFirst(), newestFirst);
}

void JournalStoreFilesTest::sortOrder_followsSettingsChanges()
{
    JournalStore store(fixtures::fixtureClock().function());
    // The spy counts the notification caused by a settings change made outside the store.
    QSignalSpy spy(&store, &JournalStore::sortNewestFirstChanged);
    UserDefaults::instance().setValue(QStringLiteral("sortOrder"), QStringLiteral("oldest"));
    QVERIFY(!store.sortNewestFirst());
    QCOMPARE(spy.count(), 1);
    // Toggling flips the order in memory and writes the new value back to the settings.
    store.toggleSortOrder();
    QVERIFY(store.sortNewestFirst());
    QCOMPARE(UserDefaults::instance().string(QStringLiteral("sortOrder"), {}), QStringLiteral("newest"));
}

void JournalStoreFilesTest::selection_isFirstEntryInFileOrder()
{
    // The archived, older entry comes first in the file and is selected, so selection ignores both
    // the archive flag and the date.
    JournalEntry archived = entry(QStringLiteral("archived first"), localMoment(-400));
    archived.isArchived = true;
    const JournalEntry second = entry(QStringLiteral("second"), localMoment(0));
    writeJournal({archived, second});
    JournalStore store(fixtures::fixtureClock().function());
    QCOMPARE(store.selectedEntryID(), std::optional(archived.id));
    QVERIFY(store.selectedEntry());
    QCOMPARE(store.selectedEntry()->title, QStringLiteral("archived first"));
}

void JournalStoreFilesTest::navigationState_startsFresh()
{
    vsp::test::ManualClock clock;
    *clock.now = localMoment(QDate(2028, 2, 29), 23, 59);
    JournalStore store(clock.function());
    QCOMPARE(store.selectedSection(), NavSection::Today);
    QVERIFY(!store.selectedTag());
    QVERIFY(!store.moodFilter());
    QVERIFY(store.searchQuery().isEmpty());
    QVERIFY(!store.focusMode() && !store.isLocked() && !store.showCalendar() && !store.restoreDraftOnCompose());
    QVERIFY(store.selectedDate());
    QCOMPARE(*store.selectedDate(), vsp::startOfDay(QDate(2028, 2, 29)));
    QCOMPARE(store.calendarMonth(), *clock.now);
}

void JournalStoreFilesTest::pinsAndTagColors_roundTripThroughSettings()
{
    const JournalEntry a = entry(QStringLiteral("a"));
    const QUuid ghost = vsp::newUuid();
    writeJournal({a});
    {
        JournalStore store(fixtures::fixtureClock().function());
        // Pins after each call: {a}; then {a, x} for an entry not in the journal; setPinnedIDs
        // adds ghost; then toggling a twice removes it and adds it back, leaving three pins.
        store.togglePin(a);
        store.togglePin(fixtures::entry(QStringLiteral("not in journal")));
        store.setTagColor(QStringLiteral("#F87171"), QStringLiteral("work"));
        store.setTagColor(QStringLiteral("#60A5FA"), QStringLiteral("ideas"));
        // Setting and then clearing the ideas color leaves only work, as the compare after
        // relaunch checks.
        store.clearTagColor(QStringLiteral("ideas"));
        QSet<QUuid> pins = store.pinnedIDs();
        pins.insert(ghost);
        store.setPinnedIDs(pins);
        store.togglePin(a);
        store.togglePin(a);
    }
    // The pins are stored as a JSON array holding the text form of each id.
    const QByteArray pinned = *UserDefaults::instance().data(QStringLiteral("pinnedIDs"));
    QVERIFY(pinned.startsWith('['));
    QVERIFY(pinned.contains(vsp::uuidUtf8(a.id)));
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.pinnedIDs().contains(a.id));
    // Pins of entries that do not exist are kept as they are.
    QCOMPARE(store.pinnedIDs().size(), 3);
    QVERIFY(store.pinnedIDs().contains(ghost));
    QCOMPARE(store.tagColors(), (QHash<QString, QString>{{QStringLiteral("work"), QStringLiteral("#F87171")}}));
    QCOMPARE(*UserDefaults::instance().data(QStringLiteral("tagColors")), QByteArray(R"({"work":"#F87171"})"));
}

void JournalStoreFilesTest::damagedSettingsValues_areIgnored()
{
    // An id that is not a UUID, and a color that is a number instead of text, are both dropped
    // when loaded.
    UserDefaults::instance().setValue(QStringLiteral("pinnedIDs"), QByteArray("[\"not-a-uuid\"]"));
    UserDefaults::instance().setValue(QStringLiteral("tagColors"), QByteArray("{\"a\":1}"));
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.pinnedIDs().isEmpty());
    QVERIFY(store.tagColors().isEmpty());
    // Nothing is written back while loading.
    QCOMPARE(*UserDefaults::instance().data(QStringLiteral("pinnedIDs")), QByteArray("[\"not-a-uuid\"]"));
}

void JournalStoreFilesTest::settingsFile_livesInConfigFolder()
{
    JournalStore store(fixtures::fixtureClock().function());
    store.toggleSortOrder();
    UserDefaults::instance().sync();
    // The settings file is expected under XDG_CONFIG_HOME, with the same name for both the folder
    // and the file.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vesperlog/Vesperlog.conf");
    QCOMPARE(UserDefaults::instance().fileName(), expected);
    // The default is newest first, so one toggle must store oldest in the file.
    QVERIFY(readFile(expected).contains("sortOrder=oldest"));
}

void JournalStoreFilesTest::saveFailure_keepsChangeInMemory()
{
    JournalStore store(fixtureClock().function());
    const JournalEntry first = entry(QStringLiteral("first"));
    store.addEntry(first);
    // A folder in the way of the temporary file makes the atomic write fail.
    QDir(storeFolder()).removeRecursively();
    // A plain file takes the place of the store folder, so the next save cannot write into it.
    writeFile(storeFolder(), "a file where the folder should be");
    vsp::test::StdoutCapture out;
    JournalEntry second = entry(QStringLiteral("second"));
    // An expiration one day (86400 seconds) after fixtureNow gives the entry a reminder to
    // schedule.
    second.expirationDate = fixtureNow() + 86400;
    RecordingScheduler reminders;
    // The scheduler is attached after the first add, so only the second entry's reminder is
    // recorded.
    store.setReminderScheduler(&reminders);
    store.addEntry(second);
    QCOMPARE(store.entries().size(), 2);
    QVERIFY(out.text().startsWith(QStringLiteral("Vesperlog: save failed \u2014 ")));
    // The failed save is still followed by the reminder.
    QCOMPARE(reminders.scheduled, QList<QUuid>{second.id});
    // Removes the plain file so that the folder path is free again for the next test.
    QFile::remove(storeFolder());
}

void JournalStoreFilesTest::fileOrder_isKeptOnLoad()
{
    const JournalEntry older = entry(QStringLiteral("older"), localMoment(-3));
    const JournalEntry newer = entry(QStringLiteral("newer"), localMoment(-1));
    // The older entry is written first; loading keeps file order and does not sort by date.
    writeJournal({older, newer});
    JournalStore store(fixtures::fixtureClock().function());
    QCOMPARE(store.entries().size(), 2);
    QCOMPARE(store.entries()[0].id, older.id);
    QCOMPARE(store.entries()[1].id, newer.id);
}

void JournalStoreFilesTest::damagedJournal_neverCrashesNorLosesFile()
{
    JournalEntry rich = entry(QStringLiteral("rich \u00e9 \U0001F600"));
    rich.bodyRTF = QByteArray("{\\rtf1 bold}");
    rich.audioClips = {AudioClip{vsp::newUuid(), QStringLiteral("a.m4a"), 1.5, QStringLiteral("hi")}};
    rich.latitude = 1.25;
    // The rich entry adds non-ASCII text, RTF bytes, an audio clip and a latitude, so that cuts
    // and flips land inside many kinds of values.
    const QByteArray valid = vsp::encodeEntries({rich, entry(QStringLiteral("plain"))}).bytes;
    // Every cut of a valid journal, and a few byte flips, must load as an empty journal with the file
    // set aside, never crash, and never touch the damaged file.
    QList<QByteArray> damaged;
    // Cuts of 1, 6, 11 and so on bytes, each shorter than the whole file.
    for (qsizetype cut = 1; cut < valid.size(); cut += 5) {
        damaged << valid.left(cut);
    }
    for (qsizetype at = 0; at < valid.size(); at += 11) {
        QByteArray flipped = valid;
        // Each case flips the bits of one byte, at every 11th position. For example, '{' (0x7B)
        // XOR 0x5A gives 0x21, which is '!'.
        flipped[at] = char(flipped[at] ^ 0x5A);
        damaged << flipped;
    }
    int loadedAnyway = 0;
    for (const QByteArray& bytes : damaged) {
        // Resets the folders for each case, so copies left by earlier cases do not change the
        // count of 1.
        vsp::test::resetUserFolders();
        writeFile(entriesPath(), bytes);
        vsp::test::StdoutCapture out;
        JournalStore store(fixtures::fixtureClock().function());
        // Loading must never write the damaged file, whether it decoded or not.
        QCOMPARE(readFile(entriesPath()), bytes);
        if (!store.entries().isEmpty()) {
            // A flip inside a text value can leave valid JSON: then it simply loads.
            ++loadedAnyway;
            continue;
        }
        const QStringList copies = corruptCopies(QStringLiteral("entries-corrupt-"));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(storeFolder() + u'/' + copies.first()), bytes);
    }
    // Fewer than half of the damaged cases may still decode, or the cuts and flips would test
    // almost nothing.
    QVERIFY(loadedAnyway < damaged.size() / 2);
}

void JournalStoreFilesTest::privateFiles_loseGroupAndOtherBitsOnly_data()
{
    QTest::addColumn<QString>("file");
    // The mode it had before the app wrote again (an older copy's, or the user's own); 0: the app makes it.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("expected");
    QTest::newRow("settings folder") << QStringLiteral("settings folder") << 0 << 0700;
    QTest::newRow("settings file") << QStringLiteral("settings file") << 0 << 0600;
    QTest::newRow("settings folder left open") << QStringLiteral("settings folder") << 0755 << 0700;
    QTest::newRow("settings file rewritten") << QStringLiteral("settings file") << 0644 << 0600;
    // From 0440 only the group and other bits go, which leaves 0400. The owner is not given write
    // permission.
    QTest::newRow("settings file the user made read-only") << QStringLiteral("settings file") << 0440 << 0400;
    QTest::newRow("backups folder") << QStringLiteral("backups") << 0 << 0700;
    QTest::newRow("journal lock") << QStringLiteral("lock") << 0 << 0600;
    QTest::newRow("images folder") << QStringLiteral("images") << 0 << 0700;
    QTest::newRow("audio folder") << QStringLiteral("audio") << 0 << 0700;
    QTest::newRow("an entry's images folder") << QStringLiteral("entry images") << 0 << 0700;
    QTest::newRow("an entry's audio folder") << QStringLiteral("entry audio") << 0 << 0700;
    // Read-only stays read-only: nothing is added to the owner's bits.
    QTest::newRow("read-only journal folder") << QStringLiteral("journal folder") << 0555 << 0500;
}

void JournalStoreFilesTest::privateFiles_loseGroupAndOtherBitsOnly()
{
    QFETCH(QString, file);
    QFETCH(int, before);
    QFETCH(int, expected);
    AppSettings& settings = AppSettings::instance();
    const QString settingsFile = UserDefaults::instance().fileName();
    QString path;
    if (file.startsWith(QLatin1String("settings"))) {
        settings.setUserName(QStringLiteral("Ada"));
        // The settings row checks either the file itself or the folder that holds it.
        path = file == QLatin1String("settings file") ? settingsFile : QFileInfo(settingsFile).path();
        if (before) {
            // The mode is set after the first write and before a second one, so the second write
            // must tighten it again.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
            // QSettings writes the whole file anew.
            settings.setJournalName(QStringLiteral("Evenings"));
        }
    } else if (file == QLatin1String("backups")) {
        JournalStore store(fixtures::fixtureClock().function());
        store.performAutoBackup();
        path =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Vesperlog Backups");
    } else if (file == QLatin1String("lock")) {
        JournalLock lock(JournalStore::storeFolder());
        // The lock file's mode is checked while the lock is held, and the test returns early
        // because a mode of 0600 needs no restore.
        QCOMPARE(lock.acquire(QString()), JournalLock::Result::Acquired);
        path = storeFolder() + QStringLiteral("/.vesperlog.lock");
        QCOMPARE(modeOf(path), expected);
        return;
    } else if (file == QLatin1String("images")) {
        path = JournalStore::imagesBasePath();
    } else if (file == QLatin1String("audio")) {
        path = JournalStore::audioBasePath();
    } else if (file == QLatin1String("entry images")) {
        path = JournalStore::imagesDirectory(QUuid::createUuid());
    } else if (file == QLatin1String("entry audio")) {
        path = JournalStore::audioDirectory(QUuid::createUuid());
    } else {
        path = storeFolder();
        QDir().mkpath(path);
        // The folder is set to the row's mode first; building the store is what must narrow 0555
        // to 0500.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
        const JournalStore store(fixtures::fixtureClock().function());
    }
    // The mode is read before write permission is added back. The compare comes last, so a failure
    // still leaves the path writable for clean-up.
    const int mode = modeOf(path);
    // Writable again for the next test's clean-up.
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode | 0700));
    QCOMPARE(mode, expected);
}

void JournalStoreFilesTest::ownFileLinkedToAUsersFile_leavesThatFileUntouched_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the address beside the journal's lock") << QStringLiteral(".vesperlog.address");
    QTest::newRow("today's backup") << QStringLiteral("Vesperlog-")
                                           + vsp::formatLocal(fixtureNow(), QStringLiteral("yyyy-MM-dd"));
    QTest::newRow("the settings") << QStringLiteral("Vesperlog.conf");
}

void JournalStoreFilesTest::ownFileLinkedToAUsersFile_leavesThatFileUntouched()
{
    QFETCH(QString, file);
    const QByteArray notes = "Call the plumber.\nBuy bread.\n";
    // The user's file lives outside every folder the app writes to, so any change to it could only
    // come through the link.
    const QString notesPath = writeFile(vsp::test::testHome() + QStringLiteral("/notes.txt"), notes);
    QString path;
    if (file.startsWith(u'.')) {
        path = storeFolder() + u'/' + file;
    } else if (file.startsWith(QLatin1String("Vesperlog-"))) {
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
               + QStringLiteral("/Vesperlog Backups/") + file + QStringLiteral(".json");
    } else {
        path = AppSettings::fileName();
    }
    QDir().mkpath(QFileInfo(path).path());
    // Puts a symbolic link at the app's own file path, pointing to the user's notes.
    QVERIFY(QFile::link(notesPath, path));

    vsp::test::StdoutCapture out;
    // Each branch makes the store write the linked file in its own way: acquiring the lock, an
    // automatic backup, or a settings value.
    if (file.startsWith(u'.')) {
        JournalLock lock(storeFolder());
        QCOMPARE(lock.acquire(QStringLiteral("vesperlog-instance")), JournalLock::Result::Acquired);
    } else if (file.startsWith(QLatin1String("Vesperlog-"))) {
        JournalStore store(fixtures::fixtureClock().function());
        store.addEntry(entry(QStringLiteral("worth a backup")));
        store.performAutoBackup();
    } else {
        UserDefaults::instance().setValue(QStringLiteral("userName"), QStringLiteral("Ada"));
    }

    // The notes must be byte for byte unchanged, the link must still be a link, and a message must
    // name its target.
    QCOMPARE(readFile(notesPath), notes);
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY2(out.text().contains(QStringLiteral(" is a link to %1; it is left unchanged").arg(notesPath)),
             qPrintable(out.text()));
}
