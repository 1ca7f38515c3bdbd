/*
 * Qt Test cases for the sidebar widget. Each case builds a journal store, a mood store and a
 * column holder, shows a SidebarView over them, and then drives it with mouse clicks, key presses
 * or direct store edits. It then checks the store's navigation state, the sidebar's rows, counts
 * and captions, the header and footer, and when row and panel animations start and finish. The
 * Fixture struct fills the store with four entries and records every id the view hands to its open
 * callback. Small helpers read row lists back as "title:count" strings, click a list row by its
 * value, and read the entries file the store writes. init resets shared state before each case.
 */
#include "SidebarViewTest.h"

#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Model/AppSettings.h"
#include "Model/Dates.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/Glass.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Spring.h"
#include "Theme/Transitions.h"
#include "Views/Sidebar/SidebarFooter.h"
#include "Views/Sidebar/SidebarHeader.h"
#include "Views/Sidebar/SidebarRows.h"
#include "Views/Sidebar/SidebarView.h"
#include "Widgets/ColumnVisibilityHolder.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

using viewfixtures::entry;
using viewfixtures::localMoment;

namespace {

/// Today: two entries (one tagged "work" with a mood), yesterday one; an archived entry with its own
/// tag and mood that must count nowhere.
struct Fixture {
    // The store takes its time from the fixture clock, so which entries count as today depends on
    // that clock and not on the wall clock.
    JournalStore store{fixtures::fixtureClock().function()};
    MoodStore moods;
    ColumnVisibilityHolder columns;
    // Ids passed to the view's open callback, in call order; tests compare this with lists such as
    // {"compose-window"} or {"settings"}.
    QStringList opened;
    // Declared after store, moods and columns because members are built in declaration order, so
    // those three exist before the view's constructor receives them.
    SidebarView view{store, moods, columns, [this](const QString& id) { opened.append(id); }};
    /// The four section rows, in order.
    QList<SidebarRow*> sectionRows() const { return view.findChildren<SidebarRow*>(QStringLiteral("sectionRow")); }
    /// The sidebar's child of type T called `name`.
    template <typename T>
    T* part(const char* name) const
    {
        return vsp::test::child<T>(view, QString::fromLatin1(name));
    }

    // Passing false leaves the store empty, for tests about an empty journal or tests that set
    // their own entries.
    explicit Fixture(bool withEntries = true)
    {
        if (withEntries) {
            JournalEntry a = entry(QStringLiteral("A"), localMoment(0, 9), QStringLiteral("one two three"),
                                   {QStringLiteral("work")});
            // A takes the first mood and the archived entry takes the last one, so only the first
            // mood may appear in the mood list.
            a.mood = moods.moods().first().emoji;
            JournalEntry b = entry(QStringLiteral("B"), localMoment(0, 8), QStringLiteral("four"),
                                   {QStringLiteral("home"), QStringLiteral("work")});
            // C is dated a day back and is the only favourite, so it is what the Favorites section
            // selects.
            JournalEntry c = entry(QStringLiteral("C"), localMoment(-1), QStringLiteral("five"));
            c.isFavorite = true;
            JournalEntry archived = entry(QStringLiteral("Old"), localMoment(0, 7), QStringLiteral("six seven"),
                                          {QStringLiteral("secret")});
            archived.isArchived = true;
            archived.mood = moods.moods().last().emoji;
            // The view already exists at this point, so the sidebar has to follow the store's
            // update rather than read entries once. Today's words come to 3 (A) + 1 (B) + 2
            // (archived), which is the 6 the footer test expects.
            store.setEntries({a, b, c, archived});
        }
        // 250 by 700 is the size the long-streak test also uses as the width the sidebar opens
        // with.
        view.resize(250, 700);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }
    // Returns a reference into the store's entry list. Callers copy it into a local JournalEntry
    // before editing and passing it to updateEntry.
    const JournalEntry& byTitle(const QString& title) const
    {
        for (const JournalEntry& e : store.entries()) {
            if (e.title == title) {
                return e;
            }
        }
        // qFatal ends the process, so the function needs no return after it.
        qFatal("no entry titled %s", qPrintable(title));
    }
};

// Formats each row as "title:count". For example, a Today row with two entries gives "Today:2",
// and a section with nothing to count gives "Today:-1".
QStringList titles(const QList<SidebarRow*>& rows)
{
    QStringList out;
    for (const SidebarRow* row : rows) {
        out.append(row->title() + u':' + QString::number(row->count()));
    }
    return out;
}

// Same format for the items of a row list, kept in list order, so comparing the result also checks
// the order of the rows.
QStringList titles(const SidebarRowList* list)
{
    QStringList out;
    for (const SidebarRowList::Item& item : list->items()) {
        out.append(item.title + u':' + QString::number(item.count));
    }
    return out;
}

/// Clicks the row of a list that shows `value`; false when there is none.
bool clickRow(SidebarRowList* list, const QString& value)
{
    // Rows are located through rowRect(i) and the click is sent to the list widget itself at that
    // row's centre. Only the first row whose value matches is clicked.
    for (int i = 0; i < list->items().size(); ++i) {
        if (list->items()[i].value == value) {
            QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(i).center());
            return true;
        }
    }
    return false;
}

// Reads the entries file from disk to see what the store persisted. A file that cannot be opened
// gives an empty array, as does content that is not a JSON array.
QJsonArray storedEntries()
{
    QFile f(JournalStore::storeFolder() + QStringLiteral("/entries.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).array();
}

} // namespace

// Qt Test calls init before every test function, so each case starts from the state resetState
// leaves.
void SidebarViewTest::init()
{
    viewfixtures::resetState();
}

void SidebarViewTest::emptyJournal_showsCaptureAlone()
{
    // Without entries the mood and tag captions, the trash button and the stats panel stay hidden,
    // and every section shows a count of -1.
    Fixture f(false);
    QVERIFY(!f.part<SidebarCaption>("moodsCaption")->isVisibleTo(&f.view));
    QVERIFY(!f.part<SidebarCaption>("tagsCaption")->isVisibleTo(&f.view));
    QCOMPARE(titles(f.sectionRows()),
             (QStringList{u"Today:-1"_qs, u"Journal:-1"_qs, u"Archive:-1"_qs, u"Favorites:-1"_qs}));
    QVERIFY(!vsp::test::child<GlassChipButton>(*f.view.footer(), QStringLiteral("trashButton"))->isVisibleTo(&f.view));
    QVERIFY(!f.part<SidebarStats>("sidebarStats")->isVisibleTo(&f.view));
    // A click on an empty section leaves nothing selected.
    f.store.setSelectedEntryID(QUuid::createUuid());
    QTest::mouseClick(f.sectionRows().at(1), Qt::LeftButton);
    QCOMPARE(f.store.selectedEntryID(), std::nullopt);
}

void SidebarViewTest::fixture_countsIgnoreArchivedEntries()
{
    Fixture f;
    // Today's count is 2 (A and B); the archived "Old" entry is dated today too, but it is not
    // counted.
    QCOMPARE(f.sectionRows().first()->count(), 2);
    QVERIFY(f.part<SidebarCaption>("moodsCaption")->isVisibleTo(&f.view));
    const MoodItem first = f.moods.moods().first();
    // Exactly one mood row: A's mood counts once, and the archived entry's last mood does not
    // appear.
    QCOMPARE(titles(f.part<SidebarRowList>("moodList")), QStringList{first.label + u":1"});
    // "work" counts 2 (A and B) and "home" 1 (B), while the archived entry's "secret" tag is
    // absent.
    QCOMPARE(titles(f.part<SidebarRowList>("tagList")), (QStringList{u"home:1"_qs, u"work:2"_qs}));

    // Archiving the last mood entry removes the group's rows; a new tag appears in code-point order.
    JournalEntry a = f.byTitle(QStringLiteral("A"));
    a.isArchived = true;
    f.store.updateEntry(a);
    QVERIFY(!f.part<SidebarCaption>("moodsCaption")->isVisibleTo(&f.view));
    JournalEntry c = f.byTitle(QStringLiteral("C"));
    c.tags = {QStringLiteral("Zebra")};
    f.store.updateEntry(c);
    // "Zebra" sorts before "home" because uppercase 'Z' (0x5A) precedes lowercase 'h' (0x68) in
    // code-point order. Today now counts only B, since A is archived.
    QCOMPARE(titles(f.part<SidebarRowList>("tagList")), (QStringList{u"Zebra:1"_qs, u"home:1"_qs, u"work:1"_qs}));
    QCOMPARE(f.sectionRows().first()->count(), 1);
    // A mood outside the mood list shows the group's title with no row under it.
    c.mood = QStringLiteral("🦄");
    f.store.updateEntry(c);
    QVERIFY(f.part<SidebarCaption>("moodsCaption")->isVisibleTo(&f.view));
    QCOMPARE(titles(f.part<SidebarRowList>("moodList")), QStringList());
}

// Each row lists comma-separated clicks, then the expected section, selected tag, whether a mood
// filter is set, and the title of the entry that should end up selected (empty for none).
void SidebarViewTest::click_writesNavigationState_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("mood");
    QTest::addColumn<QString>("selected");
    // Each click is "s:<section>", "m" (the first mood) or "t:<tag>".
    QTest::newRow("section") << "s:Favorites"
                             << "Favorites"
                             << "" << false << "C";
    QTest::newRow("archive") << "s:Archive"
                             << "Archive"
                             << "" << false << "Old";
    QTest::newRow("tag keeps section") << "s:Journal,t:home"
                                       << "Journal"
                                       << "home" << false << "B";
    // Clicking the selected tag a second time keeps it selected rather than clearing it.
    QTest::newRow("tag twice stays") << "t:work,t:work"
                                     << "Today"
                                     << "work" << false << "A";
    QTest::newRow("mood clears tag") << "t:home,m"
                                     << "Today"
                                     << "" << true << "A";
    // A second click on the active mood drops the mood filter and lands in Journal, not back in
    // Favorites.
    QTest::newRow("mood twice goes to Journal") << "s:Favorites,m,m"
                                                << "Journal"
                                                << "" << false << "A";
    QTest::newRow("tag clears mood") << "m,t:home"
                                     << "Today"
                                     << "home" << false << "B";
    QTest::newRow("section clears both") << "t:home,s:Today"
                                         << "Today"
                                         << "" << false << "A";
}

void SidebarViewTest::click_writesNavigationState()
{
    QFETCH(QString, clicks);
    QFETCH(QString, section);
    QFETCH(QString, tag);
    QFETCH(bool, mood);
    QFETCH(QString, selected);
    Fixture f;
    // The click string is split on commas, and each part is applied in turn to the same fixture.
    for (const QString& click : clicks.split(u',')) {
        // The calendar and a search are left by every click.
        f.store.setShowCalendar(true);
        f.store.setSearchQuery(QStringLiteral("zzz"));
        const QString value = click.mid(2);
        // A new spy per click, so its count covers this click's signals only.
        QSignalSpy announced(&f.store, &JournalStore::navigationChanged);
        bool clicked = false;
        if (click.startsWith(u's')) {
            for (SidebarRow* r : f.sectionRows()) {
                if (r->value() == value) {
                    QTest::mouseClick(r, Qt::LeftButton);
                    clicked = true;
                }
            }
        } else if (click.startsWith(u't')) {
            clicked = clickRow(f.part<SidebarRowList>("tagList"), value);
        } else {
            // A mood click always targets the first mood's emoji; the text after "m" is not used.
            clicked = clickRow(f.part<SidebarRowList>("moodList"), f.moods.moods().first().emoji);
        }
        QVERIFY2(clicked, qPrintable(click));
        // One click, one announcement of all it changed.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(f.store.showCalendar(), false);
        QCOMPARE(f.store.searchQuery(), QString());
    }
    // navSectionRawValue gives the section's string form, which is what the data rows name, such
    // as "Favorites".
    QCOMPARE(navSectionRawValue(f.store.selectedSection()), section);
    QCOMPARE(f.store.selectedTag().value_or(QString()), tag);
    QCOMPARE(f.store.moodFilter().has_value(), mood);
    QCOMPARE(f.store.selectedEntryID().has_value(), !selected.isEmpty());
    if (!selected.isEmpty()) {
        QCOMPARE(f.store.selectedEntryID(), std::optional<QUuid>(f.byTitle(selected).id));
    }
    // Only the row of the filter in effect is highlighted.
    int highlighted = 0;
    for (SidebarRow* r : f.sectionRows()) {
        highlighted += r->isSelected() ? 1 : 0;
    }
    highlighted += f.part<SidebarRowList>("moodList")->selectedIndex() >= 0 ? 1 : 0;
    highlighted += f.part<SidebarRowList>("tagList")->selectedIndex() >= 0 ? 1 : 0;
    QCOMPARE(highlighted, 1);
}

void SidebarViewTest::appearanceSwitch_repaintsRowsAtOnce()
{
    Fixture f;
    SidebarRow* journal = f.sectionRows().at(1);
    // Grabs the area of the Journal row from the whole view and returns the lowest and highest HSL
    // lightness (0–255) found in it.
    auto titlePixels = [&f, journal] {
        const QImage image = f.view.grab(QRect(journal->mapTo(&f.view, QPoint(0, 0)), journal->size())).toImage();
        // The darkest and the lightest pixel of the row: its title against its background.
        int darkest = 255;
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int l = QColor(image.pixel(x, y)).lightness();
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        }
        return std::pair{darkest, lightest};
    };
    // No events are processed between switching the mode and grabbing, so the row has to take the
    // new colours straight away.
    AppSettings::instance().setAppearanceMode(QStringLiteral("dark"));
    const auto dark = titlePixels();
    AppSettings::instance().setAppearanceMode(QStringLiteral("light"));
    QVERIFY(!AppearanceManager::instance().isDark());
    const auto light = titlePixels();
    // Dark: light text on a dark column; light: dark text on a light one.
    QVERIFY2(dark.first < 60 && light.second > 200,
             qPrintable(QStringLiteral("%1 %2").arg(dark.first).arg(light.second)));
    // The darkest pixel in light mode must still be darker than the lightest pixel in dark mode.
    QVERIFY(light.first < dark.second);
}

void SidebarViewTest::arrowKeys_moveBetweenSectionRows()
{
    Fixture f;
    f.view.show();
    // The window is made active and awaited so that setFocus and the key clicks move real keyboard
    // focus.
    QApplication::setActiveWindow(&f.view);
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    const QList<SidebarRow*> rows = f.sectionRows();
    QVERIFY(rows.size() > 2);
    // Tab focus reason marks this as keyboard focus; the last check expects the focus ring to be
    // showing afterwards.
    rows[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows[0], Qt::Key_Down);
    QVERIFY(rows[1]->hasFocus());
    QTest::keyClick(rows[1], Qt::Key_Down);
    QVERIFY(rows[2]->hasFocus());
    QTest::keyClick(rows[2], Qt::Key_Up);
    QVERIFY(rows[1]->hasFocus());
    // The keys move the focus only: the filter waits for Space or Return.
    const NavSection section = f.store.selectedSection();
    QTest::keyClick(rows[1], Qt::Key_Up);
    QVERIFY(rows[0]->hasFocus());
    QCOMPARE(f.store.selectedSection(), section);
    QVERIFY(vsp::shownFocusRing());
}

// Columns are the draft title, the draft body, and whether the "continue draft" row is the one
// clicked.
void SidebarViewTest::launcher_rowsSetRestoreFlagAndOpenComposeWindow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("continueDraft");
    QTest::newRow("no draft") << QString() << QString() << false;
    // A body of two spaces still counts as a draft, so the continue row is offered.
    QTest::newRow("spaces count as a draft") << QString() << QStringLiteral("  ") << true;
    QTest::newRow("title draft, new entry") << QStringLiteral("T") << QString() << false;
    QTest::newRow("title draft, continue") << QStringLiteral("T") << QString() << true;
}

void SidebarViewTest::launcher_rowsSetRestoreFlagAndOpenComposeWindow()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, continueDraft);
    // Only non-empty values are written, so an empty column leaves the setting as init reset it.
    if (!title.isEmpty()) {
        AppSettings::instance().setDraftTitle(title);
    }
    if (!body.isEmpty()) {
        AppSettings::instance().setDraftBody(body);
    }
    Fixture f;
    // The restore flag starts opposite to the expected result, so the check after the click shows
    // the row set it.
    f.store.setRestoreDraftOnCompose(!continueDraft);
    QTest::mouseClick(f.part<SidebarHeader>("sidebarHeader")->plusButton(), Qt::LeftButton);
    QVERIFY(f.view.isLauncherOpen());
    // The plus symbol is turned to 45 degrees while the launcher is open and back to 0 once it
    // closes.
    QCOMPARE(f.part<SidebarHeader>("sidebarHeader")->plusButton()->symbolRotation(), 45.0);
    const bool hasDraft = !title.isEmpty() || !body.isEmpty();
    auto* launcher = f.part<ComposeLauncherPanel>("composeLauncher");
    // The continue row exists only when a draft title or body is stored.
    QCOMPARE(launcher->continueDraftRow() != nullptr, hasDraft);
    // The two rows have different types, so the continue row is cast to QWidget for the
    // conditional expression.
    QWidget* row = continueDraft ? static_cast<QWidget*>(launcher->continueDraftRow()) : launcher->newEntryRow();
    QVERIFY(row && row->isVisible());
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(f.store.restoreDraftOnCompose(), continueDraft);
    // Either row opens the compose window once through the open callback.
    QCOMPARE(f.opened, QStringList{QStringLiteral("compose-window")});
    QVERIFY(!f.view.isLauncherOpen());
    QVERIFY(!f.part<ComposeLauncherPanel>("composeLauncher")->isVisible());
    QCOMPARE(f.part<SidebarHeader>("sidebarHeader")->plusButton()->symbolRotation(), 0.0);
    // Neither row touches the draft itself.
    QCOMPARE(AppSettings::instance().draftTitle(), title);
}

void SidebarViewTest::launcherOpen_clickElsewhere_onlyCloses()
{
    Fixture f;
    f.store.setSelectedSection(NavSection::Journal);
    f.view.setLauncherOpen(true);
    SidebarRow* favorites = f.sectionRows().at(3);
    // The click goes to whatever widget the window has at the Favorites row's centre, at offset
    // (5, 5) inside that widget. It must close the launcher without changing the section.
    QTest::mouseClick(f.view.window()->childAt(favorites->mapTo(&f.view, favorites->rect().center())), Qt::LeftButton,
                      {}, QPoint(5, 5));
    QVERIFY(!f.view.isLauncherOpen());
    QCOMPARE(f.store.selectedSection(), NavSection::Journal);
    // Where the plus button lies, too.
    f.view.setLauncherOpen(true);
    // The point (13, 13) inside the plus button is mapped to the view. While the launcher is open
    // the widget found there is not the button, and clicking it only closes the launcher and opens
    // nothing.
    QWidget* over =
        f.view.childAt(f.part<SidebarHeader>("sidebarHeader")->plusButton()->mapTo(&f.view, QPoint(13, 13)));
    QVERIFY(over != f.part<SidebarHeader>("sidebarHeader")->plusButton());
    QTest::mouseClick(over, Qt::LeftButton);
    QVERIFY(!f.view.isLauncherOpen());
    QVERIFY(f.opened.isEmpty());
}

void SidebarViewTest::launcherClose_byRowAtOnce_besideWithSpring_data()
{
    QTest::addColumn<bool>("byRow");
    QTest::newRow("a row closes at once") << true;
    QTest::newRow("a click beside glides") << false;
}

void SidebarViewTest::launcherClose_byRowAtOnce_besideWithSpring()
{
    QFETCH(bool, byRow);
    // Animations are on so that the launcher's TransitionSlot and the plus button's tint actually
    // move over time.
    vsp::setAnimationsEnabled(true);
    Fixture f;
    SidebarHeader* header = f.part<SidebarHeader>("sidebarHeader");
    // The launcher panel's parent is the TransitionSlot that carries its appearing and leaving.
    auto* slot = qobject_cast<TransitionSlot*>(f.part<ComposeLauncherPanel>("composeLauncher")->parentWidget());
    QVERIFY(slot);
    QTest::mouseClick(header->plusButton(), Qt::LeftButton);
    // The plus turns and takes the accent tint with the panel's spring.
    QVERIFY(slot->isTransitioning());
    // Right after the click the tint is still below 1; finishAnimations brings it to exactly 1
    // together with the panel.
    QCOMPARE_LT(header->plusTint(), 1.0);
    viewfixtures::finishAnimations(&f.view);
    QCOMPARE(header->plusTint(), 1.0);
    QCOMPARE(header->plusButton()->symbolRotation(), 45.0);
    if (byRow) {
        // A row click closes the panel with no transition: tint 0 and rotation 0 hold immediately
        // after the click.
        QTest::mouseClick(f.part<ComposeLauncherPanel>("composeLauncher")->newEntryRow(), Qt::LeftButton);
        QVERIFY(!slot->isTransitioning());
        QVERIFY(!f.part<ComposeLauncherPanel>("composeLauncher")->isVisible());
        QCOMPARE(header->plusTint(), 0.0);
        QCOMPARE(header->plusButton()->symbolRotation(), 0.0);
    } else {
        // A click at (20, 10) on the Archive row starts a transition instead; the tint stays above
        // 0 until the animations are finished.
        QTest::mouseClick(f.view.childAt(f.sectionRows().at(2)->mapTo(&f.view, QPoint(20, 10))), Qt::LeftButton);
        QVERIFY(slot->isTransitioning());
        QCOMPARE_GT(header->plusTint(), 0.0);
        viewfixtures::finishAnimations(&f.view);
        QVERIFY(!slot->isVisible());
        QCOMPARE(header->plusButton()->symbolRotation(), 0.0);
    }
    vsp::setAnimationsEnabled(false);
}

void SidebarViewTest::firstShow_everyMovingValueAtRest()
{
    // Everything that moves when it changes is already there on the first picture: a selected tag,
    // Today's count, the streak badge and the trash button.
    vsp::setAnimationsEnabled(true);
    // This case builds its own store, moods and view instead of a Fixture, so the state is in
    // place before the view first shows.
    JournalStore store(fixtures::fixtureClock().function());
    MoodStore moods;
    ColumnVisibilityHolder columns;
    const JournalEntry gone = entry(QStringLiteral("B"), localMoment(-1, 9));
    store.setEntries({entry(QStringLiteral("A"), localMoment(0, 9), QString(), {QStringLiteral("work")}), gone});
    // B was dated a day back, and deleting it moves it to the trash. So the streak counts only A
    // (1) and the trash button must be visible from the start.
    store.deleteEntry(gone);
    store.setSelectedTag(QStringLiteral("work"));
    SidebarView view(store, moods, columns);
    view.resize(250, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    // Nothing may still be animating after the first show: every value is drawn at rest.
    QCOMPARE(viewfixtures::runningAnimations(&view), 0);
    QCOMPARE(vsp::test::child<SidebarHeader>(view, QStringLiteral("sidebarHeader"))->shownStreak(), 1);
    // "work" is the only tag, so its row at index 0 is the selected one.
    QCOMPARE(vsp::test::child<SidebarRowList>(view, QStringLiteral("tagList"))->selectedIndex(), 0);
    QVERIFY(vsp::test::child<GlassChipButton>(*view.footer(), QStringLiteral("trashButton"))->isVisible());
    QCOMPARE(vsp::test::child<SidebarRow>(view, QStringLiteral("sectionRow"))->count(), 1);
    vsp::setAnimationsEnabled(false);
}

void SidebarViewTest::header_nameIsPlainText_streakBadgeFollowsToday()
{
    AppSettings& settings = AppSettings::instance();
    // The name holds markup characters; the label must show them as plain text.
    settings.setJournalName(QStringLiteral("<b>Night</b> & <i>day</i>"));
    Fixture f(false);
    QCOMPARE(f.part<QLabel>("journalName")->textFormat(), Qt::PlainText);
    // The tooltip shows the name as typed too, not as markup.
    QCOMPARE(QTextDocumentFragment::fromHtml(f.part<QLabel>("journalName")->toolTip()).toPlainText(),
             QStringLiteral("<b>Night</b> & <i>day</i>"));
    QCOMPARE(f.part<SidebarHeader>("sidebarHeader")->shownStreak(), 0);
    // An entry at the fixture's current moment raises the streak from 0 to 1.
    f.store.addEntry(entry(QStringLiteral("Now"), fixtures::fixtureNow()));
    QCOMPARE(f.part<SidebarHeader>("sidebarHeader")->shownStreak(), 1);
    settings.setJournalName(QStringLiteral("Pages"));
    QCOMPARE(f.part<QLabel>("journalName")->text(), QStringLiteral("Pages"));
}

void SidebarViewTest::header_longStreak_shrinksTheBadgeNotTheName()
{
    AppSettings::instance().setJournalName(QStringLiteral("Vesperlog"));
    Fixture f(false);
    QList<JournalEntry> days;
    // Entries for day offsets 0 through 1233, one per day, give a streak of 1234.
    for (int day = 0; day < 1234; ++day) {
        days.append(entry(QStringLiteral("Day"), localMoment(-day)));
    }
    f.store.setEntries(days);
    auto* header = f.part<SidebarHeader>("sidebarHeader");
    QCOMPARE(header->shownStreak(), 1234);
    // The sidebar at the width it opens with.
    f.view.resize(250, 700);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QCoreApplication::processEvents();
    QCOMPARE(f.part<QLabel>("journalName")->text(), QStringLiteral("Vesperlog"));
    const QRectF badge = header->badgeRect();
    QVERIFY(badge.width() > 0);
    // The badge has to end at or before the hide button's left edge, while the name above is still
    // shown in full.
    QVERIFY2(badge.right() <= header->hideButton()->geometry().left(),
             qPrintable(QStringLiteral("badge ends at %1, the button starts at %2")
                            .arg(badge.right())
                            .arg(header->hideButton()->geometry().left())));
}

void SidebarViewTest::stats_goalProgress_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("goal");
    QTest::addColumn<double>("progress");
    // A goal of zero or less gives 0, and progress is capped at 1. For example, 750 words against
    // 500 gives 1.0 and 250 against 500 gives 0.5.
    QTest::newRow("no goal") << 300 << 0 << 0.0;
    QTest::newRow("negative goal") << 300 << -5 << 0.0;
    QTest::newRow("nothing yet") << 0 << 500 << 0.0;
    QTest::newRow("half") << 250 << 500 << 0.5;
    QTest::newRow("reached") << 500 << 500 << 1.0;
    QTest::newRow("past") << 750 << 500 << 1.0;
}

void SidebarViewTest::stats_goalProgress()
{
    QFETCH(int, words);
    QFETCH(int, goal);
    QFETCH(double, progress);
    QCOMPARE(SidebarStats::goalProgress(words, goal), progress);
}

void SidebarViewTest::footer_trashButtonOnlyWithTrash_nameIsPlainText()
{
    Fixture f;
    AppSettings& settings = AppSettings::instance();
    // The stats panel is hidden until a daily word goal is set; a goal of 10 shows it.
    QVERIFY(!f.part<SidebarStats>("sidebarStats")->isVisibleTo(&f.view));
    settings.setDailyWordGoal(10);
    QVERIFY(f.part<SidebarStats>("sidebarStats")->isVisibleTo(&f.view));
    // Today's words, archived entries included: 3 + 1 + 2.
    QCOMPARE(f.part<SidebarStats>("sidebarStats")->numbersText(), QStringLiteral("6 / 10"));

    // A user name holding an HTML image tag must appear verbatim in both the label and, after HTML
    // parsing, the tooltip.
    settings.setUserName(QStringLiteral("<img src=x>Ada"));
    QCOMPARE(vsp::test::child<QLabel>(*f.view.footer(), QStringLiteral("userName"))->textFormat(), Qt::PlainText);
    QCOMPARE(vsp::test::child<QLabel>(*f.view.footer(), QStringLiteral("userName"))->text(),
             QStringLiteral("<img src=x>Ada"));
    QCOMPARE(QTextDocumentFragment::fromHtml(
                 vsp::test::child<QLabel>(*f.view.footer(), QStringLiteral("userName"))->toolTip())
                 .toPlainText(),
             QStringLiteral("<img src=x>Ada"));
    GlassChipButton* trash = vsp::test::child<GlassChipButton>(*f.view.footer(), QStringLiteral("trashButton"));
    QVERIFY(!trash->isVisibleTo(&f.view));
    // Deleting C puts one entry in the trash, which shows the button with the count "1".
    f.store.deleteEntry(f.byTitle(QStringLiteral("C")));
    QVERIFY(trash->isVisibleTo(&f.view));
    QCOMPARE(trash->text(), QStringLiteral("1"));
    QCOMPARE(trash->accessibleName(), QStringLiteral("Trash — 1 entries"));
    QCOMPARE(trash->toolTip(), QStringLiteral("Recently deleted"));
    // The settings button reports "settings" through the open callback.
    QTest::mouseClick(vsp::test::child<vsp::GlassButton>(*f.view.footer(), QStringLiteral("settingsButton")),
                      Qt::LeftButton);
    QCOMPARE(f.opened, QStringList{QStringLiteral("settings")});
    // Emptying the trash hides the button again.
    f.store.emptyTrash();
    QVERIFY(!trash->isVisibleTo(&f.view));
}

void SidebarViewTest::tagMenu_actionsWriteEntriesAndSettings()
{
    Fixture f;
    f.store.setSelectedTag(QStringLiteral("work"));
    // The menu is owned by the unique_ptr and deleted at the end of the test.
    std::unique_ptr<QMenu> menu(f.view.makeTagMenu(QStringLiteral("work"), &f.view));
    const QList<QAction*> top = menu->actions();
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0]->text(), QStringLiteral("Set color"));
    QVERIFY(top[1]->isSeparator());
    QCOMPARE(top[2]->text(), QStringLiteral("Remove tag from all entries"));
    const QList<QAction*> colors = top[0]->menu()->actions();
    // Eleven colour actions: the sixth is "Blue" and the last resets the tag to its default.
    QCOMPARE(colors.size(), 11);
    QCOMPARE(colors[5]->text(), QStringLiteral("Blue"));
    QCOMPARE(colors.last()->text(), QStringLiteral("Reset to default"));

    // What the settings file holds under "tagColors", read afresh each time.
    auto storedColors = [] {
        const QSettings file(AppSettings::fileName(), QSettings::IniFormat);
        return QJsonDocument::fromJson(file.value(QStringLiteral("tagColors")).toByteArray()).object().toVariantHash();
    };
    colors[5]->trigger();
    QCOMPARE(storedColors().value(QStringLiteral("work")).toString(), QStringLiteral("#60A5FA"));
    colors.last()->trigger();
    QVERIFY(!storedColors().contains(QStringLiteral("work")));
    // The fourth colour stays stored while the tag is removed; the final check reads it back.
    colors[3]->trigger();

    // Removing the tag rewrites every entry without "work" but deletes none, so four entries
    // remain. The tag list keeps only "home", and the selected tag "work" is cleared.
    top[2]->trigger();
    for (const QJsonValue& e : storedEntries()) {
        QVERIFY(!e.toObject().value(QStringLiteral("tags")).toArray().contains(QStringLiteral("work")));
    }
    QCOMPARE(storedEntries().size(), 4);
    QCOMPARE(titles(f.part<SidebarRowList>("tagList")), QStringList{u"home:1"_qs});
    QVERIFY(!f.store.selectedTag().has_value());
    // The chosen colour stays under the name for a tag of that name added later.
    QCOMPARE(storedColors().value(QStringLiteral("work")).toString(), QStringLiteral("#34D399"));
}

void SidebarViewTest::tagRemoval_rowsEndAtRest_standStillWhenReduced_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::newRow("motion") << false;
    QTest::newRow("reduced motion") << true;
}

void SidebarViewTest::tagRemoval_rowsEndAtRest_standStillWhenReduced()
{
    QFETCH(bool, reduced);
    vsp::setAnimationsEnabled(true);
    // With reduced motion the rows and the group change without any transition; otherwise the
    // changes animate.
    vsp::setMotionReduced(reduced);
    Fixture f;
    SidebarRowList* tags = f.part<SidebarRowList>("tagList");
    std::unique_ptr<QMenu> menu(f.view.makeTagMenu(QStringLiteral("home"), &f.view));
    // The last action of a tag menu is the remove-tag action.
    menu->actions().last()->trigger();
    // "home" fades out where it was while "work" glides up into its place.
    QCOMPARE(tags->isChangingRows(), !reduced);
    viewfixtures::finishAnimations(&f.view);
    QVERIFY(!tags->isChangingRows());
    QCOMPARE(titles(tags), QStringList{u"work:2"_qs});
    // With one tag left the list is exactly one row high.
    QCOMPARE(tags->height(), SidebarRowList::kRowHeight);
    // The tags caption's grandparent is the TransitionSlot that shows and hides the whole tag
    // group.
    auto* group = qobject_cast<TransitionSlot*>(f.part<SidebarCaption>("tagsCaption")->parentWidget()->parentWidget());
    QVERIFY(group);
    // The group gives back the room of the row that went.
    QCoreApplication::processEvents();
    QCOMPARE(group->height(), group->sizeHint().height());
    // The last tag takes its group with it, fading.
    std::unique_ptr<QMenu> last(f.view.makeTagMenu(QStringLiteral("work"), &f.view));
    // Removing "work", the only tag left, hides the group, with a transition unless motion is
    // reduced.
    last->actions().last()->trigger();
    QCOMPARE(group->isTransitioning(), !reduced);
    viewfixtures::finishAnimations(&f.view);
    QVERIFY(!f.part<SidebarCaption>("tagsCaption")->isVisibleTo(&f.view));
    vsp::setMotionReduced(false);
}

void SidebarViewTest::todayCount_rollsOnlyFromNumberToNumber_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("motionReduced");
    QTest::addColumn<bool>("rolls");
    // Rolling happens only between two shown numbers. -1 on either side means the number appears
    // or goes, and that does not roll.
    QTest::newRow("number to number") << 2 << 3 << false << true;
    QTest::newRow("unchanged") << 2 << 2 << false << false;
    QTest::newRow("appears") << -1 << 1 << false << false;
    QTest::newRow("goes") << 1 << -1 << false << false;
    QTest::newRow("desktop reduces motion") << 2 << 3 << true << false;
}

void SidebarViewTest::todayCount_rollsOnlyFromNumberToNumber()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, motionReduced);
    QFETCH(bool, rolls);
    SidebarRow row(SidebarRow::Kind::Section);
    // The first count is set before animations are enabled, so only the second change can roll.
    row.setCount(from);
    row.show();
    vsp::setAnimationsEnabled(true);
    vsp::setMotionReduced(motionReduced);
    row.setCount(to);
    // The rolling state is read before animations and reduced motion are switched off again.
    const bool rolling = row.isCountRolling();
    vsp::setAnimationsEnabled(false);
    vsp::setMotionReduced(false);
    QCOMPARE(rolling, rolls);
    QCOMPARE(row.count(), to);
}

void SidebarViewTest::rowHighlight_titleColourGlidesWithIt()
{
    // Half-way through a highlight's arrival the title lies between its resting colours.
    AppSettings::instance().setAppearanceMode(QStringLiteral("dark"));
    // Paints a Journal section row on black with the given selection amount. It counts as selected
    // from 0.5 upward and returns the brightest lightness found from x = 40 rightward.
    auto brightestText = [](qreal selection) {
        SidebarRow::Look look;
        look.kind = SidebarRow::Kind::Section;
        look.title = QStringLiteral("Journal");
        look.selected = selection >= 0.5;
        look.selection = selection;
        QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        SidebarRow::paintContent(p, QRectF(image.rect()), look);
        p.end();
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 40; x < image.width(); ++x) {
                brightest = std::max(brightest, QColor(image.pixel(x, y)).lightness());
            }
        }
        return brightest;
    };
    const int resting = brightestText(0);
    const int halfway = brightestText(0.5);
    const int highlighted = brightestText(1);
    // Brightness must rise strictly from 0 through 0.5 to 1, so the title colour moves with the
    // highlight rather than jumping.
    QVERIFY2(resting < halfway && halfway < highlighted,
             qPrintable(QStringLiteral("%1 %2 %3").arg(resting).arg(halfway).arg(highlighted)));
}

void SidebarViewTest::rowNumberChange_drawsRowAsPaintedAlone_data()
{
    QTest::addColumn<bool>("section");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("selected");
    // This title is long enough to be elided, so a wider or narrower number changes how much of it
    // fits.
    const QString longTitle = QStringLiteral("a tag name long enough to leave no room");
    QTest::newRow("tag, one more") << false << QStringLiteral("work") << 3 << 4 << false;
    QTest::newRow("tag, a digit more") << false << QStringLiteral("work") << 9 << 10 << false;
    QTest::newRow("tag, a digit fewer, highlighted") << false << QStringLiteral("work") << 10 << 9 << true;
    QTest::newRow("elided tag, wider number") << false << longTitle << 9 << 12345 << false;
    QTest::newRow("elided tag, narrower number") << false << longTitle << 12345 << 9 << false;
    QTest::newRow("section, number appears") << true << QStringLiteral("Today") << -1 << 2 << true;
    QTest::newRow("section, a digit more") << true << QStringLiteral("Today") << 9 << 10 << false;
}

void SidebarViewTest::rowNumberChange_drawsRowAsPaintedAlone()
{
    QFETCH(bool, section);
    QFETCH(QString, title);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, selected);
    // Rows keep pictures of their parts: once the number changed, the row is what a row with the new
    // number paints, title (elided to the room left) included.
    const SidebarRow::Kind kind = section ? SidebarRow::Kind::Section : SidebarRow::Kind::Tag;
    const QString symbol = QStringLiteral("sun.max.fill");
    SidebarRow row(kind);
    row.setSymbol(symbol);
    row.setTitle(title);
    row.setSelected(selected);
    // Both a standalone row and a one-item list are built; the kind decides which one is rendered
    // and compared.
    SidebarRowList list(kind);
    list.setSelectedValue(selected ? std::optional<QString>(title) : std::nullopt);
    QWidget& shown = section ? static_cast<QWidget&>(row) : list;
    shown.resize(220, section ? row.height() : SidebarRowList::kRowHeight);
    const auto setCount = [&](int count) {
        row.setCount(count);
        // The list gets a single item built from the title and the count.
        list.setItems({{title, title, count}});
    };
    const auto drawn = [&shown] {
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty render flags leave out both the window background and child widgets, so only the
        // widget's own painting lands on the transparent image.
        shown.render(&image, QPoint(), QRegion(), {});
        return image;
    };
    // The reference picture comes from the static paintRow using a Look with the same symbol,
    // title, count and selection, and a selection of 1 or 0 to match the selected flag.
    const auto painted = [&](int count) {
        SidebarRow::Look look;
        look.kind = kind;
        look.symbol = symbol;
        look.emoji = title;
        look.title = title;
        look.count = count;
        look.selected = selected;
        look.selection = selected ? 1 : 0;
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        SidebarRow::paintRow(p, QRectF(image.rect()), look);
        return image;
    };
    setCount(before);
    QCOMPARE(drawn(), painted(before));
    setCount(after);
    // The two numbers must paint differently; otherwise the final comparison would pass even if
    // the row kept its old picture.
    QVERIFY(painted(after) != painted(before));
    QCOMPARE(drawn(), painted(after));
}
