/*
 * Tests the journal's entry codec and the value types an entry is built from. Most tests encode a
 * list with encodeEntries and compare the bytes, or decode JSON text and compare fields. Other
 * tests check piece-by-piece encoding through EncodedJournal, streamed decoding from a QIODevice,
 * number and base64 text, the optional wrappers, folded text, stored bytes and a few date and time
 * helpers. Two helpers build the inputs: minimalEntry gives a short JSON object, and fullEntry
 * gives an entry with every member set. The EncodedJournal tests keep a fixed order: produce
 * writes the file, written(path) records it, and the next produce may copy from that file.
 */
#include "EntryCodecTest.h"

#include "common/TestSupport.h"

#include "Model/AggregateMembers.h"
#include "Model/DateFormats.h"
#include "Model/Dates.h"
#include "Model/EncodedJournal.h"
#include "Model/EntryCodec.h"
#include "Model/FileIO.h"
#include "Model/JsonWriter.h"
#include "Model/MoodStore.h"
#include "Model/Uuid.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vsp;

namespace {

// The codec will not build while JournalEntry has a member without a key; that check rests on
// memberCount() counting a member of every kind an entry holds.
struct OneOfEachKind {
    QUuid id;
    QString text;
    FoldedText folded;
    StoredBytes stored;
    double number = 0;
    QStringList list;
    std::optional<QString> optionalText;
    bool flag = false;
    JournalEntry::EntryType type = JournalEntry::EntryType::Journal;
    QList<AudioClip> clips;
    std::optional<double> optionalNumber;
};
// Eleven fields, one of each kind an entry holds. If memberCount skips any kind, this count fails
// when the file is compiled, not when the tests run.
static_assert(memberCount<OneOfEachKind>() == 11);
// AudioClip is built from four values in fullEntry: an id, a file name, a duration and an optional
// transcript.
static_assert(memberCount<AudioClip>() == 4);

// Thirty-six characters long, which is the length fullEntry hands to parseUuid. Several tests
// compare this text with what uuidText writes back or count how often it occurs.
const QByteArray kId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Builds an entry object with only the keys the oldest files carry. Any extra text is spliced in
// after a comma just before the closing brace. For example, minimalEntry("\"x\":1") ends with
// "type":"Note","x":1}.
QByteArray minimalEntry(const QByteArray& extra = {})
{
    QByteArray json =
        R"({"id":")" + kId + R"(","title":"T","body":"B","date":100.5,"tags":["a"],"isFavorite":false,"type":"Note")";
    // With no extra text the comma is left out, so the object stays valid JSON.
    if (!extra.isEmpty()) {
        json += ',' + extra;
    }
    return json + '}';
}

// Sets every member to a value that is not the default. The strings hold quotes, backslashes,
// control characters and characters outside the BMP. The entry is the same on every call, so two
// calls compare equal, which the equality and hash tests rely on.
JournalEntry fullEntry()
{
    JournalEntry e;
    // kId is a valid UUID, so the parse result is dereferenced without a check.
    e.id = *parseUuid(std::string_view(kId.constData(), 36));
    e.title = QStringLiteral("Title \"quoted\" \\ / \u00e9\u2014\U0001F600");
    e.body = QStringLiteral("line one\nline two\ttab\u0001");
    // The length of 21 counts the embedded NUL and 0xff bytes and the literal's own terminating
    // NUL. The rich text therefore holds bytes that are not text, and they must survive the base64
    // round trip.
    e.bodyRTF = QByteArray("{\\rtf1\\ansi hello}\0\xff", 21);
    // The fraction .125 is exact in binary, so the encoded text is expected to be 786000000.125
    // exactly, as in the double-printing rows.
    e.date = 786000000.125;
    e.tags = {QStringLiteral("work"), QStringLiteral("Ideas")};
    e.mood = QStringLiteral("\U0001F33F");
    e.isFavorite = true;
    e.type = JournalEntry::EntryType::Idea;
    e.expirationDate = 787000000;
    e.fontDesign = QStringLiteral("serif");
    e.isArchived = true;
    e.imageFilenames = {QStringLiteral("A.png")};
    // The second clip has no transcript and a whole-number duration. One clip therefore writes the
    // transcript key and the other leaves it out.
    e.audioClips = {AudioClip{*parseUuid(QStringView(u"11111111-2222-3333-4444-555555555555")), QStringLiteral("x.m4a"),
                              3.25, QStringLiteral("hello")},
                    AudioClip{*parseUuid(QStringView(u"11111111-2222-3333-4444-666666666666")), QStringLiteral("y.m4a"),
                              1, std::nullopt}};
    // The longitude and the weather temperature are negative, so the minus sign goes through
    // formatting and parsing.
    e.latitude = 52.52;
    e.longitude = -13.405;
    e.placeName = QStringLiteral("Berlin");
    e.weatherSymbol = QStringLiteral("cloud.sun.fill");
    e.weatherTemp = -2.5;
    e.weatherText = QStringLiteral("Partly cloudy");
    return e;
}

// On failure it logs the decoder's error and returns an empty list. The caller's size check then
// fails instead of dereferencing an absent value.
QList<JournalEntry> decodeOk(const QByteArray& json)
{
    const auto decoded = decodeEntries(json);
    if (!decoded.ok()) {
        qWarning() << decoded.error;
        return {};
    }
    return *decoded.value;
}

} // namespace

// A budget of 1 byte forces every entry into a piece of its own. 1 << 20 (1048576 bytes) is more
// than the whole output, so it gives one piece.
void EntryCodecTest::encodeInPieces_makesTheSameBytes_data()
{
    QTest::addColumn<qsizetype>("pieceBytes");
    QTest::newRow("every entry its own piece") << qsizetype(1);
    QTest::newRow("a few entries a piece") << qsizetype(3000);
    QTest::newRow("one piece") << qsizetype(1 << 20);
}

// Joining the pieces from produce must give exactly the bytes of one full encodeEntries call, for
// any piece budget.
void EntryCodecTest::encodeInPieces_makesTheSameBytes()
{
    QFETCH(qsizetype, pieceBytes);
    QList<JournalEntry> entries;
    // Fresh ids and bodies of 0 to 1100 'é' characters, each two bytes in UTF-8, make the twelve
    // entries differ in size.
    for (int i = 0; i < 12; ++i) {
        JournalEntry e = fullEntry();
        e.id = newUuid();
        e.body = QString(i * 100, u'\u00e9');
        entries << e;
    }
    // The empty list runs too. Its pieces must still join into the encoding of an empty list.
    for (const QList<JournalEntry>& list : {QList<JournalEntry>{}, entries}) {
        QByteArray joined;
        int pieces = 0;
        EncodedJournal journal;
        // The callback returns true to go on. produce reports failure by returning error text, and
        // returns empty text on success.
        const QString error = journal.produce(list, pieceBytes, [&](const QByteArray& piece) {
            joined += piece;
            ++pieces;
            return true;
        });
        QVERIFY(error.isEmpty());
        QCOMPARE(joined, encodeEntries(list).bytes);
        // With a 1-byte budget there must be at least one piece per entry. For the empty list that
        // bound is 0, so only the byte comparison applies.
        QVERIFY(pieces >= (pieceBytes == 1 ? list.size() : 1));
    }
}

// The encoded column is how many entries the second write must encode anew; all others are copied
// from the file written before. Removing the last entry encodes nothing. An edited file forces all
// 12 entries to be encoded again.
void EntryCodecTest::encodedJournal_afterChanges_copiesOnlyWhatStayed_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qsizetype>("encoded");
    QTest::newRow("nothing") << u"nothing"_qs << qsizetype(0);
    QTest::newRow("title edited") << u"title"_qs << qsizetype(1);
    QTest::newRow("favourite") << u"favourite"_qs << qsizetype(1);
    QTest::newRow("rich text given") << u"rich"_qs << qsizetype(1);
    QTest::newRow("added first") << u"add"_qs << qsizetype(1);
    QTest::newRow("last removed") << u"remove"_qs << qsizetype(0);
    // The first few entries away from their places are encoded before the others are looked up.
    QTest::newRow("order reversed") << u"reverse"_qs << qsizetype(8);
    QTest::newRow("file changed by another program") << u"outside"_qs << qsizetype(12);
}

void EntryCodecTest::encodedJournal_afterChanges_copiesOnlyWhatStayed()
{
    // The file written after each change has the very bytes of a full encoding, and only the entries that
    // changed were encoded again.
    QFETCH(QString, change);
    QFETCH(qsizetype, encoded);
    // The temporary directory and the file in it are removed when the test ends.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("entries.json"));
    EntryList list;
    // The entries' dates rise by one second each, so sorting by date in reverse gives a strict
    // order. Body lengths grow with i, and entry 0 has an empty body. Only every third entry keeps
    // its rich text, so entries with and without that key sit next to each other.
    for (int i = 0; i < 12; ++i) {
        JournalEntry e = fullEntry();
        e.id = newUuid();
        e.date += i;
        e.body = QStringLiteral("entry %1 ").arg(i).repeated(i * 40);
        if (i % 3 != 0) {
            e.bodyRTF = std::nullopt;
        }
        list.append(e);
    }
    EncodedJournal journal;
    // Saves through writeFileAtomically with produce as the writer. It then calls written(path) so
    // the next produce may copy from this file, and checks the file against a full encoding.
    const auto write = [&] {
        QString error;
        const bool saved = writeFileAtomically(
            path, [&](const ByteSink& sink) { return journal.produce(list, 1000, sink); }, &error);
        QVERIFY2(saved, qPrintable(error));
        journal.written(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), encodeEntries(list).bytes);
    };
    write();
    // Nothing was written before, so the first write encodes all twelve entries.
    QCOMPARE(journal.encodedCount(), list.size());
    if (change == u"title") {
        // The entry is changed through a copy and put back with replace. The favourite case
        // instead edits in place through edit().
        JournalEntry e = list[4];
        e.title = QStringLiteral("Another \"title\"");
        list.replace(4, e);
    } else if (change == u"favourite") {
        list.edit(6).isFavorite = !list[6].isFavorite;
    } else if (change == u"rich") {
        list.edit(1).bodyRTF = QByteArray("{\\rtf1 new}");
    } else if (change == u"add") {
        // fullEntry carries kId, an id not in the list, so this is a new entry at the front, and
        // only it is encoded.
        list.prepend(fullEntry());
    } else if (change == u"remove") {
        const QUuid last = list.last().id;
        // Removes the last entry by id. The others are copied, so nothing is encoded.
        list.removeIf([&](const JournalEntry& e) { return e.id == last; });
    } else if (change == u"reverse") {
        // Dates rise with the index, so sorting newest first reverses the whole list.
        list.stableSort([](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; });
    } else if (change == u"outside") {
        // Same size, other bytes, and the modification time set back as `cp -p` sets it: nothing of it may
        // be copied.
        struct stat written { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &written), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Both words have the same length, so the file keeps its size while its bytes change.
        bytes.replace("entry", "ENTRY");
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // Access time first, modification time second, as utimensat takes them. With the size and
        // modification time restored, the write that follows must still encode all twelve entries.
        const struct timespec times[2] = {written.st_atim, written.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    write();
    QCOMPARE(journal.encodedCount(), encoded);
    // Once more, so the stretches the second write copied and encoded are found again.
    write();
    // The file now holds exactly what the journal last produced, so every entry is copied.
    QCOMPARE(journal.encodedCount(), 0);
}

void EntryCodecTest::encodedJournal_fileWrittenIntoWhileCopied_isRefused()
{
    // Another program writes into the file written last while the next write copies from it: what was
    // copied is no longer this process's bytes, so that write is refused.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("entries.json"));
    EntryList list;
    // Every body repeats its text 40 times, so each entry is large enough that the budget of 1000
    // bytes splits the output.
    for (int i = 0; i < 12; ++i) {
        JournalEntry e = fullEntry();
        e.id = newUuid();
        e.body = QStringLiteral("entry %1 ").arg(i).repeated(40);
        list.append(e);
    }
    EncodedJournal journal;
    QString error;
    QVERIFY(writeFileAtomically(
        path, [&](const ByteSink& sink) { return journal.produce(list, 1000, sink); }, &error));
    journal.written(path);
    // Flipping entry 0 makes the next produce encode that entry and copy the rest from the file.
    list.edit(0).isFavorite = !list[0].isFavorite;
    QByteArray made;
    bool rewritten = false;
    // On the first piece only, while made is still empty, the file is overwritten in place with
    // same-sized but different bytes. The copying that follows then reads bytes this process did
    // not write.
    const auto collect = [&](const QByteArray& piece) {
        if (made.isEmpty()) {
            QFile file(path);
            QByteArray bytes;
            // The steps are joined with &&, so rewritten is true only if the open, the read, the
            // seek and a full-length write all succeed.
            rewritten = file.open(QIODevice::ReadWrite) && !(bytes = file.readAll()).isEmpty() && file.seek(0)
                        && file.write(QByteArray(bytes).replace("entry", "ENTRY")) == bytes.size();
        }
        made += piece;
        return true;
    };
    // A non-empty return is the refusal the test expects.
    QVERIFY(!journal.produce(list, 1000, collect).isEmpty());
    QVERIFY(rewritten);
    // After forget, the next produce is expected to yield a full encoding that matches
    // encodeEntries.
    QVERIFY(journal.forget());
    made.clear();
    QVERIFY(journal
                .produce(list, 1000,
                         [&](const QByteArray& piece) {
                             made += piece;
                             return true;
                         })
                .isEmpty());
    QCOMPARE(made, encodeEntries(list).bytes);
}

void EntryCodecTest::decode_oldFileWithoutLaterKeys_usesDefaults()
{
    const auto entries = decodeOk('[' + minimalEntry() + ']');
    QCOMPARE(entries.size(), 1);
    const JournalEntry& e = entries.first();
    QCOMPARE(uuidText(e.id), QString::fromLatin1(kId));
    // The keys missing from the old text take the values shown: "default", false, and empty lists.
    QCOMPARE(e.fontDesign, QStringLiteral("default"));
    QCOMPARE(e.isArchived, false);
    QVERIFY(e.imageFilenames.isEmpty());
    QVERIFY(e.audioClips.isEmpty());
    QCOMPARE(e.date, 100.5);
    QCOMPARE(e.type, JournalEntry::EntryType::Note);

    // Writing back adds the later keys with their default values, in field order, compact.
    const QByteArray written = encodeEntries(entries).bytes;
    QVERIFY(written.contains(R"("fontDesign":"default","isArchived":false,"imageFilenames":[],"audioClips":[])"));
}

// Each row is an invalid entry and the key its error must name, in quotes.
void EntryCodecTest::decode_invalidEntry_failsWholeList_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("key");
    // Like minimalEntry but without tags, so the missing and null rows can add their own.
    const QByteArray base =
        R"({"id":")" + kId + R"(","title":"T","body":"B","date":1,"isFavorite":false,"type":"Note")";
    QTest::newRow("tags missing") << QByteArray(base + "}") << "tags";
    QTest::newRow("tags null") << QByteArray(base + R"(,"tags":null})") << "tags";
    // Type names are matched by case, so "journal" is rejected. entryType_rawValues checks the
    // same rule.
    QTest::newRow("type lower case") << minimalEntry().replace("\"Note\"", "\"journal\"") << "type";
    QTest::newRow("title wrong type") << minimalEntry().replace("\"title\":\"T\"", "\"title\":5") << "title";
    QTest::newRow("id not uuid") << minimalEntry().replace(kId, "not-a-uuid") << "id";
    QTest::newRow("date as text") << minimalEntry().replace("100.5", "\"100.5\"") << "date";
    QTest::newRow("favourite as number") << minimalEntry().replace("\"isFavorite\":false", "\"isFavorite\":0")
                                         << "isFavorite";
    QTest::newRow("fontDesign wrong type") << minimalEntry(R"("fontDesign":3)") << "fontDesign";
    QTest::newRow("bad base64") << minimalEntry(R"("bodyRTF":"%%%")") << "bodyRTF";
    // The missing key is inside a clip, so the error must name the nested key.
    QTest::newRow("clip without duration")
        << minimalEntry(R"("audioClips":[{"id":"11111111-2222-3333-4444-555555555555","filename":"a.m4a"}])")
        << "duration";
    // One number among the tags fails the whole list of tags.
    QTest::newRow("tag not text") << minimalEntry().replace("[\"a\"]", "[\"a\",1]") << "tags";
    QTest::newRow("latitude text") << minimalEntry(R"("latitude":"north")") << "latitude";
}

// The bad entry follows a good one, so the error must say "entry 1": the count starts at zero. No
// entry is returned when any one fails.
void EntryCodecTest::decode_invalidEntry_failsWholeList()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, key);
    const auto decoded = decodeEntries('[' + minimalEntry() + ',' + bad + ']');
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error.contains(u'"' + key + u'"'), qPrintable(decoded.error));
    QVERIFY2(decoded.error.contains(QStringLiteral("entry 1")), qPrintable(decoded.error));
}

void EntryCodecTest::decode_nullOptionals_areAbsent()
{
    // Optional keys given as null read as absent. fontDesign and isArchived fall back to "default"
    // and false, as when the keys are missing.
    const auto entries = decodeOk(
        '['
        + minimalEntry(
            R"("fontDesign":null,"isArchived":null,"mood":null,"latitude":null,"bodyRTF":null,)"
            R"("audioClips":[{"id":"11111111-2222-3333-4444-555555555555","filename":"a","duration":2,"transcript":null}])")
        + ']');
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].fontDesign, QStringLiteral("default"));
    QVERIFY(!entries[0].isArchived);
    QVERIFY(!entries[0].mood);
    QVERIFY(!entries[0].latitude);
    QVERIFY(!entries[0].bodyRTF);
    QCOMPARE(entries[0].audioClips.size(), 1);
    QVERIFY(!entries[0].audioClips[0].transcript);
}

void EntryCodecTest::decode_unknownKeys_areDroppedOnWrite()
{
    // Unknown keys are skipped while reading, even with nested values, and are not written back.
    // Neither "futureField" nor "other" occurs in any known key.
    const auto entries = decodeOk('[' + minimalEntry(R"("futureField":{"deep":[1,2,3]},"other":true)") + ']');
    QCOMPARE(entries.size(), 1);
    const QByteArray written = encodeEntries(entries).bytes;
    QVERIFY(!written.contains("futureField"));
    QVERIFY(!written.contains("other"));
}

void EntryCodecTest::encode_absentOptionals_writeNoKeys()
{
    // The test expects a new entry to have none of these optionals, so none of their keys appear.
    // No key of any kind is written as null.
    JournalEntry e = JournalEntry::create();
    const QByteArray json = encodeEntries({e}).bytes;
    for (const char* key : {"bodyRTF", "mood", "expirationDate", "latitude", "longitude", "placeName", "weatherSymbol",
                            "weatherTemp", "weatherText", "null"}) {
        QVERIFY2(!json.contains(key), key);
    }
}

// fieldOrder lists the keys in member order. Checking its size against memberCount means a new
// member missing from this list fails the test.
void EntryCodecTest::encode_keysInFieldOrder_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("order");
    const QStringList fieldOrder = {
        u"id"_qs,         u"title"_qs,      u"body"_qs,           u"bodyRTF"_qs,     u"date"_qs,
        u"tags"_qs,       u"mood"_qs,       u"isFavorite"_qs,     u"type"_qs,        u"expirationDate"_qs,
        u"fontDesign"_qs, u"isArchived"_qs, u"imageFilenames"_qs, u"audioClips"_qs,  u"latitude"_qs,
        u"longitude"_qs,  u"placeName"_qs,  u"weatherSymbol"_qs,  u"weatherTemp"_qs, u"weatherText"_qs};
    QCOMPARE(size_t(fieldOrder.size()), memberCount<JournalEntry>());
    QStringList codePointOrder = fieldOrder;
    // QStringList::sort compares by UTF-16 code unit by default. With all keys ASCII this is
    // code-point order, and "body" sorts before "bodyRTF".
    codePointOrder.sort();
    QTest::newRow("journal file") << false << fieldOrder;
    QTest::newRow("export") << true << codePointOrder;
}

void EntryCodecTest::encode_keysInFieldOrder()
{
    QFETCH(bool, sorted);
    QFETCH(QStringList, order);
    // sortedKeys selects key order: code-point order when true, field order when false.
    const QByteArray json = encodeEntries({fullEntry()}, {.sortedKeys = sorted}).bytes;
    // Each key once, in its place: a field left out of the order would write another key twice instead.
    qsizetype last = -1;
    for (const QString& key : std::as_const(order)) {
        const QByteArray quoted = '"' + key.toLatin1() + "\":";
        // Read on from the key before: a voice note's own "id" may come earlier.
        const qsizetype at = json.indexOf(quoted, last + 1);
        // Also catches a missing key: indexOf gives -1, which is never greater than last, because
        // last starts at -1 and only grows.
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
    // The clip ids differ from kId, so the entry id must occur exactly once.
    QCOMPARE(json.count(kId), 1);
    QCOMPARE(json.count("\"title\":"), 1);
    // With sorted keys the clip object's keys are sorted too.
    if (sorted) {
        QVERIFY(json.contains(R"({"duration":3.25,"filename":"x.m4a","id":"11111111-2222-3333-4444-555555555555",)"
                              R"("transcript":"hello"})"));
        return;
    }
    // The journal file is compact: no line breaks and no space after a colon.
    QVERIFY(json.startsWith(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":)"));
    QVERIFY(!json.contains('\n'));
    QVERIFY(!json.contains(": "));
    QVERIFY(json.contains(
        R"({"id":"11111111-2222-3333-4444-555555555555","filename":"x.m4a","duration":3.25,"transcript":"hello"})"));
}

// Non-finite optional numbers leave their keys out, while other keys, such as placeName, stay. A
// non-finite required date makes the encoding fail.
void EntryCodecTest::encode_nonFiniteNumbers_areLeftOut()
{
    JournalEntry e = JournalEntry::create();
    e.latitude = std::numeric_limits<double>::quiet_NaN();
    e.longitude = std::numeric_limits<double>::infinity();
    e.weatherTemp = -std::numeric_limits<double>::infinity();
    e.placeName = QStringLiteral("Somewhere");
    const Encoded encoded = encodeEntries({e});
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    QVERIFY(!encoded.bytes.contains("latitude"));
    QVERIFY(!encoded.bytes.contains("longitude"));
    QVERIFY(!encoded.bytes.contains("weatherTemp"));
    QVERIFY(encoded.bytes.contains("placeName"));

    e.date = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(!encodeEntries({e}).ok());

    // A lone surrogate cannot be written as UTF-8: it becomes U+FFFD instead of breaking the file.
    JournalEntry lone = JournalEntry::create();
    // The lone high surrogate sits at index 10, after the first eight-unit block.
    lone.title = QStringLiteral("abcdefghij") + QChar(0xD800) + QStringLiteral("xyz");
    const auto back = decodeEntries(encodeEntries({lone}).bytes);
    QVERIFY(back.ok());
    QCOMPARE(back.value->first().title, QStringLiteral("abcdefghij\uFFFDxyz"));
}

// A full entry and a bare one without tags decode back equal. Encoding the decoded list again must
// give the same bytes.
void EntryCodecTest::roundTrip_keepsEveryField()
{
    const JournalEntry original = fullEntry();
    JournalEntry plain = JournalEntry::create();
    plain.tags.clear();
    const QByteArray json = encodeEntries({original, plain}).bytes;
    const auto back = decodeOk(json);
    QCOMPARE(back.size(), 2);
    QVERIFY(back[0] == original);
    QVERIFY(back[1] == plain);
    QCOMPARE(encodeEntries(back).bytes, json);

    // A trash record pairs an entry with its deletion time, and must read back equal through
    // encodeTrash and decodeTrash.
    TrashedEntry record{original, 790000000.5};
    const auto trash = decodeTrash(encodeTrash({record}).bytes);
    QVERIFY(trash.ok());
    QCOMPARE(trash.value->size(), 1);
    QVERIFY(trash.value->first() == record);
}

// Characters JSON must escape, one that only may be escaped, multi-byte UTF-8, and a surrogate
// pair taking two UTF-16 units.
void EntryCodecTest::strings_roundTripAtEveryPosition_data()
{
    QTest::addColumn<QString>("special");
    QTest::newRow("quote") << u"\""_qs;
    QTest::newRow("backslash") << u"\\"_qs;
    QTest::newRow("newline") << u"\n"_qs;
    QTest::newRow("control") << QString(QChar(0x1F));
    QTest::newRow("nul") << QString(QChar(0));
    QTest::newRow("delete") << QString(QChar(0x7F));
    QTest::newRow("latin") << u"é"_qs;
    QTest::newRow("cjk") << u"日"_qs;
    QTest::newRow("emoji pair") << u"\U0001F600"_qs;
    QTest::newRow("slash") << u"/"_qs;
}

void EntryCodecTest::strings_roundTripAtEveryPosition()
{
    // Plain text is written eight units at a time: put the special character at every position around
    // those blocks, in strings of every length up to three blocks.
    QFETCH(QString, special);
    // Lengths 0 to 24 cover three blocks of eight units. Each length allows length+1 insert
    // positions, so each row makes 325 round trips.
    for (int length = 0; length <= 24; ++length) {
        for (int at = 0; at <= length; ++at) {
            QString text(length, u'a');
            text.insert(at, special);
            JournalEntry e = JournalEntry::create();
            e.title = text;
            // The same text also goes into a tag, so strings inside arrays are covered too.
            e.tags = {text};
            const auto back = decodeEntries(encodeEntries({e}).bytes);
            QVERIFY2(back.ok(), qPrintable(back.error));
            QCOMPARE(back.value->first().title, text);
            QCOMPARE(back.value->first().tags.first(), text);
        }
    }
}

// The rows expect plain digits from 0.0001 up to 1e15, and an exponent with a sign and at least
// two digits outside that range, such as 1e-05 and 1e+16.
void EntryCodecTest::doubles_printShortestRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 768000000.0 << QByteArray("768000000");
    QTest::newRow("fraction") << 786000000.125 << QByteArray("786000000.125");
    QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
    QTest::newRow("negative") << -13.405 << QByteArray("-13.405");
    QTest::newRow("tiny") << 1e-7 << QByteArray("1e-07");
    QTest::newRow("third") << 1.0 / 3.0 << QByteArray("0.3333333333333333");
    QTest::newRow("small plain") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("small scientific") << 0.00001 << QByteArray("1e-05");
    QTest::newRow("large plain") << 1e15 << QByteArray("1000000000000000");
    QTest::newRow("large scientific") << 1e16 << QByteArray("1e+16");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << QByteArray("-0");
}

void EntryCodecTest::doubles_printShortestRoundTrip()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    // The output is compared as bytes, and this is what tells -0 apart from 0, since the two are
    // equal as numbers.
    QCOMPARE(formatDouble(value), text);
    QCOMPARE(text.toDouble(), value);
}

// Decoding is strict: padding is required, no white space is allowed, padding may only end the
// text, and only the standard alphabet is read.
void EntryCodecTest::base64_strictReading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray("") << true << QByteArray("");
    QTest::newRow("one byte") << QByteArray("YQ==") << true << QByteArray("a");
    QTest::newRow("two bytes") << QByteArray("YWI=") << true << QByteArray("ab");
    QTest::newRow("three bytes") << QByteArray("YWJj") << true << QByteArray("abc");
    QTest::newRow("binary") << QByteArray("AP8=") << true << QByteArray("\x00\xff", 2);
    QTest::newRow("missing padding") << QByteArray("YQ") << false << QByteArray();
    QTest::newRow("inner padding") << QByteArray("YQ==YWJj") << false << QByteArray();
    QTest::newRow("white space") << QByteArray("YW Jj") << false << QByteArray();
    QTest::newRow("url alphabet") << QByteArray("-_8=") << false << QByteArray();
}

void EntryCodecTest::base64_strictReading()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    // The decoder takes a string_view over the QByteArray's bytes, with no copy.
    const auto decoded = decodeBase64(std::string_view(text.constData(), size_t(text.size())));
    QCOMPARE(decoded.has_value(), valid);
    if (valid) {
        QCOMPARE(*decoded, bytes);
        // Encoding the decoded bytes must give back the same text and agree with Qt's own
        // toBase64.
        QCOMPARE(encodeBase64(bytes), text);
        QCOMPARE(encodeBase64(bytes), bytes.toBase64());
    }
}

// The rows expect words split at white space of any kind, including no-break, ideographic, line
// and paragraph separators. A hyphen joins its parts into one word, and punctuation does not make
// a word.
void EntryCodecTest::wordCount_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blanks only") << QStringLiteral(" \t\n ") << 0;
    QTest::newRow("leading, blank line, trailing tab") << QStringLiteral("   one\n\ntwo\t") << 2;
    QTest::newRow("hyphenated") << QStringLiteral("well-known") << 1;
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << 2;
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c\u0085d") << 4;
    QTest::newRow("punctuation") << QStringLiteral("Hello, world!") << 2;
    QTest::newRow("ideographic space") << QStringLiteral("a\u3000b") << 2;
    QTest::newRow("capitals and other planes") << QStringLiteral("ÜBER \U00010400x 🌿") << 3;
}

void EntryCodecTest::wordCount()
{
    QFETCH(QString, body);
    QFETCH(int, count);
    JournalEntry e;
    e.body = body;
    // The title has words, but only the body is counted.
    e.title = QStringLiteral("title words do not count");
    QCOMPARE(e.wordCount(), count);
}

void EntryCodecTest::equality_coversEveryField()
{
    const JournalEntry base = fullEntry();
    QVERIFY(base == fullEntry());
    QCOMPARE(qHash(base), qHash(fullEntry()));
    // Each change alters one member of fullEntry. The resets and the clip edit rely on fullEntry
    // having set those optionals and clips.
    const std::vector<std::function<void(JournalEntry&)>> changes = {
        [](JournalEntry& e) { e.id = newUuid(); },
        [](JournalEntry& e) { e.title += u'x'; },
        [](JournalEntry& e) { e.body = e.body.toString() + u'x'; },
        [](JournalEntry& e) { e.bodyRTF = QByteArray(e.bodyRTF.value() + 'x'); },
        [](JournalEntry& e) { e.date += 1; },
        [](JournalEntry& e) { e.tags.append(QStringLiteral("x")); },
        [](JournalEntry& e) { e.mood.reset(); },
        [](JournalEntry& e) { e.isFavorite = !e.isFavorite; },
        [](JournalEntry& e) { e.type = JournalEntry::EntryType::Link; },
        [](JournalEntry& e) { e.expirationDate.reset(); },
        [](JournalEntry& e) { e.fontDesign = QStringLiteral("mono"); },
        [](JournalEntry& e) { e.isArchived = !e.isArchived; },
        [](JournalEntry& e) { e.imageFilenames.clear(); },
        [](JournalEntry& e) { e.audioClips[0].duration = 9; },
        [](JournalEntry& e) { e.latitude = 1; },
        [](JournalEntry& e) { e.longitude = 1; },
        [](JournalEntry& e) { e.placeName.reset(); },
        [](JournalEntry& e) { e.weatherSymbol.reset(); },
        [](JournalEntry& e) { e.weatherTemp = 1; },
        [](JournalEntry& e) { e.weatherText.reset(); },
    };
    // One change per member: a member added to the entry and not compared here fails this count.
    QCOMPARE(changes.size(), memberCount<JournalEntry>());
    for (size_t i = 0; i < changes.size(); ++i) {
        JournalEntry changed = base;
        changes[i](changed);
        // The index in the message shows which member's change went unnoticed.
        QVERIFY2(!(changed == base), qPrintable(QString::number(i)));
        // The hash must change as well. These fixed inputs are expected to hit no collision.
        QVERIFY2(qHash(changed) != qHash(base), qPrintable(QString::number(i)));
    }
}

void EntryCodecTest::optionalNumber_behavesAsStdOptional_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("number");
    QTest::newRow("none") << false << 0.0;
    QTest::newRow("zero") << true << 0.0;
    QTest::newRow("minus zero") << true << -0.0;
    QTest::newRow("number") << true << 48.2;
    QTest::newRow("infinity") << true << qInf();
    QTest::newRow("quiet NaN") << true << qQNaN();
    QTest::newRow("signalling NaN") << true << qSNaN();
    // The bits that stand for none, given as a value, still read as a value (a NaN).
    QTest::newRow("the NaN of none") << true << std::bit_cast<double>(0x7ff4'0000'5bd1'e995ULL);
}

void EntryCodecTest::optionalNumber_behavesAsStdOptional()
{
    QFETCH(bool, present);
    QFETCH(double, number);
    // A std::optional<double> built from the same row is the reference every check compares
    // against.
    const std::optional<double> value = present ? std::optional<double>(number) : std::nullopt;
    const OptionalNumber optional(value);
    QCOMPARE(optional.has_value(), present);
    QCOMPARE(std::optional<double>(optional).has_value(), present);
    // A NaN never compares equal, so a present NaN is only checked to still be a NaN.
    if (present && std::isnan(number)) {
        QVERIFY(std::isnan(*optional));
    } else {
        // Bits are compared, so 0 and -0 are told apart. The fallback -7 covers the row with no
        // value.
        QCOMPARE(std::bit_cast<quint64>(optional.value_or(-7)), std::bit_cast<quint64>(value.value_or(-7)));
    }
    // Equality and hashing as std::optional<double> gives them.
    for (const std::optional<double> other : {std::optional<double>(), std::optional<double>(0.0),
                                              std::optional<double>(48.2), std::optional<double>(qQNaN())}) {
        QCOMPARE(optional == OptionalNumber(other), value == other);
        QCOMPARE(optional == other, value == other);
    }
    // A NaN equals nothing, so only the hash of other values has to stay what it was.
    if (!std::isnan(number)) {
        // The hash seed is 3. A present value hashes like its double, and no value hashes like the
        // constant the expected value shows.
        QCOMPARE(qHash(optional, 3), present ? qHash(number, 3) : qHash(0x5bd1e995u, 3));
    }
    // reset on a copy must give no value, leaving the original as it was.
    OptionalNumber cleared = optional;
    cleared.reset();
    QVERIFY(!cleared && cleared == std::nullopt);
}

void EntryCodecTest::optionalText_behavesAsStdOptional_data()
{
    QTest::addColumn<std::optional<QString>>("value");
    QTest::newRow("none") << std::optional<QString>();
    // An empty text, null or not, is a text: it is written as "" and read back as one.
    QTest::newRow("null text") << std::optional<QString>(QString());
    QTest::newRow("empty text") << std::optional<QString>(QStringLiteral(""));
    QTest::newRow("text") << std::optional<QString>(QStringLiteral("\U0001F33F"));
}

void EntryCodecTest::optionalText_behavesAsStdOptional()
{
    QFETCH(std::optional<QString>, value);
    const OptionalText optional(value);
    QCOMPARE(optional.has_value(), value.has_value());
    QCOMPARE(optional.value_or(QStringLiteral("-")), value.value_or(QStringLiteral("-")));
    // Converting back to std::optional must give the same value, including the difference between
    // a null and an empty QString inside it.
    QCOMPARE(std::optional<QString>(optional), value);
    // Equality as std::optional<QString> gives it.
    for (const std::optional<QString>& other :
         {std::optional<QString>(), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("\U0001F33F")), std::optional<QString>(QStringLiteral("rain"))}) {
        QCOMPARE(optional == OptionalText(other), value == other);
        QCOMPARE(optional == other, value == other);
    }
    QCOMPARE(optional == std::nullopt, !value.has_value());

    // Through the journal's text and back, as a key present or left out.
    JournalEntry e = fullEntry();
    e.mood = optional;
    e.weatherText = value;
    const QByteArray written = encodeEntries(QList<JournalEntry>{e}).bytes;
    // The mood key is written exactly when a value is present, even when that value is a null
    // QString.
    QCOMPARE(written.contains("\"mood\":"), value.has_value());
    const QList<JournalEntry> read = decodeOk(written);
    QCOMPARE(read.size(), 1);
    QCOMPARE(std::optional<QString>(read.first().mood), value);
    QVERIFY(read.first().weatherText == value);
    QCOMPARE(read.first(), e);

    OptionalText cleared = optional;
    cleared.reset();
    QVERIFY(!cleared && cleared == std::nullopt);
}

void EntryCodecTest::entryType_rawValues()
{
    QStringList raws;
    // allEntryTypes yields the types in the order the expected list shows, and each raw name must
    // map back to its type.
    for (const auto type : allEntryTypes()) {
        raws << entryTypeRawValue(type);
        QCOMPARE(entryTypeFromRawValue(entryTypeRawValue(type)), std::optional(type));
    }
    QCOMPARE(raws, (QStringList{u"Journal"_qs, u"Note"_qs, u"Link"_qs, u"Idea"_qs}));
    // Names are matched by case, and empty text is no type.
    QVERIFY(!entryTypeFromRawValue(u"journal"));
    QVERIFY(!entryTypeFromRawValue(u""));
}

void EntryCodecTest::trash_decodeRequiresBothKeys()
{
    // Either key alone fails, and so does a top-level object instead of a list.
    QVERIFY(!decodeTrash("[{\"entry\":" + minimalEntry() + "}]").ok());
    QVERIFY(!decodeTrash("[{\"deletedAt\":5}]").ok());
    const auto ok = decodeTrash("[{\"entry\":" + minimalEntry() + ",\"deletedAt\":5}]");
    QVERIFY(ok.ok());
    QCOMPARE(ok.value->first().deletedAt, 5.0);
    QVERIFY(!decodeTrash("{}").ok());
}

void EntryCodecTest::iso8601_roundTrip()
{
    // 2026-12-08T09:30:00Z
    const double date = 1796722200.0 - kReferenceDateOffset;
    QCOMPARE(formatISO8601(date), QStringLiteral("2026-12-08T09:30:00Z"));
    // Writing drops the fraction of a second instead of rounding it.
    QCOMPARE(formatISO8601(date + 0.75), QStringLiteral("2026-12-08T09:30:00Z"));
    QCOMPARE(parseISO8601(u"2026-12-08T09:30:00Z"), std::optional(date));
    // An offset is read and converted to UTC, while text with no zone at all is refused.
    QCOMPARE(parseISO8601(u"2026-12-08T10:30:00+01:00"), std::optional(date));
    QVERIFY(!parseISO8601(u"2026-12-08T09:30:00"));
    QVERIFY(!parseISO8601(u"yesterday"));

    JournalEntry e = fullEntry();
    // Dates are written as ISO text, with both other options off.
    const Encoded iso = encodeEntries({e}, {DateEncoding::ISO8601, false, false});
    QVERIFY(iso.bytes.contains("\"date\":\""));
    const auto back = decodeEntries(iso.bytes, DateEncoding::ISO8601);
    QVERIFY(back.ok());
    // The fraction is lost on writing, so 786000000.125 reads back as 786000000.
    QCOMPARE(back.value->first().date, std::floor(e.date));
    // ISO date text is refused when numbers are expected.
    QVERIFY(!decodeEntries(iso.bytes, DateEncoding::ReferenceSeconds).ok());
}

// Each row is input that must be refused with an error. The rows include 100000 opening brackets,
// a key nested 5000 deep, a number too large for a double, bytes that are not UTF-8, NUL bytes and
// text after the list.
void EntryCodecTest::hostileInput_neverCrashes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << QByteArray('[' + minimalEntry()).left(60);
    QTest::newRow("object not array") << minimalEntry();
    QTest::newRow("deep nesting") << QByteArray(100000, '[');
    QTest::newRow("deep unknown key") << QByteArray(
        '[' + minimalEntry("\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']')) + ']');
    QTest::newRow("huge number") << QByteArray('[' + minimalEntry().replace("100.5", "1e400") + ']');
    QTest::newRow("invalid utf8") << QByteArray("[{\"id\":\"\xff\xfe\"}]");
    QTest::newRow("nul bytes") << QByteArray("[\0\0\0]", 5);
    QTest::newRow("array of numbers") << QByteArray("[1,2,3]");
    QTest::newRow("trailing garbage") << QByteArray("[]]");
}

void EntryCodecTest::hostileInput_neverCrashes()
{
    QFETCH(QByteArray, json);
    const auto entries = decodeEntries(json);
    QVERIFY(!entries.ok());
    QVERIFY(!entries.error.isEmpty());
    // The trash decoder must refuse the same input.
    QVERIFY(!decodeTrash(json).ok());
}

void EntryCodecTest::decode_leadingByteOrderMark_isIgnored()
{
    // Text editors on some systems start UTF-8 files with a byte order mark: a journal or a backup
    // edited by hand must still read.
    const QByteArray bom("\xEF\xBB\xBF");
    const auto entries = decodeEntries(bom + '[' + minimalEntry() + ']');
    QVERIFY2(entries.ok(), qPrintable(entries.error));
    QCOMPARE(entries.value->size(), 1);
    const QByteArray isoEntry = minimalEntry().replace("100.5", "\"2026-12-08T09:30:00Z\"");
    QVERIFY(decodeEntries(bom + '[' + isoEntry + ']', DateEncoding::ISO8601).ok());
    QVERIFY(decodeTrash(bom + "[{\"entry\":" + minimalEntry() + ",\"deletedAt\":5}]").ok());
    // Moods and string maps read with the mark too. Their decode results are tested directly for
    // truth.
    QVERIFY(decodeMoods(bom + R"([{"id":")" + kId + R"(","emoji":"x","label":"X"}])"));
    QVERIFY(decodeStringMap(bom + R"({"a":"#FFFFFF"})"));
    // Only at the very start, and only the whole mark.
    QVERIFY(!decodeEntries(" " + bom + "[]").ok());
    QVERIFY(!decodeEntries(bom.left(2) + "[]").ok());
}

void EntryCodecTest::decodeFromDevice_agreesWithWholeText_data()
{
    QTest::addColumn<QByteArray>("json");
    const QByteArray e = minimalEntry();
    // The strings hold quotes, brackets, commas and escaped backslashes. The streamed reader must
    // treat all of them as text, not as structure.
    const QByteArray tricky = minimalEntry(R"("x":"a \"}] ,[{ \\","y":"\\\\\"","z":[{"q":"]"}])");
    const QByteArray full = encodeEntries({fullEntry(), fullEntry()}).bytes;
    QTest::newRow("entries") << full;
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("spaces everywhere") << QByteArray(" \n[ \t" + e + " ,\r\n" + e + " ]\n ");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[" + e + "]");
    QTest::newRow("quotes and brackets in strings") << QByteArray('[' + tricky + ',' + e + ']');
    // The rows from here on are malformed, and both decoders must refuse each one.
    QTest::newRow("trailing comma") << QByteArray('[' + e + ",]");
    QTest::newRow("missing comma") << QByteArray('[' + e + ' ' + e + ']');
    QTest::newRow("double comma") << QByteArray('[' + e + ",," + e + ']');
    QTest::newRow("text after the list") << QByteArray('[' + e + "] x");
    QTest::newRow("second list") << QByteArray("[][]");
    // Cuts the full encoding three bytes into the title's text.
    QTest::newRow("cut in a string") << full.left(full.indexOf("Title") + 3);
    QTest::newRow("cut after an entry") << QByteArray('[' + e);
    QTest::newRow("not a list") << e;
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("numbers") << QByteArray("[1, 2]");
    QTest::newRow("bare words") << QByteArray("[true false]");
    QTest::newRow("unclosed string entry") << QByteArray("[\"abc]");
    QTest::newRow("invalid utf8") << QByteArray("[{\"id\":\"\xff\xfe\"}]");
    // As deep as the whole text may nest, and one level deeper.
    for (const int depth : {1021, 1022, 1023, 1024}) {
        QTest::addRow("nested %d deep", depth)
            << QByteArray('[' + minimalEntry("\"x\":" + QByteArray(depth - 2, '[') + QByteArray(depth - 2, ']')) + ']');
    }
}

void EntryCodecTest::decodeFromDevice_agreesWithWholeText()
{
    QFETCH(QByteArray, json);
    const auto whole = decodeEntries(json);
    // Pieces of every size, down to single bytes, split the text anywhere.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(64), qsizetype(4 << 20)}) {
        QBuffer buffer(&json);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const auto streamed = decodeEntries(buffer, DateEncoding::ReferenceSeconds, piece);
        // Whether the text reads must not depend on the piece size. Both errors are shown when the
        // two disagree.
        QVERIFY2(streamed.ok() == whole.ok(),
                 qPrintable(QStringLiteral("piece %1: %2 / %3").arg(piece).arg(streamed.error, whole.error)));
        if (whole.ok()) {
            QCOMPARE(*streamed.value, *whole.value);
        } else {
            // The two error texts may differ; only a non-empty error is required.
            QVERIFY(!streamed.error.isEmpty());
        }
    }
}

void EntryCodecTest::decodeFromDevice_sharesEqualTagLists()
{
    // An entry a batch, read on several threads at once: equal lists of tags are still one list.
    QByteArray json = "[" + minimalEntry();
    for (int i = 1; i < 64; ++i) {
        json += ',' + minimalEntry();
    }
    json += ']';
    QBuffer buffer(&json);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const auto decoded = decodeEntries(buffer, DateEncoding::ReferenceSeconds, 64);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.value->size(), 64);
    for (const JournalEntry& e : *decoded.value) {
        QCOMPARE(e.tags, QStringList{QStringLiteral("a")});
        // The same constData means one shared list for all 64 entries, not merely equal copies.
        QCOMPARE(e.tags.constData(), decoded.value->first().tags.constData());
    }
}

void EntryCodecTest::shortTimeFormat_keepsHoursAndMinutesOnly_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // The C locale's short time carries seconds; others put the zone or a day period beside it.
    QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("21:07");
    QTest::newRow("en_US") << QStringLiteral("en_US") << QStringLiteral("9:07 PM");
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QStringLiteral("21:07");
    QTest::newRow("fi_FI") << QStringLiteral("fi_FI") << QStringLiteral("21.07");
}

void EntryCodecTest::shortTimeFormat_keepsHoursAndMinutesOnly()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    const QLocale l(locale);
    // The time has 45 seconds, which must not be shown: only hours and minutes, in the locale's
    // style.
    const QString shown = l.toString(QTime(21, 7, 45), vsp::shortTimeFormat(l));
    // Compared without the kind of space a locale puts before its day period.
    QCOMPARE(QString(shown).replace(QChar(0x202F), u' ').replace(QChar(0xA0), u' '), expected);
}

void EntryCodecTest::formatSkeleton_writesTheTimeQtShows_afterTheZoneChanges()
{
    vsp::test::TimeZoneScope zone;
    // ICU keeps the time zone it found first; what it writes must still be the time Qt shows.
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const char* name : {"UTC", "Asia/Tokyo", "America/New_York"}) {
        // The zone changes in the same process, while the moment stays one fixed instant.
        zone.set(name);
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(1796817600); // 2026-12-09 12:00 UTC
        // The German "Hm" skeleton must give the same hours and minutes Qt gives for local time in
        // each zone.
        QCOMPARE(vsp::formatSkeleton(moment, u"Hm", german), moment.time().toString(QStringLiteral("HH:mm")));
    }
}

void EntryCodecTest::addDays_keepsTimeOfDayAndFraction_data()
{
    // Fractions close to a whole second test that moving by days keeps the fraction and does not
    // round it.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("days");
    QTest::newRow("whole second, back 30") << 0.0 << -30;
    QTest::newRow("quarter, ahead 30") << 0.25 << 30;
    QTest::newRow("just under a second, ahead 1") << 0.9996 << 1;
    QTest::newRow("just under a second, back 30") << 0.9999 << -30;
}

void EntryCodecTest::addDays_keepsTimeOfDayAndFraction()
{
    QFETCH(double, fraction);
    QFETCH(int, days);
    // 2026-07-08 23:59:59 local: a moment whose rounding to milliseconds would cross into the next day.
    const double base = fromDateTime(QDateTime(QDate(2026, 7, 8), QTime(23, 59, 59)));
    // Moving by days keeps the local time of day. At 0.9996, rounding to milliseconds would give
    // 1000 ms and so midnight of the next day.
    const double moved = addDays(base + fraction, days);
    const QDateTime expected(QDate(2026, 7, 8).addDays(days), QTime(23, 59, 59));
    QCOMPARE(std::floor(moved), fromDateTime(expected));
    // The fraction must come back to within a microsecond.
    QVERIFY(std::abs((moved - std::floor(moved)) - fraction) < 1e-6);
}

void EntryCodecTest::foldedText_givesBackTheText_data()
{
    QTest::addColumn<QString>("text");
    // Whether kept with others for long it is packed.
    QTest::addColumn<bool>("packs");
    // Builds a QString from raw UTF-16 units, so rows can hold NULs and lone surrogates.
    const auto units = [](std::initializer_list<char16_t> list) {
        return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
    };
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("lower ASCII") << QStringLiteral("walk by the river") << false;
    QTest::newRow("capitals") << QStringLiteral("I Met ANNA at NOON.") << false;
    QTest::newRow("Latin") << QStringLiteral("Überraschung: naïve RÉSUMÉ, Straße, ẞ") << false;
    QTest::newRow("Greek and Cyrillic") << QStringLiteral("ΣΊΣΥΦΟΣ σίσυφος ς Москва МОСКВА") << false;
    QTest::newRow("folds to ASCII") << QStringLiteral("\u212A is K, \u017F is s, \u0130 stays") << false;
    QTest::newRow("grows when folded") << QStringLiteral("\u023A\u023E and more") << false;
    QTest::newRow("emoji and other planes") << QStringLiteral("🌿 \U00010400\U00010428 done") << false;
    QTest::newRow("zero and controls") << units({u'a', 0, u'B', u'\n', u'\t', 0x1F, u'C'}) << false;
    QTest::newRow("lone surrogates") << units({u'A', 0xD800, u'b', 0xDC00, 0xDBFF}) << false;
    QTest::newRow("surrogate pair last") << units({u'x', 0xD83C, 0xDF3F}) << false;
    // Folds that change the length, join code points or drop them.
    QTest::newRow("folds of other lengths")
        << u"Straße \uFB01le Cafe\u0301 İstanbul \uFDFA so\u00ADft\u200D"_qs << false;
    QTest::newRow("long, folds of other lengths")
        << u"ẞ \uFB03 E\u0301\u0323 İ \u3300 \u00AD. "_qs.repeated(200) + u"I\u0307"_qs << true;
    QString prose;
    // Lines are added until the text reaches 3000 units, and then a lone high surrogate is
    // appended.
    for (int i = 0; prose.size() < 3000; ++i) {
        prose += QStringLiteral("Day %1: Walked to the RIVER with Anna, straße and été, \u023A 🌿\n").arg(i);
    }
    QTest::newRow("long prose") << prose + units({0xD800}) << true;
    QString scattered;
    for (int i = 0; i < 2000; ++i) {
        // Random lowercase letters, different on each run. The row expects text with so little
        // repetition that it is not packed.
        scattered += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    }
    QTest::newRow("long, nothing repeats") << scattered << false;
}

void EntryCodecTest::foldedText_givesBackTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, packs);
    const FoldedText folded(text);
    QCOMPARE(folded.toString(), text);
    QCOMPARE(folded.size(), text.size());
    QCOMPARE(folded.isEmpty(), text.isEmpty());
    QByteArray scratch;
    // folded writes into the scratch buffer and must match foldForSearch for the whole text.
    QCOMPARE(folded.folded(scratch).toByteArray(), foldForSearch(text));
    // n runs one past the end, where left must give the whole text.
    for (qsizetype n = 0; n <= text.size() + 1; ++n) {
        QCOMPARE(folded.left(n), text.left(n));
    }
    // Folded from UTF-8 it is the same, byte for byte; bytes that are not UTF-8 read as QString reads them.
    QByteArray utf8 = text.toUtf8();
    QVERIFY(FoldedText::fromUtf8({utf8.constData(), size_t(utf8.size())}) == FoldedText(QString::fromUtf8(utf8)));
    // These bytes are not valid UTF-8. fromUtf8 must replace them the way QString::fromUtf8 does.
    utf8 += "\xC3(\xED\xA0\x80Z\xF4\x90\x80\x80\xE2\x82";
    QVERIFY(FoldedText::fromUtf8({utf8.constData(), size_t(utf8.size())}) == FoldedText(QString::fromUtf8(utf8)));
    // Copies share the text; a text given anew is told apart even when equal.
    const FoldedText copy = folded;
    QCOMPARE(copy.identity(), folded.identity());
    // Empty texts are left out here, because two empty texts share one identity, as the check
    // below shows.
    if (!text.isEmpty()) {
        QVERIFY(FoldedText(text).identity() != folded.identity());
        QVERIFY(FoldedText(text) == folded);
    }
    // In one buffer with its neighbours, as a loaded journal keeps its bodies, it reads, compares and
    // hashes as alone; its search text ends where its own does; a neighbour given a new text leaves it be.
    FoldedText before(QStringLiteral("Ab")), shared = folded, after(QStringLiteral("CD"));
    const std::array<FoldedText*, 3> texts = {&before, &shared, &after};
    // The three texts are moved into one buffer. Each must still read, fold and hash as before.
    FoldedText::shareBuffer(texts);
    QCOMPARE(shared.toString(), text);
    QCOMPARE(shared.left(3), text.left(3));
    QCOMPARE(shared.folded(scratch).toByteArray(), foldForSearch(text));
    QVERIFY(shared == folded);
    QCOMPARE(qHash(shared), qHash(folded));
    QCOMPARE(before.toString(), QStringLiteral("Ab"));
    // Folding "CD" gives "cd" and no bytes from the texts before it.
    QCOMPARE(after.folded(scratch).toByteArray(), QByteArray("cd"));
    // Moving into the shared buffer gives a new identity, except for an empty text.
    QCOMPARE(shared.identity() == folded.identity(), text.isEmpty());
    // A long one is kept packed, and reads as it did.
    QCOMPARE(shared.isPacked(), packs);
    QCOMPARE(shared.size(), text.size());
    QCOMPARE(shared.wordCount(), folded.wordCount());
    QByteArray copied(shared.foldedSize(), Qt::Uninitialized);
    // copyFolded writes exactly foldedSize bytes and returns the end of what it wrote.
    QCOMPARE(shared.copyFolded(copied.data()), copied.constData() + copied.size());
    QCOMPARE(copied, foldForSearch(text));
    for (const qsizetype n : {qsizetype(1), text.size() / 2, text.size() - 1}) {
        QCOMPARE(shared.left(n), text.left(n));
    }
    QVERIFY(shared != FoldedText(text + u'x'));
    // Replacing one neighbour and clearing the other must leave the shared text's bytes untouched.
    after = FoldedText(QStringLiteral("Ef"));
    before.clear();
    QCOMPARE(shared.toString(), text);
    QCOMPARE(after.toString(), QStringLiteral("Ef"));
}

void EntryCodecTest::foldedSizeBound_holdsForEveryCodePoint()
{
    // Titles and tags are folded into room this bound reserves: a code point folding to more bytes (a
    // newer Unicode's compatibility forms) would write past it.
    char out[128];
    // Every code point from 0x80 up is checked, with surrogate values skipped because they are not
    // code points.
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        // A BMP code point uses only the first unit, since the view's length is 1.
        const char16_t units[2] = {char16_t(QChar::requiresSurrogates(c) ? QChar::highSurrogate(c) : c),
                                   QChar::lowSurrogate(c)};
        const QStringView text(units, QChar::requiresSurrogates(c) ? 2 : 1);
        const qsizetype size = foldForSearch(text, out) - out;
        if (size > foldedSizeBound(text)) {
            QFAIL(qPrintable(u"U+%1 folds to %2 bytes"_qs.arg(QString::number(quint32(c), 16)).arg(size)));
        }
    }
}

void EntryCodecTest::storedBytes_holdTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether they are held packed.
    QTest::addColumn<bool>("packs");
    // Rich text made of one paragraph repeated until it passes 20000 bytes, with the running size
    // after each copy. The row expects it to be packed.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}";
    while (rtf.size() < 20000) {
        rtf += "\\pard\\f0\\fs30 Walked to the river, then home; it was high. \\par " + QByteArray::number(rtf.size());
    }
    // 5000 random bytes from a generator seeded with 42, so the same bytes every run. The row
    // expects them not to be packed.
    QByteArray scattered(5000, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char& c : scattered) {
        c = char(rng.bounded(256));
    }
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("short") << QByteArray("{\\rtf1 a}") << false;
    QTest::newRow("long rich text") << rtf << true;
    QTest::newRow("nothing repeats") << scattered << false;
}

void EntryCodecTest::storedBytes_holdTheBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, packs);
    const StoredBytes stored(bytes);
    // Even empty bytes count as a value, unlike a default StoredBytes.
    QVERIFY(stored.has_value());
    QCOMPARE(stored.isPacked(), packs);
    QCOMPARE(stored.size(), bytes.size());
    QCOMPARE(stored.value(), bytes);
    QVERIFY(stored == std::optional<QByteArray>(bytes));
    // Equal bytes are held alike, so they compare and hash as they are held; other bytes differ.
    const StoredBytes again(QByteArray(bytes.constData(), bytes.size()));
    QVERIFY(again == stored);
    QCOMPARE(qHash(again), qHash(stored));
    QVERIFY(StoredBytes(QByteArray(bytes + 'x')) != stored);
    QVERIFY(stored != StoredBytes());
    JournalEntry e = fullEntry();
    // The bytes also go through the journal text as bodyRTF and must come back unchanged.
    e.bodyRTF = bytes;
    const auto back = decodeEntries(encodeEntries({e}).bytes);
    QVERIFY(back.ok());
    QCOMPARE(back.value->first().bodyRTF.value(), bytes);
}
