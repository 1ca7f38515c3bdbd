/*
 * Qt Test cases for the settings window. init builds a fresh journal store, settings, mood store
 * and updater for each test, with a local HTTPS server serving an update feed. window() builds the
 * view lazily from those objects, and cleanup tears it down before them. Tests find controls by
 * object name or visible text and check the effects through separate readers: a new AppSettings, a
 * QSettings count of stored keys, or raw file bytes. runChild is the body of a second copy of this
 * executable, started by unreadSettingsFile_isToldInTheGeneralTab, whose settings file is a FIFO.
 */
#include "SettingsWindowTest.h"

#include "common/FixedFileChooser.h"
#include "common/LocalHttpsServer.h"
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Model/AppNotifications.h"
#include "Model/AppSettings.h"
#include "Model/FileIO.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Model/NotificationCenter.h"
#include "Model/NotificationManager.h"
#include "Settings/LockScreenView.h"
#include "Settings/MoodEditorSection.h"
#include "Settings/SettingsTabs.h"
#include "Settings/SettingsView.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Palette.h"
#include "Update/UpdateSheet.h"
#include "Update/Updater.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

using Action = std::function<void(QWidget*)>;
// Registering the type lets QTest::addColumn and QFETCH carry a callback that performs one user
// action on a tab page.
Q_DECLARE_METATYPE(Action)
/// Reads one setting, as text.
using Read = std::function<QString(const AppSettings&)>;
// The same registration is done for the setting reader and, below, for a pointer to a bool getter
// of AppSettings, so that rows can name the setting they check.
Q_DECLARE_METATYPE(Read)
using Flag = bool (AppSettings::*)() const;
Q_DECLARE_METATYPE(Flag)

namespace {

// The values follow the tab order that window_isFixedSizeWithSevenTabs checks (General is 0, About
// is 6). They are passed as int to tabPage and setCurrentTab.
enum Tab { General, Appearance, Personalize, Shortcuts, Data, Security, About };

// Searches all descendants and returns the first check box whose text matches exactly, including a
// "&&" escape. Returns null when none matches.
QCheckBox* checkBox(QWidget& root, const QString& text)
{
    for (QCheckBox* box : root.findChildren<QCheckBox*>()) {
        if (box->text() == text) {
            return box;
        }
    }
    return nullptr;
}

// Searches descendants by object name and returns null when no T carries it. It takes a pointer
// root, unlike vsp::test::child, which takes the window by reference.
template <typename T>
T* child(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

/// How many values the settings file holds, read by an independent reader.
qsizetype storedCount()
{
    // A second QSettings on the same file sees only what reached the file. Tests expect 1, meaning
    // a control stored its own key and nothing else.
    return QSettings(AppSettings::fileName(), QSettings::IniFormat).allKeys().size();
}

// Wraps a QString getter as a Read, so that text settings and numeric settings share one data
// column.
Read text(QString (AppSettings::*getter)() const)
{
    return [getter](const AppSettings& s) { return (s.*getter)(); };
}

template <typename Number>
Read number(Number (AppSettings::*getter)() const)
{
    // Numbers are compared as text. A word goal of 50 reads "50", and a font size of 20.0 reads
    // "20" under QString::number's default format.
    return [getter](const AppSettings& s) { return QString::number((s.*getter)()); };
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives "(none)", so a file that was absent before and after a
    // test still compares equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Dates the entry secondsAgo before the fixture clock's now, so entry(..., 120) sorts as older
// than entry(..., 0).
JournalEntry entry(const QString& body, double secondsAgo, const QStringList& tags = {})
{
    JournalEntry e = JournalEntry::create();
    e.body = body;
    e.date = fixtures::fixtureNow() - secondsAgo;
    e.tags = tags;
    return e;
}

} // namespace

// Defined here so that the unique_ptr members are destroyed where the includes above make their
// types complete.
SettingsWindowTest::SettingsWindowTest() = default;
SettingsWindowTest::~SettingsWindowTest() = default;

// Runs before each test function, so every test starts from reset user folders and new model
// objects.
void SettingsWindowTest::init()
{
    vsp::test::resetUserFolders();
    AppearanceManager::instance().refresh();
    // As the application does at start-up: standard widgets take the theme's palette.
    AppearanceManager::instance().apply();
    // The notification centre is a singleton that outlives each test, so its state file is set to
    // the default path again. openingEveryTabAndClosing_writesNoKey compares that same path before
    // and after.
    NotificationCenter::instance().setStateFile(NotificationCenter::defaultStateFile());
    m_store = std::make_unique<JournalStore>();
    m_settings = std::make_unique<AppSettings>();
    m_moods = std::make_unique<MoodStore>();
    // The feed offers version 0.0.1, below the updater's 9.9. A check therefore finds nothing
    // newer, which is why about_updateButtonOpensSheet_andShowsLastCheck waits for Phase::Current.
    m_feed = std::make_unique<vsp::test::LocalHttpsServer>();
    QVERIFY(m_feed->start());
    m_feed->route(
        QStringLiteral("/update.json"),
        {200, "application/json", R"({"version": "0.0.1", "url": "https://vesperlog.app/a.zip", "sha256": "ab"})"});
    Updater::Options updater;
    updater.currentVersion = QStringLiteral("9.9");
    updater.feedOverride = m_feed->url(QStringLiteral("/update.json")).toString();
    // Hands over the server's SSL configuration so the updater can reach the local HTTPS feed.
    updater.ssl = m_feed->sslConfiguration();
    m_updater = std::make_unique<Updater>(updater);
}

// Runs after each test. The window goes first because it was built from references to the updater,
// moods, settings and store, and it must not outlive them.
void SettingsWindowTest::cleanup()
{
    m_window.reset();
    m_updater.reset();
    m_moods.reset();
    m_settings.reset();
    m_store.reset();
}

// Built on first use, so a test can replace m_updater before the view exists, as
// about_packageManagedCopy does. The version "9.9" and build "42" come back as "Version 9.9 (42)"
// on the About tab.
SettingsView& SettingsWindowTest::window()
{
    if (!m_window) {
        m_window = std::make_unique<SettingsView>(*m_store, *m_settings, *m_moods, *m_updater, QStringLiteral("9.9"),
                                                  QStringLiteral("42"));
    }
    return *m_window;
}

QWidget* SettingsWindowTest::tabPage(int index)
{
    // Pages and bar buttons are found by the object names "tab<i>" and "tabButton<i>". Calling
    // window() builds the view if it is not there yet.
    return vsp::test::child<QWidget>(window(), QStringLiteral("tab%1").arg(index));
}

QAbstractButton* SettingsWindowTest::tabButton(int index)
{
    return vsp::test::child<QAbstractButton>(window(), QStringLiteral("tabButton%1").arg(index));
}

void SettingsWindowTest::openingEveryTabAndClosing_writesNoKey()
{
    // Writing one key first makes the settings file exist, with a known key count of 1, before the
    // window opens.
    AppSettings().setJournalName(QStringLiteral("Notes"));
    const QByteArray settingsBefore = fileBytes(AppSettings::fileName());
    const QByteArray moodsBefore = fileBytes(MoodStore::filePath());
    const QByteArray notificationsBefore = fileBytes(NotificationCenter::defaultStateFile());

    window().show();
    for (int i = 0; i < window().tabCount(); ++i) {
        window().setCurrentTab(i);
        QCoreApplication::processEvents();
    }
    window().close();
    // The view is destroyed before the checks, so anything it writes while closing or on
    // destruction would show in the comparisons.
    m_window.reset();

    QCOMPARE(fileBytes(AppSettings::fileName()), settingsBefore);
    // A count still at 1 means the window added no key of its own to the single one written above.
    QCOMPARE(storedCount(), 1);
    QCOMPARE(AppSettings().journalName(), QStringLiteral("Notes"));
    QCOMPARE(fileBytes(MoodStore::filePath()), moodsBefore);
    QCOMPARE(fileBytes(NotificationCenter::defaultStateFile()), notificationsBefore);
}

void SettingsWindowTest::window_isFixedSizeWithSevenTabs()
{
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(window().minimumSize(), QSize(540, 480));
    QCOMPARE(window().maximumSize(), QSize(540, 480));
    QStringList labels;
    for (int i = 0; i < window().tabCount(); ++i) {
        labels << tabButton(i)->text();
    }
    QCOMPARE(labels, (QStringList{QStringLiteral("General"), QStringLiteral("Appearance"),
                                  QStringLiteral("Personalize"), QStringLiteral("Shortcuts"), QStringLiteral("Data"),
                                  QStringLiteral("Security"), QStringLiteral("About")}));
    QCOMPARE(window().currentTab(), 0);
    // A lone "&" in a button's text would turn the next letter into an underlined access key.
    for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
        // "&&" is taken out first because it displays a literal ampersand. "Add weather &&
        // location to new entries" passes, while a text such as "Save & Quit" would fail.
        QVERIFY2(!QString(button->text()).remove(QStringLiteral("&&")).contains(u'&'), qPrintable(button->text()));
    }
    // Wording of this desktop throughout: no other desktop's names or key glyphs.
    for (QLabel* label : window().findChildren<QLabel*>()) {
        for (const QString& foreign : {QStringLiteral("Mac"), QStringLiteral("Touch ID"), QStringLiteral("⌘")}) {
            QVERIFY2(!label->text().contains(foreign), qPrintable(label->text()));
        }
    }
}

void SettingsWindowTest::closeKeys_closeTheWindow_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
}

void SettingsWindowTest::closeKeys_closeTheWindow()
{
    QFETCH(QKeyCombination, keys);
    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    // The shortcut goes to the focused widget when there is one, as a user's key press would, and
    // otherwise to the window itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), keys.key(),
                    keys.keyboardModifiers());
    QVERIFY(window().isHidden());
}

void SettingsWindowTest::tabKeys_switchTabs_data()
{
    QTest::addColumn<bool>("onTabBar");
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<int>("tab");
    // Every row starts on tab 0. Forward keys expect tab 1, and backward keys wrap round to tab 6,
    // the last of the seven.
    QTest::newRow("ctrl+tab") << false << (Qt::CTRL | Qt::Key_Tab) << 1;
    // Shift+Tab arrives as Backtab from the desktop; going back from the first tab goes round.
    QTest::newRow("ctrl+shift+backtab") << false << (Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) << 6;
    QTest::newRow("ctrl+shift+tab") << false << (Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) << 6;
    // Rows marked onTabBar send their keys with the focus left on the first bar button.
    QTest::newRow("right on the bar") << true << QKeyCombination(Qt::Key_Right) << 1;
    QTest::newRow("left on the bar") << true << QKeyCombination(Qt::Key_Left) << 6;
    QTest::newRow("ctrl+tab on the bar") << true << (Qt::CTRL | Qt::Key_Tab) << 1;
    // From a form the pointer put the focus in: the focus lands in the new page from the keyboard.
    QTest::newRow("ctrl+tab after a click") << false << (Qt::CTRL | Qt::Key_Tab) << 1;
}

void SettingsWindowTest::tabKeys_switchTabs()
{
    QFETCH(bool, onTabBar);
    QFETCH(QKeyCombination, keys);
    QFETCH(int, tab);
    window().show();
    QApplication::setActiveWindow(&window());
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QCOMPARE(window().currentTab(), 0);
    // Every row starts with keyboard focus on the first tab button, with the Tab reason.
    tabButton(0)->setFocus(Qt::TabFocusReason);
    // The "after a click" row is picked out by its data tag. It clears the window's
    // keyboard-focus-change flag and gives the first check box focus with the mouse reason, as a
    // click would. The later check then proves the tab switch sets the flag again.
    if (QByteArray(QTest::currentDataTag()).endsWith("after a click")) {
        window().setAttribute(Qt::WA_KeyboardFocusChange, false);
        QWidget* first = tabPage(0)->findChild<QCheckBox*>();
        QVERIFY(first);
        first->setFocus(Qt::MouseFocusReason);
    } else if (!onTabBar) {
        // On into the General tab's form.
        QTest::keyClick(tabButton(0), Qt::Key_Tab);
        QVERIFY(tabPage(0)->isAncestorOf(QApplication::focusWidget()));
    }
    QWidget* focused = QApplication::focusWidget();
    // The keys go to whichever widget holds focus at this point: the bar button, or a control
    // inside the General page.
    QTest::keyClick(focused, keys.key(), keys.keyboardModifiers());
    QCOMPARE(window().currentTab(), tab);
    // Wherever the focus lands, Qt's own controls show it as they do after Tab.
    QVERIFY(window().testAttribute(Qt::WA_KeyboardFocusChange));
    QVERIFY(tabButton(tab)->isChecked());
    // On the bar the focus goes along with the tab; in a form it stays (or leaves the hidden page).
    if (onTabBar) {
        QVERIFY(tabButton(tab)->hasFocus());
    }
    // Round the window from there, the bar's one stop is the new tab.
    const QList<QWidget*> chain = viewfixtures::tabChain(&window());
    for (int b = 0; b < window().tabCount(); ++b) {
        QCOMPARE(chain.contains(tabButton(b)) || tabButton(b)->hasFocus(), b == tab);
    }
}

void SettingsWindowTest::everyTab_tabReachesNamedControls()
{
    window().show();
    QApplication::setActiveWindow(&window());
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    for (int i = 0; i < window().tabCount(); ++i) {
        window().setCurrentTab(i);
        // Each tab is checked starting from its own bar button, with the Tab reason, as keyboard
        // users arrive there.
        tabButton(i)->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> chain = viewfixtures::tabChain(&window());
        int inPage = 0;
        for (QWidget* w : chain) {
            // Every widget Tab reaches must have a non-blank accessible name. A failure reports
            // the tab index and a description of the widget.
            QVERIFY2(!viewfixtures::accessibleName(w).trimmed().isEmpty(),
                     qPrintable(QString::number(i) + u' ' + viewfixtures::describe(w)));
            inPage += tabPage(i)->isAncestorOf(w) ? 1 : 0;
        }
        // The bar is one Tab stop, its current tab; then the page's own controls (Shortcuts has none).
        for (int b = 0; b < window().tabCount(); ++b) {
            // No tab button may appear in the chain at all, because the current one already holds
            // focus.
            QVERIFY(!chain.contains(tabButton(b)));
        }
        // Index 3 is Shortcuts, the one page allowed no controls of its own in the chain.
        QVERIFY2(i == 3 || inPage > 0, qPrintable(QString::number(i)));
        // Round again from the bar to the page's first control, with a long page scrolled to its end on the
        // way: the page shows it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* first = QApplication::focusWidget();
        // A non-empty visible region means the first control is on screen after the Tab round, not
        // left scrolled out of its page.
        QVERIFY2(!first->visibleRegion().isEmpty(),
                 qPrintable(QString::number(i) + u' ' + viewfixtures::describe(first)));
    }
}

void SettingsWindowTest::checkBox_writesItsSettingOnly_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Flag>("read");
    QTest::addColumn<bool>("before");
    // before is the value the setting has in a fresh settings file, and the check box must show it
    // too.
    QTest::newRow("auto-save draft") << int(General) << QStringLiteral("Auto-save draft")
                                     << Flag(&AppSettings::autoSaveDraft) << true;
    QTest::newRow("word count") << int(General) << QStringLiteral("Show word count")
                                << Flag(&AppSettings::showWordCount) << true;
    QTest::newRow("mood selector") << int(General) << QStringLiteral("Show mood selector")
                                   << Flag(&AppSettings::showMoodSelector) << true;
    // The text is written with "&&" because a check box escapes a literal ampersand this way. On
    // screen it reads "Add weather & location to new entries".
    QTest::newRow("weather") << int(General) << QStringLiteral("Add weather && location to new entries")
                             << Flag(&AppSettings::captureWeatherLocation) << true;
    QTest::newRow("compact list") << int(Appearance) << QStringLiteral("Compact list view")
                                  << Flag(&AppSettings::compactListView) << false;
    QTest::newRow("previews") << int(Appearance) << QStringLiteral("Show entry previews")
                              << Flag(&AppSettings::showEntryPreviews) << true;
    QTest::newRow("auto-backup") << int(Data) << QStringLiteral("Auto-backup on quit") << Flag(&AppSettings::autoBackup)
                                 << false;
    QTest::newRow("app lock") << int(Security) << QStringLiteral("Lock Vesperlog on launch")
                              << Flag(&AppSettings::appLockEnabled) << false;
    QTest::newRow("auto updates") << int(About) << QStringLiteral("Check for updates automatically")
                                  << Flag(&AppSettings::autoUpdates) << true;
}

void SettingsWindowTest::checkBox_writesItsSettingOnly()
{
    QFETCH(int, tab);
    QFETCH(QString, text);
    QFETCH(Flag, read);
    QFETCH(bool, before);
    window().setCurrentTab(tab);
    QCheckBox* box = checkBox(*tabPage(tab), text);
    QVERIFY(box);
    QCOMPARE(box->isChecked(), before);
    // reader is a separate AppSettings from the one the window holds, so each read shows whether
    // the click reached it.
    const AppSettings reader;
    QCOMPARE((reader.*read)(), before);

    box->click();
    QCOMPARE((reader.*read)(), !before);
    // The count stays at 1 after a click. After the second click, which sets the default back, it
    // is still 1: the key is written with its value rather than removed, and no other key appears.
    QCOMPARE(storedCount(), 1);
    box->click();
    QCOMPARE((reader.*read)(), before);
    QCOMPARE(storedCount(), 1);
}

void SettingsWindowTest::control_writesItsSetting_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<Action>("act");
    QTest::addColumn<Read>("read");
    QTest::addColumn<QString>("stored");
    // A Down key on a combo selects the item after the current one, so each combo row expects the
    // second choice, such as "Note" for the entry type.
    auto combo = [](const QString& name) {
        return Action([name](QWidget* tab) { QTest::keyClick(child<QComboBox>(tab, name), Qt::Key_Down); });
    };
    auto click = [](const QString& name) {
        return Action([name](QWidget* tab) { child<QAbstractButton>(tab, name)->click(); });
    };
    QTest::newRow("entry type") << int(General) << combo(QStringLiteral("entryTypePicker"))
                                << text(&AppSettings::defaultEntryType) << QStringLiteral("Note");
    // One step up from 0 ("Off") gives 50, the step size wordGoal_stepsAndCaptionFollows also
    // sees.
    QTest::newRow("word goal") << int(
        General) << Action([](QWidget* tab) { child<QSpinBox>(tab, QStringLiteral("wordGoal"))->stepUp(); })
                               << number(&AppSettings::dailyWordGoal) << QStringLiteral("50");
    QTest::newRow("light") << int(Appearance) << click(QStringLiteral("appearance-light"))
                           << text(&AppSettings::appearanceMode) << QStringLiteral("light");
    QTest::newRow("system") << int(Appearance) << click(QStringLiteral("appearance-system"))
                            << text(&AppSettings::appearanceMode) << QStringLiteral("system");
    QTest::newRow("reading size") << int(
        Appearance) << Action([](QWidget* tab) { child<QSlider>(tab, QStringLiteral("readingSlider"))->setValue(20); })
                                  << number(&AppSettings::readingFontSize) << QStringLiteral("20");
    // Pushing the slider to its minimum must store 13, the smallest writing size.
    QTest::newRow("writing size") << int(Appearance) << Action([](QWidget* tab) {
        child<QSlider>(tab, QStringLiteral("writingSlider"))->triggerAction(QAbstractSlider::SliderToMinimum);
    }) << number(&AppSettings::writingFontSize)
                                  << QStringLiteral("13");
    QTest::newRow("accent") << int(Personalize) << click(QStringLiteral("swatch-teal"))
                            << text(&AppSettings::accentColorPreset) << QStringLiteral("teal");
    QTest::newRow("user name") << int(Personalize) << Action([](QWidget* tab) {
        QTest::keyClicks(child<QLineEdit>(tab, QStringLiteral("userNameField")), QStringLiteral("Ann"));
    }) << text(&AppSettings::userName)
                               << QStringLiteral("Ann");
    // Select-all and Backspace empty the field. The key is kept with an empty value rather than
    // removed, since the test body still expects one stored key.
    QTest::newRow("journal name cleared") << int(Personalize) << Action([](QWidget* tab) {
        auto* field = child<QLineEdit>(tab, QStringLiteral("journalNameField"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }) << text(&AppSettings::journalName) << QString();
}

void SettingsWindowTest::control_writesItsSetting()
{
    QFETCH(int, tab);
    QFETCH(Action, act);
    QFETCH(Read, read);
    QFETCH(QString, stored);
    window().show();
    window().setCurrentTab(tab);
    // The action receives the page, so the object names resolve inside that tab only.
    act(tabPage(tab));
    QCOMPARE(storedCount(), 1);
    QCOMPARE(read(AppSettings()), stored);
}

void SettingsWindowTest::changeElsewhere_showsInControls()
{
    // tabPage builds the window without showing it. The changes below go through a different
    // AppSettings, and the controls must follow them without any event-loop turn.
    QWidget* appearance = tabPage(Appearance);
    QWidget* personalize = tabPage(Personalize);
    AppSettings elsewhere;
    elsewhere.setCompactListView(true);
    // The label keeps only the whole number: 15.7 shows as "15 pt", not 16.
    elsewhere.setReadingFontSize(15.7);
    elsewhere.setUserName(QStringLiteral("Robin"));
    elsewhere.setAccentColorPreset(QStringLiteral("rose"));
    QVERIFY(checkBox(*appearance, QStringLiteral("Compact list view"))->isChecked());
    QCOMPARE(child<QLabel>(appearance, QStringLiteral("readingValue"))->text(), QStringLiteral("15 pt"));
    QCOMPARE(child<QLineEdit>(personalize, QStringLiteral("userNameField"))->text(), QStringLiteral("Robin"));
    // The selected swatch reports "Selected" as its accessible description, while the others,
    // yellow for example, report none.
    QCOMPARE(child<QWidget>(personalize, QStringLiteral("swatch-rose"))->accessibleDescription(),
             QStringLiteral("Selected"));
    QCOMPARE(child<QWidget>(personalize, QStringLiteral("swatch-yellow"))->accessibleDescription(), QString());
}

void SettingsWindowTest::journalName_showsOnLockScreenAtOnce()
{
    LockScreenView cover(*m_store);
    auto shownName = [&cover] {
        QStringList texts;
        for (QLabel* label : cover.findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    };
    // The lock screen is built from the store alone and, with no journal name set, shows the
    // default title.
    QVERIFY(shownName().contains(QStringLiteral("Vesperlog")));
    auto* field = child<QLineEdit>(tabPage(Personalize), QStringLiteral("journalNameField"));
    field->selectAll();
    // Select-all followed by typing replaces the name. The lock screen must show it at once, with
    // no event-loop turn between typing and the check.
    QTest::keyClicks(field, QStringLiteral("Dream log"));
    QVERIFY2(shownName().contains(QStringLiteral("Dream log")), qPrintable(shownName().join(u'|')));
}

void SettingsWindowTest::sortOrder_reordersListAndFollowsHeaderToggle()
{
    const JournalEntry older = entry(QStringLiteral("older"), 120);
    const JournalEntry newer = entry(QStringLiteral("newer"), 0);
    m_store->addEntry(older);
    m_store->addEntry(newer);
    // The default order is newest first, so the entry dated 0 seconds ago leads.
    QCOMPARE(m_store->filteredEntries().first().id, newer.id);
    auto* sort = child<QComboBox>(tabPage(General), QStringLiteral("sortOrderPicker"));
    QSignalSpy resorted(m_store.get(), &JournalStore::sortNewestFirstChanged);

    // Down moves the picker from "Newest first" to the next choice, which is stored as "oldest".
    QTest::keyClick(sort, Qt::Key_Down);
    QCOMPARE(m_settings->sortOrder(), QStringLiteral("oldest"));
    QCOMPARE(m_store->sortNewestFirst(), false);
    // Exactly one change signal, and the filtered list now leads with the entry dated 120 seconds
    // ago.
    QCOMPARE(resorted.count(), 1);
    QCOMPARE(m_store->filteredEntries().first().id, older.id);

    // The list header's arrow toggles the store: the picker follows.
    m_store->toggleSortOrder();
    QCOMPARE(sort->currentText(), QStringLiteral("Newest first"));
    QCOMPARE(m_settings->sortOrder(), QStringLiteral("newest"));
}

void SettingsWindowTest::appearance_switchesEveryOpenWindowAtOnce()
{
    window().show();
    QLabel* caption = window().findChild<QLabel*>(QStringLiteral("goalCaption"));
    QVERIFY(caption);
    // The caption starts in the dark theme's muted colour, so each test begins in dark appearance.
    QCOMPARE(caption->palette().color(QPalette::WindowText), vsp::Color::vspFgMuted().resolve(vsp::Appearance::Dark));

    tabButton(Appearance)->click();
    QCOMPARE(window().currentTab(), int(Appearance));
    // Clicking light switches the appearance manager and the caption's palette at once, before any
    // event-loop turn.
    child<QAbstractButton>(&window(), QStringLiteral("appearance-light"))->click();
    QCOMPARE(AppearanceManager::instance().current(), vsp::Appearance::Light);
    QCOMPARE(caption->palette().color(QPalette::WindowText), vsp::Color::vspFgMuted().resolve(vsp::Appearance::Light));
    QCheckBox* standard = checkBox(window(), QStringLiteral("Compact list view"));
    // Qt hands a new application palette to top-level windows on the next turn of the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(standard->palette().color(QPalette::WindowText),
             vsp::Color::vspForeground().resolve(vsp::Appearance::Light));
    // The grabbed picture's pixel 2 px in from the bottom-left corner must be the light
    // background, so the window's own surface changed as well.
    const QImage picture = window().grab().toImage();
    QCOMPARE(picture.pixelColor(2, picture.height() - 2).rgb(),
             vsp::Color::vspBackground().resolve(vsp::Appearance::Light).rgb());
}

void SettingsWindowTest::wordGoal_stepsAndCaptionFollows()
{
    auto* stepper = child<QSpinBox>(&window(), QStringLiteral("wordGoal"));
    QLabel* caption = child<QLabel>(&window(), QStringLiteral("goalCaption"));
    // A goal of 0 shows as the special text "Off", with the hint that asks for a target.
    QCOMPARE(stepper->text(), QStringLiteral("Off"));
    QCOMPARE(caption->text(), QStringLiteral("Set a target to see progress in the sidebar."));
    stepper->stepUp();
    QCOMPARE(stepper->text(), QStringLiteral("50 words"));
    QCOMPARE(caption->text(), QStringLiteral("You'll see a progress bar in the sidebar each day."));
    // Values outside the range are clamped: 9000 stores 5000 and -50 stores 0.
    stepper->setValue(9000);
    QCOMPARE(m_settings->dailyWordGoal(), 5000);
    stepper->setValue(-50);
    QCOMPARE(m_settings->dailyWordGoal(), 0);
}

void SettingsWindowTest::reminder_keepsOnePendingRequest()
{
    NotificationCenter& centre = NotificationCenter::instance();
    QWidget* general = tabPage(General);
    auto* toggle = child<QCheckBox>(general, QStringLiteral("reminderToggle"));
    auto* time = child<QTimeEdit>(general, QStringLiteral("reminderTime"));
    // Collects the time of each repeating request carrying the daily-reminder identifier. A
    // missing hour or minute becomes -1, an invalid QTime that cannot equal 7:15 or 21:30.
    auto pendingTimes = [&centre] {
        QList<QTime> times;
        for (const NotificationRequest& request : centre.pendingRequests()) {
            if (request.identifier == NotificationManager::dailyReminderIdentifier() && request.repeats) {
                times << QTime(request.trigger.hour.value_or(-1), request.trigger.minute.value_or(-1));
            }
        }
        return times;
    };

    // Off: a new time is stored and nothing is scheduled.
    time->setTime(QTime(7, 15));
    QCOMPARE(pendingTimes(), QList<QTime>{});
    QCOMPARE(m_settings->dailyReminderHour(), 7);
    QCOMPARE(m_settings->dailyReminderMinute(), 15);

    toggle->click();
    // Turning the reminder on schedules exactly one request, at the time stored earlier.
    QCOMPARE(pendingTimes(), QList<QTime>{QTime(7, 15)});
    QVERIFY(m_settings->dailyReminderEnabled());

    time->setTime(QTime(21, 30));
    // Changing the time while the reminder is on replaces the request: there is still exactly one.
    QCOMPARE(pendingTimes(), QList<QTime>{QTime(21, 30)});

    toggle->click();
    QCOMPARE(pendingTimes(), QList<QTime>{});
    QVERIFY(!m_settings->dailyReminderEnabled());
}

void SettingsWindowTest::lockOnLeaving_enabledOnlyWithLock()
{
    QWidget* security = tabPage(Security);
    QCheckBox* lock = checkBox(*security, QStringLiteral("Lock Vesperlog on launch"));
    QCheckBox* leaving = checkBox(*security, QStringLiteral("Lock when leaving Vesperlog"));
    QVERIFY(!leaving->isEnabled());
    lock->click();
    QVERIFY(leaving->isEnabled());
    leaving->click();
    QVERIFY(m_settings->lockOnBackground());
    // Turning the lock off greys out the second box without unchecking it or clearing its stored
    // value.
    lock->click();
    // Disabled again, it keeps its stored value.
    QVERIFY(!leaving->isEnabled());
    QVERIFY(leaving->isChecked());
    QVERIFY(m_settings->lockOnBackground());
    // None of these switches locks the journal itself.
    QVERIFY(!m_store->isLocked());
}

void SettingsWindowTest::moods_addRemoveRestore_saveEachChange()
{
    auto* editor = window().findChild<MoodEditorSection*>();
    QVERIFY(editor);
    // Reads the moods file from disk. A missing or undecodable file gives an empty list, which
    // cannot equal a non-empty mood list.
    auto savedMoods = [] { return vsp::decodeMoods(fileBytes(MoodStore::filePath())).value_or(QList<MoodItem>{}); };
    // A fresh store holds four default moods.
    QCOMPARE(m_moods->moods().size(), 4);
    auto* emoji = vsp::test::child<QLineEdit>(*editor, QStringLiteral("moodEmojiField"));
    auto* label = vsp::test::child<QLineEdit>(*editor, QStringLiteral("moodLabelField"));
    auto* add = vsp::test::child<QAbstractButton>(*editor, QStringLiteral("addMood"));
    auto* restore = vsp::test::child<QAbstractButton>(*editor, QStringLiteral("restoreMoods"));

    // Typed letters are refused, so the emoji field stays empty.
    QTest::keyClicks(emoji, QStringLiteral("so"));
    QCOMPARE(emoji->text(), QString());
    // Inserted text keeps only its first emoji: "x😀y🎯" becomes "😀", with the letters and the
    // second emoji dropped.
    emoji->insert(QStringLiteral("x😀y🎯"));
    QCOMPARE(emoji->text(), QStringLiteral("😀"));
    // A label of spaces leaves Add disabled. "Glad  " enables it and is stored trimmed as "Glad".
    QTest::keyClicks(label, QStringLiteral("   "));
    QVERIFY(!add->isEnabled());
    QTest::keyClicks(label, QStringLiteral("Glad  "));
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(m_moods->moods().size(), 5);
    QCOMPARE(m_moods->moods().last().emoji, QStringLiteral("😀"));
    QCOMPARE(m_moods->moods().last().label, QStringLiteral("Glad"));
    // Each change is saved at once: the file on disk matches the store after the add, the removal
    // and the restore.
    QCOMPARE(savedMoods(), m_moods->moods());
    QCOMPARE(emoji->text(), QString());
    QCOMPARE(label->text(), QString());

    const QList<QAbstractButton*> removes = editor->findChildren<QAbstractButton*>(QStringLiteral("removeMood"));
    // There is one remove button per mood, five after the add, in list order, so the first button
    // removes the first mood.
    QCOMPARE(removes.size(), 5);
    const QUuid first = m_moods->moods().first().id;
    removes.first()->click();
    QCOMPARE(m_moods->moods().size(), 4);
    QVERIFY(m_moods->moods().first().id != first);
    QCOMPARE(savedMoods(), m_moods->moods());

    // The restore button shows only when the list is empty. Here the list is emptied through the
    // store, not through the editor.
    QVERIFY(restore->isHidden());
    m_moods->setMoods({});
    QVERIFY(!restore->isHidden());
    restore->click();
    QCOMPARE(m_moods->moods(), MoodStore::defaultMoods());
    QCOMPARE(savedMoods(), MoodStore::defaultMoods());
    QVERIFY(restore->isHidden());
}

void SettingsWindowTest::moodLabels_arePlainText()
{
    // The label holds markup and an entity. Plain-text format must show both exactly as typed.
    m_moods->setMoods({MoodItem{QUuid::createUuid(), QStringLiteral("🎯"), QStringLiteral("<b>Bold</b> &amp;")}});
    auto* label = window().findChild<QLabel*>(QStringLiteral("moodLabel"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<b>Bold</b> &amp;"));
}

void SettingsWindowTest::dataButtons_postOnce_andAreDisabledWhileLocked()
{
    QWidget* data = tabPage(Data);
    AppNotifications& notifications = AppNotifications::instance();
    // Each button's visible text is paired with the AppNotifications signal it must emit.
    const std::pair<QString, void (AppNotifications::*)()> buttons[] = {
        {QStringLiteral("Export as JSON"), &AppNotifications::VspExportJSON},
        {QStringLiteral("Export as Markdown"), &AppNotifications::VspExportMarkdown},
        {QStringLiteral("Import from JSON…"), &AppNotifications::VspImportJSON},
    };
    for (const auto& [text, signal] : buttons) {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : data->findChildren<QAbstractButton*>()) {
            // The loop does not stop at a match, so the last button with that text is the one
            // tested.
            button = b->text() == text ? b : button;
        }
        QVERIFY2(button, qPrintable(text));
        QSignalSpy posted(&notifications, signal);
        button->click();
        button->click();
        // Each click posts once, so two clicks give two signals.
        QCOMPARE(posted.count(), 2);
        m_store->setIsLocked(true);
        QVERIFY(!button->isEnabled());
        // A click on a disabled button does nothing in Qt, so the count must stay at 2 while the
        // store is locked.
        button->click();
        QCOMPARE(posted.count(), 2);
        m_store->setIsLocked(false);
        QVERIFY(button->isEnabled());
    }
}

void SettingsWindowTest::importFailure_isToldUnderTheImportButton()
{
    QWidget* data = tabPage(Data);
    vsp::test::FixedFileChooser chooser;
    // A FIFO as the import path is refused, and the notice names the file, so the message comes
    // from the store's import failure.
    const QString fifo = vsp::test::makeHostileFile(vsp::test::HostileFile::Fifo);
    chooser.importPath = fifo;
    // The chooser answers with the fixed path instead of a dialog. It is detached again before the
    // check.
    m_store->setFileChooser(&chooser);
    auto* notice = child<QLabel>(data, QStringLiteral("importNotice"));
    QVERIFY(notice->isHidden());
    m_store->importEntries();
    m_store->setFileChooser(nullptr);
    // The window is never shown, so visibility is judged relative to the Data page.
    QVERIFY(notice->isVisibleTo(data));
    QCOMPARE(notice->text(),
             QStringLiteral("Nothing was imported: %1 is not a regular file.").arg(QFileInfo(fifo).fileName()));
}

void SettingsWindowTest::lockedJournal_settingsShowAndChangeNothingOfIt()
{
    m_settings->setJournalName(QStringLiteral("Harbour Log"));
    m_settings->setUserName(QStringLiteral("Ada"));
    m_settings->setAppLockEnabled(true);
    m_store->addEntry(entry(QStringLiteral("one two three"), 0, {QStringLiteral("a")}));
    QWidget* security = tabPage(Security);
    const QList<QWidget*> switches{checkBox(*tabPage(Data), QStringLiteral("Auto-backup on quit")),
                                   checkBox(*security, QStringLiteral("Lock Vesperlog on launch")),
                                   checkBox(*security, QStringLiteral("Lock when leaving Vesperlog"))};
    QWidget* personalize = tabPage(Personalize);
    const QList<QLineEdit*> names{child<QLineEdit>(personalize, QStringLiteral("journalNameField")),
                                  child<QLineEdit>(personalize, QStringLiteral("userNameField"))};
    auto shown = [this] {
        QStringList texts;
        for (QLabel* label : window().findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (QLineEdit* field : window().findChildren<QLineEdit*>()) {
            texts << field->text();
        }
        return texts.join(u'\n');
    };
    auto figures = [this] {
        QStringList values;
        for (QLabel* label : tabPage(About)->findChildren<QLabel*>(QStringLiteral("statValue"))) {
            values << label->text();
        }
        return values;
    };
    // The first two figures are the entry and word counts: one entry of three words gives "1" and
    // "3".
    QCOMPARE(figures(),
             (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")}));

    // While locked, the switches and name fields are disabled. The names appear in no label or
    // field, and the statistics show no digits.
    m_store->setIsLocked(true);
    for (QWidget* control : switches) {
        QVERIFY(!control->isEnabled());
    }
    for (QLineEdit* field : names) {
        QVERIFY(!field->isEnabled());
    }
    QVERIFY(!shown().contains(QStringLiteral("Harbour Log")));
    QVERIFY(!shown().contains(QStringLiteral("Ada")));
    for (const QString& figure : figures()) {
        QVERIFY2(!figure.contains(QRegularExpression(QStringLiteral("\\d"))), qPrintable(figure));
    }

    // Unlocking enables the controls again and refills the fields from the stored settings.
    m_store->setIsLocked(false);
    for (QWidget* control : switches) {
        QVERIFY(control->isEnabled());
    }
    QCOMPARE(names[0]->text(), QStringLiteral("Harbour Log"));
    QCOMPARE(names[1]->text(), QStringLiteral("Ada"));
    QCOMPARE(figures().first(), QStringLiteral("1"));
}

namespace {

/// The texts accessibility events carried: inserted, removed and changed text, and new values.
QStringList g_announced;

void hearText(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
        g_announced << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved: g_announced << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved(); break;
    case QAccessible::TextUpdated:
        // An update event carries both the new and the old text, and both are kept.
        g_announced << static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted()
                    << static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved();
        break;
    case QAccessible::ValueChanged:
        g_announced << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        break;
    default: break;
    }
}

} // namespace

void SettingsWindowTest::lockedJournal_openingSettingsAnnouncesNoName()
{
    // Qt's fields announce their text only to an active accessibility bridge.
    (void)QAccessible::isActive();
    // After the isActive query, a D-Bus call asks the accessibility bus for its address, and the
    // test then waits up to 5000 ms for Qt to report accessibility active. Otherwise it is
    // skipped.
    QDBusInterface(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"))
        .call(QStringLiteral("GetAddress"));
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) {
        QSKIP("this platform has no accessibility bridge (offscreen); the suite runs this test under xvfb too");
    }
    g_announced.clear();
    // The handler is installed for this test only. The scope guard removes it on every exit,
    // including the early return of a failed QVERIFY.
    QAccessible::installUpdateHandler(hearText);
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
    m_settings->setUserName(QStringLiteral("Wilhelmina"));
    m_store->setIsLocked(true);
    (void)tabPage(Personalize);
    QVERIFY2(!g_announced.join(u'|').contains(QStringLiteral("Wilhelmina")), qPrintable(g_announced.join(u'|')));
    // Unlocked, the field fills and says so: the listener above hears what is sent.
    m_store->setIsLocked(false);
    QVERIFY(g_announced.join(u'|').contains(QStringLiteral("Wilhelmina")));
}

void SettingsWindowTest::dataTab_showsRealFolders()
{
    QWidget* data = tabPage(Data);
    const QString home = vsp::test::testHome();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    QVERIFY(dataHome.startsWith(home));
    QCOMPARE(child<QLabel>(data, QStringLiteral("journalPath"))->text(),
             u'~' + dataHome.mid(home.size()) + QStringLiteral("/Vesperlog/entries.json"));
    QStringList texts;
    for (QLabel* label : data->findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY2(texts.contains(QStringLiteral("Saves a copy to ~/Documents/Vesperlog Backups/ when you close the app.")),
             qPrintable(texts.join(u'|')));
}

void SettingsWindowTest::privacyText_namesBothNetworkUses()
{
    const QString text = child<QLabel>(tabPage(Security), QStringLiteral("privacyText"))->text();
    // The text must name both network uses and the check-box labels that control them, in curly
    // quotes and with a single "&", as the labels display.
    for (const QString& named : {QStringLiteral("weather"), QStringLiteral("new versions"),
                                 QStringLiteral("\u201CAdd weather & location\u201D"),
                                 QStringLiteral("\u201CCheck for updates automatically\u201D")}) {
        QVERIFY2(text.contains(named), qPrintable(named));
    }
}

void SettingsWindowTest::about_showsStatisticsFromStore()
{
    QWidget* about = tabPage(About);
    auto figures = [about] {
        QStringList values;
        for (QLabel* label : about->findChildren<QLabel*>(QStringLiteral("statValue"))) {
            values << label->text();
        }
        return values;
    };
    QCOMPARE(figures(),
             (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    m_store->addEntry(entry(QStringLiteral("one two three"), 60, {QStringLiteral("a"), QStringLiteral("b")}));
    // 1100 repeats plus the first entry's three words make 1103 words, shown as "1.1k". The tags a
    // and b give 2 distinct tags.
    m_store->addEntry(entry(QString(QStringLiteral("word ")).repeated(1100), 0, {QStringLiteral("a")}));
    QCOMPARE(figures(),
             (QStringList{QStringLiteral("2"), QStringLiteral("1.1k"), QStringLiteral("1"), QStringLiteral("2")}));
    // The version and build come from the strings passed to SettingsView in window().
    QCOMPARE(child<QLabel>(about, QStringLiteral("versionLine"))->text(), QStringLiteral("Version 9.9 (42)"));
}

void SettingsWindowTest::about_packageManagedCopy_leavesUpdatesToThePackageManager()
{
    Updater::Options options;
    options.currentVersion = QStringLiteral("9.9");
    options.packageManaged = true;
    // The updater is replaced before window() builds the view, so the view is made with the
    // package-managed updater.
    m_updater = std::make_unique<Updater>(options);
    window().show();
    window().setCurrentTab(About);
    QWidget* about = tabPage(About);
    QCOMPARE(child<QLabel>(about, QStringLiteral("updateStatus"))->text(),
             QStringLiteral("You have version 9.9. Updates come from your package manager."));
    QVERIFY(child<QLabel>(about, QStringLiteral("lastChecked"))->isHidden());
    QVERIFY(child<QAbstractButton>(about, QStringLiteral("updateButton"))->isHidden());
    // Every check box on the About tab is hidden, the automatic-update switch included.
    for (QCheckBox* box : about->findChildren<QCheckBox*>()) {
        QVERIFY2(box->isHidden(), qPrintable(box->text()));
    }
}

void SettingsWindowTest::about_updateButtonOpensSheet_andShowsLastCheck()
{
    window().show();
    window().setCurrentTab(About);
    QWidget* about = tabPage(About);
    QLabel* status = child<QLabel>(about, QStringLiteral("updateStatus"));
    QLabel* lastChecked = child<QLabel>(about, QStringLiteral("lastChecked"));
    auto* button = child<QAbstractButton>(about, QStringLiteral("updateButton"));
    QCOMPARE(status->text(), QStringLiteral("You have version 9.9."));
    QVERIFY(lastChecked->isHidden());
    QCOMPARE(button->text(), QStringLiteral("Check now"));

    button->click();
    auto* sheet = window().findChild<UpdateSheet*>();
    QVERIFY(sheet);
    // Showing the sheet and checking against the local server go through the event loop, so both
    // waits use QTRY.
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    // The feed's 0.0.1 is not newer than 9.9, so the check ends in Current and records a
    // last-checked time.
    QTRY_COMPARE(m_updater->phase(), Updater::Phase::Current);
    QVERIFY(!lastChecked->isHidden());
    QVERIFY2(lastChecked->text().startsWith(QStringLiteral("Last checked ")), qPrintable(lastChecked->text()));
    sheet->reject();
    // Closing the sheet returns the updater to Idle, after exactly one check.
    QCOMPARE(m_updater->phase(), Updater::Phase::Idle);
    QCOMPARE(m_updater->checkCount(), 1);
}

int SettingsWindowTest::runChild()
{
    // Named by hand: asking the settings for their path would read the file before it is in place.
    const QString path = vsp::test::testHome() + QStringLiteral("/config/Vesperlog/Vesperlog.conf");
    QDir().mkpath(QFileInfo(path).path());
    // A named pipe takes the settings file's place. If it cannot be made, exit code 2 fails the
    // parent's exit-code check.
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        return 2;
    }
    // Only the General tab is built, as the refusal note lives there.
    JournalStore store{fixtures::fixtureClock().function()};
    AppSettings settings;
    MoodStore moods;
    const GeneralSettingsTab tab(store, settings, moods);
    const auto* note = tab.findChild<QLabel*>(QStringLiteral("settingsFileRefusal"));
    // The note's text, or "no note", is printed as the last line of output for the parent to
    // compare.
    std::printf("%s\n", note ? qPrintable(note->text()) : "no note");
    std::fflush(stdout);
    // The test home is removed along with the FIFO before the child exits.
    QDir(vsp::test::testHome()).removeRecursively();
    return 0;
}

void SettingsWindowTest::unreadSettingsFile_isToldInTheGeneralTab()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Starts this same executable with no arguments, with the child variable added to the
    // environment.
    child.start(QCoreApplication::applicationFilePath(), {});
    // The child gets up to 60000 ms. On timeout it is killed and waited for, so it does not
    // outlive the test.
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended && child.exitCode() == 0, child.readAllStandardError().constData());
    // Empty lines are skipped and only the last line is compared, the one runChild prints last.
    const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said.last(),
             QStringLiteral("Your settings could not be read \u2014 Vesperlog.conf is not a regular file; the "
                            "settings start from their defaults and it is left unchanged. Changes made "
                            "here last until Vesperlog quits."));
}
