/*
 * Drives the whole application through its real windows, menu commands, key presses, notifications
 * and store calls, then checks the journal store, the settings, files on disk, open windows and
 * grabbed pixels. Most tests build an application through AppFixture, which feeds it a fixed
 * clock, a counting file chooser, a quiet authenticator and a local update feed, and gives it
 * three entries with the first one selected. Some tests launch the built program as separate
 * processes with their own folders, to check what happens when two copies share one journal.
 * Before each test, init resets the user folders, marks the introduction as done and empties the
 * clipboard, so no test sees state left by another.
 */
#include "AppTest.h"
#include "FakeSettingsPortal.h"

#include "common/CaptureParts.h"
#include "common/ComposeParts.h"
#include "common/FakeAuthenticator.h"
#include "common/LocalHttpsServer.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"

#include "App/AppCommands.h"
#include "App/ComposeWindow.h"
#include "App/QuickCapture.h"
#include "App/QuickCaptureView.h"
#include "App/VesperlogApp.h"
#include "Editor/Compose/ComposeView.h"
#include "Editor/Compose/TypeChip.h"
#include "Editor/FormattableTextEditor.h"
#include "Editor/VesperlogTextView.h"
#include "Media/AudioRecorder.h"
#include "Model/AppNotifications.h"
#include "Model/AppSettings.h"
#include "Model/Dates.h"
#include "Model/EntryCodec.h"
#include "Model/FileChooser.h"
#include "Model/JournalStore.h"
#include "Model/NotificationCenter.h"
#include "Model/NotificationManager.h"
#include "Settings/LockScreenView.h"
#include "Settings/OnboardingView.h"
#include "Settings/SettingsView.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Update/UpdateSheet.h"
#include "Update/Updater.h"
#include "Views/Detail/BodyTextView.h"
#include "Views/Detail/DetailToolbar.h"
#include "Views/Detail/EntryDetailView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/EntryContextMenu.h"
#include "Views/Main/EntryListModel.h"
#include "Views/Main/EntryListView.h"
#include "Views/Main/EntryListWidget.h"
#include "Views/Main/JournalBanner.h"
#include "Views/Main/MainWindow.h"
#include "Views/Sidebar/SidebarView.h"
#include "Widgets/EntryRow.h"
#include "Widgets/OpenWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

/// The Data tab's notifications, by the row numbers of the export and import tests.
const AppNotifications::Notification kDataNotifications[] = {
    &AppNotifications::VspExportJSON, &AppNotifications::VspExportMarkdown, &AppNotifications::VspImportJSON};

/// Answers the file panels with paths in the test home and counts the questions.
class CountingChooser final : public FileChooser {
public:
    // How often an export destination was asked for; the export tests expect exactly one per
    // request and none while the journal is locked.
    int exports = 0;
    // How often an import file was asked for, counted the same way as exports.
    int imports = 0;
    // Returns a path in the test home's Documents folder under the name the application suggests,
    // so an export really writes a file there and a test can check that the file exists.
    std::optional<QString> chooseExportDestination(JournalStore::ExportFormat, const QString& suggestedName) override
    {
        // Counted before answering, so every question shows in the count, whatever the application
        // then does with the path.
        ++exports;
        return vsp::test::testHome() + QStringLiteral("/Documents/") + suggestedName;
    }
    // Always declines with nullopt, so an import request ends without touching the journal; only
    // the counter shows that the question was asked.
    std::optional<QString> chooseImportFile(const QString&, const QString&) override
    {
        ++imports;
        return std::nullopt;
    }
};

// Builds an entry stamped with the fixture clock's time, so every entry made here has the same
// fixed date and nothing depends on when the test runs.
JournalEntry makeEntry(const QString& title, const QString& body)
{
    JournalEntry e = JournalEntry::create();
    e.title = title;
    e.body = body;
    e.date = fixtures::fixtureNow();
    return e;
}

/// An application on a journal of three entries, the first selected, with its main window shown.
struct AppFixture {
    // Its address goes into the options below, so it must live as long as the application does.
    CountingChooser chooser;
    // The update feed: it offers nothing newer than the running version.
    vsp::test::LocalHttpsServer feed;
    // Declared after chooser and feed, so it is destroyed before them: the application never
    // outlives the chooser it points to or the server its updater talks to.
    std::unique_ptr<VesperlogApp> app;
    /// How often the application asked its event loop to end.
    int quits = 0;

    // Passing show false builds the application without showing the main window, for tests that
    // drive the application state alone; followDesktopScheme is passed on to the options as it is.
    explicit AppFixture(bool show = true, bool followDesktopScheme = false)
    {
        VesperlogApp::Options options;
        options.clock = fixtures::fixtureClock().function();
        options.fileChooser = &chooser;
        options.useTray = false;
        options.startNotifications = false;
        options.followDesktopScheme = followDesktopScheme;
        // Counts requests to end the event loop instead of ending it, so quit tests can count each
        // request and then go on running.
        options.endEventLoop = [this] { ++quits; };
        // The lock cover's check waits for the test: no real PAM prompt.
        options.authenticator = vsp::test::FakeAuthenticator::factory(vsp::test::FakeAuthenticator::Stack::Silent);
        // The server has to be running before its URL and SSL configuration are read into the
        // updater options below.
        QVERIFY(feed.start());
        // The feed offers version 0.0.1, so a check ends in the Current phase ("You're up to
        // date") and never starts a download.
        feed.route(
            QStringLiteral("/update.json"),
            {200, "application/json", R"({"version": "0.0.1", "url": "https://vesperlog.app/a.zip", "sha256": "ab"})"});
        // Sends the updater to the local server and gives it the SSL configuration it needs to
        // accept that server's certificate.
        options.updater.feedOverride = feed.url(QStringLiteral("/update.json")).toString();
        options.updater.ssl = feed.sslConfiguration();
        app = std::make_unique<VesperlogApp>(options);
        // Tests close windows without ending the test run.
        QApplication::setQuitOnLastWindowClosed(false);
        JournalStore& store = app->store();
        // Three entries with the same fixture date; the tests rely on entries().first() being
        // "First" with body "one".
        store.setEntries({makeEntry(QStringLiteral("First"), QStringLiteral("one")),
                          makeEntry(QStringLiteral("Second"), QStringLiteral("two")),
                          makeEntry(QStringLiteral("Third"), QStringLiteral("three"))});
        store.setSelectedSection(NavSection::Journal);
        // With the first entry selected, the menu commands that act on the selection work on
        // "First".
        store.setSelectedEntryID(store.entries().first().id);
        if (show) {
            app->showMainWindow();
            // Key clicks and window grabs need a window that is actually on screen, so the fixture
            // waits until the window is exposed.
            QVERIFY(QTest::qWaitForWindowExposed(app->mainWindow()));
        }
    }
    JournalStore& store() const { return app->store(); }
    /// The menu bar's commands, and the action of theirs called `name` (e.g. "editEntry").
    AppCommands& commands() const
    {
        // Finds the commands object by its object name among the menu bar's children; the menu bar
        // owns the commands.
        return *vsp::test::child<AppCommands>(*app->mainWindow()->menuBar(), QStringLiteral("appCommands"));
    }
    QAction* command(const char* name) const
    {
        // Actions are found by object name (for example "duplicateEntry"), not by their shown
        // text, so tests keep working when a label changes.
        return vsp::test::child<QAction>(*app->mainWindow()->menuBar(), QString::fromLatin1(name));
    }
};

/// The access key of a text ("&View" gives V), or 0 when it has none ("&&" is a plain ampersand).
int accessKey(const QString& text)
{
    // mnemonic() gives the Alt+key sequence for the text's access key, or an empty sequence when
    // there is none; key() drops the modifier. "&View" gives Qt::Key_V, "Save" gives 0, and "R&&D"
    // gives 0 because "&&" is an escaped ampersand.
    return QKeySequence::mnemonic(text)[0].key();
}

/// The texts in `texts` that share an access key with an earlier one, written "key: first / second".
QStringList clashes(const QStringList& texts)
{
    // Each access key keeps the first text that used it. Every later text with the same key is
    // reported against that first text: "&Edit", "&Export", "E&xit" gives one clash, "&Edit /
    // &Export", because the x key of "E&xit" is free.
    QStringList found;
    QHash<int, QString> seen;
    for (const QString& text : texts) {
        const int key = accessKey(text);
        // Texts without an access key cannot clash.
        if (key == 0) {
            continue;
        }
        if (seen.contains(key)) {
            found << QStringLiteral("%1 / %2").arg(seen.value(key), text);
        } else {
            seen.insert(key, text);
        }
    }
    return found;
}

/// The texts of the buttons and labels a window shows now: one place where Alt+key must find one control.
QStringList shownTexts(QWidget* window)
{
    // Only widgets visible inside this window count. Controls on a hidden settings tab, and
    // widgets belonging to a dialog parented to this window (whose window() differs), cannot take
    // Alt+key here.
    QStringList texts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            texts << button->text();
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            texts << label->text();
        }
    }
    return texts;
}

/// What a widget shows on screen: its most frequent colour (the ground) and the strongest contrast any
/// of its pixels has with it (its text, at the glyphs' cores).
struct Picture {
    QColor ground;
    // Starts at 1, the ratio of any colour with itself, so a picture in a single colour reports 1.
    double strongestContrast = 1;
};

// Declared ahead so the widget overload can hand its grab to the image overload defined below it.
Picture lookAt(const QImage& image);

Picture lookAt(QWidget* widget)
{
    // Through the window, so what shows through a transparent widget is in the picture too.
    QWidget* window = widget->window();
    // The grab covers the widget's rectangle in window coordinates, so the window captures
    // whatever its ancestors paint behind a transparent widget.
    return lookAt(window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage());
}

Picture lookAt(const QImage& shown)
{
    // RGB32 stores every pixel as one opaque QRgb, so pixels can be counted by exact value;
    // anti-aliased edge pixels each count as colours of their own.
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++counts[line[x]];
        }
    }
    Picture picture;
    // The colour with the most pixels becomes the ground. Only a strictly larger count replaces
    // it, so on a tie whichever colour the hash visits first wins. An empty image leaves the
    // ground as a default QColor and the contrast at 1.
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            picture.ground = QColor(it.key());
        }
    }
    // A second pass is needed because the ground is only known once every pixel has been counted.
    // Comparing every colour with it picks up the text's strongest glyph cores, even though
    // anti-aliased edges show weaker ratios.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        picture.strongestContrast =
            std::max(picture.strongestContrast, vsp::contrastRatio(QColor(it.key()), picture.ground));
    }
    return picture;
}

// The file an automatic backup is expected at: a "Backups" folder under the user's Documents
// folder, with the fixture's today written as yyyy-MM-dd in the file name.
QString backupPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Vesperlog Backups/Vesperlog-") + fixtures::today().toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".json");
}

} // namespace

void AppTest::initTestCase()
{
    // With animations off, windows and state changes appear at once, so checks made straight after
    // an action see the result.
    vsp::setAnimationsEnabled(false);
}

void AppTest::init()
{
    // Runs before every test, so settings changed by one row (the appearance, auto backup, the
    // lock flags) do not reach the next.
    vsp::test::resetUserFolders();
    AppSettings::instance().setHasCompletedOnboarding(true);
    AppearanceManager::instance().refresh();
    QGuiApplication::clipboard()->clear();
}

// Starts from empty settings. It checks that every setting reads back its default, that the window
// has its default size, and that merely reading defaults writes no key to the settings file.
void AppTest::firstLaunch_usesDefaultsAndWritesNothing()
{
    // Both the settings and the appearance manager are reset, because the manager keeps its own
    // idea of dark or light until it is refreshed.
    AppSettings::clearAll();
    AppearanceManager::instance().refresh();
    VesperlogApp::Options options = VesperlogApp::Options::withoutDesktop();
    VesperlogApp app(options);
    QApplication::setQuitOnLastWindowClosed(false);
    const AppSettings& settings = app.appSettings();
    QCOMPARE(settings.appearanceMode(), QStringLiteral("dark"));
    QVERIFY(!settings.autoBackup());
    QVERIFY(!settings.hasCompletedOnboarding());
    QVERIFY(!settings.appLockEnabled());
    QVERIFY(!settings.lockOnBackground());
    QVERIFY(settings.autoUpdates());
    QVERIFY(AppearanceManager::instance().isDark());
    QCOMPARE(app.mainWindow()->size(), QSize(1440, 900));
    const QStringList written = QSettings(AppSettings::fileName(), QSettings::IniFormat).allKeys();
    // On failure the message lists the keys that were written.
    QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
    QVERIFY(app.store().entries().isEmpty());
    QCOMPARE(app.updater().phase(), Updater::Phase::Idle);
}

// Each row is a left-over recording file name, the number of entries expected after launch, the
// saved clip's length in seconds, the exact banner message, and whether the journal's disk is
// full.
void AppTest::leftOverRecording_isSavedOrRemovedAndTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entries");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("journalFull");
    // A finished note handed to New Entry, and the app ended before the entry was saved.
    QTest::newRow("unsaved note") << QStringLiteral("vsp-rec-0F8FAD5B-D9CB-469F-A165-70867728950E.m4a") << 0 << 0.0
                                  << QStringLiteral("A voice note recorded for a new entry was not saved before "
                                                    "Vesperlog last ended; it was removed.")
                                  << false;
    // The raw samples of a recording the app was killed in, or that no disk had room to finish.
    QTest::newRow("raw samples") << QStringLiteral("vsp-rec-0F8FAD5B-D9CB-469F-A165-70867728950E.m4a.S16LE-44100-1.pcm")
                                 << 1 << 0.5
                                 << QStringLiteral("A voice note kept when Vesperlog last ended is now saved as a new "
                                                   "entry, “Voice Note”.")
                                 << false;
    // A note whose save New Entry refused (the journal's disk was full), and the window closed.
    QTest::newRow("kept note") << QStringLiteral("vsp-rec-0F8FAD5B-D9CB-469F-A165-70867728950E.m4a.kept-9250.m4a") << 1
                               << 9.25
                               << QStringLiteral("A voice note kept when Vesperlog last ended is now saved as a new "
                                                 "entry, “Voice Note”.")
                               << false;
    // Still no room in the journal: the samples stay for the next launch, and no note made of them.
    QTest::newRow("journal full") << QStringLiteral(
        "vsp-rec-0F8FAD5B-D9CB-469F-A165-70867728950E.m4a.S16LE-44100-1.pcm")
                                  << 0 << 0.0
                                  << QStringLiteral("A voice note kept when Vesperlog last ended could not be saved "
                                                    "yet because the disk is full. Nothing is lost: Vesperlog tries "
                                                    "again the next time it starts.")
                                  << true;
}

void AppTest::leftOverRecording_isSavedOrRemovedAndTold()
{
    QFETCH(QString, name);
    QFETCH(int, entries);
    QFETCH(double, seconds);
    QFETCH(QString, told);
    QFETCH(bool, journalFull);
    // The recording folder must lie in the test home, so a left-over file is never written into
    // the real user's folders.
    const QString folder = AudioRecorder::recordingFolder();
    QVERIFY(folder.startsWith(vsp::test::testHome()));
    QVERIFY(QDir().mkpath(folder));
    // Half a second of a quiet 16-bit ramp.
    QByteArray samples(44100, '\0');
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        samples[i] = char(i % 251);
    }
    fixtures::writeFile(folder + u'/' + name, samples);
    std::unique_ptr<vsp::test::SmallDisk> disk;
    if (journalFull) {
        // The journal's audio folder and the spare folder for notes, on one full disk.
        disk = std::make_unique<vsp::test::SmallDisk>(JournalStore::storeFolder(), 128);
        if (!disk->mounted()) {
            // Mounting needs root, so without it the row is skipped rather than failed.
            QSKIP("mounting a small tmpfs was refused (needs root)");
        }
        disk->fillLeaving(0);
    }
    VesperlogApp::Options options = VesperlogApp::Options::withoutDesktop();
    VesperlogApp app(options);
    JournalBanner* banner = app.mainWindow()->contentView()->entryList()->banner();
    // Recovery finishes some time after start-up, so the banner is polled for up to 30 seconds; it
    // must hold exactly this one message.
    QTRY_COMPARE_WITH_TIMEOUT(banner->messages(), QStringList{told}, 30'000);
    QCOMPARE(app.store().entries().size(), entries);
    if (entries > 0) {
        // The recovered note is the only entry, so it is first.
        const JournalEntry& saved = app.store().entries().first();
        QCOMPARE(saved.title, QStringLiteral("Voice Note"));
        QCOMPARE(saved.audioClips.size(), 1);
        QCOMPARE(saved.audioClips.first().duration, seconds);
        // The clip file in the journal's audio folder must exist and hold data, not just be named
        // in the entry.
        QVERIFY(QFileInfo(*JournalStore::audioFilePath(saved.id, saved.audioClips.first().filename)).size() > 0);
    }
    // A saved or removed recording leaves the recording folder empty. Only on a full disk does the
    // original file stay, so the next launch can try again.
    QCOMPARE(QDir(folder).entryList(QDir::Files), journalFull ? QStringList{name} : QStringList());
}

void AppTest::exportImport_runOncePerRequest_withMainWindowClosed_data()
{
    // notification is an index into kDataNotifications, so the rows must keep that array's order:
    // JSON export, Markdown export, import.
    QTest::addColumn<int>("notification");
    QTest::addColumn<int>("exports");
    QTest::addColumn<int>("imports");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("json") << 0 << 1 << 0 << "json";
    QTest::newRow("markdown") << 1 << 1 << 0 << "md";
    QTest::newRow("import") << 2 << 0 << 1 << "";
}

void AppTest::exportImport_runOncePerRequest_withMainWindowClosed()
{
    QFETCH(int, notification);
    QFETCH(int, exports);
    QFETCH(int, imports);
    QFETCH(QString, suffix);
    AppFixture f;
    // With the main window closed, requests must still reach the data commands, as when they come
    // from the tray or a notification.
    f.app->mainWindow()->close();
    QVERIFY(!f.app->mainWindow()->isVisible());
    // Posted once: the counts below prove each request asks exactly one question, not one for each
    // window listening.
    AppNotifications::instance().post(kDataNotifications[notification]);
    QCOMPARE(f.chooser.exports, exports);
    QCOMPARE(f.chooser.imports, imports);
    if (exports) {
        // The file is named from the application's suggestion plus the format's suffix, in the
        // folder the counting chooser returns.
        QVERIFY(QFileInfo::exists(vsp::test::testHome() + QStringLiteral("/Documents/Vesperlog Export.") + suffix));
    }
}

void AppTest::exportImport_doNothingWhileLocked_data()
{
    // The same rows; the locked test reads only the notification column.
    exportImport_runOncePerRequest_withMainWindowClosed_data();
}

void AppTest::exportImport_doNothingWhileLocked()
{
    QFETCH(int, notification);
    AppFixture f;
    // While locked, neither file panel may be asked for.
    f.store().setIsLocked(true);
    AppNotifications::instance().post(kDataNotifications[notification]);
    QCOMPARE(f.chooser.exports, 0);
    QCOMPARE(f.chooser.imports, 0);
    f.store().setIsLocked(false);
    AppNotifications::instance().post(kDataNotifications[notification]);
    // After the unlock a new request asks exactly once. That also shows the locked request was
    // dropped rather than kept and replayed later, which would have made the sum 2.
    QCOMPARE(f.chooser.exports + f.chooser.imports, 1);
}

void AppTest::quit_backsUpOnlyWhenAsked_data()
{
    // backUp switches automatic backup on; locked sets the journal's lock before quitting.
    QTest::addColumn<bool>("backUp");
    QTest::addColumn<bool>("locked");
    QTest::newRow("off") << false << false;
    QTest::newRow("on") << true << false;
    // Whoever found the journal open could have switched it on: a locked journal is copied nowhere.
    QTest::newRow("on, locked") << true << true;
}

void AppTest::quit_backsUpOnlyWhenAsked()
{
    QFETCH(bool, backUp);
    QFETCH(bool, locked);
    if (backUp) {
        // Set before the fixture builds the application, as a setting stored from an earlier run.
        AppSettings::instance().setAutoBackup(true);
    }
    AppFixture f;
    f.store().setIsLocked(locked);
    f.app->mainWindow()->close();
    // What the application emits when it is about to end.
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    // The backup file appears only when automatic backup is on and the journal is open.
    QCOMPARE(QFileInfo::exists(backupPath()), backUp && !locked);
}

void AppTest::quitWithUnsavedChanges_asksFirst_data()
{
    // The button text to press in the question, and whether quitting then goes ahead.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("quits");
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("Quit Anyway") << QStringLiteral("Quit Anyway") << true;
    QTest::newRow("Save a Copy") << QStringLiteral("Save a Copy\u2026") << true;
}

void AppTest::quitWithUnsavedChanges_asksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, quits);
    AppFixture f;
    // Nothing to ask while every change is on disk.
    QVERIFY(f.app->confirmQuit());
    {
        // While this limit holds, the store's save cannot complete, so the new entry stays only in
        // memory.
        const vsp::test::FileSizeLimit limit(8);
        f.store().addEntry(makeEntry(QStringLiteral("unsaved"), QStringLiteral("only in memory")));
        // The app writes on a thread of its own; the limit holds until that write is over.
        QVERIFY(f.store().waitForSaves(10000));
    }
    QVERIFY(f.store().hasUnsavedChanges());
    QStringList asked;
    // The zero timer fires inside the message box's own event loop once the box is up. It records
    // the question and every button text, then clicks the chosen button from a later zero timer,
    // so the click does not happen while the buttons are still being listed.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) {
                continue;
            }
            asked << box->text();
            for (QAbstractButton* button : box->buttons()) {
                asked << button->text();
                if (button->text() == answer) {
                    QTimer::singleShot(0, button, &QAbstractButton::click);
                }
            }
        }
    });
    // For Cancel, a Quit event is sent the way the menu, tray or last window would send one.
    // sendEvent returning true and the window still being shown means the application took the
    // event and stayed.
    if (answer == QLatin1String("Cancel")) {
        // The Quit event of the menu, the tray or the last window is eaten.
        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(qApp, &quit));
        QVERIFY(f.app->mainWindow()->isVisible());
    } else {
        // For the other answers, confirmQuit itself runs the question and returns whether quitting
        // may go on.
        QCOMPARE(f.app->confirmQuit(), quits);
    }
    // The buttons in the order the desktop's style lays them out.
    QVERIFY(!asked.isEmpty());
    // The question comes first; the button texts are then sorted, so the check does not depend on
    // the order the style lays the buttons out in.
    QCOMPARE(asked.takeFirst(), QStringLiteral("Quit without saving?"));
    asked.sort();
    QCOMPARE(asked, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Quit Anyway"),
                                 QStringLiteral("Save a Copy\u2026")}));
    const QString copy = vsp::test::testHome() + QStringLiteral("/Documents/Vesperlog Copy.json");
    // Only "Save a Copy…" writes a copy, through one export question to the chooser, to the name
    // the application suggests.
    QCOMPARE(QFileInfo::exists(copy), answer.startsWith(QStringLiteral("Save")));
    QCOMPARE(f.chooser.exports, answer.startsWith(QStringLiteral("Save")) ? 1 : 0);
}

void AppTest::secondCopyOnSameJournal_handsOverOrQuitsUntouched()
{
    // Copies of the app with runtime folders of their own (other sessions) on one journal folder.
    const QString shared = vsp::test::testHome() + QStringLiteral("/two-copies");
    // Both copies read the same data folder (the shared XDG_DATA_HOME below), and this folder
    // starts as an empty journal.
    const QString folder = shared + QStringLiteral("/data/Vesperlog");
    QDir().mkpath(folder);
    QFile journal(folder + QStringLiteral("/entries.json"));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("[]");
    journal.close();
    // Each launch gets its own runtime folder, like separate login sessions, limited to its owner.
    // The offscreen platform is used so no display is needed. The instance-name variable is
    // removed from the inherited environment so every child uses its default.
    const auto launch = [&](QProcess& process, const QString& session) {
        const QString runtime = shared + u'/' + session;
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), shared + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("VESPERLOG_INSTANCE_NAME"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VESPERLOG_APP_BINARY), {});
        QVERIFY(process.waitForStarted());
    };
    QProcess first;
    launch(first, QStringLiteral("session-1"));
    // The guard kills the first copy however the test ends, so no process outlives the test.
    const auto stop = qScopeGuard([&] {
        first.kill();
        first.waitForFinished();
    });
    // The first copy writes this address file into the journal folder once it can be reached;
    // until then a second launch would have nothing to find.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/.vesperlog.address")), 60000);
    // The journal folder's listing, hidden files included, kept to prove later that the refused
    // launch adds or removes nothing.
    const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The running copy can be reached: the second hands over and ends.
    QProcess second;
    launch(second, QStringLiteral("session-2"));
    // Handing over makes the second copy end by itself with exit code 0, and without the notice
    // that is printed when the running copy cannot be reached.
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.readAllStandardOutput().contains("open in another Vesperlog"));

    // It cannot (its socket belongs to another user, say): the third says so and touches nothing.
    QFile address(folder + QStringLiteral("/.vesperlog.address"));
    QVERIFY(address.open(QIODevice::WriteOnly | QIODevice::Truncate));
    address.write("/nowhere/vesperlog.sock");
    address.close();
    QProcess third;
    launch(third, QStringLiteral("session-3"));
    QByteArray said;
    // The output is gathered across polls, because the notice may come in more than one read.
    QTRY_VERIFY_WITH_TIMEOUT((said += third.readAllStandardOutput()).contains("open in another Vesperlog"), 60000);
    // The notice has to name the running copy's process id.
    QVERIFY(said.contains(QByteArray(QByteArray("process ") + QByteArray::number(first.processId()))));
    third.kill();
    third.waitForFinished();
    // The refused copy created and deleted nothing in the journal folder, and the journal still
    // holds its original "[]".
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.readAll(), QByteArray("[]"));
    // The running copy is left alone by all of this.
    QCOMPARE(first.state(), QProcess::Running);
}

void AppTest::secondCopy_withHungFirst_saysSoAndTouchesNothing()
{
    // A first copy that hangs: its socket takes the connection, and no answer ever comes.
    const QString home = vsp::test::testHome() + QStringLiteral("/hung-first");
    // The runtime folder is limited to its owner, as for a real session, before the fake server
    // listens in it.
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The server listens but nobody ever reads from it: a connection is accepted and then left
    // without an answer.
    QLocalServer hung;
    QVERIFY(hung.listen(home + QStringLiteral("/runtime/vesperlog.sock")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The data and config folders point into this test's home and do not exist yet, so their
    // absence at the end shows nothing was written.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("VESPERLOG_INSTANCE_NAME"));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VESPERLOG_APP_BINARY), {});
    QVERIFY(second.waitForStarted());
    const auto stop = qScopeGuard([&] {
        second.kill();
        second.waitForFinished();
    });
    QByteArray said;
    // The output is gathered across polls until the notice about the unresponsive copy appears,
    // for up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardOutput()).contains("already running but not answering"),
                             60000);
    // It stays up with its notice on screen instead of quitting silently.
    QCOMPARE(second.state(), QProcess::Running);
    // Neither the data nor the config folder was created, so the hung copy's journal and settings
    // are untouched.
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/data")));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/config")));
}

void AppTest::resignActive_locksOnlyWithBothFlags_data()
{
    QTest::addColumn<bool>("appLock");
    QTest::addColumn<bool>("onBackground");
    QTest::addColumn<bool>("locked");
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("lock only") << true << false << false;
    QTest::newRow("background only") << false << true << false;
    QTest::newRow("both") << true << true << true;
}

// The lock follows only when both the app lock and locking on leaving the app are switched on.
void AppTest::resignActive_locksOnlyWithBothFlags()
{
    QFETCH(bool, appLock);
    QFETCH(bool, onBackground);
    QFETCH(bool, locked);
    AppFixture f;
    // Starts unlocked, so only the resign call can set the lock.
    f.store().setIsLocked(false);
    AppSettings::instance().setAppLockEnabled(appLock);
    AppSettings::instance().setLockOnBackground(onBackground);
    f.app->applicationDidResignActive();
    QCOMPARE(f.store().isLocked(), locked);
}

void AppTest::leavingForOwnWindow_locksOnlyWhenStillAway_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("focus moves to New Entry") << true;
    QTest::newRow("another app takes over") << false;
}

void AppTest::leavingForOwnWindow_locksOnlyWhenStillAway()
{
    QFETCH(bool, comesBack);
    // No main window shown: the state changes are driven by hand.
    AppFixture f(false);
    AppSettings::instance().setAppLockEnabled(true);
    AppSettings::instance().setLockOnBackground(true);
    f.store().setIsLocked(false);
    // Between two of its own windows the application is briefly without an active window.
    f.app->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!f.store().isLocked());
    if (comesBack) {
        f.app->applicationStateChanged(Qt::ApplicationActive);
    }
    // Fires the timer now instead of waiting for it. The lock follows only if no Active state came
    // back in between.
    QVERIFY(vsp::test::fireTimer(*f.app, QStringLiteral("leaveCheckTimer")));
    QCOMPARE(f.store().isLocked(), !comesBack);
}

void AppTest::shortcutsUnderTheCover_reachNothing()
{
    AppFixture f;
    MainWindow* window = f.app->mainWindow();
    // Shortcuts need an active window to reach their actions.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ContentView* content = window->contentView();
    EntryListView* list = content->entryList();
    f.store().setIsLocked(true);
    QVERIFY(content->lockScreen()->isVisible());
    const EntryList before = f.store().entries();
    // Ctrl+K (search), Ctrl+E (edit), Ctrl+Backspace (delete), Ctrl+Shift+F (favourite), then
    // typing into whatever has focus: none of them may reach the journal behind the lock screen.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed under the cover"));
    QVERIFY(!list->showSearch());
    QVERIFY(!content->detail()->isEditing());
    QCOMPARE(f.store().entries(), before);
    // No dialog was opened, such as a delete confirmation.
    QVERIFY(!QApplication::activeModalWidget());
    QWidget* focus = QApplication::focusWidget();
    // Focus is either nowhere or inside the lock screen, so typed text cannot land in a hidden
    // field.
    QVERIFY(!focus || focus == content->lockScreen() || content->lockScreen()->isAncestorOf(focus));
    // The same key opens the search once the journal is open again.
    f.store().setIsLocked(false);
    // The same Ctrl+K that did nothing while locked opens the search now, so it was the lock that
    // stopped it, not a broken shortcut.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(list->showSearch());
}

namespace {

/// Keeps what the notification centre hands to the desktop.
struct RecordingDelivery final : NotificationDelivery {
    // Every request the centre asks to show, in order.
    QList<NotificationRequest> shown;
    void show(const NotificationRequest& request, bool) override { shown.append(request); }
    // Reports the desktop as ready straight away, inside the call, so the centre never waits for
    // an answer.
    void checkAvailability(std::function<void(bool, const QString&)> done) override { done(true, QString()); }
};

} // namespace

void AppTest::expirationReminderUnderTheLock_isConcealed_andOpensItsEntryAfterTheUnlock()
{
    AppFixture f;
    RecordingDelivery desktop;
    NotificationCenter& centre = NotificationCenter::instance();
    const QDate day = vsp::localDate(f.store().now());
    // Turns an hour of the fixture's local day into the application's time value.
    const auto at = [day](int hour) { return vsp::fromDateTime(QDateTime(day, QTime(hour, 0))); };
    // Shared, so the clock handed to the centre below sees each new value the test writes into it.
    auto now = std::make_shared<double>(at(8));
    centre.setDelivery(&desktop);
    centre.setClock([now] { return *now; });
    // The centre is a single instance shared by the whole run; the guard stops it and puts back
    // its delivery and clock even when a check fails early.
    const auto restore = qScopeGuard([&centre] {
        centre.stop();
        centre.setDelivery(nullptr);
        centre.setClock({});
    });
    centre.start();
    JournalEntry target = f.store().entries().last();
    // The last entry expires at 18:00 of the fixture day, so a reminder falls due earlier that
    // day.
    target.expirationDate = at(18);
    f.store().updateEntry(target);
    // The journal is locked and the window closed before the reminder is shown, as when the user
    // is away.
    f.store().setIsLocked(true);
    f.app->mainWindow()->close();

    *now = at(9);
    // At 9:00 the centre hands every due request to the recording delivery.
    centre.processDueRequests();
    const QString identifier = NotificationManager::expirationIdentifier(target.id);
    const auto shown = std::find_if(desktop.shown.cbegin(), desktop.shown.cend(),
                                    [&](const NotificationRequest& r) { return r.identifier == identifier; });
    QVERIFY(shown != desktop.shown.cend());
    QCOMPARE(shown->title, QStringLiteral("Entry expires today"));
    // Under the lock the reminder has a title that names no entry and an empty body, so nothing of
    // the journal reaches the desktop.
    QCOMPARE(shown->body, QString());

    // The click brings the cover; the entry comes with the unlock.
    f.app->openNotification(identifier);
    QVERIFY(f.app->mainWindow()->isVisible());
    QVERIFY(f.app->mainWindow()->contentView()->lockScreen()->isVisible());
    QVERIFY(f.store().selectedEntryID() != target.id);
    f.store().setIsLocked(false);
    // The selection moves to the reminder's entry only when the journal is unlocked.
    QCOMPARE(f.store().selectedEntryID(), target.id);
}

void AppTest::updateRequest_showsOneSheet_andDismissesOnClose()
{
    AppFixture f;
    // Counts how often the update sheet is shown.
    QSignalSpy shown(f.app.get(), &VesperlogApp::updateSheetShown);
    f.command("checkForUpdates")->trigger();
    QCOMPARE(shown.count(), 1);
    // showUpdate reports whether the sheet is up.
    QVERIFY(f.app->showUpdate());
    UpdateSheet* sheet = f.app->updateSheet();
    // The check runs against the local feed; its version 0.0.1 makes the phase end at Current.
    QTRY_COMPARE(f.app->updater().phase(), Updater::Phase::Current);
    QCOMPARE(sheet->statusText(), QStringLiteral("You're up to date"));
    // A second request while the sheet is up opens the updater again and keeps the same sheet.
    const int checks = f.app->updater().checkCount();
    // Sent the way other parts of the application ask for an update, not through the menu action.
    Q_EMIT AppNotifications::instance().VspUpdateRequested();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(f.app->updateSheet(), sheet);
    // The same sheet stays up, and the check runs once more.
    QCOMPARE(f.app->updater().checkCount(), checks + 1);
    // Rejecting the sheet puts the updater back to Idle; the sheet then goes away, which may take
    // a moment, hence the polling.
    sheet->reject();
    QCOMPARE(f.app->updater().phase(), Updater::Phase::Idle);
    QTRY_VERIFY(!f.app->showUpdate());
}

void AppTest::quietUpdateCheck_followsAutoUpdates_data()
{
    // An invalid QVariant leaves the setting unset, so the default is tested; otherwise the stored
    // value is written before the fixture starts.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("checks");
    QTest::newRow("default on") << QVariant() << 1;
    QTest::newRow("off") << QVariant(false) << 0;
}

void AppTest::quietUpdateCheck_followsAutoUpdates()
{
    QFETCH(QVariant, stored);
    QFETCH(int, checks);
    if (stored.isValid()) {
        AppSettings::instance().setAutoUpdates(stored.toBool());
    }
    AppFixture f;
    // It waits until the window has had its first seconds.
    QCOMPARE(f.app->updater().checkCount(), 0);
    // Fires the quiet-check timer now. A check runs only when automatic updates are on.
    QVERIFY(vsp::test::fireTimer(*f.app, QStringLiteral("quietUpdateCheck")));
    QCOMPARE(f.app->updater().checkCount(), checks);
    // Only the first showing starts it.
    f.app->mainWindow()->close();
    f.app->showMainWindow();
    QVERIFY(vsp::test::fireTimer(*f.app, QStringLiteral("quietUpdateCheck")));
    QCOMPARE(f.app->updater().checkCount(), checks);
}

void AppTest::entryMenu_whileLocked_isDisabledAndChangesNothing()
{
    AppFixture f;
    AppCommands& c = f.commands();
    // A known clipboard text, so any copy made under the lock would show.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.store().setIsLocked(true);
    // Search would open in the list under the cover: it waits for the unlock too.
    for (QAction* a : {f.command("editEntry"), f.command("toggleFavorite"), f.command("duplicateEntry"),
                       f.command("copyPlainText"), f.command("deleteEntry"), f.command("toggleSearch")}) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    }
    // Commands that do not touch an entry stay available under the lock.
    for (QAction* a :
         {f.command("focusMode"), f.command("newEntry"), f.command("about"), f.command("checkForUpdates")}) {
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    }
    const EntryList before = f.store().entries();
    QSignalSpy deleteRequests(&AppNotifications::instance(), &AppNotifications::VspRequestDelete);
    // The commands check the lock themselves too.
    c.runToggleFavorite();
    c.runDuplicateEntry();
    c.runCopyPlainText();
    c.runDeleteEntry();
    QCOMPARE(f.store().entries(), before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Not even the delete question was asked.
    QCOMPARE(deleteRequests.count(), 0);
    f.store().setIsLocked(false);
    // Every entry command comes back once the journal is unlocked.
    for (QAction* a : {f.command("editEntry"), f.command("toggleFavorite"), f.command("duplicateEntry"),
                       f.command("copyPlainText"), f.command("deleteEntry"), f.command("toggleSearch")}) {
        QVERIFY(a->isEnabled());
    }
}

void AppTest::entryCommands_actOnSelectedEntry()
{
    AppFixture f;
    JournalStore& store = f.store();
    const QUuid first = store.entries().first().id;
    // Works on the selected entry, "First".
    f.command("toggleFavorite")->trigger();
    QVERIFY(store.entry(first)->isFavorite);
    f.command("duplicateEntry")->trigger();
    QCOMPARE(store.entries().size(), 4);
    // The copy is inserted at the front, titled with " (copy)".
    QCOMPARE(store.entries().first().title, QStringLiteral("First (copy)"));
    // The first entry is selected again, so the copy command works on the original, whatever the
    // duplicate command did to the selection.
    store.setSelectedEntryID(first);
    f.command("copyPlainText")->trigger();
    // Plain text is the title, a blank line and the body.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("First\n\none"));
    // Without a selection the entry commands do nothing, and "Edit Entry" still asks.
    store.setSelectedEntryID(std::nullopt);
    QSignalSpy edits(&AppNotifications::instance(), &AppNotifications::VspToggleEdit);
    QSignalSpy deletes(&AppNotifications::instance(), &AppNotifications::VspRequestDelete);
    f.command("editEntry")->trigger();
    f.command("deleteEntry")->trigger();
    f.command("toggleFavorite")->trigger();
    QCOMPARE(edits.count(), 1);
    QCOMPARE(deletes.count(), 0);
    QVERIFY(store.entry(first)->isFavorite);
}

void AppTest::entryMenus_actByIdThroughTheStore()
{
    AppFixture f;
    JournalStore& store = f.store();
    MainWindow* window = f.app->mainWindow();
    // A copy taken now; the menus built from it would show the old title if they used their copy
    // instead of the stored entry.
    const JournalEntry stale = store.entries().first();
    auto* toolbar = window->findChild<DetailToolbar*>();
    QVERIFY(toolbar);
    QCOMPARE(toolbar->entry().id, stale.id);
    // Each menu is built from its copy of the entry; the stored entry then moves on.
    std::unique_ptr<QMenu> detailMenu(toolbar->buildMenu(window));
    std::unique_ptr<QMenu> rowMenu(EntryContextMenu::build(store, stale, window));
    JournalEntry renamed = stale;
    renamed.title = QStringLiteral("Renamed");
    // The stored entry moves on after the menus were built.
    store.updateEntry(renamed);
    // The first action in a menu with this exact text, or null.
    const auto item = [](QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    const QList<QAction*> duplicates = {item(*detailMenu, QStringLiteral("Duplicate Entry")),
                                        item(*rowMenu, QStringLiteral("Duplicate Entry")), f.command("duplicateEntry")};
    // The detail menu, the row menu and the menu bar each duplicate by looking up the entry's id
    // in the store, so the copy carries the new title. The copy, which sits at the front, is
    // deleted after each pass so the next pass starts from the same list.
    for (QAction* duplicate : duplicates) {
        QVERIFY(duplicate);
        store.setSelectedEntryID(stale.id);
        duplicate->trigger();
        QCOMPARE(store.entries().first().title, QStringLiteral("Renamed (copy)"));
        store.deleteEntry(store.entries().first());
    }

    // The lock shuts every entry item of the three menus, and opening them again brings it back.
    store.setIsLocked(true);
    const auto entryItems = [&] {
        QList<QAction*> items;
        // The detail menu's first action holds a submenu, whose items are checked as well.
        // Separators and submenu holders are left out, so every collected item is a command.
        for (QMenu* menu : {detailMenu.get(), detailMenu->actions().first()->menu(), rowMenu.get()}) {
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator() && !a->menu()) {
                    items.append(a);
                }
            }
        }
        // The menu bar's entry commands join the three menus' items.
        for (const char* name : {"toggleFavorite", "duplicateEntry", "copyPlainText", "deleteEntry"}) {
            items.append(f.command(name));
        }
        return items;
    };
    for (QAction* a : entryItems()) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    }
    store.setIsLocked(false);
    for (QAction* a : entryItems()) {
        // Clear Mood stays off for an entry without a mood.
        QVERIFY2(a->isEnabled() == (a->text() != QStringLiteral("Clear Mood")), qPrintable(a->text()));
    }
}

void AppTest::entryMenus_showACommandAlike_data()
{
    // The label each menu shows for an entry that is neither pinned, a favourite nor archived (empty:
    // the menu has no such item), and the one shortcut every menu shows with it.
    QTest::addColumn<QString>("name");
    // Each label column is the text that menu shows for the command; an empty text means the menu
    // has no such item.
    QTest::addColumn<QString>("inMenuBar");
    QTest::addColumn<QString>("inRowMenu");
    QTest::addColumn<QString>("inDetailMenu");
    QTest::addColumn<QKeySequence>("shortcut");
    const QKeySequence none;
    QTest::newRow("pin") << "togglePin"
                         << ""
                         << "Pin Entry"
                         << "" << none;
    // The menu bar acts on whichever entry is selected, so its label names no state.
    QTest::newRow("favourite") << "toggleFavorite"
                               << "Toggle Favorite"
                               << "Add to Favorites"
                               << "" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    QTest::newRow("archive") << "toggleArchive"
                             << ""
                             << "Archive"
                             << "Archive" << none;
    QTest::newRow("duplicate") << "duplicateEntry"
                               << "Duplicate Entry"
                               << "Duplicate Entry"
                               << "Duplicate Entry" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    QTest::newRow("copy as plain text") << "copyPlainText"
                                        << "Copy as Plain Text"
                                        << "Copy as Plain Text"
                                        << "Copy as Plain Text" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    QTest::newRow("copy as Markdown") << "copyMarkdown"
                                      << ""
                                      << "Copy as Markdown"
                                      << "Copy as Markdown" << none;
    QTest::newRow("delete") << "deleteEntry"
                            << "Delete Entry"
                            << "Delete Entry"
                            << "Delete Entry" << QKeySequence(Qt::CTRL | Qt::Key_Backspace);
}

void AppTest::entryMenus_showACommandAlike()
{
    QFETCH(QString, name);
    QFETCH(QString, inMenuBar);
    QFETCH(QString, inRowMenu);
    QFETCH(QString, inDetailMenu);
    QFETCH(QKeySequence, shortcut);
    AppFixture f;
    JournalStore& store = f.store();
    MainWindow* window = f.app->mainWindow();
    const JournalEntry entry = store.entries().first();
    // The labels in the table are for an entry that is neither a favourite, archived nor pinned;
    // the test fails here if the fixture entry is any of them.
    QVERIFY(!entry.isFavorite && !entry.isArchived && !store.pinnedIDs().contains(entry.id));
    auto* toolbar = window->findChild<DetailToolbar*>();
    QVERIFY(toolbar);
    QCOMPARE(toolbar->entry().id, entry.id);
    std::unique_ptr<QMenu> detailMenu(toolbar->buildMenu(window));
    std::unique_ptr<QMenu> rowMenu(EntryContextMenu::build(store, entry, window));
    // The menu bar's entry menu is the menu that owns the duplicate action.
    auto* entryMenu = qobject_cast<QMenu*>(f.command("duplicateEntry")->parent());
    QVERIFY(entryMenu);
    // In each menu, the last action with the command's object name is taken. A missing item gives
    // an empty text, which must match an empty label; the shortcut is only checked when the item
    // exists.
    for (const auto& [menu, label] : {std::pair{entryMenu, inMenuBar}, std::pair{rowMenu.get(), inRowMenu},
                                      std::pair{detailMenu.get(), inDetailMenu}}) {
        QAction* item = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->objectName() == name) {
                item = a;
            }
        }
        QCOMPARE(item ? item->text() : QString(), label);
        if (item) {
            QCOMPARE(item->shortcut(), shortcut);
        }
    }
}

void AppTest::shortcuts_reachTheirCommands()
{
    AppFixture f;
    MainWindow* window = f.app->mainWindow();
    window->activateWindow();
    // Shortcuts need the window to be active to fire.
    QVERIFY(QTest::qWaitForWindowActive(window));
    JournalStore& store = f.store();
    EntryListView* list = window->contentView()->entryList();

    // Ctrl+K opens the search and closes it again.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(list->showSearch());
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!list->showSearch());

    QCOMPARE(f.command("focusMode")->text(), QStringLiteral("Enter Focus Mode"));
    // F11 switches focus mode, and the menu label follows its state.
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(store.focusMode());
    QCOMPARE(f.command("focusMode")->text(), QStringLiteral("Exit Focus Mode"));
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(!store.focusMode());

    const QUuid first = store.entries().first().id;
    // Ctrl+Shift+F, C and D act on the selected first entry: it becomes a favourite, its plain
    // text is copied, and a copy is added.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(store.entry(first)->isFavorite);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("First\n\none"));
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(store.entries().size(), 4);

    // Ctrl+N opens the New Entry window.
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(f.app->composeWindow());
    QVERIFY(f.app->composeWindow()->isVisible());
}

void AppTest::deleteCommand_deletesOnlyAfterConfirmation()
{
    AppFixture f;
    JournalStore& store = f.store();
    EntryDetailView* detail = f.app->mainWindow()->contentView()->detail();
    QStringList questions;
    bool answer = false;
    // Replaces the confirmation dialog with a function that records the question and returns the
    // chosen answer.
    detail->setConfirmation([&](const QString& question) {
        questions.append(question);
        return answer;
    });
    const QUuid first = store.entries().first().id;
    f.command("deleteEntry")->trigger();
    // Answered no: the question was asked once and the entry remains.
    QCOMPARE(questions, QStringList{QStringLiteral("Delete this entry?")});
    QVERIFY(store.entry(first));
    answer = true;
    f.command("deleteEntry")->trigger();
    QVERIFY(!store.entry(first));
    // Answered yes: the entry leaves the list and goes to the trash.
    QCOMPARE(store.trashedEntries().size(), 1);
}

void AppTest::editCommand_startsAndSavesEditing()
{
    AppFixture f;
    JournalStore& store = f.store();
    EntryDetailView* detail = f.app->mainWindow()->contentView()->detail();
    const QUuid first = store.entries().first().id;
    QVERIFY(detail->isVisible());
    f.command("editEntry")->trigger();
    QVERIFY(detail->isEditing());
    auto* title = detail->findChild<QLineEdit*>(QStringLiteral("detailTitleField"));
    QVERIFY(title && !title->isReadOnly());
    // Typing replaces the selected title.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Renamed"));
    // Typed text stays in the editor; the store only changes when the editing ends.
    QCOMPARE(store.entry(first)->title, QStringLiteral("First"));
    // The same command ends editing and saves.
    f.command("editEntry")->trigger();
    QVERIFY(!detail->isEditing());
    QCOMPARE(store.entry(first)->title, QStringLiteral("Renamed"));
    // Moving the selection saves edits in progress.
    f.command("editEntry")->trigger();
    QTest::keyClicks(title, QStringLiteral("!"));
    // Selecting another entry saves the edit in progress first.
    store.setSelectedEntryID(store.entries().at(1).id);
    QCOMPARE(store.entry(first)->title, QStringLiteral("Renamed!"));
}

void AppTest::outsideChangeWhileEditing_keepsTheTypedWordsBeside()
{
    AppFixture f;
    JournalStore& store = f.store();
    // Makes the application write its journal file, and waits for the write to finish, before the
    // file is replaced from outside.
    store.toggleFavorite(store.entries().first());
    QVERIFY(store.waitForSaves(10000));
    f.command("editEntry")->trigger();
    auto* title =
        f.app->mainWindow()->contentView()->detail()->findChild<QLineEdit*>(QStringLiteral("detailTitleField"));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Typed meanwhile"));
    // A backup copied over the journal while the words are still in the editor.
    fixtures::writeJournal({fixtures::entry(QStringLiteral("Restored from a backup"))});
    // Asks the store to look at its files now instead of waiting for it to notice.
    store.checkJournalFiles();
    // The store puts the outside change in a copy of its own; its path is set once that has
    // happened.
    QTRY_VERIFY_WITH_TIMEOUT(!store.outsideCopy(JournalStore::JournalFile::Entries).isEmpty(), 10000);
    QVERIFY(store.waitForSaves(10000));
    // The journal on disk keeps the one entry written from outside.
    QCOMPARE(fixtures::readJournal().size(), 1);
    // The copy written beside it is decoded and holds the typed title, so neither version was
    // lost.
    const auto kept =
        vsp::decodeEntries(fixtures::readFile(store.outsideCopy(JournalStore::JournalFile::Entries))).value;
    QCOMPARE(kept->first().title, QStringLiteral("Typed meanwhile"));
}

void AppTest::accessKeys_areUniqueInTheMenuBarAndEachWindow()
{
    AppFixture f;
    QMenuBar* bar = f.app->mainWindow()->menuBar();
    QStringList titles;
    for (QAction* menu : bar->actions()) {
        titles << menu->text();
        if (menu->menu()) {
            QStringList items;
            for (QAction* item : menu->menu()->actions()) {
                items << item->text();
            }
            // Every menu's items must have access keys distinct from each other.
            QVERIFY2(clashes(items).isEmpty(), qPrintable(clashes(items).join(u'\n')));
        }
    }
    // The third menu title's access key must be V, for the View menu.
    QCOMPARE(accessKey(titles.value(2)), int(Qt::Key_V)); // Alt+V is the View menu's
    QVERIFY2(clashes(titles).isEmpty(), qPrintable(clashes(titles).join(u'\n')));
    // The main window's shown buttons and buddied labels must not clash either.
    QVERIFY2(clashes(shownTexts(f.app->mainWindow())).isEmpty(),
             qPrintable(clashes(shownTexts(f.app->mainWindow())).join(u'\n')));

    f.app->openWindow(QStringLiteral("settings"));
    auto* settings = qobject_cast<SettingsView*>(f.app->settingsWindow());
    QVERIFY(settings);
    // Each settings tab is shown in turn, because widgets on hidden tabs are left out of the
    // check.
    for (int tab = 0; tab < settings->tabCount(); ++tab) {
        settings->setCurrentTab(tab);
        const QStringList found = clashes(shownTexts(f.app->settingsWindow()));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("tab %1: ").arg(tab) + found.join(u'\n')));
    }
    f.command("newEntry")->trigger();
    QVERIFY2(clashes(shownTexts(f.app->composeWindow())).isEmpty(),
             qPrintable(clashes(shownTexts(f.app->composeWindow())).join(u'\n')));
    // The update sheet is checked once it is open.
    f.command("checkForUpdates")->trigger();
    QVERIFY(f.app->updateSheet());
    QVERIFY2(clashes(shownTexts(f.app->updateSheet())).isEmpty(),
             qPrintable(clashes(shownTexts(f.app->updateSheet())).join(u'\n')));
}

void AppTest::composeWindow_firstOpensCentredOverTheMainWindow()
{
    AppFixture f;
    // The whole screen of the test platform: a window centred over it fits without being moved.
    f.app->mainWindow()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    f.command("newEntry")->trigger();
    ComposeWindow* window = f.app->composeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QPoint offset = window->frameGeometry().center() - f.app->mainWindow()->frameGeometry().center();
    // The frame centres may differ by at most 2 pixels in x plus y, which allows for rounding.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 off").arg(offset.x()).arg(offset.y())));
}

void AppTest::composeWindow_isSingleAndBounded()
{
    AppFixture f;
    f.command("newEntry")->trigger();
    ComposeWindow* window = f.app->composeWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("New Entry"));
    QCOMPARE(window->content()->objectName(), QStringLiteral("composeView"));
    // The default size, then a minimum that a smaller resize cannot go below.
    QCOMPARE(window->size(), QSize(720, 600));
    QCOMPARE(window->minimumSize(), QSize(640, 540));
    window->resize(300, 200);
    QVERIFY(window->width() >= 640 && window->height() >= 540);
    // Another request from the menu or by window id brings back the same window.
    f.command("newEntry")->trigger();
    f.app->openWindow(QStringLiteral("compose-window"));
    QCOMPARE(f.app->composeWindow(), window);
    const QWidgetList tops = QApplication::topLevelWidgets();
    // Exactly one New Entry window exists among the top-level widgets.
    QCOMPARE(std::count_if(tops.cbegin(), tops.cend(), [](QWidget* w) { return qobject_cast<ComposeWindow*>(w); }), 1);
}

void AppTest::newEntry_fromShortcutToSavedSelectedRow()
{
    AppFixture f;
    JournalStore& store = f.store();
    QTest::keyClick(f.app->mainWindow(), Qt::Key_N, Qt::ControlModifier);
    ComposeWindow* window = f.app->composeWindow();
    QVERIFY(window && window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* compose = qobject_cast<ComposeView*>(window->content());
    QVERIFY(compose);

    QTest::keyClicks(parts::titleField(compose), QStringLiteral("Harbour at dusk"));
    QWidget* body = parts::editor(compose)->textView();
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("Gulls over the water"));
    // Ctrl+Return in the body saves the entry.
    QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);

    // Saved, stored on disk, selected, first in the list, and the window has gone.
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(store.entries().size(), 4);
    const std::optional<JournalEntry> saved = store.selectedEntry();
    QVERIFY(saved);
    QCOMPARE(saved->title, QStringLiteral("Harbour at dusk"));
    QCOMPARE(saved->body, QStringLiteral("Gulls over the water"));
    // The app writes on a thread of its own.
    QVERIFY(store.waitForSaves(10000));
    QFile file(JournalStore::storeFolder() + QStringLiteral("/entries.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Harbour at dusk"));
    EntryListModel* model = f.app->mainWindow()->contentView()->entryList()->list()->listModel();
    // The list model refreshes later; its rows are read once no refresh is pending.
    QTRY_VERIFY(!model->isRefreshPending());
    int firstEntryRow = 0;
    // Rows for which entryAt gives no entry, such as group headings, are skipped until the first
    // entry row.
    while (firstEntryRow < model->rowCount() && !model->entryAt(firstEntryRow)) {
        ++firstEntryRow;
    }
    QVERIFY(firstEntryRow < model->rowCount());
    // The new entry is first in the list.
    QCOMPARE(model->entryAt(firstEntryRow)->id, saved->id);
}

void AppTest::quickCapture_fromFileMenu_addsEntry()
{
    AppFixture f;
    f.command("quickCapture")->trigger();
    QuickCapturePanel* panel = f.app->quickCapture();
    QVERIFY(panel && panel->isVisible());
    QPlainTextEdit* body = parts::bodyEditor(panel->view());
    QTest::keyClicks(body, QStringLiteral("Buy stamps"));
    // A plain Return starts a new line; only Ctrl+Return saves.
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, QStringLiteral("and envelopes"));
    QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
    // With no title typed, the entry is titled "Quick Note".
    QCOMPARE(f.store().entries().first().title, QStringLiteral("Quick Note"));
    QCOMPARE(f.store().entries().first().body, QStringLiteral("Buy stamps\nand envelopes"));
    // The panel hides itself after saving.
    QVERIFY(!panel->isVisible());
}

void AppTest::composePlacement_rememberedOntoAVisibleScreen_data()
{
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<bool>("onScreen");
    // A placement that fits the screen comes back as it is; the other rows cannot be kept as they
    // are.
    QTest::newRow("where it was") << QRect(30, 20, 660, 560) << true;
    // The screen it stood on is gone.
    QTest::newRow("off every screen") << QRect(5000, 4000, 650, 550) << false;
    QTest::newRow("larger than the screen") << QRect(-40, 10, 3000, 2000) << false;
}

void AppTest::composePlacement_rememberedOntoAVisibleScreen()
{
    QFETCH(QRect, placed);
    QFETCH(bool, onScreen);
    {
        AppFixture f;
        f.command("newEntry")->trigger();
        ComposeWindow* window = f.app->composeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setGeometry(placed);
        QCOMPARE(window->geometry(), placed);
        window->close();
    }
    // The next launch, on the same settings.
    AppFixture f;
    f.command("newEntry")->trigger();
    ComposeWindow* window = f.app->composeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (onScreen) {
        QCOMPARE(window->geometry(), placed);
    } else {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Wholly on the screen, frame included, and only as much smaller as that takes.
        const QRect frame = window->frameGeometry();
        QVERIFY2(
            screen.contains(frame),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // The frame size is the placed size plus the frame's margins, shrunk to the screen only
        // where needed. A 650x550 window keeps its size and is only moved; a 3000x2000 one is cut
        // down to the screen's size.
        QCOMPARE(frame.size(), (placed.size() + frame.size() - window->size()).boundedTo(screen.size()));
    }
}

void AppTest::windows_fitAScaledScreen_data()
{
    // The arguments of a launch at scale 1 before the one at scale 2 (none: a first launch).
    QTest::addColumn<QStringList>("before");
    QTest::newRow("first launch") << QStringList{};
    QTest::newRow("placed at scale 1") << QStringList{QStringLiteral("--place"), QStringLiteral("300"),
                                                      QStringLiteral("200")};
    QTest::newRow("placed far right at scale 1")
        << QStringList{QStringLiteral("--place"), QStringLiteral("1700"), QStringLiteral("900")};
}

void AppTest::windows_fitAScaledScreen()
{
    QFETCH(QStringList, before);
    // One screen of 1920×1200 device pixels, as Xvfb gives.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96}]})");
    file.close();
    // Runs the child program with the given scale and returns its output lines. It waits up to 120
    // seconds.
    const auto launch = [&](const QString& scale, const QStringList& arguments) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(VESPERLOG_WINDOW_FIT_CHILD), arguments);
        child.waitForFinished(120000);
        return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    if (!before.isEmpty()) {
        // The scale-1 run must report all three windows, as the scale-2 run does below.
        QCOMPARE(launch(QStringLiteral("1"), before).size(), 3);
    }
    const QStringList windows = launch(QStringLiteral("2"), {});
    QCOMPARE(windows.size(), 3);
    for (const QString& line : windows) {
        // Each line has nine fields: a name, the window frame's x, y, width and height, then the
        // free screen area's x, y, width and height.
        const QStringList f = line.split(u' ');
        QCOMPARE(f.size(), 9);
        const QRect frame(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        const QRect free(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt());
        // 1920x1200 device pixels at scale 2 leave a logical area of 960x600, and every frame must
        // lie inside it.
        QCOMPARE(free, QRect(0, 0, 960, 600));
        QVERIFY2(free.contains(frame), qPrintable(line));
    }
}

void AppTest::appWideShortcuts_workFromNewEntryWindow()
{
    AppFixture f;
    f.command("newEntry")->trigger();
    ComposeWindow* compose = f.app->composeWindow();
    QVERIFY(QTest::qWaitForWindowActive(compose));
    auto* view = qobject_cast<ComposeView*>(compose->content());
    QVERIFY(view);
    // From the focused title field, as the user types there.
    QTest::keyClick(parts::titleField(view), Qt::Key_Comma, Qt::ControlModifier);
    QVERIFY(f.app->settingsWindow());
    QVERIFY(f.app->settingsWindow()->isVisible());
    compose->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(compose));
    // Ctrl+Q from New Entry asks once to end the event loop.
    QTest::keyClick(parts::titleField(view), Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(f.quits, 1);
    // The settings window is one of ours too.
    f.app->settingsWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.app->settingsWindow()));
    // Ctrl+Q also works from the settings window.
    QTest::keyClick(f.app->settingsWindow(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(f.quits, 2);
}

void AppTest::closeWindow_closesTheFocusedWindowOnly()
{
    AppFixture f;
    f.command("newEntry")->trigger();
    ComposeWindow* compose = f.app->composeWindow();
    QVERIFY(QTest::qWaitForWindowActive(compose));
    auto* view = qobject_cast<ComposeView*>(compose->content());
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Half a thought"));
    // Ctrl+W closes only New Entry, whose typed title is kept as the draft.
    QTest::keyClick(parts::titleField(view), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!compose->isVisible());
    QVERIFY(f.app->mainWindow()->isVisible());
    // Kept as on any close.
    QCOMPARE(f.app->appSettings().draftTitle(), QStringLiteral("Half a thought"));

    f.command("quickCapture")->trigger();
    QuickCapturePanel* panel = f.app->quickCapture();
    QVERIFY(QTest::qWaitForWindowActive(panel));
    // Ctrl+W on the quick capture panel hides only the panel.
    QTest::keyClick(parts::bodyEditor(panel->view()), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!panel->isVisible());
    QVERIFY(f.app->mainWindow()->isVisible());

    // The settings close on their own Ctrl+W, the main window stays.
    f.command("settings")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(f.app->settingsWindow()));
    QTest::keyClick(f.app->settingsWindow(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!f.app->settingsWindow()->isVisible());
    QVERIFY(f.app->mainWindow()->isVisible());
    // No Ctrl+W led to a request to quit.
    QCOMPARE(f.quits, 0);
}

void AppTest::quit_whileIntroductionIsOpen_stillQuits()
{
    // Not completed, so the introduction is shown a moment after the main window appears.
    AppSettings::instance().setHasCompletedOnboarding(false);
    AppFixture f;
    MainWindow* window = f.app->mainWindow();
    // The introduction is a dialog over the main window, shown a moment after it.
    QVERIFY(vsp::test::fireTimer(*window->contentView(), QStringLiteral("onboardingTimer")));
    QWidget* intro = window->findChild<QWidget*>(QStringLiteral("onboarding"));
    QVERIFY(intro);
    QVERIFY(QTest::qWaitForWindowActive(intro));

    // Quit from the menu works while the introduction is up, and so does Ctrl+Q from inside the
    // introduction.
    f.command("quit")->trigger();
    QTRY_COMPARE(f.quits, 1);
    QTest::keyClick(intro, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(f.quits, 2);
    // Quitting is not completing the introduction: it comes again at the next launch.
    QVERIFY(!AppSettings::instance().hasCompletedOnboarding());
}

void AppTest::sessionEnd_keepsEditsAndBothDrafts_withoutAsking()
{
    AppFixture f;
    JournalStore& store = f.store();
    const QUuid first = store.entries().first().id;
    f.command("editEntry")->trigger();
    auto* title =
        f.app->mainWindow()->contentView()->detail()->findChild<QLineEdit*>(QStringLiteral("detailTitleField"));
    QVERIFY(title);
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Renamed"));
    f.app->openWindow(vsp::composeWindowID());
    auto* compose = qobject_cast<ComposeView*>(f.app->composeWindow()->content());
    QTest::keyClicks(parts::titleField(compose), QStringLiteral("Half a thought"));
    f.command("quickCapture")->trigger();
    QTest::keyClicks(parts::titleField(f.app->quickCapture()->view()), QStringLiteral("Errands"));
    QTest::keyClicks(parts::bodyEditor(f.app->quickCapture()->view()), QStringLiteral("Buy stamps"));
    // followSessionEnd is called before the session ends, and endWithSession then saves everything
    // without asking and ends once.
    f.app->followSessionEnd();
    f.app->endWithSession(QStringLiteral("a test"));
    QCOMPARE(f.quits, 1);
    // The detail's unsaved title was saved into the store, and nothing is left unsaved.
    QCOMPARE(store.entry(first)->title, QStringLiteral("Renamed"));
    QVERIFY(!store.hasUnsavedChanges());
    // Quick capture's words follow New Entry's in the one draft.
    QCOMPARE(f.app->appSettings().draftTitle(), QStringLiteral("Half a thought"));
    // The quick capture panel's title and body are added to the draft body on their own lines,
    // after New Entry's empty body.
    QCOMPARE(f.app->appSettings().draftBody(), QStringLiteral("Errands\nBuy stamps"));
    // The panel is emptied once its words are in the draft.
    QVERIFY(f.app->quickCapture()->view()->bodyText().isEmpty());
    // Asked again (the second request of the session manager), nothing is added twice.
    f.app->keepOpenEdits();
    QCOMPARE(f.app->appSettings().draftBody(), QStringLiteral("Errands\nBuy stamps"));
    QCOMPARE(f.quits, 1);
}

void AppTest::selectedRowDate_readableOnEveryAccent_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("mode");
    // One row for each accent preset in each of light and dark, named "preset mode".
    for (const vsp::AccentPreset& p : vsp::accentPresets()) {
        for (const char* mode : {"light", "dark"}) {
            QTest::addRow("%s %s", qPrintable(p.name.toString()), mode)
                << p.name.toString() << QString::fromLatin1(mode);
        }
    }
}

void AppTest::selectedRowDate_readableOnEveryAccent()
{
    QFETCH(QString, preset);
    QFETCH(QString, mode);
    // Set before painting, so the row draws with that accent and appearance.
    AppSettings::instance().setAccentColorPreset(preset);
    AppSettings::instance().setAppearanceMode(mode);
    // A selected row painted on the list's background; the date line's free middle shows its glass.
    QImage image(320, 110, QImage::Format_RGB32);
    image.fill(vsp::Color::vspBackground().resolve());
    {
        QPainter p(&image);
        EntryRow::PaintState state;
        // 1 marks the row as selected.
        state.selection = 1;
        EntryRow::paint(p, QRectF(0, 0, 320, 110), makeEntry(QStringLiteral("Title"), QString()), EntryRow::Options{},
                        state);
    }
    // A point on the date line's free middle, 6 pixels below the row's top padding, where only the
    // selection's background shows.
    const QColor behindDate = image.pixelColor(200, int(EntryRow::kVerticalPadding + 6));
    const double ratio = vsp::contrastRatio(EntryRow::dateColor(true), behindDate);
    // The selected row's date colour must reach the text contrast on that background.
    QVERIFY2(ratio >= vsp::kTextContrast, qPrintable(QString::number(ratio)));
}

void AppTest::appearanceSwitch_recoloursEveryWindowAtOnce_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("dark to light") << QStringLiteral("dark") << QStringLiteral("light");
    QTest::newRow("light to dark") << QStringLiteral("light") << QStringLiteral("dark");
}

void AppTest::appearanceSwitch_recoloursEveryWindowAtOnce()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Set before the fixture, so the windows are first built in the starting appearance.
    AppSettings::instance().setAppearanceMode(from);
    AppFixture f;
    f.command("newEntry")->trigger();
    auto* compose = qobject_cast<ComposeView*>(f.app->composeWindow()->content());
    QVERIFY(QTest::qWaitForWindowExposed(f.app->composeWindow()));
    QTest::keyClicks(parts::titleField(compose), QStringLiteral("Harbour at dusk"));
    ContentView* content = f.app->mainWindow()->contentView();

    // The switch is made while both windows are open, with text typed into New Entry.
    AppSettings::instance().setAppearanceMode(to);
    QCOMPARE(AppearanceManager::instance().isDark(), to == QLatin1String("dark"));
    // Queued rebuilds run; no time passes.
    QCoreApplication::processEvents();
    const QColor background = vsp::Color::vspBackground().resolve();

    const QList<std::pair<const char*, QWidget*>> shown = {
        {"sidebar", content->sidebar()},
        {"list", content->entryList()},
        {"detail", content->detail()},
        {"detail title", vsp::test::child<QLabel>(*content->detail(), QStringLiteral("detailTitle"))},
        {"detail body", vsp::test::child<BodyTextView>(*content->detail(), QStringLiteral("detailBodyText"))},
        {"compose window", compose},
        {"compose title", parts::titleField(compose)},
    };
    for (const auto& [name, widget] : shown) {
        QVERIFY2(widget, name);
        const Picture picture = lookAt(widget);
        // The ground is the new appearance's, and what is written on it stands out from it.
        QVERIFY2(std::abs(vsp::relativeLuminance(picture.ground) - vsp::relativeLuminance(background)) < 0.1,
                 qPrintable(QStringLiteral("%1: ground %2").arg(QLatin1String(name), picture.ground.name())));
        // What is written on each widget must stand out from its ground by at least 4.5:1.
        QVERIFY2(picture.strongestContrast >= 4.5, qPrintable(QStringLiteral("%1: text contrast %2 on %3")
                                                                  .arg(QLatin1String(name))
                                                                  .arg(picture.strongestContrast)
                                                                  .arg(picture.ground.name())));
    }
}

void AppTest::textsAndControls_readOnTheirRealGrounds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("dark") << QStringLiteral("dark");
    QTest::newRow("light") << QStringLiteral("light");
}

void AppTest::textsAndControls_readOnTheirRealGrounds()
{
    QFETCH(QString, mode);
    AppSettings::instance().setAppearanceMode(mode);
    AppFixture f;
    // Faults are collected and reported together, so one run shows every unreadable item.
    QStringList faults;
    // Each picture's strongest contrast with its most frequent colour: its text's, at the glyphs' cores.
    const auto check = [&faults](const QString& name, const Picture& picture, double least = vsp::kTextContrast) {
        if (picture.strongestContrast < least) {
            faults << QStringLiteral("%1 %2 on %3")
                          .arg(name)
                          .arg(picture.strongestContrast, 0, 'f', 2)
                          .arg(picture.ground.name());
        }
    };

    // The detail's type badge, for every type.
    JournalStore& store = f.store();
    // The selected entry gets each type in turn, and the detail is rebuilt before its badge is
    // grabbed.
    for (const JournalEntry::EntryType type : allEntryTypes()) {
        JournalEntry entry = *store.selectedEntry();
        entry.type = type;
        store.updateEntry(entry);
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("Type: ") + entryTypeRawValue(type);
        QWidget* badge = nullptr;
        // The badge is found by its accessible name; the last visible widget with that name is
        // kept.
        for (QWidget* w : f.app->mainWindow()->contentView()->detail()->findChildren<QWidget*>()) {
            badge = w->accessibleName() == name && w->isVisible() ? w : badge;
        }
        QVERIFY2(badge, qPrintable(name));
        check(QStringLiteral("badge ") + name, lookAt(badge));
    }

    // The selected row's preview and its tag, the date and the title left out; each row is drawn for
    // both looks at once.
    for (const bool tags : {false, true}) {
        // One pass draws a preview with no tag, the other a tag with no preview; the title is
        // empty in both, so only the checked text stands out.
        QImage row(320, 110, QImage::Format_RGB32);
        row.fill(vsp::Color::vspBackground().resolve());
        QPainter p(&row);
        EntryRow::PaintState state;
        state.selection = 1;
        // The selection's background is painted first, then the content on top of it, as the list
        // does.
        EntryRow::paintBackground(p, QRectF(row.rect()), state);
        JournalEntry entry = makeEntry(QString(), tags ? QString() : QStringLiteral("Walked along the harbour"));
        entry.tags = tags ? QStringList{QStringLiteral("harbour")} : QStringList();
        EntryRow::paintContent(p, QRectF(row.rect()), entry, EntryRow::Options{}, false, store.now(), true,
                               EntryRow::DatePart::Left);
        p.end();
        check(tags ? QStringLiteral("selected row's tag") : QStringLiteral("selected row's preview"), lookAt(row));
    }

    // New Entry: each type chip chosen, and the writing prompt.
    f.command("newEntry")->trigger();
    auto* compose = qobject_cast<ComposeView*>(f.app->composeWindow()->content());
    QVERIFY(QTest::qWaitForWindowExposed(f.app->composeWindow()));
    // Clicking each chip selects it, and the selected chip is grabbed with its text.
    for (TypeChip* chip : parts::typeChips(compose)) {
        chip->click();
        check(QStringLiteral("chosen chip ") + chip->text(), lookAt(chip));
    }
    check(QStringLiteral("writing prompt"), lookAt(parts::editor(compose)));

    // Quick capture's texts.
    f.command("quickCapture")->trigger();
    QuickCaptureView* capture = f.app->quickCapture()->view();
    // Typed text makes the panel show its labels, and each visible label with text is checked.
    QTest::keyClicks(parts::bodyEditor(capture), QStringLiteral("Buy stamps"));
    for (QLabel* label : capture->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            check(QStringLiteral("quick capture's ") + label->text(), lookAt(label));
        }
    }

    // An unchecked box's edge against the window around it (3:1 for controls).
    f.command("settings")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(f.app->settingsWindow()));
    QCheckBox* box = nullptr;
    for (QCheckBox* b : f.app->settingsWindow()->findChildren<QCheckBox*>()) {
        // The first visible unchecked box.
        box = !box && b->isVisible() && !b->isChecked() ? b : box;
    }
    QVERIFY(box);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // The indicator is grabbed with 3 pixels of window around it on every side.
    QImage around =
        box->window()
            ->grab(QRect(box->mapTo(box->window(), indicator.topLeft() - QPoint(3, 3)), indicator.size() + QSize(6, 6)))
            .toImage();
    // Only the edge and the window: the box's inside painted over with the window's colour.
    {
        QPainter p(&around);
        // Insetting the grab by 6 logical pixels leaves a 3-pixel ring of the indicator plus the
        // window around it; the rest is painted with the corner colour, which is the window's. The
        // size is divided by the device pixel ratio because the painter works in logical units.
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(around.size()) / around.devicePixelRatio()).adjusted(6, 6, -6, -6),
                   around.pixelColor(0, 0));
    }
    // Controls need 3:1 against what surrounds them, not the text contrast.
    check(QStringLiteral("check box edge"), lookAt(around), 3.0);

    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void AppTest::systemAppearance_followsDesktopSchemeLive()
{
    // The fake desktop settings service starts with scheme 1, which, as the checks below show,
    // leaves the application dark.
    FakeSettingsPortal portal(1);
    if (!portal.publish()) {
        // Without a session bus the service cannot be published, so the test is skipped.
        QSKIP("no session bus: the suite runs inside dbus-run-session");
    }
    AppearanceManager& appearance = AppearanceManager::instance();
    // The appearance manager is shared by the run; the guard puts back "no preference" even when a
    // check fails.
    const auto restore =
        qScopeGuard([&] { appearance.setDesktopScheme(AppearanceManager::DesktopScheme::NoPreference); });
    // The tray icon's picture at 16 pixels, compared as an image between desktop schemes.
    const auto mark = [] { return QuickCapturePanel::trayIcon().pixmap(16).toImage(); };
    AppSettings::instance().setAppearanceMode(QStringLiteral("system"));
    // Shown, and following the desktop scheme.
    AppFixture f(true, true);
    QTRY_VERIFY(appearance.isDark());
    const QImage darkDesktopMark = mark();

    // Scheme 2 turns the application light, and the palette's window colour becomes the light
    // background.
    portal.changeColorScheme(2);
    QTRY_VERIFY(!appearance.isDark());
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             vsp::Color::vspBackground().resolve(vsp::Appearance::Light));
    // The tray mark changes with the desktop.
    QVERIFY(mark() != darkDesktopMark);

    // An appearance of the application's own stays, while the tray's mark still follows the desktop.
    AppSettings::instance().setAppearanceMode(QStringLiteral("light"));
    QSignalSpy desktopChanged(&appearance, &AppearanceManager::desktopSchemeChanged);
    QSignalSpy appearanceChanged(&appearance, &AppearanceManager::appearanceChanged);
    portal.changeColorScheme(1);
    QTRY_COMPARE(desktopChanged.count(), 1);
    QCOMPARE(appearanceChanged.count(), 0);
    QVERIFY(!appearance.isDark());
    // The tray mark goes back to the dark-desktop picture, because it follows the desktop even
    // now.
    QCOMPARE(mark(), darkDesktopMark);
}

void AppTest::quitForUpdate_savesTheDetailsEditsAndTheDraftFirst()
{
    AppFixture f;
    JournalStore& store = f.store();
    EntryDetailView* detail = f.app->mainWindow()->contentView()->detail();
    const QUuid first = store.entries().first().id;
    f.command("editEntry")->trigger();
    auto* title = detail->findChild<QLineEdit*>(QStringLiteral("detailTitleField"));
    QVERIFY(title);
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Renamed"));
    f.app->openWindow(vsp::composeWindowID());
    auto* compose = qobject_cast<ComposeView*>(f.app->composeWindow()->content());
    QVERIFY(QTest::qWaitForWindowExposed(f.app->composeWindow()));
    QTest::keyClicks(parts::titleField(compose), QStringLiteral("Half a thought"));

    // The hand-over is started only once this said yes; the new version reads what is on disk.
    QVERIFY(f.app->prepareToQuitForUpdate());
    QCOMPARE(store.entry(first)->title, QStringLiteral("Renamed"));
    // Waits for the save thread, so the edit is on disk before the hand-over.
    QVERIFY(store.waitForSaves(10000));
    QCOMPARE(f.app->appSettings().draftTitle(), QStringLiteral("Half a thought"));
    // Ends the event loop exactly once.
    f.app->quitForUpdate();
    QCOMPARE(f.quits, 1);
}
