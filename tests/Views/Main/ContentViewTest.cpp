/*
 * Drives the main window's content view through its store. The tests cover focus mode and column
 * visibility, the lock cover and what it hides from the pointer, the keyboard and assistive
 * technology, the entry list's accessible rows and events, the empty detail, the detail warm-up
 * and a day rollover. Most tests build a Window that owns a JournalStore, a MoodStore and a
 * MainWindow over both, change the store, then check the widgets and accessible interfaces the
 * content view shows in response. cleanup turns animations off after each test, because several
 * tests turn them on to watch TransitionOverlay motions and fades. Tests that listen for
 * accessibility events first wait for a platform bridge and skip without one, and a scope guard
 * removes their update handler afterwards.
 */
#include "ContentViewTest.h"

#include "common/FakeAuthenticator.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Editor/FormattableTextEditor.h"
#include "Editor/VesperlogTextView.h"
#include "Model/AppSettings.h"
#include "Model/IdleTurns.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Settings/LockScreenView.h"
#include "Settings/OnboardingView.h"
#include "Theme/Glass.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Spring.h"
#include "Theme/TransitionOverlay.h"
#include "Views/Detail/EntryDetailView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/CoverAccessibility.h"
#include "Views/Main/EmptyDetailView.h"
#include "Views/Main/EntryListModel.h"
#include "Views/Main/EntryListView.h"
#include "Views/Main/EntryListWidget.h"
#include "Views/Main/ListHeader.h"
#include "Views/Main/MainWindow.h"
#include "Views/Sidebar/CalendarView.h"
#include "Views/Sidebar/SidebarFooter.h"
#include "Views/Sidebar/SidebarHeader.h"
#include "Views/Sidebar/SidebarRows.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/Sidebar/TrashView.h"
#include "Widgets/ColumnVisibilityHolder.h"
#include "Widgets/OpenWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusInterface>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <climits>

using viewfixtures::entry;
using viewfixtures::localMoment;

namespace {

// Owns one journal window for a test. Members are built in declaration order, so store and moods
// exist before window, which is given both; reordering them would hand MainWindow objects not yet
// built.
struct Window {
    // The store asks this function for the current time; newDay_sidebarAndCalendarFollow builds
    // its own store over a lambda instead, so it can move the clock.
    JournalStore store{fixtures::fixtureClock().function()};
    MoodStore moods;
    MainWindow window{store, moods, {}};

    // withEntries false leaves the journal empty for tests that set their own entries. show false
    // keeps the window hidden so settings and entries can change before the first show, which
    // firstShow_locksAtOnce_introductionWaitsForTheUnlock needs in order to see the lock arrive
    // with it.
    explicit Window(bool withEntries = true, bool show = true)
    {
        // The cover's check waits unless a test answers it: no real PAM prompt in tests.
        content().lockScreen()->setAuthenticatorFactory(
            vsp::test::FakeAuthenticator::factory(vsp::test::FakeAuthenticator::Stack::Silent));
        // Two entries, A at localMoment(-1) and B at localMoment(-2), with nothing selected, so a
        // test starts from the empty detail and picks its entry itself.
        if (withEntries) {
            store.setEntries({entry(QStringLiteral("A"), localMoment(-1), QStringLiteral("alpha")),
                              entry(QStringLiteral("B"), localMoment(-2), QStringLiteral("bravo"))});
            store.setSelectedSection(NavSection::Journal);
            store.setSelectedEntryID(std::nullopt);
        }
        if (show) {
            window.show();
            (void)QTest::qWaitForWindowExposed(&window);
        }
    }
    ContentView& content() const { return *window.contentView(); }
    ColumnVisibilityHolder& columns() const
    {
        // Found by object name among the content view's children, not through an accessor.
        return *vsp::test::child<ColumnVisibilityHolder>(content(), QStringLiteral("columnVisibility"));
    }
};

} // namespace

void ContentViewTest::init()
{
    viewfixtures::resetState();
}

void ContentViewTest::cleanup()
{
    // Turns animations back off after each test, since tests that call setAnimationsEnabled(true)
    // do not undo it themselves, and later tests such as
    // columnChanges_withoutAnimations_landAtOnce expect changes to land at once.
    vsp::setAnimationsEnabled(false);
}

namespace {

/// Comfortably longer than the column springs (about half a second), for slow sanitizer builds.
constexpr int kSettle = 5000;

} // namespace

void ContentViewTest::focusMode_needsASelectedEntry()
{
    Window w;
    // Focus mode is a store flag the layout honours only with an entry selected: set with no
    // selection it changes nothing, and selecting afterwards switches to the focus layout at once.
    w.store.setFocusMode(true);
    QVERIFY(!w.content().isFocusLayout());
    QVERIFY(w.content().sidebar()->isVisible());
    QVERIFY(w.content().entryList()->isVisible());
    w.store.setSelectedEntryID(w.store.entries().first().id);
    QVERIFY(w.content().isFocusLayout());
    QVERIFY(!w.content().sidebar()->isVisible());
    QVERIFY(!w.content().entryList()->isVisible());
    QVERIFY(w.content().detail()->isVisible());
    // Polled, because the detail reaches the full width only after the splitter lays out again.
    QTRY_COMPARE(w.content().detail()->width(), w.content().width());
    w.store.setFocusMode(false);
    QVERIFY(w.content().sidebar()->isVisible());
    QVERIFY(w.content().entryList()->isVisible());
    // Each round leaves the columns as wide as they were, as the user set them.
    w.window.resize(1200, 800);
    QCoreApplication::processEvents();
    const int total = w.content().m_splitter->width();
    // The detail takes what remains: with a splitter 1200 wide, that would be 1200 - 690 = 510.
    w.content().m_splitter->setSizes({260, 430, total - 690});
    QCoreApplication::processEvents();
    // Widths are read after the splitter has applied the sizes, as the user would have left them.
    const int sidebar = w.content().sidebar()->width();
    const int list = w.content().entryList()->width();
    // Two full enter-and-leave rounds, so a width that drifted a little each round would also show
    // in the comparison.
    for (int round = 0; round < 2; ++round) {
        w.store.setFocusMode(true);
        QCoreApplication::processEvents();
        w.store.setFocusMode(false);
        QCoreApplication::processEvents();
    }
    QCOMPARE(w.content().sidebar()->width(), sidebar);
    QCOMPARE(w.content().entryList()->width(), list);
}

void ContentViewTest::lock_coversAndDisablesEverything()
{
    Window w;
    LockScreenView* lock = w.content().lockScreen();
    QVERIFY(!lock->isVisible());
    // Permit makes the check that starts with the cover succeed, which the QTRY_VERIFY further
    // down waits for.
    lock->setAuthenticatorFactory(vsp::test::FakeAuthenticator::factory(vsp::test::FakeAuthenticator::Stack::Permit));
    w.store.setIsLocked(true);
    QVERIFY(lock->isVisible());
    // The cover fills the whole content view, and the columns under it are disabled as well as
    // covered.
    QCOMPARE(lock->geometry(), w.content().rect());
    QVERIFY(!vsp::test::child<QSplitter>(w.content(), QStringLiteral("columns"))->isEnabled());
    QCOMPARE(lock->journalName(), QStringLiteral("Vesperlog"));
    // A click where a row lies reaches the cover, not the list.
    EntryListWidget* list = w.content().entryList()->list();
    const QRect row = list->rectOf(w.store.entries().first().id);
    // The row's centre in list viewport coordinates, mapped into the content view so that childAt
    // finds what lies on top there.
    const QPoint inWindow = list->viewport()->mapTo(&w.content(), row.center());
    QCOMPARE(w.content().childAt(inWindow)->window(), &w.window);
    QVERIFY(lock->isAncestorOf(w.content().childAt(inWindow)) || w.content().childAt(inWindow) == lock);
    // The click goes straight to the list's viewport, yet it still selects nothing: the list sits
    // inside the disabled splitter, so it is disabled too and ignores mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(!w.store.selectedEntryID());
    // The check that started with the cover succeeds: unlocking removes the cover.
    QTRY_VERIFY(!w.store.isLocked());
    QVERIFY(!lock->isVisible());
    QVERIFY(vsp::test::child<QSplitter>(w.content(), QStringLiteral("columns"))->isEnabled());
}

namespace {

/// Every interface reachable from `root` through children, as a screen reader walks a window.
QList<QAccessibleInterface*> accessibleTree(QAccessibleInterface* root)
{
    // Breadth-first: found doubles as the queue, and i walks it while children are appended
    // behind. The 10000 cap ends the walk on a tree that is huge or loops back on itself; an
    // interface reached twice is listed twice.
    QList<QAccessibleInterface*> found{root};
    for (qsizetype i = 0; i < found.size() && found.size() < 10000; ++i) {
        for (int c = 0; c < found[i]->childCount(); ++c) {
            if (QAccessibleInterface* child = found[i]->child(c)) {
                found.append(child);
            }
        }
    }
    return found;
}

} // namespace

void ContentViewTest::lockedWindow_showsAssistiveTechnologyOnlyTheCover()
{
    Window w;
    // An entry is selected before locking, so the detail holds journal text that must not be
    // reachable.
    w.store.setSelectedEntryID(w.store.entries().first().id);
    w.store.setIsLocked(true);
    LockScreenView* lock = w.content().lockScreen();
    bool reachedUnlock = false;
    for (QAccessibleInterface* iface : accessibleTree(QAccessible::queryAccessibleInterface(&w.window))) {
        auto* widget = qobject_cast<QWidget*>(iface->object());
        // No interface in the walk may belong to a widget inside the columns splitter; interfaces
        // with no widget behind them pass.
        QVERIFY2(!widget || !vsp::test::child<QSplitter>(w.content(), QStringLiteral("columns"))->isAncestorOf(widget),
                 qPrintable(QStringLiteral("reached under the cover: ") + iface->text(QAccessible::Name)));
        reachedUnlock =
            reachedUnlock || widget == vsp::test::child<QAbstractButton>(*lock, QStringLiteral("unlockButton"));
    }
    // The walk must still reach Unlock, so the cover is not simply hidden from assistive
    // technology altogether.
    QVERIFY(reachedUnlock);
    // Asked for directly, the covered columns are not shown either.
    for (QWidget* covered :
         std::initializer_list<QWidget*>{w.content().sidebar(), w.content().entryList(), w.content().detail()}) {
        QVERIFY(QAccessible::queryAccessibleInterface(covered)->state().invisible);
    }
    w.store.setIsLocked(false);
    QVERIFY(!QAccessible::queryAccessibleInterface(w.content().entryList())->state().invisible);
    // Once unlocked, the content view again offers more than the cover as accessible children.
    QVERIFY(QAccessible::queryAccessibleInterface(&w.content())->childCount() > 1);
}

void ContentViewTest::lock_closesTheWindowsThatShowTheJournal()
{
    Window w;
    // Trashing the last entry leaves one in the trash, so the emptying question has something to
    // ask about.
    w.store.deleteEntry(w.store.entries().last());
    QPointer<TrashView> trash = w.content().sidebar()->openTrash();
    QVERIFY(QTest::qWaitForWindowExposed(trash));
    trash->requestEmptyTrash();
    // QPointer reads null if the trash or its question is deleted on lock, so the checks below
    // accept either deleted or hidden.
    QPointer<QMessageBox> question = vsp::test::child<QMessageBox>(*trash, QStringLiteral("trashQuestion"));
    QVERIFY(question && question->isVisible());
    // A second sheet with nothing of the journal in it, as the update sheet.
    QDialog update(&w.window);
    // Marked as showing no journal data, this dialog is hidden on lock rather than closed, and it
    // comes back on unlock.
    vsp::markShowsNoJournalData(&update);
    update.open();
    w.store.setIsLocked(true);
    QVERIFY(!trash || !trash->isVisible());
    QVERIFY(!question || !question->isVisible());
    // Closing the question answered it "no".
    QCOMPARE(w.store.trashedEntries().size(), 1);
    // The other sheet waits out of the way: over the cover it would hide Unlock and take its clicks.
    QVERIFY(!update.isVisible());
    QVERIFY(vsp::test::child<QAbstractButton>(*w.content().lockScreen(), QStringLiteral("unlockButton"))->isVisible());
    // No modal widget stays active, so nothing blocks the keys and clicks meant for the cover.
    QVERIFY(!QApplication::activeModalWidget());
    w.store.setIsLocked(false);
    QVERIFY(update.isVisible());
    QVERIFY(!trash || !trash->isVisible());
}

void ContentViewTest::returnOnTheCover_pressesUnlock_data()
{
    QTest::addColumn<int>("key");
    // Both return keys, stored as int in the table and cast back to Qt::Key by the test.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void ContentViewTest::returnOnTheCover_pressesUnlock()
{
    QFETCH(int, key);
    Window w;
    LockScreenView* lock = w.content().lockScreen();
    // Deny refuses every check, and record counts how many checks were started.
    auto record = std::make_shared<vsp::test::FakeAuthenticator::Record>();
    lock->setAuthenticatorFactory(
        vsp::test::FakeAuthenticator::factory(vsp::test::FakeAuthenticator::Stack::Deny, record));
    w.store.setIsLocked(true);
    // Locking starts a check of its own; waiting for it to end settles the count before the key is
    // pressed.
    QTRY_VERIFY(!lock->isAuthenticating());
    const int before = record->started;
    QTest::keyClick(lock, Qt::Key(key));
    // One key press starts exactly one new check, whose refusal shows a failure message and leaves
    // the journal locked.
    QCOMPARE(record->started, before + 1);
    QTRY_VERIFY(!lock->failMessage().isEmpty());
    QVERIFY(w.store.isLocked());
}

void ContentViewTest::firstShow_locksAtOnce_introductionWaitsForTheUnlock()
{
    // App lock is on and the introduction not yet seen; the window is built hidden, so nothing
    // locks until it is shown.
    AppSettings::instance().setAppLockEnabled(true);
    AppSettings::instance().setHasCompletedOnboarding(false);
    Window w(true, false);
    QVERIFY(!w.store.isLocked());
    w.window.show();
    QVERIFY(w.store.isLocked());
    QVERIFY(w.content().lockScreen()->isVisible());
    // fireTimer fires the introduction's timer now instead of waiting for it.
    QVERIFY(vsp::test::fireTimer(w.content(), QStringLiteral("onboardingTimer")));
    // Over the cover it would take the keys meant for the password: it waits for the unlock.
    QVERIFY(!w.content().m_onboarding);
    QVERIFY(!QApplication::activeModalWidget());
    w.store.setIsLocked(false);
    QVERIFY(w.content().m_onboarding);
    QPointer<OnboardingView> onboarding = w.content().m_onboarding;
    QVERIFY(onboarding->isVisible());
    // Locked while it is open, it is put away until the next unlock.
    w.store.setIsLocked(true);
    QVERIFY(!onboarding->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    w.store.setIsLocked(false);
    QVERIFY(onboarding && onboarding->isVisible());
    // Escape does not dismiss it.
    QTest::keyClick(onboarding, Qt::Key_Escape);
    QVERIFY(onboarding->isVisible());
    QVERIFY(!AppSettings::instance().hasCompletedOnboarding());
    // Pages run from 0 to kLast, so the loop clicks forward kLast + 1 times: once per page, with
    // the last click ending the introduction.
    for (int page = 0; page <= OnboardingView::kLast; ++page) {
        QTest::mouseClick(vsp::test::child<QAbstractButton>(*onboarding, QStringLiteral("introForward")),
                          Qt::LeftButton);
    }
    QVERIFY(AppSettings::instance().hasCompletedOnboarding());
    // Polled, because m_onboarding is cleared some time after the last click, not necessarily
    // within it.
    QTRY_VERIFY(!w.content().m_onboarding);
}

void ContentViewTest::lock_clearsThePrimarySelection_keepsTheClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Platforms without a primary selection, such as offscreen, skip the test.
    if (!clipboard->supportsSelection()) {
        QSKIP("this platform has no primary selection (offscreen); the suite runs this test under xvfb too");
    }
    Window w;
    w.store.setSelectedEntryID(w.store.entries().first().id);
    clipboard->setText(QStringLiteral("copied on purpose"), QClipboard::Clipboard);
    w.content().detail()->startEditing();
    VesperlogTextView* body =
        vsp::test::child<FormattableTextEditor>(*w.content().detail(), QStringLiteral("detailBody"))->textView();
    body->setFocus();
    // Ctrl+A selects the whole body of entry A, which puts its text, alpha, into the primary
    // selection that this application then owns.
    QTest::keyClick(body, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(clipboard->ownsSelection());
    QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("alpha"));

    // Locking drops the selection this application owns but leaves the clipboard text copied
    // earlier in place.
    w.store.setIsLocked(true);
    QVERIFY(!clipboard->ownsSelection());
    QVERIFY(clipboard->text(QClipboard::Selection).isEmpty());
    QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("copied on purpose"));
}

namespace {

/// What a screen reader learns from accessibility events: every text of the event's source and of
/// everything above it up to the application, as a client climbing from the source reads them.
QStringList g_heard;

QStringList textsOf(QAccessibleInterface* iface)
{
    QStringList texts;
    // All five texts are appended even when empty, so an interface that says nothing joins to an
    // empty string.
    for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                      QAccessible::Help, QAccessible::Accelerator}) {
        texts.append(iface->text(t));
    }
    if (QAccessibleTextInterface* text = iface->textInterface()) {
        // The full text of a text interface is added too, from 0 to its character count, since
        // names alone would miss what an editor holds.
        texts.append(text->text(0, text->characterCount()));
    }
    return texts;
}

void hearEvent(QAccessibleEvent* event)
{
    int steps = 0;
    // Climbs from the event's interface through its parents, as a client reads context; the cap of
    // 100 steps stops a parent chain that never ends.
    for (QAccessibleInterface* iface = event->accessibleInterface(); iface && steps < 100;
         iface = iface->parent(), ++steps) {
        g_heard.append(textsOf(iface));
    }
}

bool heardAny(const QStringList& words)
{
    // Joined with newlines, so a word is found only within one text and never across two.
    const QString all = g_heard.join(QLatin1Char('\n'));
    return std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return all.contains(w); });
}

} // namespace

void ContentViewTest::lockedJournal_sendsNoAccessibilityEventFromUnderTheCover()
{
    // The entry's title, its tag and the user name: distinctive words that can only come from the
    // journal or the settings.
    const QStringList words{QStringLiteral("Heronwatch"), QStringLiteral("marshland"), QStringLiteral("Wilhelmina")};
    g_heard.clear();
    QAccessible::setActive(true);
    // installUpdateHandler(nullptr) drops the test's handler, so the application's guard is
    // installed again before accessibility is turned off.
    const auto restore = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        vsp::cover::installAccessibilityGuard();
        QAccessible::setActive(false);
    });
    // The platform's bridge turns on once it reaches the accessibility bus, which the session bus starts
    // when asked for it (as a desktop's screen reader would).
    (void)QAccessible::isActive();
    // Asking the session bus for the accessibility bus address starts that bus, which lets the
    // bridge become active.
    QDBusInterface(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"))
        .call(QStringLiteral("GetAddress"));
    // Waits up to five seconds for the bridge; without one, no events reach the handler and the
    // test has nothing to check.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) {
        QSKIP("this platform has no accessibility bridge to send events to (offscreen); the suite runs this test "
              "under xvfb too");
    }
    QAccessible::installUpdateHandler(hearEvent);
    AppSettings::instance().setAppLockEnabled(true);
    // With the app lock on, showing the window locks it; the window is built hidden and empty, so
    // it gets its journal before that happens.
    AppSettings::instance().setUserName(words[2]);
    Window w(false, false);
    w.store.setEntries({entry(words[0], localMoment(-1), QStringLiteral("by the reeds"), {words[1]}),
                        entry(QStringLiteral("Second"), localMoment(-2))});
    w.store.setSelectedEntryID(w.store.entries().first().id);
    // Before the window shows the journal is not locked yet: what is sent then is no concern here.
    g_heard.clear();

    // The window first appears under the cover, comes forward as a notification's click brings it, and
    // entries change under it.
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.store.isLocked());
    // Everything from here happens under the cover: the window is raised and activated, the title
    // and tags change, a third entry carrying the tag arrives, and the changed entry is selected.
    w.window.raise();
    w.window.activateWindow();
    JournalEntry changed = w.store.entries().first();
    changed.title = words[0] + QStringLiteral(" again");
    changed.tags.append(words[1] + QStringLiteral("s"));
    w.store.updateEntry(changed);
    w.store.addEntry(entry(words[0] + QStringLiteral(" three"), localMoment(0), QString(), {words[1]}));
    w.store.setSelectedEntryID(changed.id);
    QCoreApplication::processEvents();
    // Some event must have been heard, or the next check would pass on silence.
    QVERIFY2(!g_heard.isEmpty(), "no accessibility event was sent at all");
    QVERIFY2(!heardAny(words), qPrintable(g_heard.join(QLatin1Char('|'))));

    // Held from before, a hidden widget's interface says nothing either.
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(
        vsp::test::child<QWidget>(*w.content().detail(), QStringLiteral("detailTitle")));
    // This interface was looked up while locked and gives empty texts and no children; after the
    // unlock below, the same pointer gives the title again.
    QVERIFY(textsOf(title).join(QString()).isEmpty());
    QCOMPARE(title->childCount(), 0);

    // Unlocked, the same changes are heard with their words: the client above reads what it is given.
    w.store.setIsLocked(false);
    QVERIFY(textsOf(title).join(QString()).contains(words[0]));
    changed.title = words[0] + QStringLiteral(" once more");
    w.store.updateEntry(changed);
    QCoreApplication::processEvents();
    QVERIFY(heardAny(words));
}

namespace {

/// The row of `list` whose accessible name starts with `title`, else null.
QAccessibleInterface* rowTitled(QAccessibleInterface* list, const QString& title)
{
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        // Matched with startsWith, since a row's name begins with the title and goes on with the
        // date and the type.
        if (row && row->text(QAccessible::Name).startsWith(title)) {
            return row;
        }
    }
    return nullptr;
}

/// Every text an interface gives a client: its texts, its text interface's and its value.
QString everythingOf(QAccessibleInterface* iface)
{
    QString all = textsOf(iface).join(u'\n');
    // A value interface's current value counts too, converted to text.
    if (QAccessibleValueInterface* value = iface->valueInterface()) {
        all += value->currentValue().toString();
    }
    return all;
}

/// Which of `words` `iface` or anything below it gives (at most `depth` levels down).
QStringList wordsBelow(QAccessibleInterface* iface, const QStringList& words, int depth = 30)
{
    QStringList found;
    const QString all = everythingOf(iface);
    for (const QString& word : words) {
        if (all.contains(word)) {
            // Each hit is recorded with the role number of the interface that gave it, so a
            // failure message says where the word appeared.
            found << word + QStringLiteral(" in ") + QString::number(int(iface->role()));
        }
    }
    // Children are searched down to depth levels; a child that gives no interface is skipped.
    for (int c = 0; depth > 0 && c < iface->childCount(); ++c) {
        if (QAccessibleInterface* child = iface->child(c)) {
            found << wordsBelow(child, words, depth - 1);
        }
    }
    return found;
}

} // namespace

void ContentViewTest::entryList_givesItsRowsToAssistiveTechnology()
{
    Window w(false);
    JournalEntry walk = entry(QStringLiteral("Heron walk"), localMoment(-1), QStringLiteral("By the reeds\n\nat dawn"));
    // A Note, so the row's name ends with the type Note.
    walk.type = JournalEntry::EntryType::Note;
    w.store.setEntries({walk, entry(QStringLiteral("Second"), localMoment(-2))});
    w.store.setSelectedSection(NavSection::Journal);
    w.store.setSelectedEntryID(walk.id);
    // The window must be active for the list's focus to count as focused in the accessible state.
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    EntryListWidget* list = w.content().entryList()->list();
    list->setFocus(Qt::TabFocusReason);
    // Refreshed so the model holds rows for the entries just set.
    list->listModel()->refresh();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(iface->role(), QAccessible::List);
    QAccessibleInterface* first = rowTitled(iface, walk.title);
    QAccessibleInterface* second = rowTitled(iface, QStringLiteral("Second"));
    QVERIFY(first && second);
    QCOMPARE(first->role(), QAccessible::ListItem);
    // Title, the date as the row shows it, and the type.
    const QStringList parts = first->text(QAccessible::Name).split(QStringLiteral(", "));
    QCOMPARE(parts.size(), 3);
    QVERIFY(!parts[1].isEmpty());
    QCOMPARE(parts[2], QStringLiteral("Note"));
    // The description is the body with its paragraph break folded to a single space: By the reeds,
    // a blank line, then at dawn reads as one line.
    QCOMPARE(first->text(QAccessible::Description), QStringLiteral("By the reeds at dawn"));
    QVERIFY(first->state().selected && first->state().focused);
    QVERIFY(!second->state().selected && !second->state().focused);
    QCOMPARE(iface->focusChild(), first);

    // The keys move the selected and focused states along.
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(second->state().selected && second->state().focused);
    QVERIFY(!first->state().selected && !first->state().focused);
    QCOMPARE(iface->focusChild(), second);
    // With no entry selected, no row is.
    w.store.setSelectedEntryID(std::nullopt);
    QVERIFY(!first->state().selected && !second->state().selected && !second->state().focused);
    QCOMPARE(iface->focusChild(), nullptr);

    // An entry the store chose before the list existed (the first one, at load) is the selected row.
    JournalStore store(fixtures::fixtureClock().function());
    store.setEntries({walk});
    store.setSelectedSection(NavSection::Journal);
    store.setSelectedEntryID(walk.id);
    MainWindow other(store, w.moods, {});
    EntryListWidget* otherList = other.contentView()->entryList()->list();
    otherList->listModel()->refresh();
    QAccessibleInterface* preselected = rowTitled(QAccessible::queryAccessibleInterface(otherList), walk.title);
    QVERIFY(preselected && preselected->state().selected);
}

namespace {

/// The accessibility events seen, by their type and the child they name.
QList<std::pair<QAccessible::Event, int>> g_events;

void recordEvent(QAccessibleEvent* event)
{
    // Only events on the entry list are kept, matched by class name through inherits.
    if (event->object() && event->object()->inherits("EntryListWidget")) {
        g_events.append({event->type(), event->child()});
    }
}

} // namespace

void ContentViewTest::entryList_announcesTheRowTheKeysMoveTo()
{
    QAccessible::setActive(true);
    const auto restore = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        vsp::cover::installAccessibilityGuard();
        QAccessible::setActive(false);
    });
    (void)QAccessible::isActive();
    QDBusInterface(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"))
        .call(QStringLiteral("GetAddress"));
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) {
        QSKIP("this platform has no accessibility bridge (offscreen); the suite runs this test under xvfb too");
    }
    Window w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    EntryListWidget* list = w.content().entryList()->list();
    list->setFocus(Qt::TabFocusReason);
    // Starts from the first entry, so Down has a row to move to.
    QVERIFY(list->selectFirstEntry());
    g_events.clear();
    // Installed after the first selection, so only the events from the key press are recorded.
    QAccessible::installUpdateHandler(recordEvent);
    QTest::keyClick(list, Qt::Key_Down);
    // With two entries, Down from the first reaches the last, and both the Focus and the Selection
    // events must name its row.
    const int row = list->listModel()->rowOf(w.store.entries().last().id);
    QVERIFY(g_events.contains(std::pair(QAccessible::Focus, row)));
    QVERIFY(g_events.contains(std::pair(QAccessible::Selection, row)));
}

void ContentViewTest::lockedJournal_noInterfaceKeptOrLookedUpReadsIt()
{
    const QStringList words{QStringLiteral("Heronwatch"), QStringLiteral("marshland"), QStringLiteral("Wilhelmina")};
    AppSettings::instance().setUserName(words[2]);
    Window w(false);
    // The marked entry carries the words in its title, body, tag and an image file name, so each
    // place that can show them is tested.
    JournalEntry marked = entry(words[0], localMoment(-1), words[0] + QStringLiteral(" body"), {words[1]});
    marked.imageFilenames = {words[0] + QStringLiteral(".jpg")};
    w.store.setEntries({marked, entry(QStringLiteral("Second"), localMoment(-2))});
    w.store.setSelectedSection(NavSection::Journal);
    w.store.setSelectedEntryID(marked.id);
    QApplication::setActiveWindow(&w.window);
    (void)QTest::qWaitForWindowActive(&w.window);
    // The detail's edit page too: its fields hold the title as text.
    w.content().detail()->startEditing();
    QCoreApplication::processEvents();

    // A client walks everything once and keeps what it was given.
    const QList<QAccessibleInterface*> kept = accessibleTree(QAccessible::queryAccessibleInterface(&w.window));
    // The words must be found before locking, or every check after the lock would pass without
    // meaning anything.
    QVERIFY2(!wordsBelow(QAccessible::queryAccessibleInterface(&w.window), words).isEmpty(),
             "the walk before the lock must reach the journal's words");
    // Ids are kept rather than pointers, as a client holds them, and each is looked up again after
    // locking.
    QList<QAccessible::Id> keptIds;
    for (QAccessibleInterface* iface : kept) {
        keptIds << QAccessible::uniqueId(iface);
    }

    w.store.setIsLocked(true);
    QCoreApplication::processEvents();
    for (QAccessible::Id id : std::as_const(keptIds)) {
        // Only ids that still resolve are checked; one that no longer resolves gives a client
        // nothing.
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(id)) {
            const QStringList found = wordsBelow(iface, words);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'|')));
        }
    }
    // A client counting ids up from 2^31 to the last one handed out.
    const QAccessible::Id first = QAccessible::Id(INT_MAX) + 1;
    QAccessible::Id last = first;
    for (QAccessible::Id id : std::as_const(keptIds)) {
        last = std::max(last, id);
    }
    int looked = 0;
    // Scans 2000 ids past the highest kept one, to reach interfaces created after the walk, such
    // as while locking.
    for (QAccessible::Id id = first; id <= last + 2000; ++id) {
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(id)) {
            ++looked;
            const QString all = everythingOf(iface);
            for (const QString& word : words) {
                QVERIFY2(
                    !all.contains(word),
                    qPrintable(QStringLiteral("id %1 (role %2) gives %3").arg(id).arg(int(iface->role())).arg(word)));
            }
        }
    }
    // More than half the kept count must have resolved, so the scan is known to have looked at
    // real interfaces: with 300 kept, more than 150.
    QVERIFY(looked > kept.size() / 2);

    // Unlocked, the same interfaces read the journal again.
    w.store.setIsLocked(false);
    QVERIFY(!wordsBelow(QAccessible::queryAccessibleInterface(&w.window), words).isEmpty());
}

void ContentViewTest::emptyDetail_textsDependOnJournal()
{
    Window w(false);
    EmptyDetailView* empty = vsp::test::child<EmptyDetailView>(w.content(), QStringLiteral("emptyDetail"));
    // With no entries at all, the empty detail invites the first entry.
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("Your journal awaits"));
    QCOMPARE(empty->hint(), QStringLiteral("Press Ctrl+N to write your first entry"));
    JournalEntry archived = entry(QStringLiteral("Archived"), localMoment(-3));
    archived.isArchived = true;
    // With only an archived entry the journal is not empty, and the texts ask the user to select
    // an entry.
    w.store.setEntries({archived});
    QCOMPARE(empty->title(), QStringLiteral("Select an entry"));
    QCOMPARE(empty->hint(), QStringLiteral("Pick something from the list, or press Ctrl+N"));
    QTRY_COMPARE(empty->appeared(), 1.0);
}

void ContentViewTest::emptyDetail_atRestAtStart_growsInOnlyWhenReplacingAnEntry()
{
    vsp::setAnimationsEnabled(true);
    Window w;
    EmptyDetailView* empty = vsp::test::child<EmptyDetailView>(w.content(), QStringLiteral("emptyDetail"));
    // Shown with its window: nothing changed in the column, so nothing moves.
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->appeared(), 1.0);
    w.store.setSelectedEntryID(w.store.entries().first().id);
    // Selecting and then clearing the selection replaces an entry with the empty detail, which
    // starts from 0.0 and grows to 1.0 within kSettle.
    w.store.setSelectedEntryID(std::nullopt);
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->appeared(), 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(empty->appeared(), 1.0, kSettle);
}

void ContentViewTest::detail_followsSelection()
{
    Window w;
    QVERIFY(vsp::test::child<EmptyDetailView>(w.content(), QStringLiteral("emptyDetail"))->isVisible());
    const JournalEntry b = w.store.entries().at(1);
    w.store.setSelectedEntryID(b.id);
    QVERIFY(w.content().detail()->isVisible());
    // The detail shows the selected entry and follows updateEntry on that entry at once, without a
    // new selection.
    QCOMPARE(w.content().detail()->entry().id, b.id);
    JournalEntry changed = b;
    changed.title = QStringLiteral("B changed");
    w.store.updateEntry(changed);
    QCOMPARE(w.content().detail()->entry().title, QStringLiteral("B changed"));
    w.store.setSelectedEntryID(std::nullopt);
    QVERIFY(vsp::test::child<EmptyDetailView>(w.content(), QStringLiteral("emptyDetail"))->isVisible());
}

void ContentViewTest::detailWarmUp_readiesTheTopRowsAndShowsNothing_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("locked");
    // Row counts below and above kWarmUpRows, plus a locked case that readies nothing until the
    // unlock.
    QTest::newRow("fewer rows than it readies") << 3 << false;
    QTest::newRow("more rows than it readies") << ContentView::kWarmUpRows + 5 << false;
    QTest::newRow("locked, then unlocked") << 4 << true;
}

void ContentViewTest::detailWarmUp_readiesTheTopRowsAndShowsNothing()
{
    QFETCH(int, entries);
    QFETCH(bool, locked);
    Window w(false);
    QList<JournalEntry> listed;
    for (int i = 0; i < entries; ++i) {
        JournalEntry e = entry(QStringLiteral("Entry %1").arg(i), localMoment(-i - 1), QStringLiteral("plain words"));
        // Odd indexes get an RTF body, so both plain and rich bodies are readied: with four
        // entries, entries 1 and 3 are rich.
        if (i % 2 == 1) {
            e.bodyRTF = QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica-Bold;}\\f0 rich words}");
        }
        listed.append(e);
    }
    w.store.setEntries(listed);
    w.store.setSelectedSection(NavSection::Journal);
    w.store.setSelectedEntryID(std::nullopt);
    w.store.setIsLocked(locked);
    ContentView& content = w.content();
    // The locked case sees finished twice, once under the lock with nothing readied and once after
    // the unlock.
    QSignalSpy finished(content.m_warmUp, &vsp::IdleTurns::finished);
    content.warmUpDetail();
    QVERIFY(finished.wait(kSettle));
    if (locked) {
        // Nothing of the journal is read for showing under the cover; the unlock goes on with it.
        QCOMPARE(content.m_warmedRows, 0);
        w.store.setIsLocked(false);
        QVERIFY(finished.wait(kSettle));
    }
    // At most kWarmUpRows rows are readied: 3 entries ready 3, and kWarmUpRows + 5 entries ready
    // kWarmUpRows.
    QCOMPARE(content.m_warmedRows, std::min(entries, ContentView::kWarmUpRows));
    // Readied, not shown: no entry selected, the empty detail still up, the detail's entry unchanged.
    QCOMPARE(w.store.selectedEntryID(), std::nullopt);
    QVERIFY(vsp::test::child<EmptyDetailView>(content, QStringLiteral("emptyDetail"))->isVisible());
    QVERIFY(content.detail()->entry().id.isNull());
}

void ContentViewTest::sidebar_hidesAndReturns()
{
    Window w;
    SidebarView* sidebar = w.content().sidebar();
    QVERIFY(sidebar->isVisible());
    // The sidebar opens between 220 and 300 pixels wide.
    QVERIFY(sidebar->width() >= 220 && sidebar->width() <= 300);
    w.columns().setVisibility(ColumnVisibilityHolder::Visibility::DoubleColumn);
    QVERIFY(!sidebar->isVisible());
    QVERIFY(w.content().entryList()->isVisible());
    w.columns().setVisibility(ColumnVisibilityHolder::Visibility::All);
    QVERIFY(sidebar->isVisible());
    // Polled, since the width comes back only after the splitter lays out again.
    QTRY_VERIFY(sidebar->width() >= 220);
}

void ContentViewTest::accentChange_closesSearch_keepsSidebarState()
{
    Window w;
    EntryListView* list = w.content().entryList();
    w.columns().setVisibility(ColumnVisibilityHolder::Visibility::DoubleColumn);
    list->setShowSearch(true);
    w.store.setSearchQuery(QStringLiteral("alp"));
    // Changing the accent preset closes the list's search and clears its query, but leaves the
    // column visibility as the user set it.
    AppSettings::instance().setAccentColorPreset(QStringLiteral("teal"));
    QVERIFY(!list->showSearch());
    QCOMPARE(w.store.searchQuery(), QString());
    QCOMPARE(w.columns().visibility(), ColumnVisibilityHolder::Visibility::DoubleColumn);
}

void ContentViewTest::focusMode_movesColumnsAway_thenEndsWithThemHidden()
{
    Window w;
    w.store.setSelectedEntryID(w.store.entries().first().id);
    // Animations are turned on only after selecting, so the only motion is the one focus mode
    // starts.
    vsp::setAnimationsEnabled(true);
    w.store.setFocusMode(true);
    // The motion covers the window at once; the columns underneath already have their new layout.
    QPointer<vsp::TransitionOverlay> motion = w.content().m_columnTransition;
    QVERIFY(motion);
    QVERIFY(motion->isVisible());
    QCOMPARE(motion->geometry(), w.content().rect());
    QVERIFY(!w.content().sidebar()->isVisible());
    QVERIFY(!w.content().entryList()->isVisible());
    // The QPointer becomes null when the overlay is deleted at the end of its motion.
    QTRY_VERIFY_WITH_TIMEOUT(!motion, kSettle);
    QVERIFY(w.content().m_columnTransition.isNull());
    QVERIFY(!w.content().sidebar()->isVisible());
    QVERIFY(!w.content().entryList()->isVisible());
    QCOMPARE(w.content().detail()->width(), w.content().width());

    // Leaving focus mode brings both columns back the same way.
    w.store.setFocusMode(false);
    motion = w.content().m_columnTransition;
    QVERIFY(motion);
    QTRY_VERIFY_WITH_TIMEOUT(!motion, kSettle);
    QVERIFY(w.content().sidebar()->isVisible());
    QVERIFY(w.content().entryList()->isVisible());
    // The detail's left edge, mapped into the content view, lies to the right of the entry list's
    // again.
    QTRY_VERIFY(w.content().detail()->mapTo(&w.content(), QPoint()).x() > w.content().entryList()->x());
}

void ContentViewTest::focusModeToggledMidway_continuesFromTheFrameShown()
{
    Window w;
    w.store.setSelectedEntryID(w.store.entries().first().id);
    vsp::setAnimationsEnabled(true);
    w.store.setFocusMode(true);
    QPointer<vsp::TransitionOverlay> first = w.content().m_columnTransition;
    // Waits for the first motion to be moving, or already gone, so the toggle lands mid-motion.
    QTRY_VERIFY_WITH_TIMEOUT(!first || first->isMoving(), kSettle);
    w.store.setFocusMode(false);
    // One motion at a time: the first one gives way to the second.
    QPointer<vsp::TransitionOverlay> second = w.content().m_columnTransition;
    QVERIFY(second);
    QVERIFY(second != first);
    // The overlay that was replaced is deleted.
    QTRY_VERIFY(!first);
    QTRY_VERIFY_WITH_TIMEOUT(!second, kSettle);
    QVERIFY(w.content().sidebar()->isVisible());
    QVERIFY(w.content().entryList()->isVisible());
}

void ContentViewTest::showSidebar_movesSidebarIn()
{
    Window w;
    w.columns().setVisibility(ColumnVisibilityHolder::Visibility::DoubleColumn);
    QVERIFY(!w.content().sidebar()->isVisible());
    vsp::setAnimationsEnabled(true);
    vsp::GlassButton* button =
        vsp::test::child<vsp::GlassButton>(*w.content().entryList(), QStringLiteral("showSidebar"));
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<vsp::TransitionOverlay> motion = w.content().m_columnTransition;
    QVERIFY(motion);
    QTRY_VERIFY_WITH_TIMEOUT(!motion, kSettle);
    QVERIFY(w.content().sidebar()->isVisible());
    QTRY_VERIFY(w.content().sidebar()->width() >= 220);
    // The button has shrunk away with its own spring.
    QTRY_VERIFY_WITH_TIMEOUT(!button->isVisible(), kSettle);
}

void ContentViewTest::columnChanges_withoutAnimations_landAtOnce()
{
    Window w;
    // Animations stay off here, so no overlay is made and every column change lands before the
    // next line runs.
    w.store.setSelectedEntryID(w.store.entries().first().id);
    w.store.setFocusMode(true);
    QVERIFY(w.content().m_columnTransition.isNull());
    QVERIFY(!w.content().sidebar()->isVisible());
    w.store.setFocusMode(false);
    w.columns().setVisibility(ColumnVisibilityHolder::Visibility::DoubleColumn);
    QVERIFY(w.content().m_columnTransition.isNull());
    QVERIFY(!w.content().sidebar()->isVisible());
    QVERIFY(w.content().entryList()->isVisible());
}

void ContentViewTest::columnMotionWhileLocked_neverShowsOverTheCover()
{
    // Focus mode stays reachable from the View menu while the journal is locked, and a new entry from
    // quick capture selects itself: neither may paint pictures of the journal over the lock cover.
    Window w;
    w.store.setSelectedEntryID(w.store.entries().first().id);
    w.store.setIsLocked(true);
    vsp::setAnimationsEnabled(true);
    w.store.setFocusMode(true);
    QVERIFY(w.content().isFocusLayout());
    QCoreApplication::processEvents();
    // The topmost visible child paints last (the motion lets the pointer through, so it is looked up
    // in the stacking order rather than by position).
    const auto coverOnTop = [&w] {
        // children() is in stacking order, lowest first, so walking it backwards finds the topmost
        // visible child.
        const QObjectList children = w.content().children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            auto* widget = qobject_cast<QWidget*>(*it);
            if (widget && widget->isVisible()) {
                return widget == w.content().lockScreen();
            }
        }
        return false;
    };
    QVERIFY(coverOnTop());
    w.store.setFocusMode(false);
    QCoreApplication::processEvents();
    QVERIFY(coverOnTop());

    // Locking while the columns move puts the cover above the motion at once and for good.
    w.store.setIsLocked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!w.content().lockScreen()->isVisible(), kSettle);
    w.store.setFocusMode(true);
    // Once unlocked, focus mode starts a motion again, so the lock below lands while one is
    // running.
    QVERIFY(!w.content().m_columnTransition.isNull());
    w.store.setIsLocked(true);
    QCoreApplication::processEvents();
    QVERIFY(coverOnTop());
    QTRY_VERIFY_WITH_TIMEOUT(w.content().m_columnTransition.isNull(), kSettle);
    QVERIFY(coverOnTop());
}

void ContentViewTest::lockedAgainWhileCoverFades_staysOpaque()
{
    Window w;
    LockScreenView* lock = w.content().lockScreen();
    vsp::setAnimationsEnabled(true);
    w.store.setIsLocked(true);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(lock->graphicsEffect());
    QVERIFY(effect);
    // Unlocking fades the cover away; locking again (the app losing focus at once, say) must bring it
    // back whole and keep it so, not let the old fade carry on to a see-through cover.
    w.store.setIsLocked(false);
    // Waits until the fade has visibly begun, below 0.9, before locking again.
    QTRY_VERIFY_WITH_TIMEOUT(effect->opacity() < 0.9, kSettle);
    w.store.setIsLocked(true);
    // Locking again puts the cover back at full opacity at once.
    QCOMPARE(effect->opacity(), 1.0);
    // Whatever still moves on the cover runs to its end now: an old fade left going would end see-through.
    viewfixtures::finishAnimations(effect);
    viewfixtures::finishAnimations(&w.content());
    QVERIFY(lock->isVisible());
    QCOMPARE(effect->opacity(), 1.0);
}

void ContentViewTest::unlock_fadesOnlyAfterACheck_data()
{
    using Stack = vsp::test::FakeAuthenticator::Stack;
    QTest::addColumn<Stack>("stack");
    QTest::addColumn<bool>("fades");
    // Permit: the user was asked and passed, so the cover fades out and is still visible right
    // after the unlock.
    QTest::newRow("owner proved") << Stack::Permit << true;
    // Nothing was asked of the user, so nothing is shown going away.
    QTest::newRow("check cannot start") << Stack::Unavailable << false;
}

void ContentViewTest::unlock_fadesOnlyAfterACheck()
{
    QFETCH(vsp::test::FakeAuthenticator::Stack, stack);
    QFETCH(bool, fades);
    Window w;
    LockScreenView* lock = w.content().lockScreen();
    lock->setAuthenticatorFactory(vsp::test::FakeAuthenticator::factory(stack));
    vsp::setAnimationsEnabled(true);
    w.store.setIsLocked(true);
    QTRY_VERIFY(!w.store.isLocked());
    // With the fade, the cover is still visible when isLocked turns false; without it, the cover
    // is already gone. Either way it ends hidden.
    QCOMPARE(lock->isVisible(), fades);
    QTRY_VERIFY_WITH_TIMEOUT(!lock->isVisible(), kSettle);
}

void ContentViewTest::newDay_sidebarAndCalendarFollow()
{
    // Midnight passes with the window open: nothing in the journal changes, but "today" does.
    double clock = localMoment(0, 22);
    // The store reads clock by reference, so assigning clock later moves time for the store and
    // the views.
    JournalStore store([&clock] { return clock; });
    MoodStore moods;
    store.setEntries({entry(QStringLiteral("Late"), localMoment(0, 21), QStringLiteral("three more words"))});
    // A goal of 10 words against the entry's three words gives 3 / 10.
    AppSettings::instance().setDailyWordGoal(10);
    MainWindow window(store, moods, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    store.setShowCalendar(true);
    store.setSelectedDate(std::nullopt);
    SidebarView* sidebar = window.contentView()->sidebar();
    auto* calendar = window.findChild<CalendarView*>();
    QVERIFY(calendar);
    // Before midnight there is one entry in the section, a streak of one, and today's calendar day
    // has an entry.
    QCOMPARE(vsp::test::child<SidebarRow>(*sidebar, QStringLiteral("sectionRow"))->count(), 1);
    QCOMPARE(vsp::test::child<SidebarHeader>(*sidebar, QStringLiteral("sidebarHeader"))->shownStreak(), 1);
    QCOMPARE(vsp::test::child<SidebarStats>(*sidebar, QStringLiteral("sidebarStats"))->numbersText(),
             QStringLiteral("3 / 10"));
    QVERIFY(!calendar->showsEmptyDay());

    // Moves the clock into the next day; showDay(store.today()) then sends the list to that new
    // day.
    clock = localMoment(1, 0, 5);
    window.contentView()->entryList()->showDay(store.today());
    // With nothing written today, the section count becomes -1, the streak 0 and the words 0 / 10,
    // and the calendar shows an empty day with its write-today chip.
    QCOMPARE(vsp::test::child<SidebarRow>(*sidebar, QStringLiteral("sectionRow"))->count(), -1);
    QCOMPARE(vsp::test::child<SidebarHeader>(*sidebar, QStringLiteral("sidebarHeader"))->shownStreak(), 0);
    QCOMPARE(vsp::test::child<SidebarStats>(*sidebar, QStringLiteral("sidebarStats"))->numbersText(),
             QStringLiteral("0 / 10"));
    QVERIFY(calendar->showsEmptyDay());
    QVERIFY(vsp::test::child<GlassChipButton>(*calendar, QStringLiteral("writeToday"))->isVisibleTo(calendar));
}
