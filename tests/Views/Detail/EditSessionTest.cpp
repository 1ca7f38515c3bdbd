/*
 * Drives EditSession against a real JournalStore and checks what reaches the store and how often
 * it emits entriesChanged. Each test builds a Journal, two stored entries with a session loaded on
 * the first, then runs begin, edits and commit, cancel or switchTo. setBodySource gives the
 * session a flush callback and the editor's RTF, and bodyShown precedes body edits. Photos are
 * written into the test home, whose user folders init resets before each test.
 */
#include "EditSessionTest.h"

#include "common/StoreFixtures.h"
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Model/AppSettings.h"
#include "Model/JournalStore.h"
#include "Views/Detail/EditSession.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using vsp::detail::EditSession;

namespace {

/// A journal of two stored entries, and a session over the first.
struct Journal {
    // Declared before `session`, and members are built in declaration order, so the store exists
    // when the session is given it.
    JournalStore store{fixtures::fixtureClock().function()};
    JournalEntry a = fixtures::entry(QStringLiteral("Alpha"));
    JournalEntry b = fixtures::entry(QStringLiteral("Bravo"));
    EditSession session{store};

    Journal()
    {
        // The first entry gets a body and stored RTF so a commit can be seen to keep or replace
        // them.
        a.body = QStringLiteral("first body");
        a.bodyRTF = QByteArray("{\\rtf1 first body}");
        store.addEntry(a);
        store.addEntry(b);
        // Loaded after both entries are stored, so the session works on a stored entry.
        session.load(a);
    }
    /// A photo file in the test home, `name`.
    QUrl photo(const QString& name) const
    {
        const QString path = vsp::test::testHome() + u'/' + name;
        // An empty URL when the photo could not be written.
        return viewfixtures::writePhoto(path, QSize(40, 30)) ? QUrl::fromLocalFile(path) : QUrl();
    }
};

} // namespace

void EditSessionTest::init()
{
    vsp::test::resetUserFolders();
    AppSettings().setHasCompletedOnboarding(true);
}

void EditSessionTest::commit_writesOnceAndOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("rtf");
    // The editor's document differs from the stored RTF, as a document made afresh does: untouched,
    // it must not be written back.
    QTest::newRow("nothing") << QString() << 0 << QStringLiteral("Alpha") << QStringLiteral("first body")
                             << QByteArray("{\\rtf1 first body}");
    // "  Aleph " is stored trimmed to "Aleph"; the body and RTF stay as stored since the body was
    // not touched.
    QTest::newRow("title, trimmed") << QStringLiteral("title") << 1 << QStringLiteral("Aleph")
                                    << QStringLiteral("first body") << QByteArray("{\\rtf1 first body}");
    // "new body\n\n" is stored without its trailing newlines, together with the editor's RTF.
    QTest::newRow("body, from the editor") << QStringLiteral("body") << 1 << QStringLiteral("Alpha")
                                           << QStringLiteral("new body") << QByteArray("{\\rtf1 from the editor}");
    // A tag typed into the field but not yet added becomes a tag at commit.
    QTest::newRow("tag left in the field") << QStringLiteral("tag") << 1 << QStringLiteral("Alpha")
                                           << QStringLiteral("first body") << QByteArray("{\\rtf1 first body}");
}

void EditSessionTest::commit_writesOnceAndOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(int, writes);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QByteArray, rtf);
    Journal j;
    int flushes = 0;
    // The first callback counts flushes; the second returns RTF that never equals the stored one.
    j.session.setBodySource({[&] { ++flushes; }, [] { return QByteArray("{\\rtf1 from the editor}"); }});
    QVERIFY(j.session.begin());
    j.session.bodyShown();
    if (change == u"title") {
        j.session.setTitle(QStringLiteral("  Aleph "));
    } else if (change == u"body") {
        j.session.setBodyText(QStringLiteral("new body\n\n"));
    } else if (change == u"tag") {
        j.session.setTagInput(QStringLiteral("garden"));
    }
    // The spies start after the edits, so only the commit's signals are counted.
    QSignalSpy tagsChanged(&j.session, &EditSession::tagsChanged);
    QSignalSpy changed(&j.store, &JournalStore::entriesChanged);
    QVERIFY(j.session.commit());
    QCOMPARE(changed.count(), writes);
    // The editor is flushed once per commit, even when nothing changed.
    QCOMPARE(flushes, 1);
    // Commit keeps the session editing.
    QVERIFY(j.session.isEditing());
    const JournalEntry* stored = j.store.entry(j.a.id);
    QCOMPARE(stored->title, title);
    QCOMPARE(stored->body.toString(), body);
    QCOMPARE(stored->bodyRTF.value_or(QByteArray()), rtf);
    QCOMPARE(stored->tags, change == u"tag" ? QStringList{QStringLiteral("garden")} : QStringList());
    QCOMPARE(tagsChanged.count(), change == u"tag" ? 1 : 0);
}

void EditSessionTest::cancel_deletesAddedPhotos_keepsTheStoredEntry()
{
    Journal j;
    // The returned list is empty when every image was taken; otherwise joining it shows what came
    // back.
    const QStringList kept = j.session.addImages({j.photo(QStringLiteral("kept.jpg"))});
    QVERIFY2(kept.isEmpty(), qPrintable(kept.join(u' ')));
    QVERIFY(j.session.commit());
    const QString stored = j.store.entry(j.a.id)->imageFilenames.value(0);
    QVERIFY(!stored.isEmpty());

    QVERIFY(j.session.begin());
    j.session.setTitle(QStringLiteral("Never"));
    j.session.removeImage(stored);
    QVERIFY(j.session.addImages({j.photo(QStringLiteral("added.jpg"))}).isEmpty());
    const QString added = j.session.copies().imageFilenames.value(0);
    // The added photo is on disk under the entry's image path before any commit.
    const QString addedPath = *JournalStore::imageFilePath(j.a.id, added);
    QVERIFY(QFileInfo::exists(addedPath));
    QSignalSpy changed(&j.store, &JournalStore::entriesChanged);
    j.session.cancel();

    QVERIFY(!j.session.isEditing());
    QCOMPARE(changed.count(), 0);
    // Cancel deletes the photo added during the edit.
    QVERIFY(!QFileInfo::exists(addedPath));
    // The stored photo removed during the edit is still on disk.
    QVERIFY(QFileInfo::exists(*JournalStore::imageFilePath(j.a.id, stored)));
    QCOMPARE(j.store.entry(j.a.id)->title, QStringLiteral("Alpha"));
    QCOMPARE(j.session.copies().title, QStringLiteral("Alpha"));
    QCOMPARE(j.session.copies().imageFilenames, QStringList{stored});
    // Nothing of the cancelled edit is held back for the next commit.
    QVERIFY(j.session.begin());
    QVERIFY(j.session.commit());
    QVERIFY(QFileInfo::exists(*JournalStore::imageFilePath(j.a.id, stored)));
}

void EditSessionTest::switchTo_commitsToTheEntryTheEditBelongsTo_data()
{
    QTest::addColumn<bool>("keepEditing");
    QTest::newRow("column: the edit ends") << false;
    QTest::newRow("focus mode: editing goes on") << true;
}

void EditSessionTest::switchTo_commitsToTheEntryTheEditBelongsTo()
{
    QFETCH(bool, keepEditing);
    Journal j;
    j.session.setBodySource({[] {}, [] { return QByteArray("{\\rtf1 alpha's document}"); }});
    QVERIFY(j.session.begin());
    j.session.bodyShown();
    j.session.setTitle(QStringLiteral("Alpha edited"));
    j.session.setBodyText(QStringLiteral("typed into alpha"));
    QSignalSpy changed(&j.store, &JournalStore::entriesChanged);
    // Switching commits the open edit to the first entry, once, before moving to the second.
    j.session.switchTo(j.b, keepEditing);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(j.store.entry(j.a.id)->title, QStringLiteral("Alpha edited"));
    QCOMPARE(j.store.entry(j.a.id)->body.toString(), QStringLiteral("typed into alpha"));
    QCOMPARE(j.session.isEditing(), keepEditing);
    QCOMPARE(j.session.entryID(), j.b.id);
    QCOMPARE(j.session.copies().title, QStringLiteral("Bravo"));
    // The editor still holds alpha's document until it is loaded with bravo's: a commit now must
    // neither write alpha's document into bravo nor the copies' body over it.
    QCOMPARE(j.session.begin(), !keepEditing);
    QVERIFY(j.session.commit());
    QCOMPARE(changed.count(), 1);
    // The second entry had no RTF and still has none after the commit.
    QCOMPARE(j.store.entry(j.b.id)->bodyRTF, std::optional<QByteArray>());
}
