/*
 * Checks how a journal store reacts when entries.json or trash.json is changed by another program.
 * When nothing is unsaved, it reads the file again. When something is unsaved, it keeps the other
 * program's file and writes its own journal to a copy until the user chooses one. An undecodable
 * file is left alone, and the store's own writes are never taken for outside changes.
 * writeFromOutside writes either over the same inode or as a new file renamed over the name, and
 * addRows runs each watch test both ways. Tests that turn on watching advance the fixture clock
 * until the store reacts; the others call checkJournalFiles directly.
 */
#include "JournalStoreWatchTest.h"

#include "common/StoreFixtures.h"
#include "common/TestSupport.h"

#include "Model/EntryCodec.h"
#include "Model/JournalStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace fixtures;

namespace {

using File = JournalStore::JournalFile;

// Another program writes entries.json: over the file itself (`cp backup.json entries.json`) or as a new
// file renamed over the name (a sync client, most editors).
void writeFromOutside(const QList<JournalEntry>& entries, bool inPlace)
{
    const QByteArray bytes = vsp::encodeEntries(entries).bytes;
    if (inPlace) {
        // Reading the inode before and comparing after proves the write kept the same file, so the
        // store sees a modified file rather than a new one under the name; a failing QCOMPARE here
        // returns only from this helper, not from the calling test.
        const quint64 inode = vsp::FileStamp::of(entriesPath()).inode;
        writeFile(entriesPath(), bytes);
        QCOMPARE(vsp::FileStamp::of(entriesPath()).inode, inode);
        return;
    }
    // The new file is written beside the journal and then renamed over it, so the name points to a
    // different inode afterwards; std::rename returns 0 on success.
    const QString other = writeFile(storeFolder() + QStringLiteral("/synced.tmp"), bytes);
    QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(entriesPath()).constData()), 0);
}

// Titles in journal order, so a whole journal can be compared as one string list.
QStringList titles(const QList<JournalEntry>& entries)
{
    QStringList list;
    for (const JournalEntry& e : entries) {
        list << e.title;
    }
    return list;
}

// Shared data rows: each watch test runs once per way of writing from outside.
void addRows()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("renamed over") << false;
    QTest::newRow("rewritten in place") << true;
}

} // namespace

void JournalStoreWatchTest::init()
{
    vsp::test::resetUserFolders();
}

void JournalStoreWatchTest::outsideChange_nothingUnsaved_isReadAgain_data()
{
    addRows();
}

void JournalStoreWatchTest::outsideChange_nothingUnsaved_isReadAgain()
{
    QFETCH(bool, inPlace);
    const JournalEntry first = entry(QStringLiteral("first"));
    const JournalEntry kept = entry(QStringLiteral("kept"));
    writeJournal({first, kept});
    // The fixture clock stands still unless advanced; with background writing and watching on, the
    // store reacts to the kernel's notice instead of a direct checkJournalFiles call.
    const auto clock = fixtureClock();
    JournalStore store(clock.function());
    store.setBackgroundWriting(true);
    store.setWatchingFiles(true);
    // A selection is set so the reread can be shown to keep it by id.
    store.setSelectedEntryID(kept.id);
    QSignalSpy told(&store, &JournalStore::outsideChangeTold);
    QSignalSpy changed(&store, &JournalStore::entriesChanged);

    JournalEntry edited = kept;
    edited.title = QStringLiteral("kept, edited elsewhere");
    writeFromOutside({edited, entry(QStringLiteral("new elsewhere"))}, inPlace);
    // The kernel tells of the change; the store looks once the file has been still for a while.
    QTRY_VERIFY_WITH_TIMEOUT((clock.advance(store, 1), !told.isEmpty()), 10000);
    QCOMPARE(told.takeFirst().at(0).toString(),
             QStringLiteral("entries.json was changed by another program; Vesperlog read it again."));
    QCOMPARE(titles(store.entries().toList()),
             (QStringList{QStringLiteral("kept, edited elsewhere"), QStringLiteral("new elsewhere")}));
    // One entriesChanged for the whole reread, and no outside copy, since nothing was unsaved.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.selectedEntryID(), std::optional(kept.id));
    QVERIFY(store.outsideCopy(File::Entries).isEmpty());

    // The file read is the store's again: the next change writes it.
    store.toggleFavorite(store.entries()[1]);
    QVERIFY(store.waitForSaves(10000));
    QVERIFY(!store.hasUnsavedChanges());
    QVERIFY(readJournal()[1].isFavorite);
    // The first notice was taken above, so a count of zero means the store's own write drew no new
    // notice.
    QCOMPARE(told.count(), 0);
}

void JournalStoreWatchTest::outsideChange_withUnsavedChange_keepsBoth_data()
{
    addRows();
}

void JournalStoreWatchTest::outsideChange_withUnsavedChange_keepsBoth()
{
    QFETCH(bool, inPlace);
    const JournalEntry mine = entry(QStringLiteral("mine"));
    writeJournal({mine});
    JournalStore store(fixtureClock().function());
    store.setBackgroundWriting(true);
    QSignalSpy copies(&store, &JournalStore::outsideCopiesChanged);

    writeFromOutside({entry(QStringLiteral("theirs")), entry(QStringLiteral("theirs too"))}, inPlace);
    // The other program's bytes, kept to show later that no write of the store touched them.
    const QByteArray theirs = readFile(entriesPath());
    // A change made before the store looks: its write must not replace the other program's file.
    store.toggleFavorite(store.entries()[0]);
    // A single outsideCopiesChanged marks the store switching its writes to a copy file.
    QTRY_VERIFY_WITH_TIMEOUT(copies.count() == 1, 10000);
    QVERIFY(store.waitForSaves(10000));

    QCOMPARE(readFile(entriesPath()), theirs);
    const QString copy = store.outsideCopy(File::Entries);
    // The copy lies in the store folder beside entries.json, under a name with the prefix checked
    // next.
    QCOMPARE(QFileInfo(copy).path(), storeFolder());
    QVERIFY2(QFileInfo(copy).fileName().startsWith(QStringLiteral("entries (Vesperlog's copy ")), qPrintable(copy));
    const QList<JournalEntry> written = *vsp::decodeEntries(readFile(copy)).value;
    QCOMPARE(titles(written), QStringList{QStringLiteral("mine")});
    QVERIFY(written[0].isFavorite);
    // A change written to the copy counts as saved.
    QVERIFY(!store.hasUnsavedChanges());

    // Later changes go to the copy too, until the user decides.
    store.addEntry(entry(QStringLiteral("mine too")));
    QVERIFY(store.waitForSaves(10000));
    QCOMPARE(readFile(entriesPath()), theirs);
    QCOMPARE(vsp::decodeEntries(readFile(copy)).value->size(), 2);
}

void JournalStoreWatchTest::keptBoth_theUsersChoiceLosesNeither_data()
{
    QTest::addColumn<bool>("useOutside");
    QTest::newRow("use the other program's file") << true;
    QTest::newRow("keep Vesperlog's") << false;
}

void JournalStoreWatchTest::keptBoth_theUsersChoiceLosesNeither()
{
    QFETCH(bool, useOutside);
    writeJournal({entry(QStringLiteral("mine"))});
    JournalStore store(fixtureClock().function());
    // No watching here: the outside change is written in place and found by the explicit
    // checkJournalFiles after an unsaved add.
    writeFromOutside({entry(QStringLiteral("theirs, a longer title"))}, true);
    const QByteArray theirs = readFile(entriesPath());
    store.addEntry(entry(QStringLiteral("unsaved")));
    store.checkJournalFiles();
    const QString copy = store.outsideCopy(File::Entries);
    QVERIFY(!copy.isEmpty());
    // The copy's bytes before the choice; neither branch may change them.
    const QByteArray mine = readFile(copy);
    QSignalSpy told(&store, &JournalStore::outsideChangeTold);

    if (useOutside) {
        // Taking the outside file drops the unsaved entry from memory; it survives only in the
        // copy, checked at the end.
        store.useOutsideFile(File::Entries);
        QCOMPARE(titles(store.entries().toList()), QStringList{QStringLiteral("theirs, a longer title")});
        QCOMPARE(told.takeFirst().at(0).toString(),
                 QStringLiteral("Vesperlog reads and writes entries.json again. Its own copy stays at ") + copy + u'.');
        store.toggleFavorite(store.entries()[0]);
        QVERIFY(readJournal()[0].isFavorite);
    } else {
        // Keeping its own version makes entries.json hold the store's journal, newest first, and
        // moves the other program's version to a file matching the pattern below.
        store.keepOwnFile(File::Entries);
        QCOMPARE(titles(readJournal()), (QStringList{QStringLiteral("unsaved"), QStringLiteral("mine")}));
        const QStringList aside = QDir(storeFolder()).entryList({QStringLiteral("entries (changed by another*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(storeFolder() + u'/' + aside[0]), theirs);
        QCOMPARE(told.takeFirst().at(0).toString(),
                 QStringLiteral("entries.json holds Vesperlog's version again. The other program's version was "
                                "kept at ")
                     + storeFolder() + u'/' + aside[0] + u'.');
    }
    // Either choice ends the split: no copy stays registered, the old copy is unchanged byte for
    // byte, and nothing is unsaved.
    QVERIFY(store.outsideCopy(File::Entries).isEmpty());
    QCOMPARE(readFile(copy), mine);
    QVERIFY(!store.hasUnsavedChanges());
}

void JournalStoreWatchTest::trashChangedOutside_isReadAgain_orKeptBeside_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("nothing unsaved") << false;
    QTest::newRow("a deletion not yet written") << true;
}

void JournalStoreWatchTest::trashChangedOutside_isReadAgain_orKeptBeside()
{
    QFETCH(bool, unsaved);
    const JournalEntry live = entry(QStringLiteral("live"));
    writeJournal({live});
    // An empty trash that the store reads at construction, so the later write changes a file the
    // store already holds.
    writeFile(trashPath(), "[]");
    JournalStore store(fixtureClock().function());
    QSignalSpy told(&store, &JournalStore::outsideChangeTold);
    const QByteArray theirs =
        vsp::encodeTrash({TrashedEntry{entry(QStringLiteral("deleted elsewhere")), fixtureNow()}}).bytes;
    writeFile(trashPath(), theirs);
    // The deletion moves live into the store's trash, which the row treats as not yet written, so
    // the outside change meets an unsaved change.
    if (unsaved) {
        store.deleteEntry(live);
    }
    store.checkJournalFiles();
    const QString copy = store.outsideCopy(File::Trash);
    if (!unsaved) {
        QCOMPARE(store.trashedEntries().size(), 1);
        QCOMPARE(store.trashedEntries()[0].entry.title, QStringLiteral("deleted elsewhere"));
        QCOMPARE(told.takeFirst().at(0).toString(),
                 QStringLiteral("trash.json was changed by another program; Vesperlog read it again."));
        QVERIFY(copy.isEmpty());
        return;
    }
    // With the deletion pending, trash.json keeps the other program's record, and the store's
    // trash, holding only live, goes to a copy; entries.json is still written normally, so the
    // journal file ends empty.
    QCOMPARE(readFile(trashPath()), theirs);
    QVERIFY2(QFileInfo(copy).fileName().startsWith(QStringLiteral("trash (Vesperlog's copy ")), qPrintable(copy));
    const QList<TrashedEntry> kept = *vsp::decodeTrash(readFile(copy)).value;
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].entry.id, live.id);
    QVERIFY(readJournal().isEmpty());
    QVERIFY(!store.hasUnsavedChanges());
}

void JournalStoreWatchTest::damagedOutsideFile_keepsTheStoresJournalBeside()
{
    writeJournal({entry(QStringLiteral("mine"))});
    JournalStore store(fixtureClock().function());
    // Half a JSON array, which cannot be decoded.
    writeFile(entriesPath(), "[{\"half\": ");
    vsp::test::StdoutCapture out;
    store.checkJournalFiles();
    // Nothing was unsaved, but the journal in memory is the only whole one left: it is not given up.
    QCOMPARE(titles(store.entries().toList()), QStringList{QStringLiteral("mine")});
    // The damaged file is left as it is; the store's journal goes to the outside copy, and a
    // stdout line names that copy.
    QCOMPARE(readFile(entriesPath()), QByteArray("[{\"half\": "));
    QCOMPARE(titles(*vsp::decodeEntries(readFile(store.outsideCopy(File::Entries))).value),
             QStringList{QStringLiteral("mine")});
    QVERIFY(out.text().contains(QStringLiteral("entries.json could not be decoded \u2014 copy preserved at ")));
}

void JournalStoreWatchTest::ownWrites_areNeverTakenForOutsideChanges()
{
    writeJournal({entry(QStringLiteral("first"))});
    writeFile(trashPath(), "[]");
    const auto clock = fixtureClock();
    JournalStore store(clock.function());
    store.setBackgroundWriting(true);
    store.setWatchingFiles(true);
    QSignalSpy told(&store, &JournalStore::outsideChangeTold);
    QSignalSpy copies(&store, &JournalStore::outsideCopiesChanged);
    QSignalSpy noticed(&store, &JournalStore::aboutToTakeInOutsideChange);
    // Each round adds an entry at the front and deletes the last, oldest one: round 0 deletes
    // first and round 4 deletes entry 3, so the journal ends with entry 4 and the trash with five
    // records.
    for (int i = 0; i < 5; ++i) {
        store.addEntry(entry(QStringLiteral("entry %1").arg(i)));
        store.deleteEntry(store.entries().last());
        // Looked at while the write may still be under way, and after it.
        store.checkJournalFiles();
    }
    QVERIFY(store.waitForSaves(10000));
    // Queued watcher notices are delivered and the clock is stepped so any wait for a quiet file
    // runs out before the final look.
    QCoreApplication::processEvents();
    clock.advance(store, 1);
    store.checkJournalFiles();
    QCOMPARE(noticed.count(), 0);
    QCOMPARE(told.count(), 0);
    QCOMPARE(copies.count(), 0);
    QCOMPARE(titles(readJournal()), QStringList{QStringLiteral("entry 4")});
    QCOMPARE(readTrash().size(), 5);
}
