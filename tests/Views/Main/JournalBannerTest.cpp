/*
 * Tests the banner above the entry list. It stays hidden while nothing is wrong and shows a notice
 * when a save fails, a store file is damaged or left unchanged, the store folder is read-only, or
 * another program rewrote the journal. Each test puts the store folder into that state through the
 * fixtures, then builds a JournalStore on the fixture clock and, where needed, a MoodStore and
 * MainWindow. It then compares banner.messages() with the expected text and clicks the banner's
 * buttons, found by object name. init resets the fixtures' shared state before every test, and the
 * _data functions feed rows to the test of the same name.
 */
#include "JournalBannerTest.h"

#include "common/FixedFileChooser.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Model/Dates.h"
#include "Model/EntryCodec.h"
#include "Model/FileIO.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Model/NotificationCenter.h"
#include "Views/Main/JournalBanner.h"
#include "Views/Main/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

using fixtures::writeFile;

// Joins the fixtures' store folder and a file name, so "entries.json" becomes "<store
// folder>/entries.json", the file the store itself reads and writes.
QString storeFile(const QString& name)
{
    return fixtures::storeFolder() + u'/' + name;
}

// A store whose last change could not be written: files may grow by no more than a few bytes.
void failOneSave(JournalStore& store)
{
    // The limit lives only until this function returns, so only the save that addEntry triggers
    // runs under it. The entry stays in memory, and later saves, such as Try Again's, run without
    // the limit.
    const vsp::test::FileSizeLimit limit(8);
    store.addEntry(viewfixtures::entry(QStringLiteral("kept in memory"), fixtures::fixtureNow()));
}

} // namespace

void JournalBannerTest::init()
{
    // Every test starts from the fixtures' common state, so files, settings and selection left by
    // an earlier test do not carry over.
    viewfixtures::resetState();
}

void JournalBannerTest::failedSave_showsUntilTryAgainWrites()
{
    JournalStore store(fixtures::fixtureClock().function());
    JournalBanner banner(store);
    // A fresh store with nothing failed shows no notice.
    QVERIFY(banner.isHidden());
    failOneSave(store);
    QVERIFY(!banner.isHidden());
    // The error text inside the message is the one the size limit caused.
    QCOMPARE(
        banner.messages(),
        QStringList{QStringLiteral("Vesperlog could not save your journal \u2014 File too large. Your changes are kept "
                                   "while the app is open.")});
    // Try Again saves again with the limit gone. The banner hides, and the file on disk now
    // decodes to exactly the one entry that had been kept in memory.
    vsp::test::child<QAbstractButton>(banner, QStringLiteral("tryAgain"))->click();
    QVERIFY(banner.isHidden());
    QCOMPARE(vsp::decodeEntries(vsp::readWholeFile(storeFile(QStringLiteral("entries.json"))).bytes).value->size(), 1);
}

void JournalBannerTest::saveCopy_writesTheJournal_orTellsWhyNot_data()
{
    // Each row gives a destination for Save a Copy and whether a file must appear there. A path
    // under a folder that does not exist cannot be written.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("written");
    QTest::newRow("chosen file") << vsp::test::testHome() + QStringLiteral("/Documents/copy.json") << true;
    QTest::newRow("missing folder") << vsp::test::testHome() + QStringLiteral("/nowhere/copy.json") << false;
}

void JournalBannerTest::saveCopy_writesTheJournal_orTellsWhyNot()
{
    QFETCH(QString, destination);
    QFETCH(bool, written);
    JournalStore store(fixtures::fixtureClock().function());
    // The chooser answers with exportPath instead of asking the user, and the store uses it for
    // Save a Copy.
    vsp::test::FixedFileChooser chooser;
    chooser.exportPath = destination;
    store.setFileChooser(&chooser);
    JournalBanner banner(store);
    failOneSave(store);
    vsp::test::child<QAbstractButton>(banner, QStringLiteral("saveCopy"))->click();
    QCOMPARE(QFileInfo::exists(destination), written);
    const QLabel* note = nullptr;
    // Looks through every label for the failure note. The note stays null if no label starts with
    // that text.
    for (const QLabel* label : banner.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("The copy could not be saved"))) {
            note = label;
        }
    }
    // The note must exist and be visible exactly when the copy was not written. For example, the
    // "missing folder" row expects a visible note.
    QCOMPARE(note && !note->isHidden(), !written);
    // A copy is no save: the notice stays until the journal itself is written.
    QVERIFY(!banner.isHidden());
    // Both rows keep the unsaved change pending, whether or not the copy was written.
    QVERIFY(store.hasUnsavedChanges());
}

void JournalBannerTest::damagedFile_namesItsCopy_andShowsItInFiles_data()
{
    // Each row names a store file and the sentence that opens its notice. moods.json belongs to
    // MoodStore, the other two to JournalStore.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("opening");
    QTest::newRow("journal") << QStringLiteral("entries.json")
                             << QStringLiteral("Your journal file could not be read.");
    QTest::newRow("trash") << QStringLiteral("trash.json") << QStringLiteral("Your trash file could not be read.");
    QTest::newRow("moods") << QStringLiteral("moods.json") << QStringLiteral("Your moods file could not be read.");
}

void JournalBannerTest::damagedFile_namesItsCopy_andShowsItInFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, opening);
    // The broken file is written before either store is made, so it is damaged when the store
    // first reads it.
    writeFile(storeFile(file), "{damaged");
    JournalStore store(fixtures::fixtureClock().function());
    MoodStore moods;
    // The path of the copy is asked of whichever store owns the damaged file.
    const QString copy = file == QLatin1String("trash.json")   ? store.damagedTrashCopy()
                         : file == QLatin1String("moods.json") ? moods.damagedCopy()
                                                               : store.damagedJournalCopy();
    QVERIFY(QFileInfo::exists(copy));
    // The notice as the main window's list column holds it.
    MainWindow window(store, moods, [](const QString&) {});
    auto* banner = window.findChild<JournalBanner*>();
    QVERIFY(banner);
    QStringList revealed;
    // The reveal action is replaced by one that records paths, so clicking Show in Files opens
    // nothing and the test sees which path the click passes.
    banner->setRevealAction([&](const QString& path) { revealed << path; });
    QVERIFY(!banner->isHidden());
    // The message is the opening sentence, then " A copy was kept at ", the copy's path and a full
    // stop.
    QCOMPARE(banner->messages(), QStringList{opening + QStringLiteral(" A copy was kept at ") + copy + u'.'});
    // Each damaged file has its own button, named after that file.
    const QString name = file == QLatin1String("trash.json")   ? QStringLiteral("showTrashCopy")
                         : file == QLatin1String("moods.json") ? QStringLiteral("showMoodsCopy")
                                                               : QStringLiteral("showJournalCopy");
    auto* show = vsp::test::child<QAbstractButton>(*banner, name);
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Show in Files"));
    show->click();
    // One click reveals exactly the copy, once.
    QCOMPARE(revealed, QStringList{copy});
}

void JournalBannerTest::fileLeftUnchanged_isTold_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // moods.json is made a named pipe. No copy can be kept of it, so the notice says the file is
    // left unchanged.
    QTest::newRow("moods.json a FIFO")
        << QStringLiteral("moods.json")
        << QStringLiteral("Your moods file could not be read \u2014 moods.json is not a regular file; no copy of it "
                          "could be kept, so it is left unchanged.");
    // notifications.json is made a link to a plain text note. %1 is filled with the note's path in
    // the test.
    QTest::newRow("notifications.json a link to a note")
        << QStringLiteral("notifications.json")
        << QStringLiteral("Your reminders file could not be read \u2014 notifications.json is a link to %1, which "
                          "could not be read as a reminders file; it is left unchanged.");
}

void JournalBannerTest::fileLeftUnchanged_isTold()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The store folder must exist before a pipe or link can be made inside it.
    QDir().mkpath(fixtures::storeFolder());
    const QString note = vsp::test::testHome() + QStringLiteral("/notes.txt");
    NotificationCenter& reminders = NotificationCenter::instance();
    // NotificationCenter is one instance for the whole run. Its state file is set back to empty
    // when the test ends, so the link does not reach later tests.
    const auto restore = qScopeGuard([&] { reminders.setStateFile(QString()); });
    if (file == QLatin1String("moods.json")) {
        // mkfifo creates the pipe with owner read and write, and returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(storeFile(file)).constData(), 0600), 0);
    } else {
        writeFile(note, "buy milk");
        // QFile::link creates a symbolic link at the store path that points to the note.
        QVERIFY(QFile::link(note, storeFile(file)));
        reminders.setStateFile(storeFile(file));
        message = message.arg(note);
    }
    JournalStore store(fixtures::fixtureClock().function());
    MoodStore moods;
    MainWindow window(store, moods, [](const QString&) {});
    auto* banner = window.findChild<JournalBanner*>();
    QVERIFY(banner);
    // Read when first needed, which may be after the window is made.
    reminders.pendingRequests();
    QVERIFY(!banner->isHidden());
    QCOMPARE(banner->messages(), QStringList{message});
    // No Show in Files button appears, because no copy was kept.
    QVERIFY(!banner->findChild<QAbstractButton*>(QStringLiteral("showMoodsCopy")));
}

void JournalBannerTest::readOnlyJournalFolder_staysReadOnly_andSavingSaysWhy()
{
    const QString folder = fixtures::storeFolder();
    QDir().mkpath(folder);
    // Read and execute for owner, group and others, with no write for anyone.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(folder, readOnly));
    // Gives the owner full access back when the test ends, so later tests and the reset can write
    // in the folder again.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    JournalStore store(fixtures::fixtureClock().function());
    // The user's choice holds: the group and others lose their access, the owner gains nothing.
    const QFileDevice::Permissions forThisUser = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // The ReadUser, WriteUser and ExeUser bits reflect whoever runs the test, so they are masked
    // out. What is left must be owner read and execute only, with the group and other bits cleared
    // by the store.
    QCOMPARE(QFileInfo(folder).permissions() & ~forThisUser, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const vsp::test::PermissionsEnforced enforced;
    // The test goes on only if the enforcement reports itself active.
    QVERIFY(enforced.active());
    JournalBanner banner(store);
    // Adding an entry triggers a save, which the read-only folder refuses.
    store.addEntry(viewfixtures::entry(QStringLiteral("kept in memory"), fixtures::fixtureNow()));
    QVERIFY(store.hasUnsavedChanges());
    // On failure, the actual error text is printed.
    QVERIFY2(store.lastSaveError().contains(QStringLiteral("Permission denied")), qPrintable(store.lastSaveError()));
    QVERIFY(!banner.isHidden());
    // The banner's text is built by saveFailureText from the same error the store recorded.
    QCOMPARE(banner.messages(), QStringList{JournalBanner::saveFailureText(store.lastSaveError())});
}

void JournalBannerTest::listColumn_holdsTheBanner()
{
    JournalStore store(fixtures::fixtureClock().function());
    MoodStore moods;
    MainWindow window(store, moods, [](const QString&) {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* banner = window.findChild<JournalBanner*>();
    QVERIFY(banner);
    // In a shown window the banner is hidden until a save fails.
    QVERIFY(!banner->isVisible());
    failOneSave(store);
    QVERIFY(banner->isVisible());
    // A width over 200 shows the banner spans the list column rather than shrinking to its
    // contents.
    QVERIFY(banner->width() > 200);
}

void JournalBannerTest::outsideChange_isTold_andBothVersionsAreNamed_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("nothing unsaved") << false;
    QTest::newRow("a change not yet written") << true;
}

void JournalBannerTest::outsideChange_isTold_andBothVersionsAreNamed()
{
    QFETCH(bool, unsaved);
    // The journal holding "mine" is written before the store exists, so the store loads it.
    fixtures::writeJournal({viewfixtures::entry(QStringLiteral("mine"), fixtures::fixtureNow())});
    JournalStore store(fixtures::fixtureClock().function());
    JournalBanner banner(store);
    QVERIFY(banner.isHidden());
    // Another program copies a journal over the file in place.
    fixtures::writeJournal({viewfixtures::entry(QStringLiteral("theirs, restored from a backup"), 0)});
    if (unsaved) {
        store.addEntry(viewfixtures::entry(QStringLiteral("new"), fixtures::fixtureNow()));
    }
    // The store checks its files now instead of waiting, which makes it notice the outside change.
    store.checkJournalFiles();
    QVERIFY(!banner.isHidden());
    if (!unsaved) {
        // With nothing unsaved, the store simply reads the new file again and says so.
        QCOMPARE(banner.messages(), QStringList{QStringLiteral("entries.json was changed by another program; "
                                                               "Vesperlog read it again.")});
    } else {
        // With a change pending, the outside version is kept under a separate name in the store
        // folder, and the notice names both files.
        const QString copy = store.outsideCopy(JournalStore::JournalFile::Entries);
        QCOMPARE(banner.messages(), QStringList{JournalBanner::outsideCopyText(QStringLiteral("entries.json"), copy)});
        QVERIFY(banner.messages()[0].contains(storeFile(QStringLiteral("entries (Vesperlog's copy "))));
        // Keeping Vesperlog's own entries writes them back over the outside version. One message
        // remains, and it now says so.
        vsp::test::child<QAbstractButton>(banner, QStringLiteral("keepOwnEntries"))->click();
        QCOMPARE(banner.messages().size(), 1);
        QVERIFY2(banner.messages()[0].startsWith(QStringLiteral("entries.json holds Vesperlog's version again.")),
                 qPrintable(banner.messages()[0]));
        // The file now holds Vesperlog's two entries, "mine" and "new".
        QCOMPARE(fixtures::readJournal().size(), 2);
    }
    // Both rows end by dismissing the notice, which hides the banner.
    vsp::test::child<QAbstractButton>(banner, QStringLiteral("putAwayOutsideNotice"))->click();
    QVERIFY(banner.isHidden());
}
