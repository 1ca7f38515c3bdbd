/*
 * Drives the New Entry composer inside a whole running application, as a user would: keystrokes,
 * clicks and drag-and-drop events reach the real widgets, and each test then reads the view, the
 * journal store, the settings file or the written entries.json. Each test builds its own Fixture,
 * which starts the app on an empty journal with a manual clock, so steps tied to time, such as the
 * draft's delayed write, happen only when a test advances that clock. The file-local helpers open
 * the window with Ctrl+N or through Continue Draft, type into the body, click a widget's center
 * and send drag-enter and drop pairs. Weather, location and speech backends are shared singletons:
 * a test swaps them in before it opens the form, and cleanup() resets them so the next test does
 * not inherit them.
 */
#include "ComposeViewTest.h"
#include "common/ComposeParts.h"
#include "common/EditorTestSupport.h"
#include "common/FakeAuthenticator.h"
#include "common/FakePositionSource.h"
#include "common/LocalHttpsServer.h"
#include "common/StoreFixtures.h"

#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "App/ComposeWindow.h"
#include "App/VesperlogApp.h"
#include "Editor/Compose/ComposeFooter.h"
#include "Editor/Compose/ComposeView.h"
#include "Editor/Compose/MoodSelectorView.h"
#include "Editor/Compose/PendingAudioPreview.h"
#include "Editor/Compose/PendingImagesPreview.h"
#include "Editor/Compose/WordCountLabel.h"
#include "Editor/FloatingFormatBar.h"
#include "Editor/FormatBar.h"
#include "Editor/FormatButton.h"
#include "Editor/FormattableTextEditor.h"
#include "Editor/SelectionState.h"
#include "Editor/TextAttributes.h"
#include "Editor/VesperlogTextView.h"
#include "Media/AudioClipRow.h"
#include "Media/AudioRecordControl.h"
#include "Media/AudioRecorder.h"
#include "Media/ImagePickerButton.h"
#include "Media/LocationWeatherManager.h"
#include "Media/SpeechTranscriber.h"
#include "Media/WeatherLocationChips.h"
#include "Model/AppSettings.h"
#include "Model/ComposeDrafts.h"
#include "Model/Dates.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Spring.h"
#include "Theme/Transitions.h"
#include "Views/Main/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <memory>

using fixtures::writeFile;
using vsp::test::writeImage;

using namespace vsp;

namespace {

/// The application on an empty temporary journal with its main window shown; the "New Entry"
/// window holds the composer.
struct Fixture {
    /// The store's: 10:00 on a fixed day until a test moves it.
    vsp::test::ManualClock clock;
    // Held by pointer so the app is built in the constructor body after the clock has been set,
    // and destroyed with the Fixture at the end of each test.
    std::unique_ptr<VesperlogApp> app;

    Fixture()
    {
        *clock.now = startOfDay(QDate(2026, 3, 14)) + 10 * 3600;
        VesperlogApp::Options options;
        // The app's time comes from the manual clock, so nothing that depends on time moves until
        // a test calls clock.advance().
        options.clock = clock.function();
        // No tray icon, and the appearance does not follow the desktop's light or dark scheme, so
        // results do not depend on the desktop the tests run under.
        options.useTray = false;
        options.followDesktopScheme = false;
        // A test that locks the journal answers the cover's check itself: no real password prompt.
        options.authenticator = vsp::test::FakeAuthenticator::factory(vsp::test::FakeAuthenticator::Stack::Silent);
        // Builds the composer as the compose window's content. view() casts that content back to
        // ComposeView, so tests reach the same object the window shows.
        options.composeContent = [](JournalStore& store, AppSettings& settings, MoodStore& moods,
                                    ComposeWindow::CloseAction close, QWidget* parent) -> QWidget* {
            return new ComposeView(store, settings, moods, std::move(close), parent);
        };
        app = std::make_unique<VesperlogApp>(options);
        // Qt quits by default when the last window closes. Tests close the New Entry window often
        // and then keep using the event loop, so that quit is turned off.
        QApplication::setQuitOnLastWindowClosed(false);
        app->showMainWindow();
    }

    JournalStore& store() const { return app->store(); }
    ComposeWindow* window() const { return app->composeWindow(); }
    // Null when no compose window exists yet, or when its content is not a ComposeView.
    ComposeView* view() const { return window() ? qobject_cast<ComposeView*>(window()->content()) : nullptr; }

    /// Ctrl+N on the main window, as the user opens it.
    ComposeView* open()
    {
        // The main window must be shown and active first, because the Ctrl+N below is delivered to
        // it. On any failed wait the helper returns null, and the caller's QVERIFY(view) then
        // fails.
        app->showMainWindow();
        if (!QTest::qWaitForWindowActive(app->mainWindow())) {
            return nullptr;
        }
        // The same shortcut the user presses. A second press while the window is open still leaves
        // one window; see ctrlN_opensTheSingleWindowWithAnEmptyForm.
        QTest::keyClick(app->mainWindow(), Qt::Key_N, Qt::ControlModifier);
        if (!window() || !QTest::qWaitForWindowActive(window())) {
            return nullptr;
        }
        return view();
    }

    /// The sidebar's "Continue Draft": raise the request, then open.
    ComposeView* continueDraft()
    {
        // The flag must be set before the window opens, because the view reads it while opening.
        // continueDraft tests check afterwards that it has been cleared again.
        store().setRestoreDraftOnCompose(true);
        app->openWindow(composeWindowID());
        if (!window() || !QTest::qWaitForWindowActive(window())) {
            return nullptr;
        }
        return view();
    }
};

/// entries.json once the app's writer has written every change.
QJsonArray entriesFile(JournalStore& store)
{
    // fromJson gives a null document on unreadable bytes, and array() on that gives an empty
    // array, so the size checks after it fail rather than crash.
    return QJsonDocument::fromJson(fixtures::writtenJournalBytes(store)).array();
}

void typeBody(ComposeView* view, const QString& text)
{
    // Focus goes to the body first, as a user's click would give it, so the Tab, selection and
    // focus checks that follow start from the body.
    parts::editor(view)->textView()->setFocus();
    QTest::keyClicks(parts::editor(view)->textView(), text);
}

/// Types text that may hold characters beyond Latin-1 (emoji), as one input event, as an input
/// method delivers it.
void typeUnicode(QWidget* widget, const QString& text)
{
    // keyClicks would send one key event per UTF-16 unit and split a flag's pair of code points.
    // Here the whole string travels as the text of a single press and release, with no key code.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

void click(QWidget* widget)
{
    QVERIFY(widget);
    // Clicks the center of the widget's own rectangle, in the widget's coordinates.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool sendDrop(QWidget* target, QMimeData* mime)
{
    // Follows Qt's drag protocol: the drop is sent only if the enter event was accepted, so a
    // target that refuses the enter reports false without ever seeing a drop.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // True only when both the enter and the drop were accepted.
    return drop.isAccepted();
}

} // namespace

void ComposeViewTest::initTestCase()
{
    // With animations off, a widget's shown or hidden state can be checked right after the click
    // that changes it.
    setAnimationsEnabled(false);
}

void ComposeViewTest::init()
{
    // Clears the user folders between tests, so drafts, settings and journal files from one test
    // do not reach the next.
    test::resetUserFolders();
    // Onboarding is marked complete before each Fixture starts the app.
    AppSettings::instance().setHasCompletedOnboarding(true);
    AppearanceManager::instance().refresh();
}

void ComposeViewTest::cleanup()
{
    // The weather manager and the transcriber are shared across tests. An empty backend here stops
    // a capturing lambda from one test, whose captured locals are gone, from serving the next.
    LocationWeatherManager::shared().setBackend({});
    LocationWeatherManager::shared().setServices({});
    SpeechTranscriber::setBackend({});
}

void ComposeViewTest::ctrlN_opensTheSingleWindowWithAnEmptyForm()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // A fresh form: empty title and body, a word count of "0w", and a Save button that stays
    // disabled until there is something to save.
    QCOMPARE(f.window()->windowTitle(), QStringLiteral("New Entry"));
    QVERIFY(view->appeared());
    QVERIFY(view->title().isEmpty());
    QVERIFY(view->bodyPlain().isEmpty());
    QCOMPARE(parts::wordCountLabel(view)->text(), QStringLiteral("0w"));
    QVERIFY(!parts::saveButton(parts::footer(view)->formatBar())->isEnabled());
    QCOMPARE(parts::titleField(view)->placeholderText(), QStringLiteral("Title your entry…"));
    // The body's placeholder is the writing prompt at the view's promptIndex, converted to size_t
    // for the list lookup.
    QVERIFY(compose::writingPrompts().at(std::size_t(view->promptIndex())) == parts::editor(view)->placeholder());
    QVERIFY(parts::typeChips(view).at(0)->isChosen());
    QCOMPARE(parts::expirationChip(view)->text(), QStringLiteral("Add expiration"));
    QVERIFY(parts::expirationSlot(view)->isHidden());
    QVERIFY(!parts::expirationPicker(view)->isVisible());
    QVERIFY(!parts::imagesPreview(view)->isVisible());
    QVERIFY(!parts::audioPreview(view)->isVisible());
    // The expiration waits a week ahead.
    QCOMPARE(localDate(view->expirationDate()), localDate(view->entryDate()).addDays(7));

    // A second Ctrl+N and a direct openWindow must both reuse the open window: one ComposeWindow
    // among the top-level widgets, holding the same view.
    QTest::keyClick(f.app->mainWindow(), Qt::Key_N, Qt::ControlModifier);
    f.app->openWindow(composeWindowID());
    const QWidgetList tops = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(tops.cbegin(), tops.cend(), [](QWidget* w) { return qobject_cast<ComposeWindow*>(w); }), 1);
    QCOMPARE(f.view(), view);
    // Fires the view's timer named titleFocusTimer at once instead of waiting for it. The title
    // field takes focus only after that timer has run.
    QVERIFY(vsp::test::fireTimer(*view, QStringLiteral("titleFocusTimer")));
    QTRY_VERIFY(parts::titleField(view)->hasFocus());
}

void ComposeViewTest::defaultEntryType_choosesTheInitialChip()
{
    // Set before the Fixture exists, so the very first opening reads it.
    AppSettings::instance().setDefaultEntryType(QStringLiteral("Idea"));
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Idea);
    // The chips run Journal, Note, Link, Idea. Index 3 is Idea, and index 0, Journal, is chosen on
    // a form with no default set.
    QVERIFY(parts::typeChips(view).at(3)->isChosen());
    click(parts::typeChips(view).at(1));
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Note);
    // Clicking the chip that is already chosen keeps it chosen: the chips pick one of several and
    // do not toggle.
    click(parts::typeChips(view).at(1));
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Note);
    QVERIFY(!parts::typeChips(view).at(3)->isChosen());
}

namespace {

/// Which of `buttons` a screen reader reads as checked, each checkable.
QList<bool> checkedStates(const QList<QWidget*>& buttons)
{
    QList<bool> states;
    for (QWidget* button : buttons) {
        // Goes through the interfaces installed by installFactory() in main, so the states are the
        // ones a screen reader gets from the app.
        const QAccessible::State state = QAccessible::queryAccessibleInterface(button)->state();
        // A button that reports checked without being checkable counts as false, because a screen
        // reader announces a checked state only for checkable items.
        states << (state.checkable && state.checked);
    }
    return states;
}

template <typename T>
QList<QWidget*> widgets(const QList<T*>& list)
{
    // Turns a list of a widget subclass into plain QWidget pointers for checkedStates(), keeping
    // the order.
    return QList<QWidget*>(list.cbegin(), list.cend());
}

} // namespace

void ComposeViewTest::choices_tellAssistiveTechnologyWhichIsChosen()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    const QList<QWidget*> types = widgets(parts::typeChips(view));
    // A fresh form reports the first of the four type chips as checked.
    QCOMPARE(checkedStates(types), (QList<bool>{true, false, false, false}));
    click(types[2]);
    QCOMPARE(checkedStates(types), (QList<bool>{false, false, true, false}));

    const QList<QWidget*> moods = widgets(parts::moodChips(parts::moodSelector(view)));
    QVERIFY(moods.size() > 1);
    // No mood is chosen until one is clicked. After that exactly one mood chip reports checked, at
    // the index that was clicked.
    QVERIFY(!checkedStates(moods).contains(true));
    click(moods[1]);
    QCOMPARE(checkedStates(moods).indexOf(true), 1);
    QCOMPARE(checkedStates(moods).count(true), 1);

    const FormatBar* bar = parts::footer(view)->formatBar();
    // Only two of the font-design buttons are checked here: "default" starts checked, and clicking
    // "mono" moves the checked state to it.
    const QList<QWidget*> designs{parts::designButton(bar, QStringLiteral("default")),
                                  parts::designButton(bar, QStringLiteral("mono"))};
    QCOMPARE(checkedStates(designs), (QList<bool>{true, false}));
    click(designs[1]);
    QCOMPARE(checkedStates(designs), (QList<bool>{false, true}));
}

void ComposeViewTest::keyboard_tabLeavesBodyOnward_ctrlTabTypesTab()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    QWidget* body = parts::editor(view)->textView();
    typeBody(view, QStringLiteral("one"));
    // Plain Tab moves focus out of the body without inserting anything, so the body still reads
    // "one".
    QTest::keyClick(body, Qt::Key_Tab);
    QCOMPARE(view->bodyPlain(), QStringLiteral("one"));
    QVERIFY2(parts::footer(view)->isAncestorOf(QApplication::focusWidget()),
             qPrintable(viewfixtures::describe(QApplication::focusWidget())));
    // Shift+Backtab from the footer comes straight back to the body.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(body->hasFocus());
    // Ctrl+Tab is how a tab character gets typed: the body becomes "one\t" and keeps the focus.
    QTest::keyClick(body, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(view->bodyPlain(), QStringLiteral("one\t"));
    QVERIFY(body->hasFocus());

    // A tag added: its chip's cross comes before the field it stands in front of.
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("walk"));
    QTest::keyClick(parts::footer(view)->tagField(), Qt::Key_Return);
    QCOMPARE(parts::footer(view)->tagChips().size(), 1);
    // Focus is given with TabFocusReason before the chain is read, as if the user had tabbed into
    // the body.
    body->setFocus(Qt::TabFocusReason);

    // Round the form from the body: tags and the footer, the mood, the type, the attachments, the title.
    const QList<QWidget*> chain = viewfixtures::tabChain(view->window());
    for (QWidget* w : chain) {
        // Every stop Tab reaches must have a non-blank accessible name, so a screen reader names
        // each one.
        QVERIFY2(!viewfixtures::accessibleName(w).trimmed().isEmpty(), qPrintable(viewfixtures::describe(w)));
    }
    // indexOf gives -1 for a widget missing from the chain, which is why the presence checks
    // compare with zero before the order checks.
    const auto at = [&chain](QWidget* w) { return chain.indexOf(w); };
    ComposeFooter* footer = parts::footer(view);
    QVERIFY(at(footer->tagField()) >= 0);
    QVERIFY(at(footer->tagChips().first()->removeButton()) >= 0);
    QVERIFY(at(footer->tagChips().first()->removeButton()) < at(footer->tagField()));
    // The tags line sits above the format bar: it comes first.
    QVERIFY(at(footer->tagField()) < at(parts::commandButton(footer->formatBar(), QStringLiteral("bullet"))));
    QVERIFY(at(footer->tagField()) < at(parts::moodChips(parts::moodSelector(view)).first()));
    QVERIFY(at(parts::moodChips(parts::moodSelector(view)).first()) < at(parts::typeChips(view).first()));
    QVERIFY(at(parts::typeChips(view).last()) < at(parts::imagePicker(view)));
    // Round to the title, whose next stop is the body again.
    QCOMPARE(chain.last(), static_cast<QWidget*>(parts::titleField(view)));
    // The frameless fields Tab reaches show the ring.
    for (QWidget* field : {static_cast<QWidget*>(parts::titleField(view)), static_cast<QWidget*>(footer->tagField())}) {
        // Each field is focused with TabFocusReason, the reason the focus ring is drawn for.
        field->setFocus(Qt::TabFocusReason);
        QVERIFY2(vsp::shownFocusRing(), qPrintable(viewfixtures::describe(field)));
    }
}

void ComposeViewTest::writeFormatTagAndSave_storesEntryAndClosesWindow()
{
    // The pictures live in their own temporary folder. The second has an upper-case .JPG
    // extension, and the saved name ends in ".jpg", so the extension is lowered when the picture
    // is copied.
    QTemporaryDir pictures;
    const QString first = writeImage(pictures.path(), QStringLiteral("first.png"));
    const QString second = writeImage(pictures.path(), QStringLiteral("second.JPG"));
    Fixture f;
    // An earlier entry tagged "river" gives the tag field something to suggest: typing "Ri" offers
    // "river", so the matching ignores case.
    f.store().addEntry([] {
        JournalEntry e = JournalEntry::create();
        e.title = QStringLiteral("Older");
        e.tags = {QStringLiteral("river")};
        return e;
    }());
    ComposeView* view = f.open();
    QVERIFY(view);

    click(parts::typeChips(view).at(2)); // Link
    // Typed with spaces on both sides; the saved title is trimmed to "Morning walk".
    QTest::keyClicks(parts::titleField(view), QStringLiteral("  Morning walk  "));
    typeBody(view, QStringLiteral("Herons in the shallows"));
    // Selecting text shows the floating bar. Its bold button then bolds the selection, which
    // starts at offset 0.
    test::select(*parts::editor(view), QStringLiteral("Herons"));
    QVERIFY(parts::floatingBar(view)->isVisible());
    click(parts::floatingButton(parts::floatingBar(view), QStringLiteral("bold")));
    QVERIFY(editor::isBold(editor::charFormatAt(*parts::editor(view)->textView()->document(), 0)));
    // The footer's bullet command turns the line into a list item; the plain text gains the "•\t"
    // prefix.
    click(parts::commandButton(parts::footer(view)->formatBar(), QStringLiteral("bullet")));
    QCOMPARE(view->bodyPlain(), QStringLiteral("•\tHerons in the shallows"));
    click(parts::designButton(parts::footer(view)->formatBar(), QStringLiteral("serif")));
    QCOMPARE(parts::editor(view)->fontDesign(), QStringLiteral("serif"));

    QLineEdit* tagField = parts::footer(view)->tagField();
    QTest::keyClicks(tagField, QStringLiteral("Ri"));
    QCOMPARE(parts::footer(view)->tagSuggestions(), QStringList{QStringLiteral("river")});
    click(parts::footer(view)->suggestionChips().first());
    // After the suggestion is taken, " Birds " plus Return adds a second tag, stored as "birds"
    // with the spaces gone and in lower case.
    QTest::keyClicks(tagField, QStringLiteral(" Birds "));
    QTest::keyClick(tagField, Qt::Key_Return);
    // Typed but never confirmed with Return, so the saved tags are only "river" and "birds".
    QTest::keyClicks(tagField, QStringLiteral("unfinished"));

    MoodStore& moods = f.app->moodStore();
    // The second mood: the badge shows its label, while the entry stores that mood's emoji.
    click(parts::moodChips(parts::moodSelector(view)).at(1));
    QVERIFY(parts::moodBadge(view)->isVisible());
    QCOMPARE(parts::moodBadge(view)->label(), moods.moods().at(1).label);
    click(parts::expirationChip(view));
    QVERIFY(parts::expirationPicker(view)->isVisible());
    QCOMPARE(parts::expirationChip(view)->text(), QStringLiteral("Expires"));
    // A day picked in the date field keeps the time of day; switching the chip off and on keeps it.
    const QTime timeOfDay = toDateTime(view->expirationDate()).time();
    const QDate picked = f.store().today().addDays(10);
    parts::expirationPicker(view)->setDate(picked);
    // Switching the chip off hides the picker; switching it on again brings back the picked day,
    // not the week-ahead default.
    click(parts::expirationChip(view));
    QVERIFY(!parts::expirationPicker(view)->isVisible());
    click(parts::expirationChip(view));
    QCOMPARE(parts::expirationPicker(view)->date(), picked);
    const double expiration = view->expirationDate();
    QCOMPARE(localDate(expiration), picked);
    QCOMPARE(toDateTime(expiration).time(), timeOfDay);

    // Replaces the file dialog with a chooser that returns both pictures at once.
    parts::imagePicker(view)->setChooser([&](QWidget*) {
        return QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)};
    });
    click(parts::imagePicker(view));
    QVERIFY(parts::imagesPreview(view)->isVisible());
    QCOMPARE(parts::imagesPreview(view)->captionText(), QStringLiteral("2 images"));

    // Ctrl+Return in the body saves: the store's entriesChanged fires exactly once, and the window
    // hides.
    QSignalSpy saved(&f.store(), &JournalStore::entriesChanged);
    QTest::keyClick(parts::editor(view)->textView(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!f.window()->isVisible());

    // The new entry comes first in the list, ahead of the older one added above; the same order
    // holds in the written file.
    const JournalEntry entry = f.store().entries().first();
    // After saving, the new entry is selected in the Today section.
    QCOMPARE(f.store().selectedEntryID(), std::optional<QUuid>(entry.id));
    QCOMPARE(f.store().selectedSection(), NavSection::Today);
    QCOMPARE(entry.title, QStringLiteral("Morning walk"));
    QCOMPARE(entry.body, QStringLiteral("•\tHerons in the shallows"));
    QCOMPARE(entry.type, JournalEntry::EntryType::Link);
    QCOMPARE(entry.tags, (QStringList{QStringLiteral("river"), QStringLiteral("birds")}));
    QCOMPARE(entry.mood, std::optional<QString>(moods.moods().at(1).emoji));
    QCOMPARE(entry.expirationDate, std::optional<double>(expiration));
    QCOMPARE(entry.fontDesign, QStringLiteral("serif"));
    // The rich body is stored next to the plain body as RTF text.
    QVERIFY(entry.bodyRTF && entry.bodyRTF->startsWith("{\\rtf"));
    QCOMPARE(entry.imageFilenames.size(), 2);
    QVERIFY(entry.imageFilenames.at(0).endsWith(QStringLiteral(".png")));
    QVERIFY(entry.imageFilenames.at(1).endsWith(QStringLiteral(".jpg")));
    // The images are copies inside the entry's own images folder, under new names.
    for (const QString& name : entry.imageFilenames) {
        QVERIFY(QFile::exists(JournalStore::imagesDirectory(entry.id) + u'/' + name));
    }
    // The user's own pictures stay where they were.
    QVERIFY(QFile::exists(first) && QFile::exists(second));

    // Both the older entry and the new one are on disk once the writer has caught up.
    const QJsonArray stored = entriesFile(f.store());
    QCOMPARE(stored.size(), 2);
    const QJsonObject top = stored.at(0).toObject();
    QCOMPARE(top.value(QStringLiteral("title")).toString(), QStringLiteral("Morning walk"));
    QCOMPARE(top.value(QStringLiteral("type")).toString(), QStringLiteral("Link"));
    QCOMPARE(top.value(QStringLiteral("tags")).toArray().size(), 2);
    QCOMPARE(top.value(QStringLiteral("imageFilenames")).toArray().size(), 2);
    QVERIFY(top.contains(QStringLiteral("bodyRTF")));
    const AppSettings& settings = AppSettings::instance();
    // A successful save leaves no draft in the settings.
    QVERIFY(settings.draftTitle().isEmpty() && settings.draftBody().isEmpty() && settings.draftTags().isEmpty());
}

void ComposeViewTest::save_derivesTitleAndLeavesOutWhatWasNotChosen()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // A title made only of spaces, with an empty body, is not enough to save.
    QTest::keyClicks(parts::titleField(view), QStringLiteral("   "));
    QVERIFY(!view->canSave());
    // 85 flag emoji; each flag is a pair of code points.
    const QString flags = QString(QStringLiteral("🇦🇹")).repeated(85);
    // The body starts with a line of spaces, then spaces before the flags, then a second line. The
    // saved body drops the leading blank line and the spaces before the flags.
    typeBody(view, QStringLiteral("  "));
    QTest::keyClick(parts::editor(view)->textView(), Qt::Key_Return);
    QTest::keyClicks(parts::editor(view)->textView(), QStringLiteral("  "));
    typeUnicode(parts::editor(view)->textView(), flags);
    QTest::keyClick(parts::editor(view)->textView(), Qt::Key_Return);
    QTest::keyClicks(parts::editor(view)->textView(), QStringLiteral("Second line"));
    // Once the body has words, Save is enabled even with the blank title.
    QVERIFY(parts::saveButton(parts::footer(view)->formatBar())->isEnabled());
    // An expiration chosen and then switched off again is not the entry's.
    click(parts::expirationChip(view));
    click(parts::expirationChip(view));
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("typed but not added"));
    // Ctrl+Return in the tag field saves; it is not the field's own Return.
    QTest::keyClick(parts::footer(view)->tagField(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!f.window()->isVisible());

    const JournalEntry entry = f.store().entries().first();
    // With no title given, the title comes from the first line that has text, kept to its first 80
    // of the 85 flags, all of them whole.
    QCOMPARE(entry.title, QString(QStringLiteral("🇦🇹")).repeated(80));
    QCOMPARE(entry.body.toString(), flags + QStringLiteral("\nSecond line"));
    QCOMPARE(entry.tags, QStringList());
    QCOMPARE(entry.expirationDate, std::optional<double>());
    QCOMPARE(entry.mood, std::optional<QString>());
    // None of the place or weather fields are set when the form had no weather.
    QVERIFY(!entry.latitude && !entry.longitude && !entry.placeName && !entry.weatherSymbol && !entry.weatherTemp
            && !entry.weatherText);
    QVERIFY(entry.imageFilenames.isEmpty() && entry.audioClips.isEmpty());
    QVERIFY(view->didSave());
}

void ComposeViewTest::save_withWeather_copiesPlaceAndWeather()
{
    // Only coordinates, a symbol and a temperature; the place name and weather text stay unset and
    // remain empty on the entry.
    WeatherSnapshot snapshot;
    snapshot.latitude = 48.21;
    snapshot.longitude = 16.37;
    snapshot.symbol = QStringLiteral("cloud.rain");
    snapshot.temp = -2.5;
    // Set before the Fixture, so the window's first opening asks this backend. The backend answers
    // at once with the snapshot.
    LocationWeatherManager::shared().setBackend(
        [snapshot](LocationWeatherManager::Completion done) { done(snapshot); });
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // Waits, because the request reaches the backend on a later turn of the event loop, not inside
    // open().
    QTRY_VERIFY(view->weatherSnapshot().has_value());
    QVERIFY(parts::weatherChips(view)->isVisible());
    // The chip shows a whole degree: -2.5 appears as "-3°", while the entry keeps -2.5.
    QCOMPARE(parts::weatherChips(view)->shownTexts(), QStringList{QStringLiteral("-3°")});
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Rain"));
    // Saves directly, with no key or click.
    view->saveEntry();
    const JournalEntry entry = f.store().entries().first();
    QCOMPARE(entry.latitude, std::optional<double>(48.21));
    QCOMPARE(entry.longitude, std::optional<double>(16.37));
    QCOMPARE(entry.weatherSymbol, std::optional<QString>(QStringLiteral("cloud.rain")));
    QCOMPARE(entry.weatherTemp, std::optional<double>(-2.5));
    QCOMPARE(entry.placeName, std::optional<QString>());
    QCOMPARE(entry.weatherText, std::optional<QString>());
}

void ComposeViewTest::wordCount_followsBodyAndSetting()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // "one  two", then two Returns, then "three ": three words. The double space, the blank line
    // and the trailing space add none.
    typeBody(view, QStringLiteral("one  two"));
    QTest::keyClick(parts::editor(view)->textView(), Qt::Key_Return);
    QTest::keyClick(parts::editor(view)->textView(), Qt::Key_Return);
    QTest::keyClicks(parts::editor(view)->textView(), QStringLiteral("three "));
    QCOMPARE(parts::wordCountLabel(view)->text(), QStringLiteral("3w"));
    QVERIFY(parts::wordCountLabel(view)->isVisible());
    // Switching the settings off hides the word count and the mood selector on the open form at
    // once, without reopening it.
    f.app->appSettings().setShowWordCount(false);
    QVERIFY(parts::wordCountLabel(view)->isHidden());
    f.app->appSettings().setShowMoodSelector(false);
    QVERIFY(parts::moodSelector(view)->isHidden());
}

void ComposeViewTest::floatingBar_isAChildThatFollowsTheSelection()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    typeBody(view, QStringLiteral("Some words to select and a few more to follow"));
    FloatingFormatBar* bar = parts::floatingBar(view);
    // With nothing selected the bar is hidden. It is a child widget in the editor's tree, never a
    // window of its own.
    QVERIFY(!bar->isVisible());
    QVERIFY(!bar->isWindow());
    QVERIFY(parts::editor(view)->isAncestorOf(bar) || bar->parentWidget()->isAncestorOf(parts::editor(view)));

    test::select(*parts::editor(view), QStringLiteral("words"));
    QVERIFY(bar->isVisible());
    // The selection rectangle is in the editor area's coordinates, the same space as the bar's
    // anchor.
    const QRectF rect = parts::selectionState(view)->selectionRect();
    // The selection is on the first line, too close to the top: the bar goes below it.
    QVERIFY(rect.top() < 44);
    // With less than 44 pixels above the selection, the bar goes 8 below it, rounded. A bottom of
    // 30.4 gives 38.4, so the anchor's y is 38.
    QCOMPARE(bar->anchor().y(), int(std::lround(rect.bottom() + 8)));
    const QPoint firstAnchor = bar->anchor();
    // Entirely inside the editor area.
    QVERIFY(bar->anchor().x() >= 0);
    // The bar's widget is wider than its glass by a shadow margin on each side; only the glass
    // part must fit within the parent's width.
    QVERIFY(bar->anchor().x() + bar->width() - 2 * FloatingFormatBar::kShadowMargin <= bar->parentWidget()->width());

    test::select(*parts::editor(view), QStringLiteral("follow"));
    QVERIFY(bar->isVisible());
    // Selecting a word further along moves the bar.
    QVERIFY(bar->anchor() != firstAnchor);

    // Clearing the selection without moving the caret hides the bar and resets its appeared state.
    QTextCursor caret = parts::editor(view)->textView()->textCursor();
    caret.clearSelection();
    parts::editor(view)->textView()->setTextCursor(caret);
    QVERIFY(!bar->isVisible());
    QVERIFY(!bar->appeared());
}

void ComposeViewTest::floatingBar_staysInsideTheEditorForATallSelection()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    QStringList lines;
    // Sixty lines, far more than the editor shows, so a select-all runs past the editor's lower
    // edge.
    for (int i = 1; i <= 60; ++i) {
        lines.append(QStringLiteral("Line %1 of a long entry").arg(i));
    }
    parts::editor(view)->setContent(lines.join(u'\n'), std::nullopt);
    FloatingFormatBar* bar = parts::floatingBar(view);
    const QWidget* area = bar->parentWidget();
    // The bar's height less its top and bottom shadow margins is the glass that has to stay inside
    // the area.
    const int glassHeight = bar->height() - 2 * FloatingFormatBar::kShadowMargin;

    // Select All from the top: the selection runs far below the editor's lower edge.
    parts::editor(view)->textView()->setFocus();
    // Ctrl+A in the body selects everything from the first line down.
    QTest::keyClick(parts::editor(view)->textView(), Qt::Key_A, Qt::ControlModifier);
    // The selection's bottom lies below the area, yet the bar's glass is held inside it, between 0
    // and the area's height.
    QVERIFY(parts::selectionState(view)->selectionRect().bottom() > area->height());
    QVERIFY(bar->isVisible());
    QVERIFY(bar->anchor().y() >= 0);
    QVERIFY(bar->anchor().y() + glassHeight <= area->height());

    // Scrolled to the end with the selection still standing: its top is far above the editor.
    parts::editor(view)->textView()->verticalScrollBar()->setValue(
        parts::editor(view)->textView()->verticalScrollBar()->maximum());
    QVERIFY(parts::selectionState(view)->selectionRect().top() < 0);
    QVERIFY(bar->anchor().y() >= 0);
    QVERIFY(bar->anchor().y() + glassHeight <= area->height());

    // A selection with room above it keeps its place 8 pixels above the text.
    test::select(*parts::editor(view), QStringLiteral("Line 60 "));
    const QRectF rect = parts::selectionState(view)->selectionRect();
    QVERIFY(rect.top() >= 8 + glassHeight);
    // Placed above: the anchor's y is top - 8 - glassHeight, rounded. A top of 300.0 with 40-pixel
    // glass gives 252.
    QCOMPARE(bar->anchor().y(), int(std::lround(rect.top() - 8 - glassHeight)));
}

void ComposeViewTest::escape_keepsDraft_continueDraftResumesIt()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // Idea, with a title, body, italic text, a tag, a mood and an expiration, so the test can
    // check which of these a draft keeps.
    click(parts::typeChips(view).at(3)); // Idea
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Half a thought "));
    typeBody(view, QStringLiteral("to finish later"));
    test::select(*parts::editor(view), QStringLiteral("finish"));
    // Formats through the view's method with the word selected, rather than a button.
    view->onFormat(QStringLiteral("italic"));
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("ideas"));
    QTest::keyClick(parts::footer(view)->tagField(), Qt::Key_Return);
    click(parts::moodChips(parts::moodSelector(view)).at(0));
    click(parts::expirationChip(view));

    // Escape in the title field closes the window without saving, and the form is kept as a draft.
    QTest::keyClick(parts::titleField(view), Qt::Key_Escape);
    QVERIFY(!f.window()->isVisible());
    QVERIFY(f.store().entries().isEmpty());
    const AppSettings& settings = AppSettings::instance();
    // The draft keeps the title as typed, trailing space included; only a saved entry's title is
    // trimmed.
    QCOMPARE(settings.draftTitle(), QStringLiteral("Half a thought "));
    QCOMPARE(settings.draftBody(), QStringLiteral("to finish later"));
    // The rich body goes into the draft as well, which is how the italic word comes back.
    QVERIFY(!settings.draftBodyRTF().isEmpty());
    QCOMPARE(settings.draftType(), QStringLiteral("Idea"));
    QCOMPARE(compose::readDraft()->tags, QStringList{QStringLiteral("ideas")});

    // "Continue Draft" brings back title, rich body, tags and type; mood and expiration are not kept.
    view = f.continueDraft();
    QVERIFY(view && view->isVisible());
    // Opening through Continue Draft clears the store's request flag again.
    QVERIFY(!f.store().restoreDraftOnCompose());
    QCOMPARE(view->title(), QStringLiteral("Half a thought "));
    QCOMPARE(view->bodyPlain(), QStringLiteral("to finish later"));
    QCOMPARE(view->tags(), QStringList{QStringLiteral("ideas")});
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Idea);
    // Offset 3 of "to finish later" falls inside the italic "finish", and offset 0 falls in plain
    // "to".
    QVERIFY(editor::charFormatAt(*parts::editor(view)->textView()->document(), 3).fontItalic());
    QVERIFY(!editor::charFormatAt(*parts::editor(view)->textView()->document(), 0).fontItalic());
    QCOMPARE(view->selectedMood(), std::optional<QString>());
    QVERIFY(!view->hasExpiration());
    // Escape on a restored form that was not changed leaves the draft stored.
    QTest::keyClick(parts::titleField(view), Qt::Key_Escape);
    QVERIFY(compose::hasDraft());

    // Opening through the menu starts empty; the draft stays stored while the window is open.
    view = f.open();
    QVERIFY(view);
    QVERIFY(view->title().isEmpty());
    QVERIFY(view->bodyPlain().isEmpty());
    QVERIFY(view->tags().isEmpty());
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Journal);
    QCOMPARE(settings.draftTitle(), QStringLiteral("Half a thought "));
}

void ComposeViewTest::escape_withSettingOffOrEmptiedDraft_leavesNoDraft()
{
    Fixture f;
    // The draft taken up, emptied down to a tag and closed: the tag is not kept and the draft is gone.
    compose::saveDraft({QStringLiteral("old"), QString(), std::nullopt, {}, QStringLiteral("Note")}, true);
    ComposeView* view = f.continueDraft();
    QVERIFY(view);
    QCOMPARE(view->title(), QStringLiteral("old"));
    // The title is cleared, leaving only a tag on the form. Closing then removes the draft instead
    // of keeping a draft that holds just the tag.
    parts::titleField(view)->selectAll();
    QTest::keyClick(parts::titleField(view), Qt::Key_Backspace);
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("lonely"));
    QTest::keyClick(parts::footer(view)->tagField(), Qt::Key_Return);
    f.window()->close();
    QVERIFY(AppSettings::instance().draftTitle().isEmpty());
    QVERIFY(AppSettings::instance().draftTags().isEmpty());

    // With the setting off, a filled form is not kept and an earlier draft goes too.
    compose::saveDraft({QStringLiteral("earlier"), QString(), std::nullopt, {}, QStringLiteral("Note")}, true);
    // With auto-save off, closing a filled form keeps nothing and also removes the draft stored
    // just before.
    f.app->appSettings().setAutoSaveDraft(false);
    view = f.open();
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Not kept"));
    f.window()->close();
    QVERIFY(!compose::hasDraft());
}

void ComposeViewTest::escape_onAnEmptyNewForm_keepsTheEarlierDraft()
{
    Fixture f;
    // A stored draft is set up, then two closings of a New Entry opened through the menu follow:
    // one of an empty form, one with only a tag. Neither replaces the stored draft.
    compose::saveDraft(
        {QStringLiteral("Half a letter"), QStringLiteral("Dear"), std::nullopt, {}, QStringLiteral("Note")}, true);
    // New Entry opened and closed again, with nothing written or with a tag alone.
    ComposeView* view = f.open();
    QVERIFY(view && view->title().isEmpty());
    QTest::keyClick(parts::titleField(view), Qt::Key_Escape);
    QVERIFY(!f.window()->isVisible());
    view = f.open();
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("lonely"));
    QTest::keyClick(parts::footer(view)->tagField(), Qt::Key_Return);
    f.window()->close();

    const std::optional<compose::ComposeDraft> kept = compose::readDraft();
    QVERIFY(kept);
    QCOMPARE(kept->title, QStringLiteral("Half a letter"));
    QCOMPARE(kept->body, QStringLiteral("Dear"));
    // The lone tag from the second closing did not reach the stored draft.
    QVERIFY(kept->tags.isEmpty());
    view = f.continueDraft();
    QCOMPARE(view->title(), QStringLiteral("Half a letter"));
}

void ComposeViewTest::saveUnderTheLock_leavesTheStoredDraftAlone_data()
{
    // Two settings crossed: whether the journal is locked, and whether the form is saved or closed
    // with Escape.
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("save"); // else closed with Escape
    QTest::addColumn<QString>("keptTitle"); // empty: no stored draft
    // Under the lock, the stored "Half a letter" draft stays whether the form is saved or closed.
    // Unlocked, a save clears it and an Escape replaces it with the new title.
    QTest::newRow("saved under the lock") << true << true << "Half a letter";
    QTest::newRow("closed under the lock") << true << false << "Half a letter";
    QTest::newRow("saved unlocked") << false << true << "";
    QTest::newRow("closed unlocked") << false << false << "Left at the desk";
}

void ComposeViewTest::saveUnderTheLock_leavesTheStoredDraftAlone()
{
    QFETCH(bool, locked);
    QFETCH(bool, save);
    QFETCH(QString, keptTitle);
    Fixture f;
    compose::saveDraft(
        {QStringLiteral("Half a letter"), QStringLiteral("Dear"), std::nullopt, {}, QStringLiteral("Note")}, true);
    // Locked before the window opens, so the form opens under the lock.
    f.store().setIsLocked(locked);
    // File ▸ New Entry.
    f.app->openWindow(composeWindowID());
    QVERIFY(f.window() && QTest::qWaitForWindowActive(f.window()));
    ComposeView* view = f.view();
    QVERIFY(view && view->title().isEmpty());
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Left at the desk"));
    if (save) {
        // Saving under the lock still adds the entry.
        QTest::keyClick(parts::titleField(view), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.store().entries().first().title, QStringLiteral("Left at the desk"));
    } else {
        QTest::keyClick(parts::titleField(view), Qt::Key_Escape);
    }
    QVERIFY(!f.window()->isVisible());

    const std::optional<compose::ComposeDraft> kept = compose::readDraft();
    // No stored draft reads as an empty title, which the "saved unlocked" row expects.
    QCOMPARE(kept ? kept->title : QString(), keptTitle);
}

void ComposeViewTest::continueDraft_withSettingOff_restoresNothing()
{
    Fixture f;
    compose::saveDraft(
        {QStringLiteral("Kept"), QStringLiteral("body"), std::nullopt, {QStringLiteral("t")}, QStringLiteral("Poem")},
        true);
    // With auto-save off, Continue Draft opens an empty form and still clears the request flag.
    f.app->appSettings().setAutoSaveDraft(false);
    ComposeView* view = f.continueDraft();
    QVERIFY(view && view->isVisible());
    QVERIFY(view->title().isEmpty());
    QVERIFY(!f.store().restoreDraftOnCompose());
    f.window()->close();

    // With the setting on again, an unknown stored type leaves the type as it was.
    f.app->appSettings().setAutoSaveDraft(true);
    // The draft is stored again before reopening, this time with the setting on.
    compose::saveDraft(
        {QStringLiteral("Kept"), QStringLiteral("body"), std::nullopt, {QStringLiteral("t")}, QStringLiteral("Poem")},
        true);
    view = f.continueDraft();
    QCOMPARE(view->title(), QStringLiteral("Kept"));
    QCOMPARE(view->bodyPlain(), QStringLiteral("body"));
    QCOMPARE(view->tags(), QStringList{QStringLiteral("t")});
    // "Poem" names no known type, so the type stays Journal, as on a fresh form, while title, body
    // and tags are restored.
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Journal);
    QVERIFY(!f.store().restoreDraftOnCompose());
}

void ComposeViewTest::reopening_startsAFreshForm()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // Note, the mono design, a half-typed tag and an expiration are all set, then the window is
    // closed.
    click(parts::typeChips(view).at(1));
    click(parts::designButton(parts::footer(view)->formatBar(), QStringLiteral("mono")));
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("half typed"));
    click(parts::expirationChip(view));
    f.window()->close();
    view = f.open();
    // Reopening brings back the fresh defaults for all of them; the editor's own font design
    // returns to "default" too.
    QCOMPARE(view->selectedType(), JournalEntry::EntryType::Journal);
    QCOMPARE(view->selectedFontDesign(), QStringLiteral("default"));
    QVERIFY(view->tagInput().isEmpty());
    QVERIFY(!view->hasExpiration());
    QCOMPARE(parts::editor(view)->fontDesign(), QStringLiteral("default"));
}

void ComposeViewTest::quitting_withWindowOpen_keepsTheDraft()
{
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Written before quitting"));
    // The application's quit signal comes when its event loop ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QCOMPARE(AppSettings::instance().draftTitle(), QStringLiteral("Written before quitting"));
    // Closing the window afterwards writes nothing more.
    compose::clearDraft();
    f.window()->close();
    QVERIFY(!compose::hasDraft());
}

void ComposeViewTest::writing_keepsTheDraftOnDiskWhileTheWindowIsOpen()
{
    Fixture f;
    const AppSettings& settings = AppSettings::instance();
    // Reads the settings file's raw bytes, to see what has actually reached the disk rather than
    // what the settings hold in memory.
    const auto onDisk = [] {
        QFile file(AppSettings::fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ComposeView* view = f.open();
    QVERIFY(view);
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Not lost"));
    typeBody(view, QStringLiteral("if the machine goes down"));
    click(parts::typeChips(view).at(1)); // Note
    QTest::keyClicks(parts::footer(view)->tagField(), QStringLiteral("safe"));
    QTest::keyClick(parts::footer(view)->tagField(), Qt::Key_Return);
    // The draft is not written while typing goes on; the write comes after a delay measured on the
    // manual clock.
    QVERIFY(!compose::hasDraft());

    // A moment later the draft is in the settings file, the window still open: a crash keeps it.
    f.clock.advance(f.store(), ComposeView::kDraftKeepMs / 1000.0 - 0.25);
    QVERIFY(!compose::hasDraft());
    f.clock.advance(f.store(), 0.25);
    QVERIFY(onDisk().contains("=if the machine goes down"));
    QVERIFY(f.window()->isVisible());
    const std::optional<compose::ComposeDraft> kept = compose::readDraft();
    QVERIFY(kept);
    QCOMPARE(kept->title, QStringLiteral("Not lost"));
    QCOMPARE(kept->type, QStringLiteral("Note"));
    QCOMPARE(kept->tags, QStringList{QStringLiteral("safe")});
    QVERIFY(kept->bodyRTF.has_value());

    // Saving right after an edit: the edit's pending draft write never brings the draft back.
    typeBody(view, QStringLiteral(" again"));
    QTest::keyClick(parts::titleField(view), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f.store().entries().size(), 1);
    QVERIFY(!compose::hasDraft());
    f.clock.advance(f.store(), ComposeView::kDraftKeepMs / 1000.0);
    QVERIFY(!compose::hasDraft());

    // Opened through the menu, an emptied form leaves an earlier draft for the closing to decide on.
    compose::saveDraft({QStringLiteral("Earlier"), QString(), std::nullopt, {}, QStringLiteral("Journal")}, true);
    view = f.open();
    QVERIFY(view);
    QTest::keyClicks(parts::titleField(view), QStringLiteral("x"));
    QTest::keyClick(parts::titleField(view), Qt::Key_Backspace);
    f.clock.advance(f.store(), ComposeView::kDraftKeepMs / 1000.0);
    QCOMPARE(settings.draftTitle(), QStringLiteral("Earlier"));
}

void ComposeViewTest::drops_takeOnlyLocalReadableImages()
{
    // notes.png has a picture's extension but holds text, so it is refused by what the file
    // contains, not by its name.
    QTemporaryDir dir;
    const QString image = writeImage(dir.path(), QStringLiteral("photo.png"));
    const QString text = writeFile(dir.path() + QStringLiteral("/notes.png"), "not an image");
    const QString image2 = writeImage(dir.path(), QStringLiteral("second.png"));
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);

    // A remote URL, plain text, and a text file together with a missing file: each drop is
    // refused, and nothing is pending.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/picture.png"))});
    QVERIFY(!sendDrop(view, &remote));
    QMimeData plain;
    plain.setText(QStringLiteral("just words"));
    QVERIFY(!sendDrop(view, &plain));
    QMimeData fake;
    fake.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(dir.path() + QStringLiteral("/missing.png"))});
    QVERIFY(!sendDrop(view, &fake));
    QVERIFY(view->pendingImageURLs().isEmpty());

    // Mixed items: only the two local, readable pictures are taken, in the order they were
    // dropped.
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(image), QUrl(QStringLiteral("https://example.com/x.png")),
                   QUrl::fromLocalFile(text), QUrl::fromLocalFile(image2)});
    QVERIFY(sendDrop(view, &mixed));
    QCOMPARE(view->pendingImageURLs(), (QList<QUrl>{QUrl::fromLocalFile(image), QUrl::fromLocalFile(image2)}));
    QVERIFY(parts::imagesPreview(view)->isVisible());

    // Dropped on the text fields, an image is an attachment, not text.
    QMimeData onEditor;
    onEditor.setUrls({QUrl::fromLocalFile(image)});
    QVERIFY(sendDrop(parts::editor(view)->textView()->viewport(), &onEditor));
    QVERIFY(sendDrop(parts::titleField(view), &onEditor));
    QCOMPARE(view->pendingImageURLs().size(), 4);
    QVERIFY(view->title().isEmpty());
    QVERIFY(view->bodyPlain().isEmpty());

    // Removing every thumbnail of a file hides the strip once nothing waits.
    click(parts::removeButton(parts::imagesPreview(view)->thumbs().at(0)));
    QCOMPARE(view->pendingImageURLs(), QList<QUrl>{QUrl::fromLocalFile(image2)});
    click(parts::removeButton(parts::imagesPreview(view)->thumbs().at(0)));
    QVERIFY(view->pendingImageURLs().isEmpty());
    QVERIFY(parts::imagesSlot(view)->isHidden());
}

void ComposeViewTest::pickedImages_missingOneIsLeftOut()
{
    QTemporaryDir dir;
    // Both pictures are picked, then one file is deleted before saving. The save leaves it out and
    // keeps the other.
    const QString gone = writeImage(dir.path(), QStringLiteral("gone.png"));
    const QString kept = writeImage(dir.path(), QStringLiteral("kept.jpeg"));
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    parts::imagePicker(view)->setChooser([&](QWidget*) {
        return QList<QUrl>{QUrl::fromLocalFile(gone), QUrl::fromLocalFile(kept)};
    });
    click(parts::imagePicker(view));
    QVERIFY(QFile::remove(gone));
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Pictures"));
    view->saveEntry();
    const JournalEntry entry = f.store().entries().first();
    QCOMPARE(entry.imageFilenames.size(), 1);
    QVERIFY(entry.imageFilenames.first().endsWith(QStringLiteral(".jpeg")));

    // A cancelled picker adds nothing.
    view = f.open();
    parts::imagePicker(view)->setChooser([](QWidget*) { return QList<QUrl>{}; });
    click(parts::imagePicker(view));
    QVERIFY(view->pendingImageURLs().isEmpty());
}

void ComposeViewTest::pickedImages_refusedOnesAreToldAtOnce()
{
    QTemporaryDir dir;
    // A named pipe, an empty file with a picture's name, and a real picture are picked together;
    // only the picture is kept.
    const QString fifo = vsp::test::makeHostileFile(vsp::test::HostileFile::Fifo);
    const QString empty = writeFile(dir.path() + QStringLiteral("/empty.png"), "");
    const QString kept = writeImage(dir.path(), QStringLiteral("kept.png"));
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    parts::imagePicker(view)->setChooser([&](QWidget*) {
        return QList<QUrl>{QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(empty), QUrl::fromLocalFile(kept)};
    });
    // Captures standard output, so the log lines can be compared exactly.
    vsp::test::StdoutCapture out;
    click(parts::imagePicker(view));
    QCOMPARE(view->pendingImageURLs(), QList<QUrl>{QUrl::fromLocalFile(kept)});
    auto* notice = view->findChild<QLabel*>(QStringLiteral("imageNotice"));
    QVERIFY(notice && notice->isVisible());
    const QString fifoName = QFileInfo(fifo).fileName();
    // One line per refused file, naming the file and the reason, in the order picked.
    QCOMPARE(notice->text(), QStringLiteral("“%1” was not added: %1 is not a regular file.\n"
                                            "“empty.png” was not added: the file is empty.")
                                 .arg(fifoName));
    // The log line names the full path, while the notice shows only the file name.
    QCOMPARE(
        out.lines(),
        (QStringList{QStringLiteral("Vesperlog: image save failed — %1: %2 is not a regular file").arg(fifo, fifoName),
                     QStringLiteral("Vesperlog: image save failed — %1: the file is empty").arg(empty)}));
}

void ComposeViewTest::voiceNotes_transcriptFindsItsNoteAndClosingDeletesRecordings()
{
    QTemporaryDir dir;
    // Every transcription request is held here with its completion, so the test decides when each
    // answer arrives and in what order.
    QList<std::pair<QString, SpeechTranscriber::Completion>> requests;
    SpeechTranscriber::setBackend([&](const QString& path, SpeechTranscriber::Completion done) {
        requests.append({path, std::move(done)});
    });
    const QString one = writeFile(dir.path() + QStringLiteral("/one.m4a"), "a");
    const QString two = writeFile(dir.path() + QStringLiteral("/two.m4a"), "b");
    const QString three = writeFile(dir.path() + QStringLiteral("/three.m4a"), "c");
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // Three finished recordings, given as a path and a duration in seconds.
    parts::recordControl(view)->completeRecording(one, 4);
    parts::recordControl(view)->completeRecording(two, 6.5);
    parts::recordControl(view)->completeRecording(three, 1);
    QVERIFY(parts::audioPreview(view)->isVisible());
    // The requests reach the backend later on, so the test waits until all three have arrived.
    QTRY_COMPARE(requests.size(), 3);

    // Answers in another order than the requests: each finds its own note.
    requests[1].second(QStringLiteral("second note"));
    requests[0].second(std::nullopt);
    QCOMPARE(view->pendingAudio().at(1).transcript, std::optional<QString>(QStringLiteral("second note")));
    QCOMPARE(view->pendingAudio().at(0).transcript, std::optional<QString>());
    // The third is removed before its text arrives: no other note takes it.
    click(parts::audioPreview(view)->rows().at(2)->removeButton());
    QVERIFY(!QFile::exists(three));
    requests[2].second(QStringLiteral("late text"));
    QCOMPARE(view->pendingAudio().size(), 2);
    for (const PendingAudio& clip : view->pendingAudio()) {
        QVERIFY(clip.transcript != std::optional<QString>(QStringLiteral("late text")));
    }

    // Closing the window without saving deletes the recordings that are still pending.
    f.window()->close();
    QVERIFY(!QFile::exists(one));
    QVERIFY(!QFile::exists(two));
}

void ComposeViewTest::voiceNote_whoseCopyFails_keepsRecordingAndNamesIt_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("notified");
    QTest::newRow("journal's disk full")
        << true
        << QStringLiteral("The entry was not saved: its voice note could not be copied into the journal because the "
                          "disk is full. Everything is kept here. Free some space and save again, or remove the voice "
                          "note to save without it.");
    QTest::newRow("audio folder blocked")
        << false
        << QStringLiteral("The entry was not saved: its voice note could not be copied into the journal. Everything "
                          "is kept here. Save again, or remove the voice note to save without it.");
}

void ComposeViewTest::voiceNote_whoseCopyFails_keepsRecordingAndNamesIt()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, notified);
    QTemporaryDir dir;
    const QString good = writeFile(dir.path() + QStringLiteral("/good.m4a"), "audio");
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // First, a save that works: the recording is moved into the entry's audio folder, and its
    // original path is gone.
    view->addRecording(good, 2);
    QTest::keyClicks(parts::titleField(view), QStringLiteral("With a voice note"));
    view->saveEntry();
    JournalEntry entry = f.store().entries().first();
    QCOMPARE(entry.audioClips.size(), 1);
    QCOMPARE(entry.audioClips.first().duration, 2.0);
    QVERIFY(QFile::exists(JournalStore::audioDirectory(entry.id) + u'/' + entry.audioClips.first().filename));
    QVERIFY(!QFile::exists(good));

    // The folder that holds every entry's audio. The failure is forced on it in one of two ways.
    const QString audioBase = JournalStore::storeFolder() + QStringLiteral("/audio");
    std::unique_ptr<test::SmallDisk> disk;
    if (fullDisk) {
        disk = std::make_unique<test::SmallDisk>(audioBase, 64);
        if (!disk->mounted()) {
            // Skipped, not failed, when the mount is refused.
            QSKIP("mounting a small tmpfs was refused (needs root)");
        }
        // Fills the small disk with no room left, so copying the recording fails.
        disk->fillLeaving(0);
    } else {
        // No folder can be made for the copy: the audio folder's place is taken by a file.
        QDir(audioBase).removeRecursively();
        writeFile(audioBase, "in the way");
    }
    const QString precious = writeFile(dir.path() + QStringLiteral("/precious.m4a"), "only copy");
    view = f.open();
    // A recording with the only copy of its words, which must not be lost when the save fails.
    view->addRecording(precious, 9);
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Copy fails"));
    test::StdoutCapture out;
    view->saveEntry();
    // Nothing is saved and nothing leaves the form: the user is told there, and the line names the file.
    const QStringList lines = out.lines();
    // Still one entry, the earlier one. The window stays open with its title and its one pending
    // note.
    QCOMPARE(f.store().entries().size(), 1);
    QVERIFY(f.window()->isVisible());
    QCOMPARE(view->title(), QStringLiteral("Copy fails"));
    QCOMPARE(view->pendingAudio().size(), 1);
    // Marked kept, so neither a close nor a crash now loses it.
    const QString kept = view->pendingAudio().first().path;
    // The recording is marked to be kept and still holds its bytes, so closing the window, which
    // would otherwise delete pending recordings, keeps it.
    QVERIFY(AudioRecorder::isKeptForLater(kept));
    QCOMPARE(fixtures::readFile(kept), QByteArray("only copy"));
    auto* notice = view->findChild<QLabel*>(QStringLiteral("voiceNoteNotice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), notified);
    // Exactly one output line names the recording's path, and exactly one audio store failure line
    // is printed.
    const qsizetype naming =
        std::count_if(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(precious); });
    QCOMPARE(naming, qsizetype(1));
    QCOMPARE(lines.filter(QStringLiteral("Vesperlog: audio store failed — ")).size(), 1);

    // Room made, the same form saves with its note.
    disk.reset();
    QFile::remove(audioBase);
    view->saveEntry();
    QCOMPARE(f.store().entries().size(), 2);
    entry = f.store().entries().first();
    QCOMPARE(entry.title, QStringLiteral("Copy fails"));
    QCOMPARE(entry.audioClips.size(), 1);
    QVERIFY(!QFile::exists(kept));
    QVERIFY(!f.window()->isVisible());
}

void ComposeViewTest::weather_fromAnEarlierOpening_isDropped()
{
    // Weather completions are held, so the test can answer the first opening's request after the
    // window has been reopened.
    QList<LocationWeatherManager::Completion> pending;
    LocationWeatherManager::shared().setBackend(
        [&](LocationWeatherManager::Completion done) { pending.append(std::move(done)); });
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    QTRY_COMPARE(pending.size(), 1);
    f.window()->close();
    view = f.open();
    QTRY_COMPARE(pending.size(), 2);
    WeatherSnapshot old;
    old.placeName = QStringLiteral("Yesterday's town");
    // An answer from the earlier opening is ignored by the new form; only the current opening's
    // answer fills the chips.
    pending[0](old);
    QVERIFY(!view->weatherSnapshot());
    QVERIFY(parts::weatherSlot(view)->isHidden());
    WeatherSnapshot now;
    now.placeName = QStringLiteral("Here");
    pending[1](now);
    QCOMPARE(view->weatherSnapshot(), std::optional<WeatherSnapshot>(now));
    QCOMPARE(parts::weatherChips(view)->shownTexts(), QStringList{QStringLiteral("Here")});

    // Weather capture switched off: nothing is asked.
    f.window()->close();
    f.app->appSettings().setCaptureWeatherLocation(false);
    view = f.open();
    // A request would reach the backend on the next turn of the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(pending.size(), 2);
}

void ComposeViewTest::weather_stalledForecast_timesOutOnceWhileTheWindowWorks()
{
    // A local HTTPS server stands in for the forecast service; the forecast route is set up so
    // that no answer comes within the time-out.
    test::LocalHttpsServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/v1/forecast"), {200, "application/json", {}, true});
    LocationWeatherManager::Services services;
    // A fake position source gives a fixed coordinate when asked, and the place-name lookup
    // answers "Vienna" without a network.
    services.positionSource = [](QObject* parent) {
        auto* source = new test::FakePositionSource(parent);
        source->fixOnRequest = QGeoCoordinate(48.21, 16.37);
        return source;
    };
    services.placeName = [](double, double) { return std::optional<QString>(QStringLiteral("Vienna")); };
    services.forecastHost = QStringLiteral("127.0.0.1");
    services.forecastPort = server.port();
    services.sslConfiguration = server.sslConfiguration();
    // A 2000 ms transfer time-out, which the log line reports as "2 s".
    services.transferTimeoutMs = 2000;
    LocationWeatherManager::shared().setServices(services);
    test::StdoutCapture out;
    Fixture f;
    ComposeView* view = f.open();
    QVERIFY(view);
    // Waits until the forecast request has reached the server, so the stall has begun.
    QTRY_COMPARE(server.requests().size(), 1);

    // The forecast hangs; the window answers all the same.
    QTest::keyClicks(parts::titleField(view), QStringLiteral("Waiting"));
    QCOMPARE(view->title(), QStringLiteral("Waiting"));
    QVERIFY(parts::saveButton(parts::footer(view)->formatBar())->isEnabled());
    QVERIFY(!view->weatherSnapshot());

    // Given up after its time-out: the place without the weather, and one line saying why.
    QTRY_VERIFY_WITH_TIMEOUT(view->weatherSnapshot().has_value(), 10000);
    QCOMPARE(parts::weatherChips(view)->shownTexts(), QStringList{QStringLiteral("Vienna")});
    QCOMPARE(out.lines().filter(QStringLiteral("Vesperlog: weather fetch failed — ")),
             QStringList{QStringLiteral("Vesperlog: weather fetch failed — no answer from 127.0.0.1 within 2 s")});
    // The entry keeps the place name and has no temperature.
    view->saveEntry();
    const JournalEntry entry = f.store().entries().first();
    QCOMPARE(entry.title, QStringLiteral("Waiting"));
    QCOMPARE(entry.placeName, std::optional<QString>(QStringLiteral("Vienna")));
    QCOMPARE(entry.weatherTemp, std::optional<double>());
}
