/*
 * Exercises the query side of JournalStore: filtering by section, search, tag and mood, sort
 * order, tag and mood counts, word counts, day lists and streaks. Each test writes a journal
 * through the fixtures, builds a JournalStore over a clock that fixes "today", then drives setters
 * and edits and compares what the store answers. Many tests then build a second store, give it the
 * first store's entries with setEntries and require the same answers, so a store kept up to date
 * in place must agree with one that computed everything afresh. init clears the user folders
 * before every test, so each test starts from only the journal it writes.
 */
#include "JournalStoreQueriesTest.h"

#include "common/FixedFileChooser.h"
#include "common/StoreFixtures.h"
#include "common/TestSupport.h"

#include "Model/JournalStore.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <functional>

using namespace fixtures;

namespace {

// Keeps the given order, so comparing these lists checks both which entries a query returned and
// the order they came in.
QStringList titles(const QList<JournalEntry>& entries)
{
    QStringList result;
    for (const JournalEntry& e : entries) {
        result << e.title;
    }
    return result;
}

// A small journal used by several filter cases.
QList<JournalEntry> sampleJournal()
{
    // Four entries: two today at 9 and 10 o'clock sharing a tag and a mood (one of them archived),
    // a favourite one minute before the end of the previous day, and an archived favourite five
    // days back.
    JournalEntry today = entry(QStringLiteral("today plain"), localMoment(0, 9));
    today.tags = {QStringLiteral("work")};
    today.mood = QStringLiteral("\U0001F33F");
    JournalEntry todayArchived = entry(QStringLiteral("today archived"), localMoment(0, 10));
    todayArchived.isArchived = true;
    todayArchived.tags = {QStringLiteral("work")};
    todayArchived.mood = QStringLiteral("\U0001F33F");
    // Sits just before the day boundary, so the Today section has to exclude it even though it is
    // close in time to today's entries.
    JournalEntry yesterday = entry(QStringLiteral("yesterday late"), localMoment(-1, 23, 59));
    // Capital W: tags are compared exactly, so this is a different tag from the one on today's
    // entries.
    yesterday.tags = {QStringLiteral("Work")};
    yesterday.isFavorite = true;
    JournalEntry favArchived = entry(QStringLiteral("favourite archived"), localMoment(-5));
    favArchived.isFavorite = true;
    favArchived.isArchived = true;
    return {today, todayArchived, yesterday, favArchived};
}

} // namespace

// Runs before every test function, so every writeJournal and every store construction starts from
// emptied folders.
void JournalStoreQueriesTest::init()
{
    vsp::test::resetUserFolders();
}

// The expected lists are in the store's default newest-first order; the section goes in as an int
// because the column type is int.
void JournalStoreQueriesTest::filter_precedence_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("mood");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("expected");
    // A null string: the test function sets mood and tag only when they are non-empty, so rows
    // with this value leave that filter unset.
    const QString none;
    // Only the plain entry: the archived one is hidden and the favourite from yesterday falls
    // outside today.
    QTest::newRow("today") << int(NavSection::Today) << none << none << none << QStringList{u"today plain"_qs};
    QTest::newRow("journal") << int(NavSection::Journal) << none << none << none
                             << QStringList{u"today plain"_qs, u"yesterday late"_qs};
    QTest::newRow("archive") << int(NavSection::Archive) << none << none << none
                             << QStringList{u"today archived"_qs, u"favourite archived"_qs};
    QTest::newRow("favourites") << int(NavSection::Favorites) << none << none << none
                                << QStringList{u"yesterday late"_qs};
    // An upper-case query still matches, while the Journal section keeps the archived "today
    // archived" out.
    QTest::newRow("search in journal skips archived")
        << int(NavSection::Journal) << u"TODAY"_qs << none << none << QStringList{u"today plain"_qs};
    // In the Archive section a search returns live and archived matches together, newest first:
    // the 10:00 archived entry before the 9:00 plain one.
    QTest::newRow("search in archive finds both") << int(NavSection::Archive) << u"today"_qs << none << none
                                                  << QStringList{u"today archived"_qs, u"today plain"_qs};
    // "yesterday late" carries "Work", not "work", so the result shows the tag filter is not
    // applied while a search is set.
    QTest::newRow("search wins over tag")
        << int(NavSection::Journal) << u"yesterday"_qs << none << u"work"_qs << QStringList{u"yesterday late"_qs};
    QTest::newRow("tag is exact") << int(NavSection::Journal) << none << none << u"work"_qs
                                  << QStringList{u"today plain"_qs};
    // With "Work" selected, the two entries tagged "work" are left out; no case folding is done
    // for tags.
    QTest::newRow("upper-case tag filter matches only that tag")
        << int(NavSection::Journal) << none << none << u"Work"_qs << QStringList{u"yesterday late"_qs};
    // The mood is set before the tag, yet only the entry carrying the mood is listed, and
    // "yesterday late", which has "Work" but no mood, is not.
    QTest::newRow("mood wins over tag") << int(NavSection::Journal) << none << u"\U0001F33F"_qs << u"Work"_qs
                                        << QStringList{u"today plain"_qs};
    // Whitespace is not trimmed away: two spaces are searched for as they are, match nothing and
    // give an empty list instead of the unfiltered one.
    QTest::newRow("blank search is a search") << int(NavSection::Journal) << u"  "_qs << none << none << QStringList{};
}

void JournalStoreQueriesTest::filter_precedence()
{
    QFETCH(int, section);
    QFETCH(QString, search);
    QFETCH(QString, mood);
    QFETCH(QString, tag);
    QFETCH(QStringList, expected);
    // The store is constructed after the journal is written, so it starts from the sample entries.
    writeJournal(sampleJournal());
    JournalStore store(fixtureClock().function());
    store.setSelectedSection(NavSection(section));
    // Mood and tag are applied before the search because, by the comment below, setting either of
    // them would otherwise end the search.
    if (!mood.isEmpty()) {
        store.setMoodFilter(mood);
    }
    if (!tag.isEmpty()) {
        store.setSelectedTag(tag);
    }
    // Last: a change of tag or mood ends the search.
    store.setSearchQuery(search);
    QCOMPARE(titles(store.filteredEntries()), expected);
}

// Each row picks a filter that holds "today plain" or leaves it out, plus a change to that entry
// that moves it into or out of the list.
void JournalStoreQueriesTest::filter_askedAgain_followsChangesInPlace_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    // Tag "work" first lists "today plain"; once it is archived the only other "work" entry is
    // archived too, so nothing is left.
    QTest::newRow("archived") << u"work"_qs << u"archive"_qs << QStringList();
    // An empty tag means the Favorites section; favouriting "today plain" puts it ahead of
    // "yesterday late", newest first.
    QTest::newRow("favourite") << QString() << u"favorite"_qs << QStringList{u"today plain"_qs, u"yesterday late"_qs};
    QTest::newRow("edited") << u"work"_qs << u"untag"_qs << QStringList();
}

void JournalStoreQueriesTest::filter_askedAgain_followsChangesInPlace()
{
    QFETCH(QString, tag);
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    writeJournal(sampleJournal());
    JournalStore store(fixtures::fixtureClock().function());
    if (tag.isEmpty()) {
        store.setSelectedSection(NavSection::Favorites);
    } else {
        store.setSelectedTag(tag);
    }
    // Asked before the change, so whatever the store keeps from this call has to be brought up to
    // date by the change below.
    const QStringList before = titles(store.filteredEntries());
    // Guards the row: if the list already equalled the expected one, the change would prove
    // nothing.
    QVERIFY(before != expected);
    // The entry changes where it lies in the journal's list, which keeps its size.
    const JournalEntry plain = *store.entry(store.entries().first().id);
    QCOMPARE(plain.title, u"today plain"_qs);
    if (change == u"archive") {
        store.toggleArchive(plain);
    } else if (change == u"favorite") {
        store.toggleFavorite(plain);
    } else {
        JournalEntry edited = plain;
        edited.tags.clear();
        store.updateEntry(edited);
    }
    QCOMPARE(titles(store.filteredEntries()), expected);
}

// Two sort orders, each with four sections plus a tag row and a mood row, give twelve rows in all.
void JournalStoreQueriesTest::filter_followingChanges_equalsAFreshFilter_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("mood");
    QTest::addColumn<bool>("newestFirst");
    const QString none;
    for (const bool newest : {true, false}) {
        const char* order = newest ? "newest first" : "oldest first";
        for (const auto& [name, section] : {std::pair{"today", NavSection::Today},
                                            {"journal", NavSection::Journal},
                                            {"archive", NavSection::Archive},
                                            {"favourites", NavSection::Favorites}}) {
            // Row names read like "journal, oldest first", so a failure names both the filter and
            // the order.
            QTest::addRow("%s, %s", name, order) << int(section) << none << none << newest;
        }
        QTest::addRow("tag, %s", order) << int(NavSection::Journal) << u"work"_qs << none << newest;
        QTest::addRow("mood, %s", order) << int(NavSection::Journal) << none << u"\U0001F33F"_qs << newest;
    }
}

void JournalStoreQueriesTest::filter_followingChanges_equalsAFreshFilter()
{
    // The list is asked for after each change, so it follows the change rather than filtering anew.
    QFETCH(int, section);
    QFETCH(QString, tag);
    QFETCH(QString, mood);
    QFETCH(bool, newestFirst);
    // The four noon entries added below share a moment, a tag and a mood; even i ("noon 0" and
    // "noon 2") are favourites, so ties reach every filter.
    QList<JournalEntry> journal = sampleJournal();
    for (int i = 0; i < 4; ++i) {
        // Equal dates: among them the journal's order holds.
        JournalEntry same = entry(QStringLiteral("noon %1").arg(i), localMoment(0, 12));
        same.tags = {QStringLiteral("work")};
        same.isFavorite = i % 2 == 0;
        same.mood = QStringLiteral("\U0001F33F");
        journal << same;
    }
    writeJournal(journal);
    JournalStore store(fixtureClock().function());
    store.setSortNewestFirst(newestFirst);
    // Applies the row's section, tag and mood in the same way to the live store and to each fresh
    // one; empty columns are passed as std::nullopt.
    const auto navigate = [&](JournalStore& s) {
        s.setSelectedSection(NavSection(section));
        s.setSelectedTag(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
        s.setMoodFilter(mood.isEmpty() ? std::nullopt : std::optional<QString>(mood));
    };
    navigate(store);
    // Compares ids instead of whole entries, so only which entries appear and their order count.
    const auto ids = [](const QList<JournalEntry>& entries) {
        QList<QUuid> result;
        for (const JournalEntry& e : entries) {
            result << e.id;
        }
        return result;
    };
    // Looks up the store's current copy by title, so each change acts on the entry as the store
    // now holds it; the title must still be present when it is called, as the iterator is
    // dereferenced unchecked.
    const auto stored = [&](const QString& title) {
        const auto it = std::find_if(store.entries().begin(), store.entries().end(),
                                     [&](const JournalEntry& e) { return e.title == title; });
        return *it;
    };
    // Makes sure the starting list has something to follow, except in the Archive rows where an
    // empty start is tolerated.
    QVERIFY(!store.filteredEntries().isEmpty() || section == int(NavSection::Archive));
    // The changes run in order and build on one another, so later steps act on a journal that
    // earlier steps have already favourited, archived, moved, added to and deleted from.
    const QList<std::function<void()>> changes = {
        [&] { store.toggleFavorite(stored(u"noon 1"_qs)); },
        [&] { store.toggleArchive(stored(u"noon 2"_qs)); },
        [&] {
            // Onto the moment of the others, then after them.
            JournalEntry moved = stored(u"yesterday late"_qs);
            // "yesterday late" jumps onto noon today, into the run of tied entries, testing where
            // an entry lands among equal dates.
            moved.date = localMoment(0, 12);
            store.updateEntry(moved);
        },
        [&] {
            // The added entry matches every filter: it ties at noon, carries the tag and the mood,
            // and is a favourite.
            JournalEntry added = entry(u"added"_qs, localMoment(0, 12));
            added.tags = {QStringLiteral("work")};
            added.isFavorite = true;
            added.mood = QStringLiteral("\U0001F33F");
            store.addEntry(added);
            // Navigation is applied again after the add, so the live store is compared under the
            // same section, tag and mood as the fresh one.
            navigate(store);
        },
        [&] { store.deleteEntry(stored(u"noon 0"_qs)); },
        [&] { store.toggleArchive(stored(u"favourite archived"_qs)); },
        [&] {
            // Removes the tag that the tag rows filter on; navigating again selects it anew, so
            // both stores filter on a tag no entry carries any longer.
            store.deleteTag(QStringLiteral("work"));
            navigate(store);
        },
        [&] {
            // Moves "noon 3" out of today and drops its mood, so it leaves the Today and mood
            // lists at once.
            JournalEntry moved = stored(u"noon 3"_qs);
            moved.date = localMoment(-3);
            moved.mood.reset();
            store.updateEntry(moved);
        },
    };
    // After each change a fresh store gets the same entries, sort order and navigation; the step
    // number is the failure message, so a mismatch names the change that caused it.
    for (qsizetype step = 0; step < changes.size(); ++step) {
        changes[step]();
        JournalStore fresh(fixtureClock().function());
        fresh.setSortNewestFirst(newestFirst);
        fresh.setEntries(store.entries());
        navigate(fresh);
        QVERIFY2(ids(store.filteredEntries()) == ids(fresh.filteredEntries()), qPrintable(QString::number(step)));
        QCOMPARE(store.todayCount(), fresh.todayCount());
    }
}

void JournalStoreQueriesTest::search_isCaseInsensitiveOverTitleBodyTags_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("title, other case") << u"MORNING"_qs << true;
    QTest::newRow("body") << u"quiet river"_qs << true;
    QTest::newRow("tag in upper case") << u"GARDEN"_qs << true;
    QTest::newRow("accented, other case") << u"ÉTÉ"_qs << true;
    QTest::newRow("Greek final sigma") << u"ΟΔΟΣ"_qs << true;
    QTest::newRow("emoji") << u"\U0001F33F"_qs << true;
    QTest::newRow("sharp s written out") << u"STRASSE"_qs << true;
    QTest::newRow("ligature") << u"FILE"_qs << true;
    QTest::newRow("decomposed accent") << u"CAFÉ"_qs << true;
    QTest::newRow("dotted capital I") << u"istanbul"_qs << true;
    QTest::newRow("dotted capital I typed") << u"İSTANBUL"_qs << true;
    // Title and body are searched one field at a time, so a query that spans the end of the title
    // and the start of the body finds nothing.
    QTest::newRow("across title and body") << u"morning quiet"_qs << false;
    QTest::newRow("absent") << u"volcano"_qs << false;
}

void JournalStoreQueriesTest::search_isCaseInsensitiveOverTitleBodyTags()
{
    QFETCH(QString, query);
    QFETCH(bool, found);
    JournalEntry e = entry(QStringLiteral("Morning"), localMoment(-2));
    // One body holds every form the rows look for, so each row passes or fails on its folding
    // alone.
    e.body = QStringLiteral("A quiet river in été, οδος, straße \U0001F33F, a \uFB01le at the Cafe\u0301");
    e.tags = {QStringLiteral("garden"), QStringLiteral("İstanbul")};
    writeJournal({e});
    JournalStore store(fixtures::fixtureClock().function());
    store.setSelectedSection(NavSection::Journal);
    store.setSearchQuery(query);
    QCOMPARE(store.filteredEntries().size(), found ? 1 : 0);
}

void JournalStoreQueriesTest::search_followsEditedText()
{
    // No section is chosen here, so the test runs in whatever section a new store starts in.
    JournalEntry e = entry(QStringLiteral("first title"));
    writeJournal({e});
    JournalStore store(fixtures::fixtureClock().function());
    store.setSearchQuery(QStringLiteral("first"));
    QCOMPARE(store.filteredEntries().size(), 1);
    e.title = QStringLiteral("second title");
    e.body = QStringLiteral("rewritten");
    e.tags = {QStringLiteral("Fresh")};
    store.updateEntry(e);
    // After the edit the old query no longer matches, so the search follows the text the entry now
    // has.
    QCOMPARE(store.filteredEntries().size(), 0);
    store.setSearchQuery(QStringLiteral("SECOND"));
    QCOMPARE(store.filteredEntries().size(), 1);
    // The tag "Fresh" is found by a lower-case query, so tags are searched with the same folding
    // as title and body.
    store.setSearchQuery(QStringLiteral("fresh"));
    QCOMPARE(store.filteredEntries().size(), 1);

    // A new date with the same text reorders the matches.
    JournalEntry older = entry(QStringLiteral("fresh older"), e.date - 3600);
    store.addEntry(older);
    // Both titles contain "fresh"; the earlier-dated entry lists second, newest first.
    QCOMPARE(titles(store.filteredEntries()), QStringList({e.title, older.title}));
    older.date = e.date + 3600;
    store.updateEntry(older);
    // Only the date changed, yet the order flips, so moving an entry also moves its place among
    // the matches.
    QCOMPARE(titles(store.filteredEntries()), QStringList({older.title, e.title}));
}

void JournalStoreQueriesTest::search_followsAddedAndDeletedEntries()
{
    // The index follows one entry added or removed by moving the others' text, not by folding again.
    const JournalEntry apple = entry(QStringLiteral("apple"), localMoment(-1));
    const JournalEntry banana = entry(QStringLiteral("banana"), localMoment(-2));
    const JournalEntry cherry = entry(QStringLiteral("cherry"), localMoment(-3));
    writeJournal({apple, banana, cherry});
    JournalStore store(fixtures::fixtureClock().function());
    store.setSelectedSection(NavSection::Journal);
    // Only "banana" contains "an"; "apple" and "cherry" do not.
    store.setSearchQuery(QStringLiteral("an"));
    QCOMPARE(titles(store.filteredEntries()), QStringList{u"banana"_qs});
    store.deleteEntry(apple);
    store.addEntry(entry(QStringLiteral("mango"), localMoment(0)));
    // The section is set again after the add, so the rows below are read in the Journal list.
    store.setSelectedSection(NavSection::Journal);
    for (const auto& [query, expected] :
         {std::pair{u"an"_qs, QStringList{u"mango"_qs, u"banana"_qs}}, std::pair{u"apple"_qs, QStringList()},
          std::pair{u"cherry"_qs, QStringList{u"cherry"_qs}}}) {
        store.setSearchQuery(query);
        QCOMPARE(titles(store.filteredEntries()), expected);
    }
    store.deleteEntry(cherry);
    // Deleting the only match while its query is still set leaves the list empty.
    QVERIFY(store.filteredEntries().isEmpty());
    store.setSearchQuery(QStringLiteral("o"));
    // Both remaining entries match, newest first, so the deletions and the addition left the index
    // in step with the journal.
    QCOMPARE(titles(store.filteredEntries()), (QStringList{u"mango"_qs, u"banana"_qs}));
}

void JournalStoreQueriesTest::search_narrowing_seesChangesAndPreparedText()
{
    JournalEntry a = entry(QStringLiteral("river walk"));
    JournalEntry b = entry(QStringLiteral("rain"));
    a.body.clear();
    b.body.clear();
    writeJournal({a, b});
    JournalStore store(fixtures::fixtureClock().function());
    // Folded on the other thread while "rain" was the title; the edit comes before the first search.
    store.prepareSearch();
    b.title = QStringLiteral("riverside");
    store.updateEntry(b);
    // Waits for the global pool, so the folding started before the edit has finished before the
    // first query is run.
    QThreadPool::globalInstance()->waitForDone();
    store.setSearchQuery(QStringLiteral("riverside"));
    // The new title is found and the old one is not, so the edit made during the background
    // folding wins over the text folded earlier.
    QCOMPARE(store.filteredEntries().size(), 1);
    store.setSearchQuery(QStringLiteral("rain"));
    QCOMPARE(store.filteredEntries().size(), 0);

    // A growing query looks only through the last matches, unless the entries changed in between.
    store.setSearchQuery(QStringLiteral("ri"));
    // "ri" matches both "river walk" and "riverside".
    QCOMPARE(store.filteredEntries().size(), 2);
    a.title = QStringLiteral("walk");
    store.updateEntry(a);
    b.title = QStringLiteral("rive");
    store.updateEntry(b);
    // Both entries changed before this query; only "rive" still holds "riv", so the count is 1.
    store.setSearchQuery(QStringLiteral("riv"));
    QCOMPARE(store.filteredEntries().size(), 1);
    a.title = QStringLiteral("river again");
    store.updateEntry(a);
    // "rive" grows from "riv", whose matches were only one entry, but "river again" changed in
    // between and must be found too, so the count is 2.
    store.setSearchQuery(QStringLiteral("rive"));
    QCOMPARE(store.filteredEntryIndices().size(), 2);
}

void JournalStoreQueriesTest::search_typedQueries_matchAFreshSearch_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("inArchive");
    // Each query extends the last at its end, which a search may narrow from the previous matches.
    QTest::newRow("a word typed") << QStringList{u"l"_qs, u"li"_qs, u"lig"_qs, u"ligh"_qs, u"light"_qs} << false;
    // Each query holds the previous one but grows at its front instead of its end.
    QTest::newRow("growing at the front") << QStringList{u"ight"_qs, u"light"_qs, u"flight"_qs} << false;
    // Shortened and then lengthened again, with "rivet" to "river" a change of the last letter, so
    // earlier matches can't simply be narrowed.
    QTest::newRow("taken back, typed on")
        << QStringList{u"river"_qs, u"rive"_qs, u"riv"_qs, u"rivet"_qs, u"river"_qs, u"river s"_qs} << false;
    QTest::newRow("case and accents") << QStringList{u"Ü"_qs, u"üB"_qs, u"ÜBER"_qs, u"überS"_qs} << false;
    QTest::newRow("across words") << QStringList{u"a"_qs, u"a "_qs, u"a l"_qs, u"a li"_qs, u"ha li"_qs} << false;
    // Searched in the Archive section, where archived and live entries are listed together.
    QTest::newRow("in the archive") << QStringList{u"s"_qs, u"st"_qs, u"straße"_qs} << true;
}

void JournalStoreQueriesTest::search_typedQueries_matchAFreshSearch()
{
    // Enough entries for a search to be split over threads; words chosen so that queries recur at
    // every depth of a text.
    QFETCH(QStringList, typed);
    QFETCH(bool, inArchive);
    const QStringList words = {u"Light"_qs, u"flight"_qs, u"LIGHT"_qs, u"ri"_qs,      u"river"_qs, u"rivet"_qs,
                               u"Über"_qs,  u"übers"_qs,  u"a"_qs,     u"ha"_qs,      u"la"_qs,    u"straße"_qs,
                               u"été"_qs,   u"sea"_qs,    u"l"_qs,     u"ligature"_qs};
    QList<JournalEntry> journal;
    // A fixed-seed linear congruential generator makes the journal the same on every run; the low
    // 8 bits are dropped before the modulo. From seed 7 the first step gives 1025555898, shifted
    // 4006077, mod 16 is 13, so the first entry's title is "sea".
    quint32 seed = 7;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 5000; ++i) {
        // Dates fall 1 to 900 days before today, so with 5000 entries many share a day and tie
        // order matters.
        JournalEntry e = entry(words[next(quint32(words.size()))], localMoment(-1 - int(next(900))));
        QString body = e.body;
        // One in eight long enough to be kept packed.
        for (quint32 w = next(8) == 0 ? 300 + next(300) : next(24); w > 0; --w) {
            // One separator in five is a newline, so queries like "a l" only match where a space
            // stands between the words.
            body += words[next(quint32(words.size()))] + (next(5) == 0 ? u"\n"_qs : u" "_qs);
        }
        e.body = body;
        // One entry in three gets a single tag.
        if (next(3) == 0) {
            e.tags = {words[next(quint32(words.size()))]};
        }
        // One entry in eight is archived, so both sections have entries to hold or to leave out.
        e.isArchived = next(8) == 0;
        journal.append(e);
    }
    writeJournal(journal);
    JournalStore store(fixtures::fixtureClock().function());
    store.setSelectedSection(inArchive ? NavSection::Archive : NavSection::Journal);
    // The packed path must be exercised; without a packed body the test would not cover it.
    QVERIFY(std::any_of(store.entries().begin(), store.entries().end(),
                        [](const JournalEntry& e) { return e.body.isPacked(); }));
    store.prepareSearch();
    for (const QString& query : std::as_const(typed)) {
        store.setSearchQuery(query);
        const QList<JournalEntry> found = store.filteredEntries();
        // The same search done the long way: every entry, every field folded afresh.
        QList<JournalEntry> expected;
        // The query is folded once; every field below is folded afresh for comparison.
        const QByteArray folded = foldForSearch(query);
        for (const JournalEntry& e : store.entries()) {
            const auto holds = [&](const QString& text) { return foldForSearch(text).contains(folded); };
            // The Journal section leaves archived entries out; the Archive section searches all of
            // them.
            if ((inArchive || !e.isArchived)
                && (holds(e.title) || holds(e.body) || std::any_of(e.tags.cbegin(), e.tags.cend(), holds))) {
                expected.append(e);
            }
        }
        // stable_sort keeps the store's entry order among equal dates, which is the tie order the
        // store is expected to give.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; });
        // Each query must have matches, or an empty result would pass the comparison trivially.
        QVERIFY2(!expected.isEmpty(), qPrintable(query));
        QCOMPARE(found, expected);
    }
}

void JournalStoreQueriesTest::search_manyEditsOfLongBodies_keepFindingThem()
{
    // Long bodies are kept packed and searched in the index's unpacked copies: edits leave old copies
    // behind until the index gathers the live ones into fresh memory, which must keep every body found.
    QList<JournalEntry> journal;
    for (int i = 0; i < 40; ++i) {
        JournalEntry e = entry(QStringLiteral("entry %1").arg(i), localMoment(-1 - i));
        // Each body is the sentence repeated 1500 times, tens of thousands of characters, enough
        // to be kept packed. The closing period keeps "Marker1." from matching "Marker17.".
        e.body =
            QStringLiteral("The tide came in over the flats. ").repeated(1500) + QStringLiteral("Marker%1.").arg(i);
        journal.append(e);
    }
    writeJournal(journal);
    JournalStore store(fixtures::fixtureClock().function());
    QVERIFY(store.entries().first().body.isPacked());
    store.setSearchQuery(QStringLiteral("marker"));
    // Two rounds over all 40 entries make 80 edits, each leaving old copies behind for the index
    // to gather.
    for (int round = 0; round < 2; ++round) {
        for (JournalEntry& e : journal) {
            // Changed as the store holds it, body packed, and written from there.
            JournalEntry held = *store.entry(e.id);
            // The local title gains the same "+" as the stored one, so the titles compared after
            // the loop match the store's.
            held.title = e.title += u'+';
            store.updateEntry(held);
            // After every single edit all 40 bodies must still match "marker".
            QCOMPARE(store.filteredEntries().size(), journal.size());
        }
    }
    for (const int i : {0, 17, 39}) {
        // An upper-case query with the period picks out exactly one entry, e.g. "MARKER17." finds
        // only entry 17.
        store.setSearchQuery(QStringLiteral("MARKER%1.").arg(i));
        QCOMPARE(titles(store.filteredEntries()), QStringList{journal[i].title});
    }
    // All saves must finish before a second store reads the journal, or it could load a state from
    // before the edits.
    store.waitForSaves();
    const JournalStore reread(fixtures::fixtureClock().function());
    QCOMPARE(reread.entries().toList(), store.entries().toList());
    // The long body of the last entry must survive the round trip through storage unchanged.
    QCOMPARE(reread.entries().last().body.toString(), journal.last().body.toString());
}

void JournalStoreQueriesTest::search_ended_foldsAgainForTheNext()
{
    const JournalEntry apple = entry(QStringLiteral("apple"), localMoment(-1));
    JournalEntry pear = entry(QStringLiteral("pear"), localMoment(-2));
    writeJournal({apple, pear});
    JournalStore store(fixtures::fixtureClock().function());
    // Ended while the folding may still be under way, then searched.
    store.prepareSearch();
    store.endSearch();
    // A search after the ended preparation must still fold and find the match.
    store.setSearchQuery(QStringLiteral("apple"));
    QCOMPARE(titles(store.filteredEntries()), QStringList{apple.title});
    // Ended with the query still set; an entry changed before the next search is found as it is now.
    store.endSearch();
    pear.title = QStringLiteral("apple pear");
    store.updateEntry(pear);
    store.endSearch();
    // The query "apple" is still set after the ends; the renamed "apple pear" matches, listed
    // after the newer "apple".
    QCOMPARE(titles(store.filteredEntries()), (QStringList{apple.title, pear.title}));
}

void JournalStoreQueriesTest::today_excludesArchivedAndYesterday()
{
    writeJournal(sampleJournal());
    JournalStore store(fixtureClock().function());
    // No section is set, yet the list is the Today list: the archived entry and yesterday's entry
    // are left out.
    QCOMPARE(titles(store.filteredEntries()), QStringList{u"today plain"_qs});
    QCOMPARE(store.todayCount(), 1);
}

void JournalStoreQueriesTest::sort_isStableInBothDirections()
{
    const double same = localMoment(-3);
    const JournalEntry a = entry(QStringLiteral("a"), same);
    const JournalEntry b = entry(QStringLiteral("b"), same);
    const JournalEntry newer = entry(QStringLiteral("newer"), localMoment(-1));
    writeJournal({a, b, newer});
    JournalStore store(fixtures::fixtureClock().function());
    store.setSelectedSection(NavSection::Journal);
    // a and b share a date; newest first puts "newer" ahead and keeps a before b.
    QCOMPARE(titles(store.filteredEntries()), (QStringList{u"newer"_qs, u"a"_qs, u"b"_qs}));
    store.toggleSortOrder();
    // Toggled to oldest first, a still comes before b: ties keep their journal order in both
    // directions, not reversed.
    QCOMPARE(titles(store.filteredEntries()), (QStringList{u"a"_qs, u"b"_qs, u"newer"_qs}));
}

void JournalStoreQueriesTest::onThisDay_earlierYearsOnlyNewestFirst_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");
    // Entries from one, two, three and eight years back come newest first; today's entry, the one
    // a year ago tomorrow and the archived one are left out.
    QTest::newRow("15 June") << QDate(2026, 6, 15)
                             << QStringList{u"1 years ago"_qs, u"2 years ago"_qs, u"3 years ago"_qs, u"8 years ago"_qs};
    // 29 February comes back only in leap years: the 28th of the years between is another day.
    QTest::newRow("29 February") << QDate(2028, 2, 29) << QStringList{u"8 years ago"_qs};
}

void JournalStoreQueriesTest::onThisDay_earlierYearsOnlyNewestFirst()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    QList<JournalEntry> entries;
    for (int years : {1, 3, 8, 2}) {
        // Written in the order 1, 3, 8, 2, so the newest-first result comes from sorting, not from
        // the file.
        entries << entry(QStringLiteral("%1 years ago").arg(years), localMoment(today.addYears(-years), 8));
    }
    entries << entry(QStringLiteral("today"), localMoment(today, 7));
    entries << entry(QStringLiteral("a year ago tomorrow"), localMoment(today.addYears(-1).addDays(1)));
    // Four years before 29 February 2028 is 29 February 2024, so in that row the only other entry
    // on the day is kept out for being archived.
    JournalEntry archived = entry(QStringLiteral("archived"), localMoment(today.addYears(-4)));
    archived.isArchived = true;
    entries << archived;
    writeJournal(entries);
    vsp::test::ManualClock clock;
    *clock.now = localMoment(today, 12);
    JournalStore store(clock.function());
    store.toggleSortOrder(); // the list order does not apply
    QCOMPARE(titles(store.onThisDayEntries()), expected);
}

void JournalStoreQueriesTest::allTags_countsExactNamesInCodePointOrder()
{
    JournalEntry a = entry(QStringLiteral("a"));
    // "zeta" appears twice on one entry and is counted twice; "Alpha" and "alpha" are kept as
    // separate names.
    a.tags = {QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("zeta")};
    JournalEntry b = entry(QStringLiteral("b"));
    b.tags = {QStringLiteral("alpha"), QStringLiteral("émoi")};
    JournalEntry archived = entry(QStringLiteral("c"));
    archived.tags = {QStringLiteral("hidden")};
    archived.isArchived = true;
    writeJournal({a, b, archived});
    JournalStore store(fixtures::fixtureClock().function());
    // Code point order: capital A before lower-case a and z, and é after z; the archived "hidden"
    // is not counted.
    const QList<TagCount> expected = {{u"Alpha"_qs, 1}, {u"alpha"_qs, 1}, {u"zeta"_qs, 2}, {u"émoi"_qs, 1}};
    QCOMPARE(store.allTags(), expected);

    // Counts asked for again follow every kind of change since.
    store.toggleArchive(archived);
    a.tags = {QStringLiteral("zeta")};
    store.updateEntry(a);
    // The deleted entry goes to the trash, from where it is restored below.
    store.deleteEntry(b);
    store.deleteTag(QStringLiteral("hidden"));
    QCOMPARE(store.allTags(), (QList<TagCount>{{u"zeta"_qs, 1}}));
    store.restoreFromTrash(store.trashedEntries().first());
    // The restored entry brings back "alpha" and "émoi" beside "zeta".
    QCOMPARE(store.allTags().size(), 3);

    writeJournal({entry(QStringLiteral("untagged"))});
    JournalStore empty(fixtures::fixtureClock().function());
    // A journal with no tags gives an empty list, not entries with zero counts.
    QVERIFY(empty.allTags().isEmpty());
}

void JournalStoreQueriesTest::countsAndStreak_afterChange_equalAFullCount_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change :
         {"add", "add today", "retag", "new mood", "archive", "unarchive", "delete", "delete: the streak breaks",
          "delete tag", "restore", "import: the streak joins older days", "redate: the streak breaks"}) {
        QTest::newRow(change) << QString::fromLatin1(change);
    }
}

void JournalStoreQueriesTest::countsAndStreak_afterChange_equalAFullCount()
{
    // Counted before the change, so the change has to keep the counts up to date rather than count anew.
    QFETCH(QString, change);
    QList<JournalEntry> journal = sampleJournal();
    // Adds an entry two days back, so with yesterday's entry the streak runs back from today over
    // three days.
    journal << entry(QStringLiteral("two days ago"), localMoment(-2, 12));
    // journal[2] is "yesterday late", giving a second mood to count.
    journal[2].mood = QStringLiteral("⚡");
    writeJournal(journal);
    const QString exported = vsp::test::testHome() + QStringLiteral("/import.json");
    JournalEntry imported = entry(QStringLiteral("imported"), localMoment(-3));
    imported.tags = {QStringLiteral("work"), QStringLiteral("new")};
    imported.mood = QStringLiteral("🌿");
    {
        JournalStore source(fixtures::fixtureClock().function());
        source.setEntries(QList<JournalEntry>{imported});
        vsp::test::FixedFileChooser chooser;
        chooser.exportPath = exported;
        source.setFileChooser(&chooser);
        source.exportEntries(JournalStore::ExportFormat::Json);
    }
    // Written again after the source store is gone, so the store below starts from this journal
    // whatever the source store saved.
    writeJournal(journal);
    JournalStore store(fixtureClock().function());
    // Turns every statistic into one list of strings, so a single comparison covers tags, moods,
    // the streak, today's count and today's words.
    const auto counts = [](const JournalStore& s) {
        QStringList result;
        for (const TagCount& tag : s.allTags()) {
            result << QStringLiteral("%1=%2").arg(tag.name).arg(tag.count);
        }
        for (const QString& mood : {QStringLiteral("🌿"), QStringLiteral("⚡")}) {
            result << QStringLiteral("%1=%2").arg(mood).arg(s.count(mood));
        }
        result << QStringLiteral("moods=%1 streak=%2 today=%3 words=%4")
                      .arg(s.hasMoodEntries())
                      .arg(s.currentStreak())
                      .arg(s.todayCount())
                      .arg(s.todayWordCount());
        return result;
    };
    const QStringList before = counts(store);
    // journal indices: 0 today plain, 1 today archived, 2 yesterday late, 3 favourite archived, 4
    // two days ago.
    const auto stored = [&](qsizetype i) { return *store.entry(journal[i].id); };
    JournalEntry changed = stored(0);
    if (change == u"add") {
        JournalEntry added = entry(QStringLiteral("added"), localMoment(-1, 8));
        // The tag repeats on one entry, checking that a duplicate within an entry is counted as
        // the full count counts it.
        added.tags = {QStringLiteral("work"), QStringLiteral("work")};
        added.mood = QStringLiteral("⚡");
        store.addEntry(added);
    } else if (change == u"add today") {
        store.addEntry(entry(QStringLiteral("one more today"), localMoment(0, 11)));
    } else if (change == u"retag") {
        changed.tags = {QStringLiteral("play")};
        store.updateEntry(changed);
    } else if (change == u"new mood") {
        changed.mood.reset();
        store.updateEntry(changed);
    } else if (change == u"archive") {
        store.toggleArchive(changed);
    } else if (change == u"unarchive") {
        store.toggleArchive(stored(1));
    } else if (change == u"delete") {
        store.deleteEntry(changed);
    } else if (change.startsWith(u"delete: ")) {
        // Deletes "yesterday late", the only entry on the previous day, so the streak from today
        // breaks.
        store.deleteEntry(stored(2));
    } else if (change == u"delete tag") {
        store.deleteTag(QStringLiteral("work"));
    } else if (change == u"restore") {
        store.deleteEntry(changed);
        // Counts are asked for between the delete and the restore, so the restore has to update
        // counts the store already holds.
        counts(store);
        store.restoreFromTrash(store.trashedEntries().first());
    } else if (change.startsWith(u"import")) {
        vsp::test::FixedFileChooser chooser;
        chooser.importPath = exported;
        store.setFileChooser(&chooser);
        // The imported entry lies three days back, filling the day after the run ends, with a tag
        // and a mood that are new to the store.
        store.importEntries();
    } else {
        // Moves the entry from two days back to three days back, leaving the previous day's run
        // broken at two days back.
        changed = stored(4);
        changed.date = localMoment(-3, 12);
        store.updateEntry(changed);
    }
    // The recount store gets the same entries and computes every statistic from scratch.
    JournalStore recount(fixtureClock().function());
    recount.setEntries(store.entries());
    QCOMPARE(counts(store), counts(recount));
    // Every change but "restore" must alter something, or the row would not test upkeep; "restore"
    // returns to the state before.
    QVERIFY(change == u"restore" || counts(store) != before);
}

void JournalStoreQueriesTest::selectedEntry_findsArchivedEntry()
{
    JournalEntry archived = entry(QStringLiteral("archived"));
    archived.isArchived = true;
    writeJournal({entry(QStringLiteral("first")), archived});
    JournalStore store(fixtures::fixtureClock().function());
    // An archived entry can still be selected by id.
    store.setSelectedEntryID(archived.id);
    QVERIFY(store.selectedEntry());
    QCOMPARE(store.selectedEntry()->title, QStringLiteral("archived"));
    // An unknown id and no id both give no selected entry.
    store.setSelectedEntryID(QUuid::createUuid());
    QVERIFY(!store.selectedEntry());
    store.setSelectedEntryID(std::nullopt);
    QVERIFY(!store.selectedEntry());
}

void JournalStoreQueriesTest::emptyJournal_statistics()
{
    // No journal is written after init, so the store starts empty and every statistic is at its
    // zero value.
    JournalStore store(fixtureClock().function());
    QCOMPARE(store.todayCount(), 0);
    QCOMPARE(store.count(QStringLiteral("\u26A1")), 0);
    QVERIFY(!store.hasMoodEntries());
    QCOMPARE(store.currentStreak(), 0);
    QCOMPARE(store.totalWordCount(), 0);
    QCOMPARE(store.todayWordCount(), 0);
    QVERIFY(store.entriesOn(fixtureNow()).isEmpty());
    QVERIFY(store.entryDayCounts(fixtureNow()).isEmpty());
}

void JournalStoreQueriesTest::streak_countsDaysEndingToday()
{
    QList<JournalEntry> entries;
    for (int day = -5; day <= -1; ++day) {
        // Days five back through one back, each with an entry at midnight.
        entries << entry(QStringLiteral("day %1").arg(day), localMoment(day, 0, 0));
    }
    entries << entry(QStringLiteral("second on day -1"), localMoment(-1, 23, 59));
    // A future entry and one seven days back, after an empty sixth day, must not add to the
    // streak.
    entries << entry(QStringLiteral("future"), localMoment(2));
    entries << entry(QStringLiteral("gap"), localMoment(-7));
    writeJournal(entries);
    JournalStore store(fixtureClock().function());
    // Nothing is dated today, so the streak is 0 even though the five previous days each have an
    // entry.
    QCOMPARE(store.currentStreak(), 0);
    JournalEntry today = entry(QStringLiteral("today"), localMoment(0, 0, 0));
    today.isArchived = true; // archived entries keep the streak alive
    store.addEntry(today);
    // Today's entry joins days five back through today: six days, counted once each despite the
    // second entry on the previous day.
    QCOMPARE(store.currentStreak(), 6);
}

void JournalStoreQueriesTest::streak_longerThanTwoMonths_data()
{
    // Days with an entry ending today, then a gap, then older entries; and the streak counted.
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("gapDays");
    // Each row gives the run's length and where older entries start: gapDays 1 leaves exactly one
    // missing day, 0 means no older entries.
    QTest::newRow("63 days") << 63 << 2;
    QTest::newRow("64 days, older entries just past the gap") << 64 << 1;
    QTest::newRow("65 days") << 65 << 3;
    QTest::newRow("600 days, nothing older") << 600 << 0;
}

void JournalStoreQueriesTest::streak_longerThanTwoMonths()
{
    QFETCH(int, days);
    QFETCH(int, gapDays);
    QList<JournalEntry> entries;
    for (int day = 0; day < days; ++day) {
        // Day 0 is today, so the run covers today back to days minus one before it.
        entries << entry(QStringLiteral("day %1").arg(day), localMoment(-day, 9));
    }
    if (gapDays > 0) {
        // Older entries start gapDays after the day the run ends and cover 40 days.
        for (int day = days + gapDays; day < days + gapDays + 40; ++day) {
            entries << entry(QStringLiteral("older %1").arg(day), localMoment(-day, 9));
        }
    }
    writeJournal(entries);
    JournalStore store(fixtureClock().function());
    QCOMPARE(store.currentStreak(), days);
    // An entry on the day that ended the streak joins it to whatever came before.
    store.addEntry(entry(QStringLiteral("fills the gap"), localMoment(-days, 9)));
    // With a gap of one the added entry fills the only missing day and joins the 40 older ones,
    // e.g. 64 + 1 + 40 = 105; otherwise it only lengthens the run by one.
    QCOMPARE(store.currentStreak(), gapDays == 1 ? days + 41 : days + 1);
}

void JournalStoreQueriesTest::streak_afterRedates_equalsARecount()
{
    QList<JournalEntry> entries;
    for (int day = -4; day <= 0; ++day) {
        entries << entry(QStringLiteral("day %1").arg(day), localMoment(day, 12));
    }
    writeJournal(entries);
    JournalStore store(fixtureClock().function());
    // Five entries, one per day ending today, give a streak of 5.
    QCOMPARE(store.currentStreak(), 5);
    // Today's only entry moved far back breaks the streak at once.
    JournalEntry moved = *store.entry(entries.last().id);
    moved.date = localMoment(-20, 12);
    store.updateEntry(moved);
    QCOMPARE(store.currentStreak(), 0);
    // A seeded generator makes the twelve moves the same on every run.
    QRandomGenerator random(20260);
    for (int move = 0; move < 12; ++move) {
        // Any entry may be moved to any of the last eight days, today included, so the moves both
        // break and restore the streak.
        JournalEntry changed = store.entries().at(int(random.bounded(store.entries().size())));
        changed.date = localMoment(-int(random.bounded(8)), 12);
        store.updateEntry(changed);
        JournalStore recount(fixtureClock().function());
        recount.setEntries(store.entries());
        // After each move the kept streak must equal one counted from scratch.
        QCOMPARE(store.currentStreak(), recount.currentStreak());
    }
}

void JournalStoreQueriesTest::counts_leaveArchivedOutExceptStreakAndWords()
{
    JournalEntry live = entry(QStringLiteral("live"), localMoment(0));
    live.body = QStringLiteral("one two three");
    live.mood = QStringLiteral("\u26A1");
    JournalEntry archived = entry(QStringLiteral("archived"), localMoment(0));
    archived.body = QStringLiteral("four five");
    archived.mood = QStringLiteral("\u26A1");
    archived.isArchived = true;
    JournalEntry old = entry(QStringLiteral("old"), localMoment(-10));
    old.body = QStringLiteral("six");
    old.mood = QString(); // an empty mood counts as set
    writeJournal({live, archived, old});
    JournalStore store(fixtureClock().function());
    // Only the live entry counts for today; the archived one at the same moment is left out.
    QCOMPARE(store.todayCount(), 1);
    // Today's words include the archived body: 3 + 2 = 5.
    QCOMPARE(store.todayWordCount(), 5);
    // All bodies count toward the total: 3 + 2 + 1 = 6.
    QCOMPARE(store.totalWordCount(), 6);
    // The mood count leaves the archived entry out, so the shared mood counts once.
    QCOMPARE(store.count(QStringLiteral("\u26A1")), 1);
    QCOMPARE(store.count(QStringLiteral("\U0001F319")), 0);
    QVERIFY(store.hasMoodEntries());
    // The archived entry is today's only other entry, and the old one is ten days back, so the
    // streak is today alone.
    QCOMPARE(store.currentStreak(), 1);
}

void JournalStoreQueriesTest::entriesOn_listsDayOldestFirst()
{
    const JournalEntry late = entry(QStringLiteral("late"), localMoment(-3, 23, 59));
    const JournalEntry early = entry(QStringLiteral("early"), localMoment(-3, 0, 1));
    const JournalEntry next = entry(QStringLiteral("next day"), localMoment(-2, 0, 0));
    JournalEntry archived = entry(QStringLiteral("archived"), localMoment(-3, 12));
    archived.isArchived = true;
    // Written out of order, so the oldest-first result below comes from sorting.
    writeJournal({late, next, early, archived});
    JournalStore store(fixtures::fixtureClock().function());
    // Any moment in the day selects the whole day; the archived entry and the one at midnight of
    // the next day are left out.
    QCOMPARE(titles(store.entriesOn(localMoment(-3, 15))), (QStringList{u"early"_qs, u"late"_qs}));
    QCOMPARE(titles(store.entriesOn(localMoment(-2, 23))), QStringList{u"next day"_qs});
}

void JournalStoreQueriesTest::entryDayCounts_countsOneMonth()
{
    const QDate march(2025, 3, 10);
    QList<JournalEntry> entries = {
        entry(QStringLiteral("a"), localMoment(march, 9)),
        entry(QStringLiteral("b"), localMoment(march, 21)),
        entry(QStringLiteral("c"), localMoment(QDate(2025, 3, 31), 23, 59)),
        entry(QStringLiteral("last year"), localMoment(QDate(2024, 3, 10))),
        entry(QStringLiteral("april"), localMoment(QDate(2025, 4, 1), 0, 0)),
    };
    JournalEntry archived = entry(QStringLiteral("archived"), localMoment(QDate(2025, 3, 2)));
    archived.isArchived = true;
    entries << archived;
    writeJournal(entries);
    JournalStore store(fixtures::fixtureClock().function());
    // Only days with entries appear, so the first of April, the same day a year earlier and the
    // archived entry on the 2nd are all left out of March.
    const QMap<QDate, int> expected = {{march, 2}, {QDate(2025, 3, 31), 1}};
    QCOMPARE(store.entryDayCounts(localMoment(QDate(2025, 3, 20))), expected);
}
