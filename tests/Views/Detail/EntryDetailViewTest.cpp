/*
 * Drives the entry detail pane inside a real main window over a temporary journal, and checks what
 * reaches entries.json and what shows on screen. Typed changes stay in the edit session until
 * something commits them: Done, Ctrl+E, choosing another entry, leaving focus mode, closing the
 * window or destroying the view. Tags, photos, recordings and expiration dates follow the same
 * commit. The Journal fixture builds the store, the mood store, the window and two entries, with
 * Alpha selected; most tests act through it and then read the result back with onDisk rather than
 * from the store. init turns animations off before each test, so a test that wants motion switches
 * it on itself once its starting layout has settled.
 */
#include "EntryDetailViewTest.h"

#include "common/EditorTestSupport.h"
#include "common/FakeAuthenticator.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Editor/Compose/ComposeFooter.h"
#include "Editor/DisplayBlocks.h"
#include "Editor/FloatingFormatBar.h"
#include "Editor/FormatBar.h"
#include "Editor/FormattableTextEditor.h"
#include "Editor/Rtf/RtfReader.h"
#include "Editor/Rtf/RtfWriter.h"
#include "Editor/TextAttributes.h"
#include "Editor/VesperlogTextView.h"
#include "Media/AudioClipsView.h"
#include "Media/ImageGalleryView.h"
#include "Media/ImageLoading.h"
#include "Media/ImagePickerButton.h"
#include "Media/SpeechTranscriber.h"
#include "Model/AppNotifications.h"
#include "Model/AppSettings.h"
#include "Model/Dates.h"
#include "Model/EntryCodec.h"
#include "Model/EntryText.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Settings/LockScreenView.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/TransitionOverlay.h"
#include "Theme/Transitions.h"
#include "Views/Detail/BodyTextView.h"
#include "Views/Detail/DetailToolbar.h"
#include "Views/Detail/EditableTagsView.h"
#include "Views/Detail/EntryDetailView.h"
#include "Views/Detail/EntryEditPage.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/EntryListView.h"
#include "Views/Main/MainWindow.h"
#include "Widgets/ColumnVisibilityHolder.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <limits>

namespace {

// Everything the tests read from disk comes from this one path, built from the store folder as
// JournalStore reports it at the moment of the call.
QString entriesPath()
{
    return JournalStore::storeFolder() + QStringLiteral("/entries.json");
}

// Gives the raw bytes, or an empty array when the file cannot be opened. Comparing these bytes
// before and after an action proves the file was not rewritten at all, which is a stronger check
// than the decoded entries matching.
QByteArray entriesFile()
{
    QFile file(entriesPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The entry with this id as entries.json holds it.
/// Carries out the layouts asked for, a level at a time, up to the window.
void settleLayouts()
{
    // Four rounds of posted layout requests. Each round lets one nesting level lay out and post a
    // request to its parent, so a body several containers deep settles up to the window. With
    // fewer rounds the outer geometry can still be stale when a test measures it.
    for (int level = 0; level < 4; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

/// The scroll area `body` is read in.
QScrollArea* scrollAreaOf(QWidget* body)
{
    // Walks up the parents and returns the nearest QScrollArea, or null when the widget is not
    // inside one. Callers either check the result or rely on the read page being scrollable.
    for (QWidget* w = body->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            return area;
        }
    }
    return nullptr;
}

/// Whether the bottom of `body`, laid out as the layouts ask, is inside the area's viewport.
bool endInView(const QScrollArea& area, const QWidget& body)
{
    settleLayouts();
    // Maps the body's bottom edge into the viewport's coordinates after the layouts settle. The
    // end counts as in view only when that edge is below the viewport's top and not below its
    // bottom, so a body scrolled wholly above the viewport also fails.
    const int bottom = body.mapTo(area.viewport(), QPoint(0, body.height())).y();
    return bottom > 0 && bottom <= area.viewport()->height();
}

/// Runs the event loop until `body` is laid out whole, calling `eachTurn` before each wait; false if
/// that fails or 10 s pass. The turns come a short rest apart, so the loop waits for them.
bool layOutWhole(const BodyTextView& body, const std::function<bool()>& eachTurn = {})
{
    // The deadline bounds the whole wait at 10000 ms. processEvents with WaitForMoreEvents blocks
    // until some event arrives, and that is why the repeating timer runs beside it.
    const QDeadlineTimer deadline(10000);
    QTimer wake; // a turn that never comes fails the test instead of hanging it
    wake.start(100);
    // Keeps turning while fewer characters are laid out than the body holds. eachTurn can veto by
    // returning false, which ends the wait at once as a failure; one test uses this to check the
    // scroll position on every turn.
    while (body.laidOutCharacters() < body.characterCount() && !deadline.hasExpired()) {
        if (eachTurn && !eachTurn()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Success is judged again after the loop, so an expired deadline with characters still pending
    // returns false rather than true.
    return body.laidOutCharacters() == body.characterCount();
}
// Decodes the whole file with the app's own entry codec and returns the entry with this id. It
// gives nothing when the file does not decode or holds no such entry, so the tests see the file's
// contents and not the store's in-memory copy.
std::optional<JournalEntry> onDisk(const QUuid& id)
{
    const auto decoded = vsp::decodeEntries(entriesFile());
    if (!decoded.value) {
        return std::nullopt;
    }
    for (const JournalEntry& e : *decoded.value) {
        if (e.id == id) {
            return e;
        }
    }
    return std::nullopt;
}

// The date is counted back from the fixture clock's now in whole days. For example, daysAgo 1
// gives fixtureNow() minus kSecondsPerDay, which puts Bravo a day before Alpha. Every other field
// comes from JournalEntry::create.
JournalEntry makeEntry(const QString& title, const QString& body, const QStringList& tags = {}, int daysAgo = 0)
{
    JournalEntry e = JournalEntry::create();
    e.title = title;
    e.body = body;
    e.tags = tags;
    e.date = fixtures::fixtureNow() - daysAgo * vsp::kSecondsPerDay;
    return e;
}

/// A main window over a stored journal of two entries, A selected; the detail as the app has it.
struct Journal {
    // Members are built in declaration order and destroyed in reverse. The store and mood store
    // therefore exist before the window that is given them, and they outlive it at teardown.
    JournalStore store{fixtures::fixtureClock().function()};
    MoodStore moods;
    MainWindow window{store, moods, {}};
    // Copies of the two entries as they were added. Tests compare stored state against them to
    // show an action changed nothing, for instance by comparing the whole entry with a.
    JournalEntry a;
    JournalEntry b;

    /// `clock` is the store's.
    explicit Journal(JournalStore::Clock clock = fixtures::fixtureClock().function()) : store(std::move(clock))
    {
        // The store is given the photo module's pictureProblem as its image check, so image saves
        // made through it go through that check.
        store.setImageCheck(vsp::photos::pictureProblem);
        // Bravo is added first and dated a day back, Alpha second at the fixture's now. Both carry
        // the walk tag, so each appears as the other's related entry. Alpha is then selected, and
        // the detail opens on it in the read layout.
        b = makeEntry(QStringLiteral("Bravo"), QStringLiteral("second body"), {QStringLiteral("walk")}, 1);
        a = makeEntry(QStringLiteral("Alpha"), QStringLiteral("first body"), {QStringLiteral("walk")});
        store.addEntry(b);
        store.addEntry(a);
        store.setSelectedEntryID(a.id);
        // The test waits for the window to be exposed, so geometry and painting are real before
        // any test measures positions or grabs pixels.
        window.resize(1300, 850);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // Returns the content view's detail by reference. This assumes the content view holds one for
    // as long as the test runs.
    EntryDetailView& detail() const { return *window.contentView()->detail(); }
    /// Stores a JPEG of `size` as entry a's only photo, as the picker would; its stored name, or nothing.
    std::optional<QString> giveAPhoto(QSize size)
    {
        // Writes a JPEG of the given size into the test home, reads the bytes back and stores them
        // under Alpha. It returns nothing if writing or reopening fails, and when saveImage
        // refuses it returns that empty result without touching the entry.
        const QString source = vsp::test::testHome() + QStringLiteral("/wide.jpg");
        QFile file(source);
        if (!viewfixtures::writePhoto(source, size) || !file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const auto name = store.saveImage(file.readAll(), a.id, QStringLiteral("wide.jpg"));
        if (name) {
            // Starts from the current stored entry rather than the fixture copy, so later changes
            // are kept. The image list is replaced by the one name, not appended to.
            JournalEntry withPhoto = *store.entry(a.id);
            withPhoto.imageFilenames = {*name};
            store.updateEntry(withPhoto);
        }
        return name;
    }
    /// Locks the journal behind a cover whose check never answers.
    void lock()
    {
        // Installs an authenticator that never answers before locking. The cover therefore stays
        // up, and nothing a test does afterwards unlocks it by itself.
        window.contentView()->lockScreen()->setAuthenticatorFactory(
            vsp::test::FakeAuthenticator::factory(vsp::test::FakeAuthenticator::Stack::Silent));
        store.setIsLocked(true);
    }
    void typeTitle(const QString& text) const
    {
        // The focus layout has its own title field, so the field is chosen by the layout in use.
        // Moving the cursor to the end without selecting makes the typed text append: " edited"
        // after Alpha gives "Alpha edited".
        const bool focus = detail().layout() == EntryDetailView::Layout::Focus;
        auto* field = vsp::test::child<QLineEdit>(detail(), focus ? QStringLiteral("detailFocusTitleField")
                                                                  : QStringLiteral("detailTitleField"));
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, text);
    }
    void typeBody(const QString& text) const
    {
        // Keys go to the editor's inner text view. The tests below expect typed text to land
        // before the stored body, so "more words " gives "more words first body".
        QWidget* view = vsp::test::child<FormattableTextEditor>(detail(), QStringLiteral("detailBody"))->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
    }
    QString storedTitle(const QUuid& id) const { return onDisk(id) ? onDisk(id)->title : QStringLiteral("<none>"); }
};

} // namespace

// Runs before every test row: fresh user folders, onboarding flagged complete, the appearance
// recomputed from the reset settings, and animations off so layouts switch at once.
void EntryDetailViewTest::init()
{
    vsp::test::resetUserFolders();
    AppSettings().setHasCompletedOnboarding(true);
    AppearanceManager::instance().refresh();
    vsp::setAnimationsEnabled(false);
}

void EntryDetailViewTest::cleanup()
{
    // Undoes the global switches a test may flip, so a failing row does not leak them into the
    // next: the transcriber backend goes back to empty, reduced motion off, animations off.
    SpeechTranscriber::setBackend({});
    vsp::setMotionReduced(false);
    vsp::setAnimationsEnabled(false);
}

// Each row names the action that ends the edit. editingAfter is false in all five rows, so every
// path must both write and leave editing.
void EntryDetailViewTest::typing_writesNothing_untilCommitted_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("editingAfter");
    QTest::newRow("Done") << QStringLiteral("done") << false;
    QTest::newRow("Ctrl+E") << QStringLiteral("toggle") << false;
    QTest::newRow("another entry selected") << QStringLiteral("select") << false;
    QTest::newRow("focus mode off") << QStringLiteral("focusOff") << false;
    QTest::newRow("focus overlay's Done") << QStringLiteral("overlay") << false;
}

void EntryDetailViewTest::typing_writesNothing_untilCommitted()
{
    QFETCH(QString, trigger);
    QFETCH(bool, editingAfter);
    Journal j;
    EntryDetailView& d = j.detail();
    // The two focus-mode rows start editing by turning focus mode on, which edits in the Focus
    // layout. The others press Edit and get the Edit layout.
    if (trigger == u"focusOff" || trigger == u"overlay") {
        j.store.setFocusMode(true);
        QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
    } else {
        vsp::test::child<GlassChipButton>(d, QStringLiteral("editButton"))->click();
        QCOMPARE(d.layout(), EntryDetailView::Layout::Edit);
    }
    // Bytes of the file before typing. Comparing them after the editor's rich-text timer has fired
    // proves that neither typing nor the pause after it wrote anything.
    const QByteArray before = entriesFile();
    j.typeTitle(QStringLiteral(" edited"));
    j.typeBody(QStringLiteral("more words "));
    // The editor's own pause in typing passes; still nothing is written.
    QVERIFY(vsp::test::fireTimer(*vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody")),
                                 QStringLiteral("richTextTimer")));
    QCOMPARE(entriesFile(), before);

    // Counts entriesChanged from here on. Exactly one emission is expected, so a commit that wrote
    // twice, or not at all, fails.
    QSignalSpy writes(&j.store, &JournalStore::entriesChanged);
    if (trigger == u"done") {
        vsp::test::child<GlassChipButton>(d, QStringLiteral("editButton"))->click();
    } else if (trigger == u"toggle") {
        Q_EMIT AppNotifications::instance().VspToggleEdit();
    } else if (trigger == u"select") {
        // Choosing Bravo must commit Alpha's edit before the detail switches over. Checking that
        // the detail now shows Bravo confirms the switch itself took place.
        j.store.setSelectedEntryID(j.b.id);
        QCOMPARE(d.entry().id, j.b.id);
    } else if (trigger == u"focusOff") {
        j.store.setFocusMode(false);
    } else {
        vsp::test::child<QAbstractButton>(d, QStringLiteral("focusDone"))->click();
        QVERIFY(!j.store.focusMode());
    }
    QCOMPARE(writes.count(), 1);
    QCOMPARE(d.isEditing(), editingAfter);
    // The stored entry holds the typed title and body and RTF containing the new words, while tags
    // and date are unchanged. The commit writes what was edited and keeps the rest as stored.
    const auto stored = onDisk(j.a.id);
    QVERIFY(stored);
    QCOMPARE(stored->title, QStringLiteral("Alpha edited"));
    QCOMPARE(stored->body, QStringLiteral("more words first body"));
    QVERIFY(stored->bodyRTF && stored->bodyRTF->contains("more words"));
    QCOMPARE(stored->tags, QStringList{QStringLiteral("walk")});
    QCOMPARE(stored->date, j.a.date);
}

void EntryDetailViewTest::focusModeOn_whileEditing_keepsWhatIsTyped()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Emitting the notification stands in for Ctrl+E from the menu. Here, while reading, it opens
    // editing in the column layout.
    Q_EMIT AppNotifications::instance().VspToggleEdit();
    j.typeTitle(QStringLiteral(" one"));
    j.typeBody(QStringLiteral("typed "));
    // From here on the file must not change. Turning focus mode on while editing carries the typed
    // title and body into the focus layout without a commit.
    const QByteArray before = entriesFile();
    j.store.setFocusMode(true);
    QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
    QCOMPARE(vsp::test::child<QLineEdit>(d, QStringLiteral("detailFocusTitleField"))->text(),
             QStringLiteral("Alpha one"));
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(),
             QStringLiteral("typed first body"));
    // Three words: "typed first body".
    QCOMPARE(vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->wordCount(), 3);
    QCOMPARE(entriesFile(), before);
    // Ctrl+E in focus mode commits and stays in focus mode, editing.
    Q_EMIT AppNotifications::instance().VspToggleEdit();
    QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
    QCOMPARE(j.storedTitle(j.a.id), QStringLiteral("Alpha one"));
    j.typeTitle(QStringLiteral(" two"));
    j.store.setFocusMode(false);
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    QCOMPARE(j.storedTitle(j.a.id), QStringLiteral("Alpha one two"));
    QCOMPARE(vsp::test::child<QLabel>(d, QStringLiteral("detailTitle"))->text(), QStringLiteral("Alpha one two"));
}

void EntryDetailViewTest::focusModeOn_whenReading_editsInTheFocusLayout()
{
    Journal j;
    EntryDetailView& d = j.detail();
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    QVERIFY(vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar"))->isVisible());
    // The toolbar's focus button only sets the store's focus mode. The detail follows the store:
    // it switches to Focus, hides its toolbar and shows the overlay with the body loaded.
    vsp::test::child<vsp::GlassButton>(d, QStringLiteral("focusButton"))->click();
    QVERIFY(j.store.focusMode());
    QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
    QVERIFY(!vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar"))->isVisible());
    QVERIFY(vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->isVisible());
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(),
             QStringLiteral("first body"));
    // The overlay dims while the pointer is away.
    vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->setHovered(false);
    // Both opacities are compared exactly, 0.15 away and 1.0 back, with animations off, so the
    // overlay must set them at once rather than move toward them.
    QCOMPARE(vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->opacity(), 0.15);
    vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->setHovered(true);
    QCOMPARE(vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->opacity(), 1.0);
}

void EntryDetailViewTest::commit_takesPendingTag_andTrims()
{
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    QLineEdit* tagField = vsp::test::child<EditableTagsView>(d, QStringLiteral("detailTags"))->tagField();
    // Text left in the tag field without Return still becomes a tag on commit, trimmed and
    // lower-cased: "  Work " is stored as "work" after the existing "walk".
    QTest::keyClicks(tagField, QStringLiteral("  Work "));
    // The title is cleared and given only spaces; the commit stores it as an empty title.
    vsp::test::child<QLineEdit>(d, QStringLiteral("detailTitleField"))->setText(QString());
    QTest::keyClicks(vsp::test::child<QLineEdit>(d, QStringLiteral("detailTitleField")), QStringLiteral("   "));
    // The body is set with blank lines around it and then a space is typed. The stored body must
    // equal its own trimmed form and still contain the word.
    vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))
        ->setContent(QStringLiteral("\n\nbody\n\n"), std::nullopt);
    QTest::keyClicks(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView(),
                     QStringLiteral(" "));
    d.saveEdits();
    auto stored = onDisk(j.a.id);
    QVERIFY(stored);
    QCOMPARE(stored->tags, (QStringList{QStringLiteral("walk"), QStringLiteral("work")}));
    QCOMPARE(stored->title, QString());
    QCOMPARE(stored->body.toString().trimmed(), stored->body.toString());
    QVERIFY(stored->body.toString().contains(QStringLiteral("body")));
    // A tag already chosen is not added twice and stays in the field.
    d.startEditing();
    // copies() are the session's pending values. After a commit and a fresh start the tag input is
    // empty. Typing the chosen tag "walk" and committing leaves the list unchanged and the text
    // still in the field.
    QCOMPARE(d.m_session->copies().tagInput, QString());
    QTest::keyClicks(tagField, QStringLiteral("walk"));
    d.commitPendingEdits();
    QCOMPARE(onDisk(j.a.id)->tags, (QStringList{QStringLiteral("walk"), QStringLiteral("work")}));
    QCOMPARE(d.m_session->copies().tagInput, QStringLiteral("walk"));
}

void EntryDetailViewTest::delete_asksFirst_andEditingTheDeletedEntryWritesNothing()
{
    Journal j;
    EntryDetailView& d = j.detail();
    QStringList questions;
    bool answer = false;
    // Stands in for the question box: it records each question and returns the current answer. The
    // first trigger is therefore refused and the second accepted, with no modal dialog.
    d.setConfirmation([&](const QString& question) {
        questions.append(question);
        return answer;
    });
    d.startEditing();
    j.typeTitle(QStringLiteral(" unsaved"));
    // Builds the toolbar menu and finds the delete action by its visible text. The test deletes
    // the menu itself at the end.
    auto* menu = vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar"))->buildMenu(&d);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Delete Entry")) {
            remove = action;
        }
    }
    QVERIFY(remove);
    remove->trigger();
    QCOMPARE(questions, QStringList{QStringLiteral("Delete this entry?")});
    // Refused, the entry is still on disk. Accepted, it leaves both the file and the store and
    // sits once in the trash.
    QVERIFY(onDisk(j.a.id));
    answer = true;
    remove->trigger();
    QVERIFY(!onDisk(j.a.id));
    QVERIFY(!j.store.entry(j.a.id));
    QCOMPARE(j.store.trashedEntries().size(), 1);
    // The trashed entry keeps its stored title: the edit in progress went nowhere.
    QCOMPARE(j.store.trashedEntries().first().entry.title, QStringLiteral("Alpha"));
    // The selection moves off the deleted entry and the detail is no longer editing.
    QVERIFY(j.store.selectedEntryID() != std::optional<QUuid>(j.a.id));
    QVERIFY(!d.isEditing());
    delete menu;
}

void EntryDetailViewTest::deleteQuestion_titleBarHoldsItsWholeTitle()
{
    Journal j;
    QString title;
    int width = 0;
    // requestDelete is called with no confirmation installed, and the question shows as a modal
    // box. The zero-delay timer runs inside the box's event loop: it reads the title and width,
    // then rejects the box so the call returns.
    QTimer::singleShot(0, &j.detail(), [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            width = box->width();
            box->reject();
        }
    });
    j.detail().requestDelete();
    QCOMPARE(title, QStringLiteral("Delete this entry?"));
    QVERIFY(j.store.entry(j.a.id));
    // The window manager writes the title in bold, beside the window's icon and its three buttons,
    // each a line high and spaced apart (a stock box leaves 50 pixels for all of them).
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Worked example: with a 17-pixel bold line the box must be at least the title's advance plus
    // 4 × (17 + 6) = 92 pixels wide. The failure message prints the actual width.
    QVERIFY2(width >= metrics.horizontalAdvance(title) + 4 * (metrics.height() + 6),
             qPrintable(QString::number(width)));
}

void EntryDetailViewTest::copies_useTheStoredEntry()
{
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    // The typed title is not committed. Copying must therefore use the stored entry, not the
    // field.
    j.typeTitle(QStringLiteral(" not yet saved"));
    std::unique_ptr<QMenu> menu(vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar"))->buildMenu(&d));
    auto trigger = [&](const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    QVERIFY(trigger(QStringLiteral("Copy as Plain Text")));
    // Plain text is the title, a blank line, then the body. Markdown puts a heading mark before
    // the title, then the tags as #walk and the body, each after a blank line, and it must equal
    // entryMarkdown of the stored entry.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Alpha\n\nfirst body"));
    QVERIFY(trigger(QStringLiteral("Copy as Markdown")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("# Alpha\n\n#walk\n\nfirst body"));
    QCOMPARE(QGuiApplication::clipboard()->text(), vsp::entryMarkdown(*j.store.entry(j.a.id)));
    // A mood is written at once, while the edit goes on.
    QMenu* moods = menu->actions().first()->menu();
    QVERIFY(moods);
    moods->actions().first()->trigger();
    QCOMPARE(onDisk(j.a.id)->mood, j.moods.moods().first().emoji);
    QVERIFY(d.isEditing());
    QCOMPARE(vsp::test::child<QLineEdit>(d, QStringLiteral("detailTitleField"))->text(),
             QStringLiteral("Alpha not yet saved"));
}

void EntryDetailViewTest::tagEditor_suggestsStoredTags_data()
{
    QTest::addColumn<bool>("motion");
    QTest::newRow("at once") << false;
    QTest::newRow("under motion") << true;
}

void EntryDetailViewTest::tagEditor_suggestsStoredTags()
{
    QFETCH(bool, motion);
    Journal j;
    // A third entry brings two tags that start with w. Typing W gives exactly two suggestions,
    // walking then wine: matching ignores case, and walk, already on Alpha, is left out.
    JournalEntry other =
        makeEntry(QStringLiteral("Other"), QString(), {QStringLiteral("walking"), QStringLiteral("wine")}, 3);
    j.store.addEntry(other);
    j.store.setSelectedEntryID(j.a.id);
    EntryDetailView& d = j.detail();
    d.startEditing();
    EditableTagsView* tags = vsp::test::child<EditableTagsView>(d, QStringLiteral("detailTags"));
    auto* suggestionFlow = vsp::test::child<FlowLayout>(*tags, QStringLiteral("suggestionFlow"));
    auto* suggestionSlot = vsp::test::child<TransitionSlot>(*tags, QStringLiteral("suggestionSlot"));
    // Motion is switched on only after editing has started. The edit layout therefore appears at
    // once, and in the motion row only the suggestion changes below can animate.
    vsp::setAnimationsEnabled(motion);
    QTest::keyClicks(tags->tagField(), QStringLiteral("W"));
    viewfixtures::finishAnimations(&j.window);
    QCOMPARE(tags->suggestionChips().size(), 2);
    // Chips are held through their parent cells, which the flow places. A QPointer on walking's
    // cell shows when that cell is deleted after fading.
    QPointer<QWidget> walking = tags->suggestionChips().at(0)->parentWidget();
    QWidget* wine = tags->suggestionChips().at(1)->parentWidget();
    QVERIFY(wine->x() > 0);
    // Fewer suggestions: the one that goes fades where it stands while the other glides to its place.
    QTest::keyClicks(tags->tagField(), QStringLiteral("i"));
    QCOMPARE(tags->tagSuggestions(), (QStringList{QStringLiteral("wine")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(suggestionFlow->isGliding(), motion);
    QCOMPARE(walking && walking->isVisible(), motion);
    QCOMPARE(wine->x() > 0, motion);
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(!walking);
    QCOMPARE(wine->x(), 0);
    // As many suggestions as before: the new one takes the place at once.
    QTest::keyClick(tags->tagField(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(tags->tagField(), QStringLiteral("a"));
    QCOMPARE(tags->tagSuggestions(), (QStringList{QStringLiteral("walking")}));
    QVERIFY(!suggestionFlow->isGliding());
    QVERIFY(wine->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(tags->suggestionChips().first()->parentWidget()->pos(), QPoint(0, 0));
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(suggestionSlot->isVisible());
    // Clicking a suggestion makes it a tag and clears both the input and the suggestions, and the
    // suggestion slot then closes. Removing the first chip, walk, leaves walking as the only
    // stored tag.
    tags->suggestionChips().first()->click();
    QCOMPARE(tags->tagInput(), QString());
    QCOMPARE(tags->tagSuggestions(), QStringList{});
    QCOMPARE(tags->tagChips().size(), 2);
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(suggestionSlot->isHidden());
    QVERIFY(tags->tagChips().last()->isVisible());
    tags->tagChips().first()->removeButton()->click();
    d.saveEdits();
    QCOMPARE(onDisk(j.a.id)->tags, QStringList{QStringLiteral("walking")});
}

void EntryDetailViewTest::relatedEntries_clickSelects()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Alpha and Bravo share walk, so each is the other's single related row. Clicking the row
    // selects Bravo in both the store and the detail, whose related row is then Alpha.
    QCOMPARE(vsp::test::child<vsp::detail::RelatedEntriesView>(d, QStringLiteral("relatedEntries"))->rows().size(), 1);
    QCOMPARE(
        vsp::test::child<vsp::detail::RelatedEntriesView>(d, QStringLiteral("relatedEntries"))->rows().first()->title(),
        QStringLiteral("Bravo"));
    vsp::test::child<vsp::detail::RelatedEntriesView>(d, QStringLiteral("relatedEntries"))->rows().first()->click();
    QCOMPARE(j.store.selectedEntryID(), std::optional<QUuid>(j.b.id));
    QCOMPARE(d.entry().id, j.b.id);
    QCOMPARE(
        vsp::test::child<vsp::detail::RelatedEntriesView>(d, QStringLiteral("relatedEntries"))->rows().first()->title(),
        QStringLiteral("Alpha"));
}

void EntryDetailViewTest::entrySwitch_showsItsChipsAndRelatedRowsAtOnce()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Charlie shares walk with both other entries. Right after it is selected, the read tags must
    // show #walk and #river in stored order, and the related rows must be Alpha and Bravo.
    const JournalEntry c = makeEntry(QStringLiteral("Charlie"), QStringLiteral("third body"),
                                     {QStringLiteral("walk"), QStringLiteral("river")}, 2);
    j.store.addEntry(c);
    j.store.setSelectedEntryID(c.id);
    // On screen as the switch returns, with no event handled since: the next frame shows them all, and
    // none of the previous entry's.
    QStringList chips;
    for (const GlassChipButton* chip :
         vsp::test::child<QWidget>(d, QStringLiteral("detailReadTags"))->findChildren<GlassChipButton*>()) {
        if (chip->isVisible()) {
            chips.append(chip->text());
        }
    }
    QCOMPARE(chips, (QStringList{QStringLiteral("#walk"), QStringLiteral("#river")}));
    QStringList titles;
    for (const vsp::detail::RelatedEntryRow* row :
         vsp::test::child<vsp::detail::RelatedEntriesView>(d, QStringLiteral("relatedEntries"))
             ->findChildren<vsp::detail::RelatedEntryRow*>()) {
        if (row->isVisible()) {
            titles.append(row->title());
        }
    }
    // Sorted, because the test fixes which rows show, not their order.
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
}

void EntryDetailViewTest::relatedEntries_followTagChanges_data()
{
    QTest::addColumn<bool>("retagShown");
    QTest::newRow("another entry retagged") << false;
    QTest::newRow("the shown entry retagged") << true;
}

void EntryDetailViewTest::relatedEntries_followTagChanges()
{
    QFETCH(bool, retagShown);
    Journal j;
    EntryDetailView& d = j.detail();
    const JournalEntry c =
        makeEntry(QStringLiteral("Charlie"), QStringLiteral("third body"), {QStringLiteral("river")}, 2);
    j.store.addEntry(c);
    j.store.setSelectedEntryID(j.a.id);
    // Alpha and Bravo share "walk"; Charlie comes to share a tag with Alpha either way.
    JournalEntry changed = *j.store.entry(retagShown ? j.a.id : c.id);
    changed.tags.append(retagShown ? QStringLiteral("river") : QStringLiteral("walk"));
    j.store.updateEntry(changed);
    QStringList titles;
    for (const vsp::detail::RelatedEntryRow* row :
         vsp::test::child<vsp::detail::RelatedEntriesView>(d, QStringLiteral("relatedEntries"))
             ->findChildren<vsp::detail::RelatedEntryRow*>()) {
        // isVisibleTo the detail counts a row that would show even while something above the
        // detail is hidden.
        if (row->isVisibleTo(&d)) {
            titles.append(row->title());
        }
    }
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
}

void EntryDetailViewTest::expirationBadge_followsTheClockAcrossMidnight()
{
    // A manual clock whose time the test sets directly; the fixture's store reads the time through
    // it.
    const vsp::test::ManualClock clock = fixtures::fixtureClock();
    Journal j(clock.function());
    EntryDetailView& d = j.detail();
    auto* list = j.window.findChild<EntryListView*>();
    QVERIFY(list);
    // As at each midnight: the list looks at the date and the detail follows.
    const auto moveClock = [&](double moment) {
        *clock.now = moment;
        list->showDay(j.store.today());
    };
    const QDate day = j.store.today().addDays(5);
    JournalEntry expiring = *j.store.entry(j.a.id);
    // The entry expires at 09:00 on a day five days ahead.
    expiring.expirationDate = vsp::startOfDay(day) + 9 * 3600;
    j.store.updateEntry(expiring);
    moveClock(vsp::startOfDay(day) - 60); // 23:59 the evening before
    QVERIFY(vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))->isVisibleTo(&d));
    QCOMPARE(vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))->status(),
             vsp::Expiration::Later);
    QVERIFY(vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))
                ->text()
                .startsWith(QStringLiteral("Expires ")));
    // One minute into that day, the expiry hour has not yet come, so the badge reads "Expires
    // today". One second into the next day it reads "Expired" with the bell-slash symbol.
    moveClock(vsp::startOfDay(day) + 60);
    QCOMPARE(vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))->text(),
             QStringLiteral("Expires today"));
    moveClock(vsp::startOfDay(day.addDays(1)) + 1);
    QCOMPARE(vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))->text(),
             QStringLiteral("Expired"));
    QCOMPARE(vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))->symbol(),
             QStringLiteral("bell.slash.fill"));
}

void EntryDetailViewTest::expirationBadge_readsInBothAppearances_data()
{
    QTest::addColumn<vsp::Expiration>("status");
    QTest::addColumn<QString>("accent");
    QTest::newRow("later, gold") << vsp::Expiration::Later << QStringLiteral("yellow");
    QTest::newRow("later, cream") << vsp::Expiration::Later << QStringLiteral("cream");
    QTest::newRow("today, orange") << vsp::Expiration::Today << QStringLiteral("yellow");
    QTest::newRow("past, grey") << vsp::Expiration::Past << QStringLiteral("yellow");
}

void EntryDetailViewTest::expirationBadge_readsInBothAppearances()
{
    QFETCH(vsp::Expiration, status);
    QFETCH(QString, accent);
    // For each appearance, the badge's tint at 0.1 alpha is laid over both the background and the
    // surface colour. The badge's text colour must reach the text contrast ratio against each
    // result, and the failure message prints the ratio.
    AppSettings::instance().setAccentColorPreset(accent);
    for (const vsp::Appearance appearance : {vsp::Appearance::Light, vsp::Appearance::Dark}) {
        QColor glass = vsp::detail::ExpirationBadge::tint(status, appearance);
        glass.setAlphaF(0.1f);
        const QColor ink = vsp::detail::ExpirationBadge::color(status, appearance);
        for (const vsp::Color* window : {&vsp::Color::vspBackground(), &vsp::Color::vspSurface()}) {
            const QColor ground = vsp::composite(glass, window->resolve(appearance));
            const double ratio = vsp::contrastRatio(ink, ground);
            QVERIFY2(ratio >= vsp::kTextContrast, qPrintable(QString::number(ratio)));
        }
    }
}

void EntryDetailViewTest::doneText_readsOnItsGlass()
{
    // Covers every accent preset in light and dark mode, refreshing the appearance after each
    // switch. The Done label's colour must reach the text contrast against the accent at 0.18 laid
    // over both window colours.
    for (const vsp::AccentPreset& preset : vsp::accentPresets()) {
        AppSettings::instance().setAccentColorPreset(preset.name.toString());
        for (const char* mode : {"light", "dark"}) {
            AppSettings::instance().setAppearanceMode(QString::fromLatin1(mode));
            AppearanceManager::instance().refresh();
            const QColor ink = DetailToolbar::doneTextColor();
            const QColor tint = vsp::Color::resolvedAccent(0.18).resolve();
            for (const vsp::Color* window : {&vsp::Color::vspBackground(), &vsp::Color::vspSurface()}) {
                const double ratio = vsp::contrastRatio(ink, vsp::composite(tint, window->resolve()));
                QVERIFY2(ratio >= vsp::kTextContrast,
                         qPrintable(preset.name.toString() + u' ' + QString::number(ratio)));
            }
        }
    }
}

void EntryDetailViewTest::pastExpiration_isKeptAsStored()
{
    Journal j;
    EntryDetailView& d = j.detail();
    JournalEntry expired = *j.store.entry(j.a.id);
    // Ten days before the fixture's now. An expiry already in the past must survive an edit and a
    // commit unchanged, and the date editor must show its local day.
    const double past = vsp::addDays(fixtures::fixtureNow(), -10);
    expired.expirationDate = past;
    j.store.updateEntry(expired);
    d.startEditing();
    QCOMPARE(vsp::test::child<QDateEdit>(d, QStringLiteral("expirationDate"))->date(), vsp::localDate(past));
    d.saveEdits();
    QCOMPARE(onDisk(j.a.id)->expirationDate, std::optional<double>(past));
    // Switched off, the entry has none; switched on again, the day is seven days ahead for a new one.
    d.startEditing();
    // Switching off and committing stores no expiry. Switching on in a new edit proposes the
    // store's today plus seven days.
    vsp::test::child<GlassChipButton>(d, QStringLiteral("expirationToggle"))->click();
    d.saveEdits();
    QCOMPARE(onDisk(j.a.id)->expirationDate, std::nullopt);
    d.startEditing();
    vsp::test::child<GlassChipButton>(d, QStringLiteral("expirationToggle"))->click();
    QCOMPARE(vsp::localDate(d.m_session->copies().expirationDate), j.store.today().addDays(7));
}

void EntryDetailViewTest::focusModeRead_columnSitsInTheMiddle()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Widening the window leaves the viewport more than 200 pixels wider than the column, so
    // centring can be measured.
    j.window.resize(1800, 850);
    // Read before, then read in focus mode once its edit ends with nothing changed: in focus mode's own
    // column, in the middle.
    j.store.setFocusMode(true);
    // commitEdits right after focus mode goes on ends the focus edit with nothing changed. The
    // layout becomes Read while focus mode stays on.
    d.commitEdits();
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* column = d.findChild<QWidget*>(QStringLiteral("detailReadColumn"));
    QVERIFY(column);
    QWidget* viewport = column->parentWidget()->parentWidget();
    QVERIFY(viewport->width() > column->width() + 200);
    // The column's middle must lie within 2 pixels of the viewport's middle. For example, in a
    // 1200-pixel viewport anything from 598 to 602 passes.
    const int middle = column->mapTo(viewport, QPoint(column->width() / 2, 0)).x();
    QVERIFY2(std::abs(middle - viewport->width() / 2) <= 2,
             qPrintable(QStringLiteral("%1 of %2").arg(middle).arg(viewport->width())));
    // And back at the side, with its status line, once focus mode ends.
    j.store.setFocusMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(column->mapTo(viewport, QPoint(0, 0)).x(), 0);
}

void EntryDetailViewTest::anotherEntryWhileEditingInFocus_loadsItsDocument()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Turning focus mode on while reading starts editing in the focus layout. Choosing Bravo then
    // commits Alpha's typed body and loads Bravo's own document into the same editor.
    j.store.setFocusMode(true);
    j.typeBody(QStringLiteral("alpha only "));
    j.store.setSelectedEntryID(j.b.id);
    QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(),
             QStringLiteral("second body"));
    QVERIFY(onDisk(j.a.id)->body.toString().startsWith(QStringLiteral("alpha only")));
    // The "!" typed now belongs to Bravo. The RTF check makes sure Alpha's typed words did not
    // reach Bravo's stored rich text.
    j.typeTitle(QStringLiteral("!"));
    j.store.setFocusMode(false);
    const auto b = onDisk(j.b.id);
    QCOMPARE(b->title, QStringLiteral("Bravo!"));
    QCOMPARE(b->body, QStringLiteral("second body"));
    QVERIFY(!b->bodyRTF || !b->bodyRTF->contains("alpha only"));
    // An entry saved from New Entry is selected and shown as it is.
    JournalEntry fresh = makeEntry(QStringLiteral("Fresh"), QStringLiteral("new words"));
    // addEntry alone, with no setSelectedEntryID, is enough for the detail to show the new entry.
    j.store.addEntry(fresh);
    QCOMPARE(d.entry().id, fresh.id);
    QCOMPARE(vsp::test::child<QLabel>(d, QStringLiteral("detailTitle"))->text(), QStringLiteral("Fresh"));
}

void EntryDetailViewTest::transcriptAfterEditingEnded_reachesTheStoredEntry()
{
    Journal j;
    EntryDetailView& d = j.detail();
    SpeechTranscriber::Completion pending;
    // The fake backend keeps the completion instead of calling it. The transcript therefore
    // arrives only when the test calls pending, after the edit has been committed.
    SpeechTranscriber::setBackend(
        [&](const QString&, SpeechTranscriber::Completion done) { pending = std::move(done); });
    const QString recording = vsp::test::testHome() + QStringLiteral("/note.m4a");
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    d.startEditing();
    // Adding the recording takes the file away from its original path and puts one clip into the
    // session's copies.
    d.m_editPage->addRecording(recording, 3.5);
    QVERIFY(!QFile::exists(recording));
    QCOMPARE(d.m_session->copies().audioClips.size(), 1);
    d.saveEdits();
    // Polls until the backend has been asked for a transcript. Calling the completion afterwards
    // must still reach the stored clip, keeping its 3.5-second duration.
    QTRY_VERIFY(pending);
    pending(QStringLiteral("hello there"));
    const auto stored = onDisk(j.a.id);
    QCOMPARE(stored->audioClips.size(), 1);
    QCOMPARE(stored->audioClips.first().transcript, std::optional<QString>(QStringLiteral("hello there")));
    QCOMPARE(stored->audioClips.first().duration, 3.5);
}

void EntryDetailViewTest::recordingThatCannotBeStored_isKeptAndNamed()
{
    Journal j;
    EntryDetailView& d = j.detail();
    const QString recording = vsp::test::testHome() + QStringLiteral("/kept.m4a");
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 64 KiB of data against an 8 KiB file-size limit makes the copy fail part way through.
    file.write(QByteArray(64 * 1024, 'a'));
    file.close();
    d.startEditing();
    vsp::test::StdoutCapture out;
    {
        // The copy into the journal fails part way; the printed lines stay far below the limit.
        vsp::test::FileSizeLimit limit(8 * 1024);
        d.m_editPage->addRecording(recording, 2);
    }
    // Kept whole, marked for the next launch to save as an entry of its own.
    QCOMPARE(QFileInfo(recording + QStringLiteral(".kept-2000.m4a")).size(), 64 * 1024);
    QVERIFY(d.m_session->copies().audioClips.isEmpty());
    // Exactly one matching line, and it names the path where the recording was kept.
    QCOMPARE(out.lines().filter(QStringLiteral("voice note attach failed")),
             QStringList{QStringLiteral("Vesperlog: voice note attach failed — recording kept at ") + recording});
}

void EntryDetailViewTest::removedPhoto_isDeletedOnlyOnCommit_data()
{
    QTest::addColumn<bool>("motion");
    QTest::newRow("at once") << false;
    QTest::newRow("under motion") << true;
}

void EntryDetailViewTest::removedPhoto_isDeletedOnlyOnCommit()
{
    QFETCH(bool, motion);
    Journal j;
    EntryDetailView& d = j.detail();
    // Three bytes are stored as a photo of Alpha under a name the store picks, and the entry is
    // updated to list it. The path is resolved so the file's existence can be checked.
    const auto name = j.store.saveImage(QByteArrayLiteral("png"), j.a.id, QStringLiteral("a.png"));
    QVERIFY(name);
    JournalEntry withPhoto = *j.store.entry(j.a.id);
    withPhoto.imageFilenames = {*name};
    j.store.updateEntry(withPhoto);
    const QString path = *JournalStore::imageFilePath(j.a.id, *name);
    d.startEditing();
    // Motion is set only after editing has started and pending animations are finished, so in the
    // motion row only the removal below can animate.
    vsp::setAnimationsEnabled(motion);
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(vsp::test::child<QWidget>(d, QStringLiteral("editPhotoSection"))->isVisible());
    // Removal changes only the session: the file stays on disk and the stored list still names it
    // until the commit.
    d.m_editPage->removeImage(*name);
    QVERIFY(QFile::exists(path));
    QCOMPARE(onDisk(j.a.id)->imageFilenames, QStringList{*name});
    // The strip closes once its last photo has gone.
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(vsp::test::child<QWidget>(d, QStringLiteral("editPhotoSection"))->isHidden());
    // The commit deletes the file and empties the stored list.
    d.saveEdits();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(onDisk(j.a.id)->imageFilenames, QStringList{});
}

void EntryDetailViewTest::photoClicked_opensLightbox_escapeClosesIt_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("reading") << false;
    QTest::newRow("editing") << true;
}

void EntryDetailViewTest::photoClicked_opensLightbox_escapeClosesIt()
{
    QFETCH(bool, editing);
    Journal j;
    EntryDetailView& d = j.detail();
    // Bytes that do not decode, under a heic name, still produce a thumbnail to click, so the
    // lightbox opens for a photo that cannot be drawn.
    const auto name = j.store.saveImage(QByteArrayLiteral("not decodable"), j.a.id, QStringLiteral("a.heic"));
    QVERIFY(name);
    JournalEntry withPhoto = *j.store.entry(j.a.id);
    withPhoto.imageFilenames = {*name};
    j.store.updateEntry(withPhoto);
    if (editing) {
        d.startEditing();
    }
    ImageGalleryView* gallery = nullptr;
    // Polls for a visible gallery with thumbnails, because the detail can hold more than one
    // gallery and thumbnails may come after loading.
    QTRY_VERIFY((gallery = [&]() -> ImageGalleryView* {
        for (ImageGalleryView* g : d.findChildren<ImageGalleryView*>()) {
            if (g->isVisible() && !g->thumbnails().isEmpty()) {
                return g;
            }
        }
        return nullptr;
    }()));
    QTest::mouseClick(gallery->thumbnails().first(), Qt::LeftButton);
    auto* box = d.findChild<ImageLightbox*>();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->filename(), *name);
    // The lightbox covers the whole detail.
    QCOMPARE(box->geometry(), d.rect());
    QTest::keyClick(box, Qt::Key_Escape);
    // Escape closes the lightbox; the check polls until it is gone and leaves the editing state as
    // it was.
    QTRY_VERIFY(!d.findChild<ImageLightbox*>());
    QCOMPARE(d.isEditing(), editing);
    // Locking the journal closes the photo too.
    QTest::mouseClick(gallery->thumbnails().first(), Qt::LeftButton);
    QVERIFY(d.findChild<ImageLightbox*>());
    j.lock();
    QTRY_VERIFY(!d.findChild<ImageLightbox*>());
}

void EntryDetailViewTest::photoAddedToADeletedEntry_isRemoved()
{
    Journal j;
    EntryDetailView& d = j.detail();
    d.setConfirmation([](const QString&) { return true; });
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString source = vsp::test::testHome() + QStringLiteral("/red.png");
    QVERIFY(image.save(source));
    d.startEditing();
    // Two URLs, one of them missing: only the readable picture is stored, in Alpha's image folder,
    // and the missing one is skipped.
    d.addImages({QUrl::fromLocalFile(source), QUrl::fromLocalFile(source + QStringLiteral(".missing"))});
    QCOMPARE(d.m_session->copies().imageFilenames.size(), 1);
    const QString stored = *JournalStore::imageFilePath(j.a.id, d.m_session->copies().imageFilenames.first());
    QVERIFY(QFile::exists(stored));
    // With confirmation accepted, deleting removes the stored file, and the trashed entry lists no
    // images because the photo was never committed.
    d.requestDelete();
    QVERIFY(!QFile::exists(stored));
    QVERIFY(j.store.trashedEntries().first().entry.imageFilenames.isEmpty());
}

void EntryDetailViewTest::addImages_refusedFile_isExplainedOnScreen_data()
{
    using vsp::test::HostileFile;
    // Four files the picker refuses: text under a png name, an empty file, a FIFO and /dev/zero.
    // Each row gives the reason the notice and the log must state.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why");
    const QString text = vsp::test::testHome() + QStringLiteral("/notes.png");
    const QString empty = vsp::test::testHome() + QStringLiteral("/empty.png");
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Dear diary") > 0);
    file.close();
    QFile zero(empty);
    QVERIFY(zero.open(QIODevice::WriteOnly));
    zero.close();
    QTest::newRow("text") << text << QStringLiteral("the file is not a picture Vesperlog can read");
    QTest::newRow("empty") << empty << QStringLiteral("the file is empty");
    const QString fifo = vsp::test::makeHostileFile(HostileFile::Fifo);
    // The FIFO's reason names its file name, just as /dev/zero's names "zero".
    QTest::newRow("FIFO") << fifo << QFileInfo(fifo).fileName() + QStringLiteral(" is not a regular file");
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << QStringLiteral("zero is not a regular file");
}

void EntryDetailViewTest::addImages_refusedFile_isExplainedOnScreen()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    // Output is captured from just before the add, so the one logged line can be compared exactly.
    vsp::test::StdoutCapture out;
    d.addImages({QUrl::fromLocalFile(path)});
    QVERIFY(d.m_session->copies().imageFilenames.isEmpty());
    // Nothing reaches the session or Alpha's image folder.
    QCOMPARE(QDir(JournalStore::imagesDirectory(j.a.id)).entryList(QDir::Files), QStringList());
    auto* notice = d.findChild<QLabel*>(QStringLiteral("imageNotice"));
    QVERIFY(notice && notice->isVisible());
    // The notice is the file name in curly quotes, "was not added:", the reason and a full stop.
    QCOMPARE(notice->text(), QStringLiteral("“%1” was not added: %2.").arg(QFileInfo(path).fileName(), why));
    QCOMPARE(out.lines(), QStringList{QStringLiteral("Vesperlog: image save failed — ") + path + u": " + why});
    // The next pick that goes through clears it.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = vsp::test::testHome() + QStringLiteral("/red.png");
    QVERIFY(image.save(picture));
    // A later add that succeeds stores the picture and hides the notice again.
    d.addImages({QUrl::fromLocalFile(picture)});
    QCOMPARE(d.m_session->copies().imageFilenames.size(), 1);
    QVERIFY(notice->isHidden());
}

void EntryDetailViewTest::photosAddedWhileEditing_sectionComesInPicturingThemAsTheyArrive()
{
    Journal j;
    EntryDetailView& d = j.detail();
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(230, 20, 20));
    const QString source = vsp::test::testHome() + QStringLiteral("/red.png");
    QVERIFY(image.save(source));
    d.startEditing();
    viewfixtures::finishAnimations(&j.window);
    // Animations go on only after the edit layout has settled, so the section's entrance is the
    // only motion.
    vsp::setAnimationsEnabled(true);
    auto* section = qobject_cast<TransitionSlot*>(vsp::test::child<QWidget>(d, QStringLiteral("editPhotoSection")));
    QVERIFY(section);
    // Counts strongly red, mostly opaque pixels in a grab of the section. The picture is filled
    // with (230, 20, 20), so any count above zero means the photo is drawn rather than its
    // placeholder.
    const auto reds = [section] {
        const QImage shot = section->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                n += p.alpha() > 60 && p.red() > 150 && p.green() < 100 ? 1 : 0;
            }
        }
        return n;
    };
    // The photo decodes slowly: the section comes in pictured with the placeholder, and shows the
    // photo as soon as it is there, before the motion ends.
    viewfixtures::PhotoThreadsHeld held;
    // With decoding held back, adding the picture must already start the section's transition.
    d.addImages({QUrl::fromLocalFile(source)});
    QVERIFY(section->isTransitioning());
    // The section's motion stands still half-way until the photo is there, however late the decoding
    // thread gets its turn on a loaded machine; the motion's own clock is not what is tested.
    auto* progress = section->findChild<vsp::SpringValue*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(progress);
    const QList<QAbstractAnimation*> motion = progress->findChildren<QAbstractAnimation*>();
    QVERIFY(!motion.isEmpty());
    // Each animation of the section's spring is paused at half its duration, so the motion stands
    // still whatever the machine's timing.
    for (QAbstractAnimation* animation : motion) {
        animation->pause();
        animation->setCurrentTime(animation->duration() / 2);
    }
    // Half-way, with decoding still held: no red yet.
    QCOMPARE(reds(), 0);
    held.release();
    // Once released, the photo shows while the section is still transitioning, which the paused
    // animations ensure.
    QTRY_VERIFY(reds() > 0);
    QVERIFY(section->isTransitioning());
    // After resuming and finishing, the transition has ended and the photo is still drawn.
    for (QAbstractAnimation* animation : motion) {
        animation->resume();
    }
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(!section->isTransitioning());
    QVERIFY(reds() > 0);
}

void EntryDetailViewTest::editPhotos_fitTheWindow_withoutAnEmptyBandAbove()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // A 1200 × 800 photo. Drawn at full width it would be taller than the strip allows, which the
    // check below confirms.
    const std::optional<QString> name = j.giveAPhoto(QSize(1200, 800));
    QVERIFY(name);
    d.startEditing();
    viewfixtures::finishAnimations(&j.window);
    QWidget* section = vsp::test::child<QWidget>(d, QStringLiteral("editPhotoSection"));
    auto* gallery = section->findChild<ImageGalleryView*>();
    QVERIFY(gallery);
    // Waits until the first thumbnail has loaded, then six rounds of layout requests let each
    // nesting level settle.
    QTRY_VERIFY(!gallery->thumbnailViews().isEmpty() && !gallery->thumbnailViews().first()->imageView()->isLoading());
    for (int round = 0; round < 6; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // A full-width photo is taller than the strip may be.
    QVERIFY(gallery->contentHeight() > section->height());

    // The whole section, its Images button included, shows in the window without scrolling the page.
    QWidget* photos = section->parentWidget();
    QScrollArea* page = nullptr;
    // The page is the scroll area whose content contains the photo section's parent.
    for (QScrollArea* area : d.findChildren<QScrollArea*>()) {
        if (area->widget()->isAncestorOf(photos)) {
            page = area;
        }
    }
    QVERIFY(page);
    // The section's bottom, mapped into the page's viewport, must be inside it, so the Images
    // button needs no scrolling. The message prints both values.
    const int bottom = photos->mapTo(page->viewport(), QPoint(0, photos->height())).y();
    QVERIFY2(bottom <= page->viewport()->height(),
             qPrintable(QStringLiteral("%1 below %2").arg(bottom).arg(page->viewport()->height())));
    // While the photos are cut, the editor above keeps no room beyond its least height.
    QWidget* editorArea = d.findChild<QWidget*>(QStringLiteral("detailEditorArea"));
    // While the photos are cut, the editor area stands exactly at its minimum height.
    QCOMPARE(editorArea->height(), editorArea->minimumHeight());

    // Without photos the section is its button alone, and the editor takes the room.
    d.m_editPage->removeImage(*name);
    viewfixtures::finishAnimations(&j.window);
    for (int round = 0; round < 6; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QCOMPARE(photos->height(), photos->sizeHint().height());
    QVERIFY(editorArea->height() > 2 * editorArea->minimumHeight());
}

void EntryDetailViewTest::readPhoto_afterLeavingEditingWithAColdCache_keepsItsHeight_data()
{
    QTest::addColumn<bool>("focus");
    QTest::newRow("Edit, Done") << false;
    QTest::newRow("focus mode on, off") << true;
}

void EntryDetailViewTest::readPhoto_afterLeavingEditingWithAColdCache_keepsItsHeight()
{
    QFETCH(bool, focus);
    Journal j;
    EntryDetailView& d = j.detail();
    const std::optional<QString> name = j.giveAPhoto(QSize(1200, 900));
    QVERIFY(name);
    // The read page's thumbnail heights once its photo has arrived and the page has laid out again.
    const auto settledHeights = [&d] {
        ImageGalleryView* gallery = nullptr;
        for (ImageGalleryView* g : d.findChildren<ImageGalleryView*>()) {
            gallery = g->isVisible() && !g->thumbnailViews().isEmpty() ? g : gallery;
        }
        if (!gallery) {
            return QList<int>{};
        }
        ImageThumbnail* thumb = gallery->thumbnailViews().first();
        if (!QTest::qWaitFor([thumb] { return !thumb->imageView()->isLoading(); })) {
            return QList<int>{};
        }
        // Each layout that holds the gallery settles in a round of its own.
        for (int round = 0; round < 6; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        // The place the thumbnail stands in is what shows of it.
        return QList<int>{thumb->parentWidget()->height(), thumb->height(), thumb->imageView()->height()};
    };
    const QList<int> before = settledHeights();
    QCOMPARE(before.size(), 3);
    // The read photo must be taller than 300 pixels, so the comparison is made against a real
    // picture height.
    QVERIFY(before[2] > 300);
    // Clearing the photo cache makes the edit or focus layout load its own thumbnail from scratch.
    vsp::photos::cache().clear();
    const QString path = *JournalStore::imageFilePath(j.a.id, *name);
    if (focus) {
        j.store.setFocusMode(true);
    } else {
        d.startEditing();
    }
    // The edit layout's own thumbnail fills the cache again before Done.
    (void)QTest::qWaitFor([&path] { return !vsp::photos::cachedThumbnail(path).isNull(); });
    if (focus) {
        j.store.setFocusMode(false);
    } else {
        d.saveEdits();
    }
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    // After leaving editing, the read page settles to the same three heights as before.
    QCOMPARE(settledHeights(), before);
}

void EntryDetailViewTest::hugeBody_firstPaintLaysOutItsStart_laterTheWholeHeight()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Paragraphs of a thousand characters, and one of short lines longer than a slice.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // 160 paragraphs, each a bold heading plus 27 repeats of a 36-character sentence, so 972
    // characters besides the heading. Paragraph 80 also holds 1000 short lines of 26 characters
    // each. The document is written as RTF, so the body is rich.
    for (int p = 0; p < 160; ++p) {
        cursor.insertText(QStringLiteral("Heading %1 ").arg(p), bold);
        cursor.insertText(QStringLiteral("one more quiet morning by the river ").repeated(27), QTextCharFormat());
        cursor.insertText(p == 80 ? QStringLiteral("\nshort line of a long list").repeated(1000) : QString());
        cursor.insertText(QStringLiteral("\n\n"));
    }
    JournalEntry huge = makeEntry(QStringLiteral("Huge"), document.toPlainText());
    huge.bodyRTF = vsp::rtf::writeRtf(document);
    // More than ten slices of text, so slicing certainly applies.
    QVERIFY(huge.body.size() > 10 * BodyTextView::kSliceCharacters);
    j.store.addEntry(huge);
    j.store.setSelectedEntryID(huge.id);
    BodyTextView* body = vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"));
    QVERIFY(body->isRich());
    // One layout pass and a synchronous repaint: by then only the start may be laid out, less than
    // a quarter of the characters.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    j.window.repaint();
    QVERIFY(body->laidOutCharacters() > 0);
    QVERIFY(body->laidOutCharacters() < body->characterCount() / 4);

    // The rest comes between frames.
    QVERIFY(layOutWhole(*body));
    settleLayouts();
    // A second body with an unlimited slice size lays everything out at once from the same content
    // and font sizes. The sliced body's final height must equal that body's height at the same
    // width.
    BodyTextView whole;
    whole.setSliceCharacters(std::numeric_limits<int>::max());
    AppSettings settings;
    whole.setContent(huge.body, huge.bodyRTF, huge.fontDesign, settings.readingFontSize(), settings.writingFontSize());
    QCOMPARE(body->height(), whole.heightForWidth(body->width()));
}

void EntryDetailViewTest::narrowWindow_readPage_prefersItsHeightAtTheWidthItHas()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // At the window's minimum size the body is narrower than 680 pixels.
    j.window.resize(j.window.minimumSize());
    settleLayouts();
    BodyTextView* body = vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"));
    QVERIFY(body->width() < 680);
    // The layouts ask the page's and the body's preferred heights on every change: at the width they
    // have, so a long body is not laid out again at the 680 pixels it is not shown at.
    const JournalEntry longer =
        makeEntry(QStringLiteral("Longer"), QStringLiteral("one more quiet morning by the river ").repeated(60));
    // A stand-alone body 300 wide: its sizeHint height must equal its height for 300, not its
    // height for 680.
    BodyTextView alone;
    alone.resize(300, 100);
    AppSettings settings;
    alone.setContent(longer.body, std::nullopt, longer.fontDesign, settings.readingFontSize(),
                     settings.writingFontSize());
    const int preferred = alone.sizeHint().height();
    QCOMPARE(preferred, alone.heightForWidth(300));
    j.store.addEntry(longer);
    j.store.setSelectedEntryID(longer.id);
    settleLayouts();
    // After switching to the long entry, the page's and the body's preferred heights equal their
    // heights for the widths they actually have.
    QWidget* page = scrollAreaOf(body)->widget();
    const int pagePreferred = page->sizeHint().height();
    QCOMPARE(pagePreferred, page->heightForWidth(page->width()));
    QCOMPARE(body->height(), body->heightForWidth(body->width()));
}

void EntryDetailViewTest::narrowWindow_keepsTheBodyInView_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("titleBreaks");
    // The first row has six tags, too wide for the narrow column. The second has a title whose
    // first word alone is wider than the column and must break.
    QTest::newRow("long tag row") << QStringLiteral("Tagged")
                                  << QStringList{QStringLiteral("morning"),  QStringLiteral("river"),
                                                 QStringLiteral("walking"),  QStringLiteral("coffee"),
                                                 QStringLiteral("thoughts"), QStringLiteral("family")}
                                  << false;
    QTest::newRow("title word wider than the column")
        << QStringLiteral("Incomprehensibilities everywhere") << QStringList{} << true;
}

void EntryDetailViewTest::narrowWindow_keepsTheBodyInView()
{
    QFETCH(QString, title);
    QFETCH(QStringList, tags);
    QFETCH(bool, titleBreaks);
    Journal j;
    j.window.resize(j.window.minimumSize());
    JournalEntry entry = makeEntry(title, QStringLiteral("one more quiet morning ").repeated(40));
    entry.tags = tags;
    j.store.addEntry(entry);
    j.store.setSelectedEntryID(entry.id);
    settleLayouts();
    BodyTextView* body = vsp::test::child<BodyTextView>(j.detail(), QStringLiteral("detailBodyText"));
    QScrollArea* area = scrollAreaOf(body);
    // The page, and the body on it, keep the width the window gives them.
    QCOMPARE(area->widget()->width(), area->viewport()->width());
    QVERIFY(body->mapTo(area->viewport(), QPoint(body->width(), 0)).x() <= area->viewport()->width());
    // The chips stay on one line past the column's edge.
    QList<GlassChipButton*> chips = body->parentWidget()->findChildren<GlassChipButton*>();
    chips.removeIf([](const QWidget* chip) { return !chip->isVisible(); });
    QCOMPARE(chips.size(), tags.size());
    if (!chips.isEmpty()) {
        QVERIFY(chips.last()->mapTo(area->viewport(), QPoint(chips.last()->width(), 0)).x()
                > area->viewport()->width());
        QVERIFY(
            std::all_of(chips.cbegin(), chips.cend(), [&](const QWidget* c) { return c->y() == chips.first()->y(); }));
    }
    // A title word wider than the column breaks at its edge: the title takes more lines than its words.
    const auto* shownTitle = vsp::test::child<QLabel>(j.detail(), QStringLiteral("detailTitle"));
    QVERIFY(shownTitle->mapTo(area->viewport(), QPoint(shownTitle->width(), 0)).x() <= area->viewport()->width());
    const QFontMetrics metrics(shownTitle->font());
    // For the long-word row, the first word is wider than the label's contents and the label is at
    // least three lines tall. For the tagged row neither holds.
    QCOMPARE(metrics.horizontalAdvance(title.section(u' ', 0, 0)) > shownTitle->contentsRect().width(), titleBreaks);
    QCOMPARE(shownTitle->contentsRect().height() >= 3 * metrics.height(), titleBreaks);
}

void EntryDetailViewTest::tallBody_scrolledToTheEnd_showsItsLastLine()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // Lines of one character: cheap to lay out, yet taller than the 524,287 pixels a layout gives an item
    // aligned within it, which a body of about a million characters reaches.
    JournalEntry tall = makeEntry(QStringLiteral("Tall"), QStringLiteral("x\n").repeated(20000) + u'z');
    j.store.addEntry(tall);
    j.store.setSelectedEntryID(tall.id);
    BodyTextView* body = vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(layOutWhole(*body));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The body ends up taller than QLAYOUTSIZE_MAX and still equals its height for its own width.
    QVERIFY(body->height() > QLAYOUTSIZE_MAX);
    QCOMPARE(body->height(), body->heightForWidth(body->width()));

    QScrollArea* area = scrollAreaOf(body);
    QVERIFY(area);
    // Scrolled to the bottom, the body's end must be inside the viewport; the message prints the
    // body's height.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // The body's last line sits inside the viewport, above the related entries below it.
    QVERIFY2(endInView(*area, *body), qPrintable(QString::number(body->height())));
}

void EntryDetailViewTest::longBody_scrolledToTheEnd_staysThereWhileItIsLaidOut()
{
    Journal j;
    EntryDetailView& d = j.detail();
    BodyTextView* body = vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"));
    // A 2000-character slice. The body, "il " 8000 times, then "WM " 8000 times and a full stop,
    // is 48001 characters on one line.
    body->setSliceCharacters(2000);
    // One line, narrow letters first and wide ones at the end: the first slice tells little of the rest.
    const JournalEntry giant = makeEntry(QStringLiteral("Wide end"), QStringLiteral("il ").repeated(8000)
                                                                         + QStringLiteral("WM ").repeated(8000) + u'.');
    j.store.addEntry(giant);
    j.store.setSelectedEntryID(giant.id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Only part of the body is laid out after the first pass.
    QVERIFY(body->laidOutCharacters() < body->characterCount());
    QScrollArea* area = scrollAreaOf(body);
    QVERIFY(area);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Scrolled to the maximum while the rest is not yet laid out. Every turn of the wait repaints
    // and requires the end to still be in view, so a jump away as the wide end is laid out fails.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QVERIFY(endInView(*area, *body));
    // As what is drawn and then the rest are laid out, the end stays where the user went.
    QVERIFY(layOutWhole(*body, [&] {
        area->viewport()->repaint();
        return endInView(*area, *body);
    }));
    QVERIFY(endInView(*area, *body));
}

void EntryDetailViewTest::oneParagraphGiant_readsAndEditsAsStored()
{
    Journal j;
    EntryDetailView& d = j.detail();
    // No line break at all, over two slices and two display blocks long: a pasted transcript.
    const qsizetype length =
        2 * std::max<qsizetype>(BodyTextView::kSliceCharacters, vsp::editor::kDisplayBlockCharacters);
    JournalEntry giant = makeEntry(QStringLiteral("Transcript"), vsp::test::oneLineOfSentences(length + 100));
    const QString text = giant.body.toString();
    QTextDocument written;
    written.setPlainText(text);
    giant.bodyRTF = vsp::rtf::writeRtf(written);
    j.store.addEntry(giant);
    j.store.setSelectedEntryID(giant.id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    BodyTextView* body = vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"));
    QVERIFY(body->isRich());
    // The read body reports one paragraph equal to the whole text, even though it is shown in
    // slices.
    QCOMPARE(body->paragraphTexts(), QStringList{text});
    // Read a slice at a time, in display blocks, the text as it is.
    const QString first = vsp::editor::plainTextOf(body->document());
    QVERIFY(first.size() < text.size() && first.size() <= length / 2 && text.startsWith(first));

    // Edited and left untouched, the entry keeps its stored body and RTF to the byte.
    d.startEditing();
    d.saveEdits();
    QCOMPARE(onDisk(giant.id)->body.toString(), text);
    QCOMPARE(onDisk(giant.id)->bodyRTF, giant.bodyRTF);

    // Words typed at the start of a display block land there in the body and in its RTF.
    d.startEditing();
    QTextEdit* view = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView();
    // Position where block 2 of the editor's document begins, meaning the start of the third
    // display block of the one long paragraph.
    const int at = view->document()->findBlockByNumber(2).position();
    QTextCursor caret = view->textCursor();
    caret.setPosition(at);
    view->setTextCursor(caret);
    QTest::keyClicks(view, QStringLiteral("Typed here. "));
    d.saveEdits();
    QString expected = text;
    // Two display breaks before it, which stand for nothing.
    expected.insert(at - 2, QStringLiteral("Typed here. "));
    // The saved body and the reread RTF both hold the typed words at that place, and the RTF still
    // has a single block.
    QCOMPARE(onDisk(giant.id)->body.toString(), expected);
    QTextDocument reread;
    QVERIFY(vsp::rtf::readRtf(*onDisk(giant.id)->bodyRTF, reread));
    QCOMPARE(reread.blockCount(), 1);
    QCOMPARE(vsp::editor::plainTextOf(reread), expected);
}

void EntryDetailViewTest::storedTab_drawsAsAGap_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("rich");
    QTest::newRow("read, plain") << false << false;
    QTest::newRow("read, rich") << false << true;
    QTest::newRow("edit, plain") << true << false;
    QTest::newRow("edit, rich") << true << true;
}

void EntryDetailViewTest::storedTab_drawsAsAGap()
{
    QFETCH(bool, editing);
    QFETCH(bool, rich);
    Journal j;
    EntryDetailView& d = j.detail();
    // "a\tb" is stored either plain or with RTF made from the same text, and is then shown in the
    // read or the edit layout.
    JournalEntry tabbed = makeEntry(QStringLiteral("Tabbed"), QStringLiteral("a\tb"));
    if (rich) {
        QTextDocument document;
        document.setPlainText(tabbed.body);
        tabbed.bodyRTF = vsp::rtf::writeRtf(document);
    }
    j.store.addEntry(tabbed);
    j.store.setSelectedEntryID(tabbed.id);
    if (editing) {
        d.startEditing();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QTextDocument& document =
        editing ? *vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView()->document()
                : vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"))->document();
    QCOMPARE(document.firstBlock().text(), QStringLiteral("a\tb"));
    (void)document.size();
    const QTextLine line = document.firstBlock().layout()->lineAt(0);
    QVERIFY(line.isValid());
    // Out to the next tab stop: wider than two spaces, where a tab drawn as nothing or as one glyph is not.
    const qreal gap = line.cursorToX(2) - line.cursorToX(1);
    // Measured against one space in the document's default font. For example, a 4-pixel space
    // needs a gap wider than 8.
    const qreal space = QFontMetricsF(document.defaultFont()).horizontalAdvance(u' ');
    QVERIFY2(gap > 2 * space, qPrintable(QStringLiteral("%1 against a space of %2").arg(gap).arg(space)));
}

void EntryDetailViewTest::imageDrop_onlyWhileEditing_onlyReadableImages()
{
    Journal j;
    EntryDetailView& d = j.detail();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = vsp::test::testHome() + QStringLiteral("/blue.png");
    QVERIFY(image.save(picture));
    const QString text = vsp::test::testHome() + QStringLiteral("/notes.png");
    QFile fake(text);
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("not an image at all");
    fake.close();
    QMimeData mime;
    // Three URLs: the text file under a png name, a real picture and a remote address. Only the
    // local, readable picture is acceptable.
    mime.setUrls(
        {QUrl::fromLocalFile(text), QUrl::fromLocalFile(picture), QUrl(QStringLiteral("https://example.org/x.png"))});
    QCOMPARE(EntryDetailView::acceptableImageFiles(&mime), QStringList{picture});
    // takeDrop reports whether the drop was taken. While reading it is refused and nothing reaches
    // the session.
    auto drop = [&] { return d.takeDrop(&mime); };
    QVERIFY(!drop());
    QVERIFY(d.m_session->copies().imageFilenames.isEmpty());
    d.startEditing();
    QVERIFY(drop());
    QCOMPARE(d.m_session->copies().imageFilenames.size(), 1);
    d.saveEdits();
    // After the commit, the stored image list equals the session's copies.
    QCOMPARE(onDisk(j.a.id)->imageFilenames, d.m_session->copies().imageFilenames);
}

void EntryDetailViewTest::editLayout_tabLeavesBodyForAttachments_ctrlTabTypesTab()
{
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    // Focus changes by key only within the active window, so the window is activated and the test
    // waits.
    QApplication::setActiveWindow(&j.window);
    QVERIFY(QTest::qWaitForWindowActive(&j.window));
    QWidget* body = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView();
    body->setFocus(Qt::MouseFocusReason);
    // Ctrl+End puts the cursor at the body's end, and the Tab after it must leave the text
    // unchanged.
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    // Tab leaves the text for what lies below it (the photos' button), not for the fields above.
    QTest::keyClick(body, Qt::Key_Tab);
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(),
             QStringLiteral("first body"));
    QVERIFY2(qobject_cast<ImagePickerButton*>(QApplication::focusWidget()),
             qPrintable(viewfixtures::describe(QApplication::focusWidget())));
    // Shift+Tab comes back to the body, and Ctrl+Tab then types a tab character there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(body->hasFocus());
    QTest::keyClick(body, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(),
             QStringLiteral("first body\t"));
    // Round the window from the body: the column's fields from the top (the title, the tag's cross, the
    // tag field, the format bar), and the body again after the format bar.
    const QList<QWidget*> chain = viewfixtures::tabChain(&j.window);
    const auto at = [&chain](const QString& name) {
        for (qsizetype i = 0; i < chain.size(); ++i) {
            if (chain[i]->objectName() == name || viewfixtures::accessibleName(chain[i]) == name) {
                return int(i);
            }
        }
        return -1;
    };
    // Expected order: the expiration toggle, the title field, walk's remove cross, the tag field,
    // then the size-26 format button. The chain ends on the mono design button.
    QVERIFY(at(QStringLiteral("Add expiration")) >= 0);
    QVERIFY(at(QStringLiteral("Add expiration")) < at(QStringLiteral("detailTitleField")));
    QVERIFY(at(QStringLiteral("detailTitleField")) < at(QStringLiteral("Remove tag walk")));
    QVERIFY(at(QStringLiteral("Remove tag walk")) < at(QStringLiteral("detailTagField")));
    QVERIFY(at(QStringLiteral("detailTagField")) < at(QStringLiteral("format:size:26")));
    QCOMPARE(chain.last()->objectName(), QStringLiteral("design:mono"));
    // The frameless fields Tab reaches show the ring.
    for (const QString& name : {QStringLiteral("detailTitleField"), QStringLiteral("detailTagField")}) {
        chain.at(at(name))->setFocus(Qt::TabFocusReason);
        QVERIFY2(vsp::shownFocusRing(), qPrintable(name));
    }
}

void EntryDetailViewTest::ctrlBackspaceInATextField_deletesAWord_notTheEntry()
{
    Journal j;
    EntryDetailView& d = j.detail();
    int asked = 0;
    // Counts questions and refuses each one. A triggered Delete is therefore detected without
    // deleting anything.
    d.setConfirmation([&](const QString&) {
        ++asked;
        return false;
    });
    // The menu's command, as the application installs it.
    QAction remove(QStringLiteral("Delete Entry"), &j.window);
    remove.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    j.window.addAction(&remove);
    QObject::connect(&remove, &QAction::triggered, [] { Q_EMIT AppNotifications::instance().VspRequestDelete(); });
    d.startEditing();
    j.window.activateWindow();
    QLineEdit* title = vsp::test::child<QLineEdit>(d, QStringLiteral("detailTitleField"));
    title->setFocus();
    title->setText(QStringLiteral("Alpha beta"));
    title->end(false);
    // In the title field it deletes the previous word: "Alpha beta" becomes "Alpha ".
    QTest::keyClick(title, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(title->text(), QStringLiteral("Alpha "));
    QWidget* body = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView();
    body->setFocus();
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    // In the body, at its end, it removes "body" from "first body", and no delete question has
    // been asked.
    QTest::keyClick(body, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(),
             QStringLiteral("first "));
    QCOMPARE(asked, 0);
    d.saveEdits();
    // After saving, the same keys on the toolbar reach the window's command: one question is
    // asked.
    vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar"))->setFocus();
    QTest::keyClick(vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar")), Qt::Key_Backspace,
                    Qt::ControlModifier);
    QCOMPARE(asked, 1);
}

void EntryDetailViewTest::ctrlEInATextField_whileEditing_savesTheEdits_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("body") << QStringLiteral("body");
    QTest::newRow("tag field") << QStringLiteral("detailTagField");
}

void EntryDetailViewTest::ctrlEInATextField_whileEditing_savesTheEdits()
{
    // Only where the text fields take Ctrl+E for the end of the line (X11's keys) can they swallow it.
    if (!QKeySequence::keyBindings(QKeySequence::MoveToEndOfLine).contains(QKeySequence(Qt::CTRL | Qt::Key_E))) {
        QSKIP("Ctrl+E moves to the end of the line only with X11's keys (run on Xvfb)");
    }
    QFETCH(QString, field);
    Journal j;
    EntryDetailView& d = j.detail();
    // The menu's command, as the application installs it.
    QAction edit(QStringLiteral("Edit Entry"), &j.window);
    edit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    j.window.addAction(&edit);
    // The window's Ctrl+E shortcut sends the toggle-edit notification.
    QObject::connect(&edit, &QAction::triggered, [] { Q_EMIT AppNotifications::instance().VspToggleEdit(); });
    d.startEditing();
    j.window.activateWindow();
    // A window's shortcuts answer only while it is the active one.
    QVERIFY(QTest::qWaitForWindowActive(&j.window));
    j.typeBody(QStringLiteral("typed "));
    QWidget* target = field == u"body" ? static_cast<QWidget*>(
                          vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView())
                                       : vsp::test::child<QLineEdit>(d, field);
    target->setFocus();
    // Ctrl+E pressed in the body or in the tag field must still reach that shortcut: editing ends
    // and the typed body is stored.
    QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!d.isEditing());
    const auto stored = onDisk(j.a.id);
    QVERIFY(stored);
    QCOMPARE(stored->body, QStringLiteral("typed first body"));
}

void EntryDetailViewTest::readPage_givesItsTextToAScreenReader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("nextLine");
    // Title row: at offset 2 both the word and the line are "Alpha", and no line follows.
    QTest::newRow("title") << QStringLiteral("detailTitle") << QAccessible::StaticText << QStringLiteral("Alpha") << 2
                           << QStringLiteral("Alpha") << QStringLiteral("Alpha") << QString();
    // The paragraphs as shown, one a line; a line break inside one stays.
    const QString body = QStringLiteral("Morning walk by the river.\nCold wind\nTea at dusk");
    // Offset 9 falls in "walk". Its line includes the trailing newline, and the next line is "Cold
    // wind" with its newline.
    QTest::newRow("body, first line") << QStringLiteral("detailBodyText") << QAccessible::EditableText << body << 9
                                      << QStringLiteral("walk") << QStringLiteral("Morning walk by the river.\n")
                                      << QStringLiteral("Cold wind\n");
    // The body is 48 characters long, so offset 46 is the s of "dusk" on the last line, after
    // which nothing follows.
    QTest::newRow("body, last line") << QStringLiteral("detailBodyText") << QAccessible::EditableText << body
                                     << int(body.size()) - 2 << QStringLiteral("dusk") << QStringLiteral("Tea at dusk")
                                     << QString();
}

void EntryDetailViewTest::readPage_givesItsTextToAScreenReader()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QString, word);
    QFETCH(QString, line);
    QFETCH(QString, nextLine);
    Journal j;
    JournalEntry a = *j.store.entry(j.a.id);
    // The stored body has a blank line between "Cold wind" and "Tea at dusk", which the reader's
    // text leaves out.
    a.body = QStringLiteral("Morning walk by the river.\nCold wind\n\nTea at dusk");
    j.store.updateEntry(a);
    QCOMPARE(j.detail().entry().body.toString(), a.body.toString());

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(vsp::test::child<QWidget>(j.detail(), name));
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QVERIFY(iface->state().readOnly);
    QAccessibleTextInterface* reader = iface->textInterface();
    QVERIFY(reader);
    QCOMPARE(reader->text(0, reader->characterCount()), text);
    int start = -1;
    int end = -1;
    // Each boundary query must return the same text as the slice between its reported start and
    // end.
    QCOMPARE(reader->textAtOffset(offset, QAccessible::WordBoundary, &start, &end), word);
    QCOMPARE(text.mid(start, end - start), word);
    QCOMPARE(reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), line);
    QCOMPARE(text.mid(start, end - start), line);
    QCOMPARE(reader->textAfterOffset(offset, QAccessible::LineBoundary, &start, &end), nextLine);

    // Under the lock neither the interface nor its text interface held from before gives a word.
    j.lock();
    QVERIFY(!iface->textInterface());
    QCOMPARE(iface->text(QAccessible::Name), QString());
    QCOMPARE(reader->characterCount(), 0);
    QCOMPARE(reader->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString());
}

void EntryDetailViewTest::click_takesTheKeysToTheFieldClicked_data()
{
    QTest::addColumn<bool>("focusMode");
    QTest::addColumn<bool>("fromFormatButton");
    QTest::newRow("column, from the title") << false << false;
    QTest::newRow("column, from a format button") << false << true;
    QTest::newRow("focus mode, from the title") << true << false;
    QTest::newRow("focus mode, from a format button") << true << true;
}

void EntryDetailViewTest::click_takesTheKeysToTheFieldClicked()
{
    QFETCH(bool, focusMode);
    QFETCH(bool, fromFormatButton);
    Journal j;
    EntryDetailView& d = j.detail();
    if (focusMode) {
        j.store.setFocusMode(true);
    } else {
        d.startEditing();
    }
    QApplication::setActiveWindow(&j.window);
    QVERIFY(QTest::qWaitForWindowActive(&j.window));
    settleLayouts();
    auto* title = vsp::test::child<QLineEdit>(d, focusMode ? QStringLiteral("detailFocusTitleField")
                                                           : QStringLiteral("detailTitleField"));
    auto* editor = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"));
    QWidget* body = editor->textView();
    if (fromFormatButton) {
        const QList<FormatBar*> bars = d.findChildren<FormatBar*>();
        const auto shown = std::find_if(bars.begin(), bars.end(), [](FormatBar* bar) { return bar->isVisible(); });
        QVERIFY(shown != bars.end());
        // Keyboard focus starts on the last focusable control of the visible format bar, or on the
        // title, and never on the body.
        vsp::lastFocusable(*shown)->setFocus(Qt::TabFocusReason);
    } else {
        title->setFocus(Qt::TabFocusReason);
    }
    QVERIFY(QApplication::focusWidget() != body);

    // What is typed next goes where the user clicked, through whatever has the keyboard.
    const auto type = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    // A click near the start of the body's viewport must move the keyboard there: "xy" lands in
    // the body and the title stays "Alpha".
    QTest::mouseClick(editor->textView()->viewport(), Qt::LeftButton, {}, QPoint(30, 12));
    type(QStringLiteral("xy"));
    QVERIFY2(QApplication::focusWidget() == body, qPrintable(viewfixtures::describe(QApplication::focusWidget())));
    QVERIFY(editor->plainText().contains(QStringLiteral("xy")));
    QCOMPARE(title->text(), QStringLiteral("Alpha"));
    // A click near the title's right end then sends "zw" after "Alpha".
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(title->width() - 4, title->height() / 2));
    type(QStringLiteral("zw"));
    QCOMPARE(title->text(), QStringLiteral("Alphazw"));
}

void EntryDetailViewTest::windowClosing_andTeardown_commit()
{
    {
        Journal j;
        j.detail().startEditing();
        j.typeTitle(QStringLiteral(" closed"));
        // Closing the window commits the typed title.
        j.window.close();
        QCOMPARE(j.storedTitle(j.a.id), QStringLiteral("Alpha closed"));
    }
    QUuid shownID;
    {
        // A shown window destroyed with a tag left in the field.
        Journal j;
        shownID = j.a.id;
        j.detail().startEditing();
        QTest::keyClicks(vsp::test::child<EditableTagsView>(j.detail(), QStringLiteral("detailTags"))->tagField(),
                         QStringLiteral("left"));
    }
    // Destroying the Journal, and the window with it, commits the tag "left" after walk.
    QCOMPARE(onDisk(shownID)->tags, (QStringList{QStringLiteral("walk"), QStringLiteral("left")}));
    // A fresh store reads the journal the blocks above wrote. A detail built directly on it and
    // destroyed at the end of its block must commit too.
    JournalStore store(fixtures::fixtureClock().function());
    MoodStore moods;
    const JournalEntry stored = *store.entry(store.entries().first().id);
    {
        EntryDetailView detail(store, moods, stored);
        detail.startEditing();
        vsp::test::child<QLineEdit>(detail, QStringLiteral("detailTitleField"))->setText(QString());
        QTest::keyClicks(vsp::test::child<QLineEdit>(detail, QStringLiteral("detailTitleField")),
                         QStringLiteral("Torn down"));
    }
    QCOMPARE(onDisk(stored.id)->title, QStringLiteral("Torn down"));
}

void EntryDetailViewTest::readLayout_showsPiecesOfTheStoredEntry()
{
    Journal j;
    EntryDetailView& d = j.detail();
    QCOMPARE(vsp::test::child<QLabel>(d, QStringLiteral("detailTitle"))->text(), QStringLiteral("Alpha"));
    // "first body" is two words, and the status line shows "~1 min" for it.
    QVERIFY(vsp::test::child<vsp::detail::StatusLineView>(d, QStringLiteral("detailStatus"))
                ->text()
                .contains(QStringLiteral("2 words")));
    QVERIFY(vsp::test::child<vsp::detail::StatusLineView>(d, QStringLiteral("detailStatus"))
                ->text()
                .contains(QStringLiteral("~1 min")));
    // With no expiry the badge is hidden. The tags row shows #walk, and clicking it sets the
    // store's selected tag.
    QVERIFY(!vsp::test::child<vsp::detail::ExpirationBadge>(d, QStringLiteral("expirationBadge"))->isVisibleTo(&d));
    QVERIFY(vsp::test::child<QWidget>(d, QStringLiteral("detailReadTags"))->isVisibleTo(&d));
    auto* chip = vsp::test::child<QWidget>(d, QStringLiteral("detailReadTags"))->findChild<GlassChipButton*>();
    QCOMPARE(chip->text(), QStringLiteral("#walk"));
    chip->click();
    QCOMPARE(j.store.selectedTag(), std::optional<QString>(QStringLiteral("walk")));
    // In focus mode without editing the tags, status line and related entries leave.
    QCOMPARE(vsp::test::child<BodyTextView>(d, QStringLiteral("detailBodyText"))->paragraphTexts(),
             QStringList{QStringLiteral("first body")});

    // A favourite leaves photos, voice notes (a playing one plays on) and tags in their widgets.
    JournalEntry withMedia = *j.store.entry(j.a.id);
    withMedia.imageFilenames = {QStringLiteral("a.jpg")};
    withMedia.audioClips = {AudioClip{QUuid::createUuid(), QStringLiteral("a.m4a"), 3, QString()}};
    j.store.updateEntry(withMedia);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QPointer<QWidget>> shown = {
        d.findChild<ImageGalleryView*>(), d.findChild<AudioClipsView*>(),
        vsp::test::child<QWidget>(d, QStringLiteral("detailReadTags"))->findChild<GlassChipButton*>()};
    QVERIFY(!shown.contains(nullptr));
    // Toggling favourite and flushing again must leave all three widgets alive: they are kept, not
    // rebuilt.
    j.store.toggleFavorite(*j.store.entry(j.a.id));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown.contains(nullptr));
}

void EntryDetailViewTest::editUnderMotion_savesAtOnce_keepsTypedText_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::newRow("motion") << false;
    QTest::newRow("reduced motion") << true;
}

void EntryDetailViewTest::editUnderMotion_savesAtOnce_keepsTypedText()
{
    QFETCH(bool, reduced);
    Journal j;
    EntryDetailView& d = j.detail();
    vsp::setAnimationsEnabled(true);
    vsp::setMotionReduced(reduced);
    auto* edit = vsp::test::child<GlassChipButton>(d, QStringLiteral("editButton"));
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(d.layout(), EntryDetailView::Layout::Edit);
    // With motion, starting an edit creates a page transition and the button changes its look.
    // Reduced motion does neither.
    QCOMPARE(!d.m_pageTransition.isNull(), !reduced);
    QCOMPARE(edit->isChangingLook(), !reduced);
    // Typed while the layouts still cross-fade: the words go into the field under the picture.
    j.typeTitle(QStringLiteral(" typed"));
    // Into focus mode while that still moves: the window's columns carry the old layout's picture away.
    j.store.setFocusMode(true);
    QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
    QVERIFY(!d.takeFocusChange());
    j.typeTitle(QStringLiteral(" more"));
    j.store.setFocusMode(false);
    QCOMPARE(j.storedTitle(j.a.id), QStringLiteral("Alpha typed more"));
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    // Edit, type "!", then Done at once. The commit happens on the click, before any animation has
    // run.
    QTest::mouseClick(edit, Qt::LeftButton);
    j.typeTitle(QStringLiteral("!"));
    QTest::mouseClick(edit, Qt::LeftButton);
    // Saved before anything has moved.
    QCOMPARE(j.storedTitle(j.a.id), QStringLiteral("Alpha typed more!"));
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    // Once the animations finish, the transition is gone and the button reads "Edit" again.
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(d.m_pageTransition.isNull());
    QVERIFY(!edit->isChangingLook());
    QCOMPARE(edit->text(), QStringLiteral("Edit"));
    QCOMPARE(vsp::test::child<QLabel>(d, QStringLiteral("detailTitle"))->text(), QStringLiteral("Alpha typed more!"));
    // A change that leaves the layout as it is starts no motion.
    d.setEntry(*j.store.entry(j.a.id));
    QVERIFY(d.m_pageTransition.isNull());
}

void EntryDetailViewTest::focusModeUnderMotion_partsMoveWithTheirOwnSprings_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("columnsMove");
    QTest::addColumn<QList<double>>("springs"); // toolbar, overlay, page out, page in: response, damping
    // Each springs list holds four pairs in order: toolbar out, overlay out, page out, page in. In
    // the toolbar row, for example, the page leaves with response 0.45 and damping 0.82 and
    // arrives with 0.3 and 1.
    QTest::newRow("toolbar, reading") << "toolbar" << false << true
                                      << QList<double>{0.4, 1, 0.4, 1, 0.45, 0.82, 0.3, 1};
    QTest::newRow("menu, editing, detail alone")
        << "menu on" << true << false << QList<double>{0.35, 1, 0.35, 1, 0.35, 1, 0.3, 1};
    QTest::newRow("overlay done") << "overlay" << true << true
                                  << QList<double>{0.35, 0.78, 0.35, 0.78, 0.3, 1, 0.25, 1};
    QTest::newRow("menu off, detail alone")
        << "menu off" << true << false << QList<double>{0.35, 1, 0.35, 1, 0.3, 1, 0.25, 1};
}

void EntryDetailViewTest::focusModeUnderMotion_partsMoveWithTheirOwnSprings()
{
    QFETCH(QString, trigger);
    QFETCH(bool, editing);
    QFETCH(bool, columnsMove);
    QFETCH(QList<double>, springs);
    Journal j;
    EntryDetailView& d = j.detail();
    ContentView& content = *j.window.contentView();
    // With only the detail column visible the columns do not move, so the detail runs its own
    // focus transition instead of the content view's column transition.
    if (!columnsMove) {
        vsp::test::child<ColumnVisibilityHolder>(content, QStringLiteral("columnVisibility"))
            ->setVisibility(ColumnVisibilityHolder::Visibility::DetailOnly);
    }
    if (editing) {
        d.startEditing();
    }
    // The opposite state is set first, without motion, and the change is then triggered under
    // motion. The rows that leave focus mode therefore start inside it.
    const bool leaving = trigger == u"overlay" || trigger == u"menu off";
    j.store.setFocusMode(leaving);
    viewfixtures::finishAnimations(&j.window);
    vsp::setAnimationsEnabled(true);
    if (trigger == u"toolbar") {
        vsp::test::child<vsp::GlassButton>(d, QStringLiteral("focusButton"))->click();
    } else if (trigger == u"overlay") {
        vsp::test::child<QAbstractButton>(d, QStringLiteral("focusDone"))->click();
    } else {
        j.store.setFocusMode(!leaving);
    }
    // The store has the change and the layout stands at once; the parts move over it.
    QCOMPARE(d.layout(), leaving ? EntryDetailView::Layout::Read : EntryDetailView::Layout::Focus);
    QCOMPARE(!content.m_columnTransition.isNull(), columnsMove);
    QCOMPARE(!d.m_focusTransition.isNull(), !columnsMove);
    // Painted by whichever shows it: with the columns, the window carries it on its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto motion = d.m_lastFocusChange.lock();
    QVERIFY(motion);
    using Part = vsp::detail::FocusChangeMotion::Part;
    const QList<vsp::Spring> expected{
        {springs[0], springs[1]}, {springs[2], springs[3]}, {springs[4], springs[5]}, {springs[6], springs[7]}};
    const QList<vsp::Spring> actual{motion->outSpring(Part::Toolbar), motion->outSpring(Part::Overlay),
                                    motion->outSpring(Part::Page), motion->inSpring(Part::Page)};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].response, expected[i].response);
        QCOMPARE(actual[i].dampingFraction, expected[i].dampingFraction);
    }
    // Midway the layout that goes and the one that comes each stand where their own spring has them.
    QTRY_VERIFY(columnsMove ? content.m_columnTransition->isMoving() : d.m_focusTransition->isMoving());
    // At 150 ms the page's old and new opacities do not add up to one, which shows each follows
    // its own spring.
    QVERIFY(motion->oldOpacity(Part::Page, 150) != 1.0 - motion->newOpacity(Part::Page, 150));
    // The local reference is dropped before finishing, so afterwards the weak pointer must be
    // empty as well.
    motion.reset();
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(content.m_columnTransition.isNull());
    QVERIFY(d.m_focusTransition.isNull());
    QVERIFY(!d.m_lastFocusChange.lock());
    QCOMPARE(vsp::test::child<DetailToolbar>(d, QStringLiteral("detailToolbar"))->isVisible(), leaving);
    QCOMPARE(vsp::test::child<vsp::detail::FocusOverlay>(d, QStringLiteral("focusOverlay"))->isVisible(), !leaving);
}

void EntryDetailViewTest::floatingBar_sitsAboveTheSelection_elseWhereItsLayoutSays_data()
{
    QTest::addColumn<bool>("focus");
    QTest::addColumn<int>("line");
    QTest::newRow("column, first line") << false << 0;
    QTest::newRow("column, third line") << false << 2;
    QTest::newRow("focus mode, first line") << true << 0;
    QTest::newRow("focus mode, third line") << true << 2;
}

void EntryDetailViewTest::floatingBar_sitsAboveTheSelection_elseWhereItsLayoutSays()
{
    QFETCH(bool, focus);
    QFETCH(int, line);
    Journal j;
    EntryDetailView& d = j.detail();
    JournalEntry lines =
        makeEntry(QStringLiteral("Lines"), QStringLiteral("one two\nthree four\nfive six\nseven eight"));
    j.store.addEntry(lines);
    j.store.setSelectedEntryID(lines.id);
    d.startEditing();
    j.store.setFocusMode(focus);
    viewfixtures::finishAnimations(&j.window);
    QTextEdit* view = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView();
    view->setFocus();
    // Selects the first word of the chosen line.
    QTextCursor cursor(view->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    FloatingFormatBar* bar = vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"));
    QTRY_VERIFY(bar->isVisible());
    viewfixtures::finishAnimations(&j.window);
    // The selected line's vertical span in the bar's host.
    const QRect r = view->cursorRect(QTextCursor(view->document()->findBlockByNumber(line)));
    const int top = view->viewport()->mapTo(bar->parentWidget(), r.topLeft()).y();
    const int bottom = top + r.height();
    const int glassTop = bar->anchor().y();
    const int glassBottom = glassTop + bar->glassHeight();
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    const QString where = QStringLiteral("glass %1-%2, line %3-%4").arg(glassTop).arg(glassBottom).arg(top).arg(bottom);
    // Worked example: a line top at 50 with 40-pixel glass gives 50 − 8 − 40 = 2, which is at
    // least 0, so the bar must sit above the line.
    if (top - 8 - bar->glassHeight() >= 0) {
        // With room above, 8 pixels above the selection, by the glass's real height.
        QVERIFY2(near(glassBottom, top - 8), qPrintable(where));
    } else if (focus) {
        // Focus mode (as New Entry): 8 pixels below the selection.
        QVERIFY2(near(glassTop, bottom + 8), qPrintable(where));
    } else {
        // The column: at the top, over the text.
        QVERIFY2(glassTop == 0, qPrintable(where));
    }
    // The first line never has room above it, and the third line always does in this window.
    QCOMPARE(line == 0, top - 8 - bar->glassHeight() < 0);
}

void EntryDetailViewTest::floatingBar_columnScalesItsWayOut_focusTakesItAtOnce_data()
{
    QTest::addColumn<bool>("focus");
    QTest::newRow("column") << false;
    QTest::newRow("focus mode") << true;
}

void EntryDetailViewTest::floatingBar_columnScalesItsWayOut_focusTakesItAtOnce()
{
    QFETCH(bool, focus);
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    j.store.setFocusMode(focus);
    viewfixtures::finishAnimations(&j.window);
    vsp::setAnimationsEnabled(true);
    QTextEdit* view = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView();
    view->setFocus();
    const auto select = [view](int from, int to) {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    };
    select(0, 5);
    QTRY_VERIFY(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->isVisible());
    // In the column the bar scales in, below 1 at first. In focus mode it shows at full scale at
    // once.
    QCOMPARE(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->hostScale() < 1.0, !focus);
    viewfixtures::finishAnimations(&j.window);
    QCOMPARE(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->hostScale(), 1.0);
    // A collapsed selection dismisses the bar. Focus mode hides it at once; the column first
    // scales it down and then hides it.
    select(3, 3);
    QTRY_VERIFY(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->isLeaving()
                || vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->isHidden());
    QCOMPARE(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->isHidden(), focus);
    if (!focus) {
        QTRY_VERIFY(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->hostScale() < 1.0);
        viewfixtures::finishAnimations(&j.window);
        QVERIFY(vsp::test::child<FloatingFormatBar>(d, QStringLiteral("floatingFormatBar"))->isHidden());
    }
}

void EntryDetailViewTest::picturedLook_pieceComesDownFromTheTopEdge_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("pieceTop"); // -1: out of sight
    QTest::addColumn<bool>("pieceOnly");
    QTest::newRow("above the edge") << 0.0 << -1 << false;
    // pieceTop is where the piece stands at that progress: 40 − 60 × (1 − progress). Progress 0.5
    // gives 10, and 0 gives −20, which is out of sight.
    QTest::newRow("halfway") << 0.5 << 10 << false;
    QTest::newRow("in place") << 1.0 << 40 << false;
    // Only the piece pictured, for a layout that paints itself beneath.
    QTest::newRow("piece only, halfway") << 0.5 << 10 << true;
    QTest::newRow("piece only, in place") << 1.0 << 40 << true;
}

void EntryDetailViewTest::picturedLook_pieceComesDownFromTheTopEdge()
{
    // A format bar 20 high standing 40 below the layout's top travels its whole reach, 60, above it.
    QFETCH(double, progress);
    QFETCH(int, pieceTop);
    QFETCH(bool, pieceOnly);
    QWidget page;
    page.resize(100, 100);
    auto* piece = new QWidget(&page);
    piece->setGeometry(10, 40, 30, 20);
    piece->setStyleSheet(QStringLiteral("background: red;"));
    piece->setAttribute(Qt::WA_StyledBackground);
    page.show();
    // pieceOf pictures only the piece; of pictures the whole page with the piece in it.
    const auto look = pieceOnly ? vsp::detail::PicturedLook::pieceOf(&page, piece->geometry())
                                : vsp::detail::PicturedLook::of(&page, piece->geometry());
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        look.paint(p, QPointF(0, 0), 1.0, progress);
    }
    // Samples column 20 at rows 5, 15, 45 and 55. At progress 0.5 only row 15 lies in the piece's
    // span of 10 to 29; at 1.0 rows 45 and 55 do.
    for (const int y : {5, 15, 45, 55}) {
        const bool red = pieceTop >= 0 && y >= pieceTop && y < pieceTop + 20;
        QCOMPARE(frame.pixelColor(20, y) == QColor(Qt::red), red);
    }
}

namespace {

/// A page in one colour that counts its paints.
class CountedPage final : public QWidget {
public:
    using QWidget::QWidget;
    // Incremented on each paint. Comparing counts proves a picture was copied, not painted again.
    int paints = 0;

    // Changing it and calling update makes later paints use the new colour.
    QColor colour = Qt::blue;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

} // namespace

void EntryDetailViewTest::picturedLookShown_copiesTheFrameWithoutPainting_data()
{
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("withPiece");
    QTest::newRow("as shown") << false << false;
    QTest::newRow("piece travels apart") << false << true;
    // A picture of the frame would hold the widget over it: there is none.
    QTest::newRow("under another widget") << true << false;
}

void EntryDetailViewTest::picturedLookShown_copiesTheFrameWithoutPainting()
{
    QFETCH(bool, covered);
    QFETCH(bool, withPiece);
    QWidget window;
    window.resize(200, 160);
    auto* page = new CountedPage(&window);
    page->setGeometry(20, 30, 100, 100);
    auto* piece = new QWidget(page);
    piece->setGeometry(10, 40, 30, 20);
    piece->setStyleSheet(QStringLiteral("background: red;"));
    piece->setAttribute(Qt::WA_StyledBackground);
    auto* above = new QWidget(&window);
    above->setGeometry(100, 0, 50, 50);
    // The widget sits over part of the page and is shown only in the covered row.
    above->setVisible(covered);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(page->paints > 0);
    const int paints = page->paints;
    const auto look =
        vsp::detail::PicturedLook::shownOf(page, withPiece ? std::optional<QRect>(piece->geometry()) : std::nullopt);
    // When covered, shownOf gives a null look.
    QCOMPARE(look.isNull(), covered);
    if (covered) {
        return;
    }
    // Only a travelling piece is painted afresh, over transparency.
    QCOMPARE(page->paints, paints + (withPiece ? 1 : 0));
    QVERIFY(look.opaque);
    // at is the page's position in its parent. rest has the page's size in device-independent
    // pixels.
    QCOMPARE(look.at, page->pos());
    QCOMPARE(look.rest.size() / look.rest.devicePixelRatio(), page->size());
    const QImage rest = look.rest.toImage();
    const qreal dpr = look.rest.devicePixelRatio();
    // Pixels are read at coordinates scaled by the device pixel ratio.
    const auto at = [&](int x, int y) { return rest.pixelColor(QPoint(x, y) * dpr); };
    QCOMPARE(at(5, 5), QColor(Qt::blue));
    // The piece's place in the picture: the frame's red, or a hole with the piece pictured apart.
    QCOMPARE(at(20, 50), withPiece ? QColor(Qt::transparent) : QColor(Qt::red));
    QCOMPARE(look.piece.isNull(), !withPiece);
    if (withPiece) {
        QCOMPARE(look.pieceRect, piece->geometry());
        QCOMPARE(look.piece.toImage().pixelColor(QPoint(5, 5) * dpr), QColor(Qt::red));
    }
}

void EntryDetailViewTest::picturedLookShown_keptBuffer_neverOverwritesAHeldLook()
{
    QWidget window;
    window.resize(200, 160);
    auto* page = new CountedPage(&window);
    page->setGeometry(20, 30, 100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(page->paints > 0);
    QPixmap buffer;
    // Passes a buffer owned by the caller to be reused for the picture.
    auto held = std::make_optional(vsp::detail::PicturedLook::shownOf(page, std::nullopt, &buffer));
    const auto colourOf = [](const vsp::detail::PicturedLook& look) {
        return look.rest.toImage().pixelColor(QPoint(5, 5) * look.rest.devicePixelRatio());
    };
    QCOMPARE(colourOf(*held), QColor(Qt::blue));
    const int paints = page->paints;
    page->colour = Qt::green;
    page->update();
    QTRY_VERIFY(page->paints > paints);
    // The first look still moves: the second is copied elsewhere.
    auto second = std::make_optional(vsp::detail::PicturedLook::shownOf(page, std::nullopt, &buffer));
    QCOMPARE(colourOf(*held), QColor(Qt::blue));
    QCOMPARE(colourOf(*second), QColor(Qt::green));
    const uchar* secondPixels = second->rest.toImage().constBits();
    QVERIFY(held->rest.toImage().constBits() != secondPixels);
    // Once no look holds the kept picture, the next one is copied into it.
    held.reset();
    second.reset();
    const vsp::detail::PicturedLook third = vsp::detail::PicturedLook::shownOf(page, std::nullopt, &buffer);
    QCOMPARE(third.rest.toImage().constBits(), secondPixels);
    QCOMPARE(colourOf(third), QColor(Qt::green));
}

void EntryDetailViewTest::tagRemovedUnderMotion_restOfTheFlowTakesItsPlace()
{
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    EditableTagsView* tags = vsp::test::child<EditableTagsView>(d, QStringLiteral("detailTags"));
    auto* flow = vsp::test::child<FlowLayout>(*tags, QStringLiteral("tagFlow"));
    vsp::setAnimationsEnabled(true);
    // Return adds garden, so walk and garden stand side by side as chips.
    QTest::keyClicks(tags->tagField(), QStringLiteral("garden"));
    QTest::keyClick(tags->tagField(), Qt::Key_Return);
    viewfixtures::finishAnimations(&j.window);
    QCOMPARE(tags->tagChips().size(), 2);
    QWidget* second = tags->tagChips().at(1)->parentWidget();
    const QPoint firstPlace = tags->tagChips().at(0)->parentWidget()->pos();
    QVERIFY(second->x() > firstPlace.x());
    // Removing walk updates the copies at once, while the flow glides garden into walk's old
    // place. The committed tags are then just garden.
    tags->tagChips().first()->removeButton()->click();
    // The copies change at once; the chip leaves and the others glide.
    QCOMPARE(d.m_session->copies().tags, QStringList{QStringLiteral("garden")});
    QCOMPARE(tags->tagChips().size(), 1);
    QVERIFY(flow->isGliding());
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(!flow->isGliding());
    QCOMPARE(flow->count(), 2);
    QCOMPARE(second->pos(), firstPlace);
    d.saveEdits();
    QCOMPARE(onDisk(j.a.id)->tags, QStringList{QStringLiteral("garden")});
}

void EntryDetailViewTest::expirationUnderMotion_dayEditorEndsShownThenGone_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::newRow("motion") << false;
    QTest::newRow("reduced motion") << true;
}

void EntryDetailViewTest::expirationUnderMotion_dayEditorEndsShownThenGone()
{
    QFETCH(bool, reduced);
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    vsp::setAnimationsEnabled(true);
    vsp::setMotionReduced(reduced);
    auto* toggle = vsp::test::child<GlassChipButton>(d, QStringLiteral("expirationToggle"));
    auto* dateSlot = vsp::test::child<TransitionSlot>(d, QStringLiteral("expirationDateSlot"));
    // Switching on sets hasExpiration at once. The date slot animates only when motion is not
    // reduced.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(d.m_session->copies().hasExpiration);
    QCOMPARE(dateSlot->isTransitioning(), !reduced);
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(vsp::test::child<QDateEdit>(d, QStringLiteral("expirationDate"))->isVisible());
    QVERIFY(!dateSlot->isTransitioning());
    // Switching off hides the slot after the animations, and the button reads "Add expiration"
    // again.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!d.m_session->copies().hasExpiration);
    viewfixtures::finishAnimations(&j.window);
    QVERIFY(dateSlot->isHidden());
    QCOMPARE(toggle->text(), QStringLiteral("Add expiration"));
}

void EntryDetailViewTest::unchangedEdit_leavesTheJournalFileAlone()
{
    Journal j;
    EntryDetailView& d = j.detail();
    d.startEditing();
    j.typeTitle(QStringLiteral("!"));
    d.saveEdits();
    QCOMPARE(j.storedTitle(j.a.id), QStringLiteral("Alpha!"));
    // From here, neither Done nor moving to Bravo without a change may emit entriesChanged or
    // alter the file's bytes.
    const QByteArray before = entriesFile();
    QSignalSpy changes(&j.store, &JournalStore::entriesChanged);
    // Edited and saved again without a change, by Done and by moving to another entry.
    d.startEditing();
    d.saveEdits();
    d.startEditing();
    j.store.setSelectedEntryID(j.b.id);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(entriesFile(), before);
    // A tag is a change like any other.
    d.startEditing();
    QTest::keyClicks(vsp::test::child<EditableTagsView>(d, QStringLiteral("detailTags"))->tagField(),
                     QStringLiteral("new"));
    // Typing "new" into Bravo's tag field and saving stores it after walk.
    d.saveEdits();
    QCOMPARE(onDisk(j.b.id)->tags, (QStringList{QStringLiteral("walk"), QStringLiteral("new")}));
}

void EntryDetailViewTest::leavingAnUntouchedEdit_neverRewritesTheEntry_data()
{
    QTest::addColumn<bool>("focusMode");
    QTest::newRow("Edit, Done") << false;
    QTest::newRow("focus mode on and off") << true;
}

void EntryDetailViewTest::leavingAnUntouchedEdit_neverRewritesTheEntry()
{
    QFETCH(bool, focusMode);
    Journal j;
    EntryDetailView& d = j.detail();
    QSignalSpy changes(&j.store, &JournalStore::entriesChanged);
    // A plain entry, as quick capture or an import leaves it: the editor makes RTF for it on loading.
    QVERIFY(!j.store.entry(j.a.id)->bodyRTF);
    if (focusMode) {
        j.store.setFocusMode(true);
        QVERIFY(d.isEditing());
        j.store.setFocusMode(false);
    } else {
        d.startEditing();
        d.saveEdits();
    }
    // Editing has ended with no entriesChanged, and the stored entry equals the fixture copy: no
    // RTF was added and no field was touched.
    QVERIFY(!d.isEditing());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(*j.store.entry(j.a.id), j.a);
}

void EntryDetailViewTest::focusModeUnderTheLock_neitherEditsNorWrites()
{
    Journal j;
    EntryDetailView& d = j.detail();
    QSignalSpy changes(&j.store, &JournalStore::entriesChanged);
    j.lock();
    // F11 twice under the cover: the covered detail is neither opened for editing nor committed.
    j.store.setFocusMode(true);
    QVERIFY(!d.isEditing());
    QCOMPARE(d.layout(), EntryDetailView::Layout::Read);
    j.store.setFocusMode(false);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(*j.store.entry(j.a.id), j.a);
    // Focus mode chosen under the cover takes effect once the journal is open.
    j.store.setFocusMode(true);
    QVERIFY(!d.isEditing());
    // Unlocking applies the pending focus mode: the detail is editing, in the Focus layout.
    j.store.setIsLocked(false);
    QVERIFY(d.isEditing());
    QCOMPARE(d.layout(), EntryDetailView::Layout::Focus);
}

void EntryDetailViewTest::doneByKeyboard_givesTheKeyboardToEdit_data()
{
    QTest::addColumn<bool>("fromButton");
    QTest::newRow("Done pressed") << true;
    QTest::newRow("Ctrl+E in the text") << false;
}

void EntryDetailViewTest::doneByKeyboard_givesTheKeyboardToEdit()
{
    QFETCH(bool, fromButton);
    Journal j;
    EntryDetailView& d = j.detail();
    j.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&j.window));
    auto* edit = vsp::test::child<QAbstractButton>(d, QStringLiteral("editButton"));
    edit->setFocus(Qt::TabFocusReason);
    // Space on the focused Edit button starts editing.
    QTest::keyClick(edit, Qt::Key_Space);
    QVERIFY(d.isEditing());
    viewfixtures::finishAnimations(&j.window);
    if (fromButton) {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Space);
    } else {
        QTextEdit* text = vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->textView();
        text->setFocus(Qt::TabFocusReason);
        // toggleEdit, called while the text has focus, stands for Ctrl+E.
        d.toggleEdit();
    }
    // Editing ends in both rows, and once the animations finish the Edit button holds the focus.
    QVERIFY(!d.isEditing());
    viewfixtures::finishAnimations(&j.window);
    // Not the read page's photo or tag: the page does not scroll away from where it was.
    QVERIFY(edit->hasFocus());
}

void EntryDetailViewTest::keysWhileReading_neverReachTheEditor()
{
    Journal j;
    EntryDetailView& d = j.detail();
    j.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&j.window));
    QVERIFY(!vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->isVisible());
    // Keys go wherever the window's focus is: never into the body of the next edit.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return, Qt::Key_X}) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &j.window, key);
    }
    d.startEditing();
    // When editing starts, the body is exactly as stored, and the commit stores it unchanged.
    QCOMPARE(vsp::test::child<FormattableTextEditor>(d, QStringLiteral("detailBody"))->plainText(), j.a.body);
    d.saveEdits();
    QCOMPARE(onDisk(j.a.id)->body, j.a.body);
}
