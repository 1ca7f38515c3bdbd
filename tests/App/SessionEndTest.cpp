/*
 * Checks that typed words survive the ways a desktop session can end the app: a signal, the loss
 * of its X display, a session manager's request, and a quit or SIGTERM right after a change while
 * every processor is busy. Most tests start this executable again as a child whose mode is set in
 * the kChildVariable environment variable; runChild builds the app there, prints a ready line
 * naming its home folder and enters the event loop. Child launches and parses that, the test ends
 * the child, and the files under that home are read.
 */
#include "SessionEndTest.h"

#include "common/CaptureParts.h"
#include "common/ComposeParts.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"

#include "App/AppCommands.h"
#include "App/ComposeWindow.h"
#include "App/QuickCapture.h"
#include "App/QuickCaptureView.h"
#include "App/VesperlogApp.h"
#include "Editor/Compose/ComposeView.h"
#include "Editor/FormattableTextEditor.h"
#include "Editor/VesperlogTextView.h"
#include "Model/AppSettings.h"
#include "Model/JournalStore.h"
#include "Views/Detail/EntryDetailView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

// Each is typed or set in the child, then looked for in the files it left behind.
const QString kEdited = QStringLiteral("Renamed in place");
const QString kComposed = QStringLiteral("Half a thought");
const QString kCaptured = QStringLiteral("Buy stamps");
const QString kChangedUnderLoad = QStringLiteral("Changed beside busy programs");

/// A journal whose write takes a noticeable share of a processor (about 1 MB), made before the app starts.
constexpr int kLargeJournalEntries = 1000;

void writeLargeJournal()
{
    QList<JournalEntry> entries;
    for (int i = 0; i < kLargeJournalEntries; ++i) {
        // Dated one day (86400 seconds) apart going back from the fixture's now; each body is a
        // 56-character sentence repeated 20 times, 1120 characters, so 1000 entries make about 1.1
        // MB.
        JournalEntry e = fixtures::entry(QStringLiteral("Day %1").arg(i), fixtures::fixtureNow() - i * 86400.0);
        e.body = QStringLiteral("Walked to the harbour, wrote a letter, read until late. ").repeated(20);
        entries.append(e);
    }
    fixtures::writeJournal(entries);
}

/// The app of the child in "loaded" mode: on "q" or "t" from its standard input it changes an entry and
/// at once quits as Ctrl+Q does or is sent SIGTERM. A warning shown on the way is printed and answered
/// with Quit Anyway.
int runLoadedChild()
{
    writeLargeJournal();
    VesperlogApp app(VesperlogApp::Options::withoutDesktop());
    JournalStore& store = app.store();
    // Exit code 2 if the journal did not load in full or its saves did not finish within 30
    // seconds.
    if (store.entries().size() != kLargeJournalEntries || !store.waitForSaves(30000)) {
        return 2;
    }
    app.showMainWindow();
    app.followSessionEnd();
    QTimer warnings;
    // Polled every 20 ms once a quit starts: a modal message box is reported on stdout, which the
    // parent test rejects, and answered with Quit Anyway so the child still ends.
    QObject::connect(&warnings, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("warning: %s\n", qPrintable(box->informativeText()));
            std::fflush(stdout);
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QLatin1String("Quit Anyway")) {
                    button->click();
                }
            }
        }
    });
    // One byte on standard input is the command; the notifier is turned off after it, so the
    // change and the ending happen once.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char command = 0;
        if (::read(STDIN_FILENO, &command, 1) != 1) {
            return;
        }
        input.setEnabled(false);
        JournalEntry changed = store.entries().first();
        changed.title = kChangedUnderLoad;
        store.updateEntry(changed);
        // q quits through the app; any other byte makes the process send itself SIGTERM.
        if (command == 'q') {
            warnings.start(20);
            app.quit();
        } else {
            ::kill(::getpid(), SIGTERM);
        }
    });
    // The parent sends its command as soon as it reads this line, so it comes after everything is
    // connected.
    std::printf("ready %s\n", qPrintable(vsp::test::testHome()));
    std::fflush(stdout);
    return QApplication::exec();
}

/// One busy loop on every processor this process may use, until it goes (at most a minute): what the
/// machine of a user who builds or renders beside the app gives it. Each loop keeps to its processor, so
/// none is ever left free for a moment.
class FullLoad final {
public:
    // One thread per processor in this process's affinity mask, each pinned to its own processor
    // just after it starts.
    FullLoad()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ::sched_getaffinity(0, sizeof(allowed), &allowed);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) {
                continue;
            }
            std::thread& loop = m_loops.emplace_back([this] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                // volatile keeps the compiler from removing the counting loop; the stop flag and
                // the one-minute limit are checked after every 100000 increments.
                volatile unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
                    for (int k = 0; k < 100000; ++k) {
                        spins = spins + 1;
                    }
                }
            });
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::pthread_setaffinity_np(loop.native_handle(), sizeof(one), &one);
        }
    }
    ~FullLoad()
    {
        // Each loop sees the flag within one batch of increments, so joining waits only briefly.
        m_stop = true;
        for (std::thread& loop : m_loops) {
            loop.join();
        }
    }
    // Not copyable: the threads hold this object's this pointer.
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Empty when the file cannot be opened, so a missing file just fails the contains() checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int SessionEndTest::runChild()
{
    AppSettings::instance().setHasCompletedOnboarding(true);
    AppSettings::instance().setAutoUpdates(false);
    if (qgetenv(kChildVariable) == "loaded") {
        return runLoadedChild();
    }
    VesperlogApp::Options options = VesperlogApp::Options::withoutDesktop();
    VesperlogApp app(options);
    JournalStore& store = app.store();
    JournalEntry entry = JournalEntry::create();
    entry.title = QStringLiteral("Before");
    entry.body = QStringLiteral("Words before");
    store.addEntry(entry);
    store.setSelectedEntryID(entry.id);
    // Exit codes 2, 3 and 4 tell which set-up step failed.
    if (!store.waitForSaves(30000)) {
        return 2;
    }
    app.showMainWindow();
    if (!QTest::qWaitForWindowExposed(app.mainWindow())) {
        return 3;
    }
    vsp::test::child<QAction>(*app.mainWindow()->menuBar(), QStringLiteral("editEntry"))->trigger();
    EntryDetailView* detail = app.mainWindow()->contentView()->detail();
    if (qgetenv(kChildVariable) == "body") {
        // Only the body is written in: committing it folds the new text for search.
        QTextEdit* body = detail->findChild<FormattableTextEditor*>(QStringLiteral("detailBody"))->textView();
        body->moveCursor(QTextCursor::End);
        // Appended after the old body, so entries.json must hold Words before Renamed in place.
        QTest::keyClicks(body, u' ' + kEdited);
    } else {
        auto* title = detail->findChild<QLineEdit*>(QStringLiteral("detailTitleField"));
        if (!title) {
            return 4;
        }
        // The whole title is replaced; then the compose window and the quick-capture panel each
        // get a draft, so one ending must keep three unsaved texts.
        title->selectAll();
        QTest::keyClicks(title, kEdited);
        app.openWindow(vsp::composeWindowID());
        QTest::keyClicks(parts::titleField(qobject_cast<ComposeView*>(app.composeWindow()->content())), kComposed);
        app.openWindow(QStringLiteral("quick-capture"));
        QTest::keyClicks(parts::bodyEditor(app.quickCapture()->view()), kCaptured);
    }

    // Turned on only after everything is typed; the ready line then tells the parent it may end
    // the child.
    app.followSessionEnd();
    std::printf("ready %s\n", qPrintable(vsp::test::testHome()));
    std::fflush(stdout);
    return QApplication::exec();
}

SessionEndTest::Child::~Child()
{
    process.kill();
    process.waitForFinished();
    display.kill();
    display.waitForFinished();
    // The home folder is removed only once its path came from the ready line.
    if (!home.isEmpty()) {
        QDir(home).removeRecursively();
    }
}

bool SessionEndTest::Child::start(const QByteArray& mode, bool onOwnDisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(mode));
    if (onOwnDisplay) {
        // The server prints the number of the display it found free.
        display.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x800x24")});
        QByteArray number;
        if (!display.waitForStarted()) {
            return false;
        }
        while (!number.contains('\n') && display.waitForReadyRead(30000)) {
            number += display.readAllStandardOutput();
        }
        // A number 5 gives DISPLAY :5 with the xcb platform, so the child talks to that server;
        // otherwise it runs offscreen.
        env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    process.setProcessEnvironment(env);
    // The same executable is started again, with the mode in its environment.
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForStarted()) {
        return false;
    }
    // Reads, up to 60 seconds per wait, until a whole line starting with ready has come.
    while (!said.contains("ready ") || said.indexOf('\n', said.indexOf("ready ")) < 0) {
        if (!process.waitForReadyRead(60000)) {
            return false;
        }
        said += process.readAllStandardOutput();
    }
    // For a line ready /tmp/h, from points just past the six characters of ready and its blank,
    // and home is /tmp/h.
    const qsizetype from = said.indexOf("ready ") + 6;
    home = QString::fromUtf8(said.mid(from, said.indexOf('\n', from) - from));
    return true;
}

bool SessionEndTest::Child::waitForEnd()
{
    const bool ended = process.waitForFinished(60000);
    said += process.readAllStandardOutput() + process.readAllStandardError();
    // A process killed by the signal it was sent counts as a crash exit, so passing means the
    // child caught the signal and ended itself; any sanitizer report in its output also fails.
    return ended && process.exitStatus() == QProcess::NormalExit && !said.contains("Sanitizer");
}

QByteArray SessionEndTest::Child::file(const QString& path) const
{
    return readFile(home + path);
}

void SessionEndTest::endOfSession_keepsTypedWords_data()
{
    // The signal sent to the child; 0 sends none, and that row kills the display server instead.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
    // The display's server goes away (a logout): the platform ends the process itself.
    QTest::newRow("display lost") << 0;
}

void SessionEndTest::endOfSession_keepsTypedWords()
{
    QFETCH(int, signalNumber);
    if (signalNumber == 0 && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed");
    }
    Child child;
    // Mode all takes the title, compose and quick-capture path; only the display-lost row gets its
    // own Xvfb.
    QVERIFY2(child.start("all", signalNumber == 0), child.said.constData());
    if (signalNumber == 0) {
        child.display.kill();
    } else {
        QCOMPARE(::kill(pid_t(child.process.processId()), signalNumber), 0);
    }
    QVERIFY2(child.waitForEnd(), child.said.constData());

    // The edited title must reach entries.json, and both drafts the settings file.
    const QByteArray journal = child.file(QStringLiteral("/data/Vesperlog/entries.json"));
    QVERIFY2(journal.contains(kEdited.toUtf8()), journal.constData());
    const QByteArray settings = child.file(QStringLiteral("/config/Vesperlog/Vesperlog.conf"));
    QVERIFY2(settings.contains(kComposed.toUtf8()), settings.constData());
    QVERIFY2(settings.contains(kCaptured.toUtf8()), settings.constData());
}

void SessionEndTest::displayLost_duringBodyEdit_keepsTheWordsEveryTime()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed");
    }
    // The platform's exit races nothing here, but what runs inside it did crash now and then: ten ends.
    for (int run = 0; run < 10; ++run) {
        Child child;
        QVERIFY2(child.start("body", true), child.said.constData());
        child.display.kill();
        QVERIFY2(child.waitForEnd(), child.said.constData());
        const QByteArray journal = child.file(QStringLiteral("/data/Vesperlog/entries.json"));
        QVERIFY2(journal.contains((QStringLiteral("Words before ") + kEdited).toUtf8()), journal.constData());
    }
}

void SessionEndTest::sessionManagerRequest_savesTheOpenEdit_data()
{
    QTest::addColumn<bool>("commitData");
    QTest::newRow("commitDataRequest") << true;
    QTest::newRow("saveStateRequest") << false;
}

void SessionEndTest::sessionManagerRequest_savesTheOpenEdit()
{
    QFETCH(bool, commitData);
    vsp::test::resetUserFolders();
    AppSettings::instance().setHasCompletedOnboarding(true);
    AppSettings::instance().setAutoUpdates(false);
    int ends = 0;
    VesperlogApp::Options options = VesperlogApp::Options::withoutDesktop();
    // Counts how often the app ends its event loop, which keeps running in this process.
    options.endEventLoop = [&ends] { ++ends; };
    VesperlogApp app(options);
    QApplication::setQuitOnLastWindowClosed(false);
    JournalEntry entry = JournalEntry::create();
    entry.title = QStringLiteral("Before");
    app.store().addEntry(entry);
    app.store().setSelectedEntryID(entry.id);
    app.showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
    vsp::test::child<QAction>(*app.mainWindow()->menuBar(), QStringLiteral("editEntry"))->trigger();
    auto* title = app.mainWindow()->contentView()->detail()->findChild<QLineEdit*>(QStringLiteral("detailTitleField"));
    QVERIFY(title);
    title->selectAll();
    QTest::keyClicks(title, kEdited);
    app.followSessionEnd();

    // The session manager the application made at its start; the desktop's request arrives through it.
    auto* manager = qApp->findChild<QSessionManager*>();
    QVERIFY(manager);
    if (commitData) {
        // Either request must save the open title edit and end the loop exactly once.
        Q_EMIT qApp->commitDataRequest(*manager);
    } else {
        Q_EMIT qApp->saveStateRequest(*manager);
    }
    QCOMPARE(ends, 1);
    const QByteArray journal = readFile(JournalStore::storeFolder() + QStringLiteral("/entries.json"));
    QVERIFY2(journal.contains(kEdited.toUtf8()), journal.constData());
}

void SessionEndTest::endRightAfterAChange_besideAFullLoad_keepsItInTime_data()
{
    QTest::addColumn<char>("command");
    QTest::newRow("Quit") << 'q';
    QTest::newRow("SIGTERM") << 't';
}

void SessionEndTest::endRightAfterAChange_besideAFullLoad_keepsItInTime()
{
    QFETCH(char, command);
    Child child;
    // The child has loaded and saved its 1000-entry journal before it reports ready, and the load
    // starts only after that.
    QVERIFY2(child.start("loaded", false), child.said.constData());
    QElapsedTimer elapsed;
    {
        // The timer covers only the command and the child's end, while every processor spins; the
        // load stops as the block closes.
        const FullLoad load;
        elapsed.start();
        child.process.write(QByteArray(1, command));
        QVERIFY2(child.waitForEnd(), child.said.constData());
    }
    // A session manager kills what has not ended after a few seconds. A writer given only the processor
    // time nobody else wants never finished here while the loops ran.
    QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(elapsed.elapsed())));
    // A warning dialog printed by the child or a failed save both fail the test.
    QVERIFY2(!child.said.contains("warning:") && !child.said.contains("save failed"), child.said.constData());
    const QByteArray journal = child.file(QStringLiteral("/data/Vesperlog/entries.json"));
    QVERIFY(journal.contains(kChangedUnderLoad.toUtf8()));
}
