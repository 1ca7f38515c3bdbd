/*
 * Checks the entry detail's pure rules and a few of its widgets against fixed inputs, mostly as Qt
 * data-driven pairs where each `_data` slot adds rows that the slot of the same name reads with
 * QFETCH. Times are built by `at` from a fixed day and clock time, and every rule takes "now" as a
 * value, so no result depends on when the suite runs. Date texts are compared with ICU's own
 * output through `icuWrites`. The body view is fed RTF made by `rtfOf` and read back run by run
 * with `sizesOf`. Widget layout is checked through heightForWidth, sizeHint and piece rectangles
 * rather than by painting.
 */
#include "DetailRulesTest.h"

#include "common/StoreFixtures.h"

#include "Editor/Rtf/RtfWriter.h"
#include "Model/Dates.h"
#include "Model/MoodStore.h"
#include "Theme/Fonts.h"
#include "Views/Detail/BodyTextView.h"
#include "Views/Detail/DetailRules.h"
#include "Views/Detail/DetailWidgets.h"

#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <algorithm>

using namespace vsp::detail;
using vsp::Expiration;
using vsp::expirationStatus;

namespace {

/// The day the rules are asked about: they take "now" as a value, so any fixed day serves.
const QDate kToday(2026, 3, 14);

double at(const QDate& day, int hour, int minute = 0)
{
    // The QDateTime is built without a time zone, so it is local clock time: `at(day, 9, 5)` is
    // 9:05 on that day.
    return vsp::fromDateTime(QDateTime(day, QTime(hour, minute)));
}

/// What ICU's own formatter writes for `date` with its best pattern for `skeleton` in `locale`.
/// `date` as ICU writes it with the best pattern for `skeleton`, or in its medium date style when the
/// skeleton is empty.
QString icuWrites(double date, const char* locale, const QString& skeleton)
{
    // ICU reports every failure through this one status, and an ICU call made while it already
    // holds a failure does nothing, so a failure at any step ends in the marker text at the
    // return.
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = nullptr;
    if (skeleton.isEmpty()) {
        // The time style UDAT_NONE with the date style UDAT_MEDIUM formats the date alone, which
        // is what mediumDate is compared with.
        format = udat_open(UDAT_NONE, UDAT_MEDIUM, locale, nullptr, -1, nullptr, 0, &status);
    } else {
        // The generator turns a skeleton, which names fields and widths but no order, into the
        // locale's own pattern; "jmEEEEMMMMd" asks for the full weekday, the full month name, the
        // day, and hour and minute on the locale's preferred clock.
        UDateTimePatternGenerator* generator = udatpg_open(locale, &status);
        UChar pattern[128];
        const int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.utf16()),
                                                     int32_t(skeleton.size()), pattern, 128, &status);
        udatpg_close(generator);
        // UDAT_PATTERN in both style slots makes udat_open use the generated pattern with the
        // length the generator returned.
        format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale, nullptr, -1, pattern, length, &status);
    }
    UChar text[256];
    const int32_t written =
        udat_format(format, (date + vsp::kReferenceDateOffset) * 1000.0, text, 256, nullptr, &status);
    udat_close(format);
    // A buffer too small or any earlier failure leaves the status failed; the marker can never
    // equal a formatted date, so the comparison fails and prints both texts.
    return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(text), written) : QStringLiteral("(ICU failed)");
}

JournalEntry tagged(const QString& title, const QStringList& tags, bool archived = false)
{
    // Only the title, the tags and the archive flag are set; all else is as create() makes it.
    JournalEntry e = JournalEntry::create();
    e.title = title;
    e.tags = tags;
    e.isArchived = archived;
    return e;
}

QByteArray rtfOf(const QList<std::pair<QString, double>>& runs)
{
    // Each run goes into one document with its own point size and is serialized by the app's RTF
    // writer, so the body view reads RTF produced by that writer rather than hand-written markup.
    QTextDocument document;
    QTextCursor cursor(&document);
    for (const auto& [text, size] : runs) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        cursor.insertText(text, format);
    }
    return vsp::rtf::writeRtf(document);
}

/// The point sizes of the rendered body's runs, in order.
QList<double> sizesOf(const QTextDocument& document)
{
    QList<double> sizes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a stretch of one character format, so neighbouring runs with equal
            // sizes come back as one entry.
            sizes.append(it.fragment().charFormat().fontPointSize());
        }
    }
    return sizes;
}

} // namespace

void DetailRulesTest::readingMinutes_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("minutes");
    // The rows sit on the boundaries: 0, 199 and 399 words give 1 minute, 400 and 599 give 2, so
    // an empty body still reads as one minute and never zero.
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("199") << 199 << 1;
    QTest::newRow("399") << 399 << 1;
    QTest::newRow("400") << 400 << 2;
    QTest::newRow("599") << 599 << 2;
}

void DetailRulesTest::readingMinutes()
{
    QFETCH(int, words);
    QFETCH(int, minutes);
    QCOMPARE(vsp::detail::readingMinutes(words), minutes);
}

void DetailRulesTest::metaDate_showsTheYearOnlyForAnotherYear()
{
    // A fixed US English locale lets the month name and the time be matched as plain text.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate today = kToday;
    const double now = at(today, 12);
    // The other-year dates below use this same month, day and time, so the year is the only thing
    // that differs between the texts.
    const QString thisYear = metaDate(at(QDate(today.year(), 3, 4), 9, 5), now, english);
    QVERIFY2(thisYear.contains(QStringLiteral("March")) && thisYear.contains(QStringLiteral("9:05")),
             qPrintable(thisYear));
    QVERIFY2(!thisYear.contains(QString::number(today.year())), qPrintable(thisYear));
    // Both a past and a future year must be written out.
    for (int year : {today.year() - 1, today.year() + 1}) {
        const QString other = metaDate(at(QDate(year, 3, 4), 9, 5), now, english);
        QVERIFY2(other.contains(QString::number(year)), qPrintable(other));
    }
    // The locale decides words and order: German writes the day before the month, with its own words.
    const QString german =
        metaDate(at(QDate(today.year(), 3, 4), 9, 5), now, QLocale(QLocale::German, QLocale::Germany));
    // The first '4' can only be the day: the year is left out for this year and neither 9:05 nor
    // 09:05 contains a 4.
    QVERIFY2(german.contains(QStringLiteral("März")) && german.indexOf(u'4') < german.indexOf(QStringLiteral("März")),
             qPrintable(german));
}

void DetailRulesTest::dates_writeWhatIcuWrites_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("icuName");
    // Each name serves both as the QLocale name and as the ICU locale id, so both sides format for
    // the same locale.
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL", "pt_BR", "sv_SE", "pl_PL",
                             "ru_RU", "tr_TR", "ja_JP", "zh_CN", "ko_KR", "ar_EG", "hi_IN", "fa_IR"}) {
        QTest::newRow(name) << QLocale(QString::fromLatin1(name)) << QByteArray(name);
    }
    // The C locale is ICU's POSIX English.
    QTest::newRow("C") << QLocale::c() << QByteArrayLiteral("en_US_POSIX");
}

void DetailRulesTest::dates_writeWhatIcuWrites()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, icuName);
    // Now is noon of the fixed day; only its year matters to the skeleton chosen below.
    const double now = at(kToday, 12);
    // Mornings and evenings of this year and another, on days and months of one and two digits.
    for (const double date : {at(QDate(kToday.year(), 3, 4), 9, 5), at(QDate(kToday.year(), 11, 28), 21, 40),
                              at(QDate(kToday.year() - 3, 12, 31), 0, 7), at(QDate(kToday.year() + 1, 1, 1), 12, 30)}) {
        // The rule under test: the skeleton gains "y" only when the date's year differs from
        // now's, as metaDate_showsTheYearOnlyForAnotherYear checks in words.
        const bool sameYear = vsp::localDate(date).year() == kToday.year();
        const QString expected = icuWrites(date, icuName.constData(),
                                           sameYear ? QStringLiteral("jmEEEEMMMMd") : QStringLiteral("jmEEEEMMMMdy"));
        // Exact equality with ICU, so word order, punctuation and digits all follow the locale.
        QCOMPARE(metaDate(date, now, locale), expected);
        // An empty skeleton selects ICU's medium date style in `icuWrites`.
        QCOMPARE(mediumDate(date, locale), icuWrites(date, icuName.constData(), QString()));
    }
}

void DetailRulesTest::statusLine_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("mood");
    QTest::addColumn<QStringList>("texts");
    // With no body the line is the date and "0 words" alone, joined by one separator; no reading
    // time is shown.
    QTest::newRow("empty body: no reading time") << QString() << QString() << QStringList{QStringLiteral("0 words")};
    // "one two  three\n\nfour" counts 4 words: the double space and the blank line add none. A
    // mood the MoodStore knows shows its emoji, then its name.
    QTest::newRow("words and a known mood") << QStringLiteral("one two  three\n\nfour") << QStringLiteral("🌿")
                                            << QStringList{QStringLiteral("4 words"), QStringLiteral("~1 min"),
                                                           QStringLiteral("🌿"), QStringLiteral("Calm")};
    // A mood the MoodStore does not list still yields two pieces, the second repeating the emoji
    // where a known mood shows its name.
    QTest::newRow("a mood outside the palette shows twice")
        << QStringLiteral("x") << QStringLiteral("🦄")
        << QStringList{QStringLiteral("1 words"), QStringLiteral("~1 min"), QStringLiteral("🦄"),
                       QStringLiteral("🦄")};
}

void DetailRulesTest::statusLine()
{
    QFETCH(QString, body);
    QFETCH(QString, mood);
    QFETCH(QStringList, texts);
    MoodStore moods;
    JournalEntry e = JournalEntry::create();
    e.date = fixtures::fixtureNow();
    e.body = body;
    // The mood is set only when the row gives one, so the empty row keeps what create() sets and
    // expects no mood pieces.
    if (!mood.isEmpty()) {
        e.mood = mood;
    }
    QStringList shown;
    int separators = 0;
    const QList<StatusPiece> pieces = vsp::detail::statusLine(e, moods, fixtures::fixtureNow());
    // The date always leads; its text is checked by the date tests, so only its kind is checked
    // here.
    QCOMPARE(pieces.first().kind, StatusPiece::Kind::Date);
    for (const StatusPiece& piece : pieces.mid(1)) {
        if (piece.kind == StatusPiece::Kind::Separator) {
            ++separators;
        } else {
            shown.append(piece.text);
        }
    }
    QCOMPARE(shown, texts);
    // The emoji and its name share one slot, so one separator fewer than the texts: date, words,
    // time and mood take 3 separators for 4 texts, and date with "0 words" takes 1.
    QCOMPARE(separators, texts.size() - (mood.isEmpty() ? 0 : 1));
}

void DetailRulesTest::statusLine_tooNarrow_wrapsBeforeAPiece()
{
    using Kind = StatusPiece::Kind;
    StatusLineView line;
    line.setPieces({{Kind::Date, QStringLiteral("Wednesday, December 9 at 4:40 PM")},
                    {Kind::Separator, QStringLiteral("\u00B7")},
                    {Kind::Words, QStringLiteral("18 words")},
                    {Kind::Separator, QStringLiteral("\u00B7")},
                    {Kind::ReadingTime, QStringLiteral("~1 min")}});
    // At its own sizeHint width all five pieces get a non-empty rectangle and the line is one line
    // tall.
    const QList<QRectF> wide = line.pieceRects(line.sizeHint().width());
    QVERIFY(std::none_of(wide.cbegin(), wide.cend(), [](const QRectF& r) { return r.isEmpty(); }));
    QCOMPARE(line.heightForWidth(line.sizeHint().width()), line.sizeHint().height());

    // The words do not fit after the date: they and the time start the next line, the separator left
    // at the first line's end goes; the word count and the reading time are never lost.
    const qreal narrow = wide[2].left() + wide[2].width() / 2;
    const QList<QRectF> rects = line.pieceRects(narrow);
    // Worked through: the date keeps its place, the separator after it gets an empty rectangle,
    // the words start at x 0 one date height down, the reading time ends within the width, and the
    // height doubles.
    QCOMPARE(rects[0], wide[0]);
    QVERIFY(rects[1].isEmpty());
    QCOMPARE(rects[2].topLeft(), QPointF(0, wide[0].height()));
    QVERIFY(!rects[4].isEmpty() && rects[4].right() <= narrow);
    QCOMPARE(line.heightForWidth(int(narrow)), 2 * line.sizeHint().height());
    // A piece wider than a line by itself is cut to the line.
    QCOMPARE(line.pieceRects(wide[0].width() / 2)[0].width(), wide[0].width() / 2);
}

void DetailRulesTest::statusLine_otherPieces_areMeasuredAgain()
{
    // The widths are kept between paints: as many pieces again, with other texts, are measured anew.
    using Kind = StatusPiece::Kind;
    StatusLineView line;
    line.setPieces({{Kind::Words, QStringLiteral("8 words")}, {Kind::ReadingTime, QStringLiteral("~1 min")}});
    // A width of 1000 keeps both pieces on one line, so only the measured widths move them.
    const QList<QRectF> before = line.pieceRects(1000);
    line.setPieces({{Kind::Words, QStringLiteral("1,208 words")}, {Kind::ReadingTime, QStringLiteral("~1 min")}});
    const QList<QRectF> after = line.pieceRects(1000);
    const QFontMetricsF metrics(vsp::fonts::monospaced(11));
    // The growth equals the difference of the two texts' advances in the 11-point monospaced font,
    // which holds only if the new text was measured rather than the old width reused.
    QCOMPARE(after[0].width() - before[0].width(), metrics.horizontalAdvance(QStringLiteral("1,208 words"))
                                                       - metrics.horizontalAdvance(QStringLiteral("8 words")));
    // The reading time is pushed right by the wider word count.
    QVERIFY(after[1].left() > before[1].left());
}

void DetailRulesTest::themedLabel_heightFollowsWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("font") << QStringLiteral("font");
    QTest::newRow("margins") << QStringLiteral("margins");
    QTest::newRow("wrapping") << QStringLiteral("wrapping");
}

void DetailRulesTest::themedLabel_heightFollowsWhatChanged()
{
    // Heights are kept per width: each change that moves the lines is measured anew, as a plain label
    // measures it.
    QFETCH(QString, change);
    // Measured once before the change; returns that height.
    const auto set = [&](QLabel& label) {
        label.setWordWrap(true);
        label.setText(QStringLiteral("A title of a few words"));
        // Measured at width 120 before the change, so a height kept for that width would be stale
        // afterwards.
        const int before = label.heightForWidth(120);
        if (change == QLatin1String("text")) {
            label.setText(QStringLiteral("A title of a few words, and a good many more words after them"));
        } else if (change == QLatin1String("font")) {
            label.setFont(vsp::fonts::system(36, QFont::Bold));
        } else if (change == QLatin1String("margins")) {
            label.setContentsMargins(0, 0, 0, 40);
        } else {
            // Without wrapping the text stays on one line whatever the width.
            label.setWordWrap(false);
        }
        return before;
    };
    // The colour function is the label's only argument; a fixed black keeps the theme out of the
    // measurement.
    vsp::detail::ThemedLabel themed([] { return QColor(Qt::black); });
    QLabel plain;
    set(themed);
    const int before = set(plain);
    // Guards the row: if the change did not move the plain label's height, the comparison below
    // would prove nothing.
    QVERIFY(plain.heightForWidth(120) != before);
    // The themed label must give the new height at width 120, not the one measured before the
    // change.
    QCOMPARE(themed.heightForWidth(120), plain.heightForWidth(120));
}

void DetailRulesTest::expiration_eitherSideOfMidnight_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("symbol");
    const QDate today = kToday;
    // Now is noon. 23:59 yesterday is Past; 00:00 today is Today; 11:00 is already past now yet
    // still Today, so the status compares calendar days, not instants; 00:00 tomorrow is Later.
    QTest::newRow("23:59 yesterday") << at(today.addDays(-1), 23, 59) << int(Expiration::Past)
                                     << QStringLiteral("bell.slash.fill");
    QTest::newRow("00:00 today") << at(today, 0) << int(Expiration::Today) << QStringLiteral("bell.fill");
    QTest::newRow("an hour before now") << at(today, 11) << int(Expiration::Today) << QStringLiteral("bell.fill");
    QTest::newRow("00:00 tomorrow") << at(today.addDays(1), 0) << int(Expiration::Later) << QStringLiteral("bell.fill");
}

void DetailRulesTest::expiration_eitherSideOfMidnight()
{
    QFETCH(double, date);
    QFETCH(int, status);
    QFETCH(QString, symbol);
    const double now = at(kToday, 12);
    // The enum is compared as int because the data column holds ints.
    QCOMPARE(int(expirationStatus(date, now)), status);
    QCOMPARE(expirationSymbol(expirationStatus(date, now)), symbol);
    const QString text = expirationText(date, now, QLocale(QLocale::English, QLocale::UnitedStates));
    // The text follows the status: Past gives "Expired", Today "Expires today", Later "Expires "
    // plus the same medium date that is checked against ICU above.
    const QString expected =
        status == int(Expiration::Past) ? QStringLiteral("Expired")
        : status == int(Expiration::Today)
            ? QStringLiteral("Expires today")
            : QStringLiteral("Expires ") + mediumDate(date, QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(text, expected);
}

void DetailRulesTest::relatedEntries_data()
{
    QTest::addColumn<QStringList>("currentTags");
    QTest::addColumn<bool>("sharedLists");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no tags") << QStringList{} << false << QStringList{};
    QTest::newRow("a tag nobody else has") << QStringList{QStringLiteral("solo")} << false << QStringList{};
    const QStringList firstThree{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // With "walk", the entries A (archived), B, C and D all match; the result stops at three in
    // list order, so D is dropped and A's archive flag does not exclude it.
    QTest::newRow("first three in store order, archived too")
        << QStringList{QStringLiteral("walk")} << false << firstThree;
    // "Work" matches only W, not w's "work".
    QTest::newRow("case matters") << QStringList{QStringLiteral("Work")} << false << QStringList{QStringLiteral("W")};
    // As loading gives them: equal lists are one list.
    QTest::newRow("lists shared between entries") << QStringList{QStringLiteral("walk")} << true << firstThree;
    QTest::newRow("shared, case matters")
        << QStringList{QStringLiteral("work")} << true << QStringList{QStringLiteral("w")};
}

void DetailRulesTest::relatedEntries()
{
    QFETCH(QStringList, currentTags);
    QFETCH(bool, sharedLists);
    QFETCH(QStringList, expected);
    // Maps each tag list to the one copy kept for it, so equal lists handed out later share data.
    QHash<QStringList, QStringList> lists;
    const auto tags = [&](const QStringList& list) {
        if (!sharedLists) {
            return list;
        }
        auto kept = lists.constFind(list);
        // The first request stores the list; later equal requests get that stored, implicitly
        // shared copy back.
        return kept != lists.cend() ? *kept : *lists.insert(list, list);
    };
    // The current entry is also first in `entries`, and its tags match; no row expects "Me", so it
    // must be left out of its own related entries.
    JournalEntry current = tagged(QStringLiteral("Me"), tags(currentTags));
    const QList<JournalEntry> entries{current,
                                      tagged(QStringLiteral("A"), tags({QStringLiteral("walk")}), true),
                                      tagged(QStringLiteral("W"), tags({QStringLiteral("Work")})),
                                      tagged(QStringLiteral("w"), tags({QStringLiteral("work")})),
                                      tagged(QStringLiteral("x"), tags({QStringLiteral("x")})),
                                      tagged(QStringLiteral("B"), tags({QStringLiteral("x"), QStringLiteral("walk")})),
                                      tagged(QStringLiteral("x2"), tags({QStringLiteral("x")})),
                                      tagged(QStringLiteral("C"), tags({QStringLiteral("walk")})),
                                      tagged(QStringLiteral("D"), tags({QStringLiteral("walk")}))};
    QStringList titles;
    for (const JournalEntry& e : vsp::detail::relatedEntries(entries, current)) {
        titles.append(e.title);
    }
    QCOMPARE(titles, expected);
}

void DetailRulesTest::paragraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rich");
    QTest::addColumn<QStringList>("plain");
    // Rich ranges keep "\nSecond" with its leading newline: the rows match splitting at each pair
    // of newlines, so "\n\n\n" leaves one newline over, while plain paragraphs drop it.
    QTest::newRow("three newlines") << QStringLiteral("First\n\n\nSecond")
                                    << QStringList{QStringLiteral("First"), QStringLiteral("\nSecond")}
                                    << QStringList{QStringLiteral("First"), QStringLiteral("Second")};
    QTest::newRow("no blank line") << QStringLiteral("one\ntwo") << QStringList{QStringLiteral("one\ntwo")}
                                   << QStringList{QStringLiteral("one\ntwo")};
    // Split at each pair of newlines this gives "a", "", "", "b", ""; the empty pieces make no
    // paragraph.
    QTest::newRow("runs of newlines make no empty block")
        << QStringLiteral("a\n\n\n\n\n\nb\n\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // The two pieces, " " and " \n", hold only whitespace, and neither becomes a paragraph.
    QTest::newRow("blank") << QStringLiteral(" \n\n \n") << QStringList{} << QStringList{};
}

void DetailRulesTest::paragraphs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rich);
    QFETCH(QStringList, plain);
    QStringList richTexts;
    for (const TextRange& range : richParagraphs(text)) {
        // Ranges index into the original text, so mid recovers each paragraph with any newlines
        // inside it.
        richTexts.append(text.mid(range.start, range.length));
    }
    QCOMPARE(richTexts, rich);
    QCOMPARE(plainParagraphs(text), plain);
}

void DetailRulesTest::flowPlacement_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QRect>>("rects");
    QTest::addColumn<int>("height");
    QTest::newRow("nothing") << QList<QSize>{} << 100 << QList<QRect>{} << 0;
    // Spacing is 6: the second box starts at 40 + 6 = 46; the third would end at 92 + 40 = 132 >
    // 100, so it goes to y = 24 + 6 = 30, below the taller box, and the height is 30 + 20 = 50.
    QTest::newRow("wraps below the tallest of the row")
        << QList<QSize>{{40, 20}, {40, 24}, {40, 20}} << 100
        << QList<QRect>{{0, 0, 40, 20}, {46, 0, 40, 24}, {0, 30, 40, 20}} << 50;
    // 47 + 6 + 47 = 100, exactly the width, so both stay on one row.
    QTest::newRow("exactly filling a row does not wrap")
        << QList<QSize>{{47, 10}, {47, 10}} << 100 << QList<QRect>{{0, 0, 47, 10}, {53, 0, 47, 10}} << 10;
    // The first 150 fills row 0; the 20 would end at 176, so it starts y = 10 + 6 = 16; the last
    // 150 would end at 176 and goes to y = 16 + 10 + 6 = 32, for a height of 32 + 12 = 44.
    QTest::newRow("too wide stands alone, first or not")
        << QList<QSize>{{150, 10}, {20, 10}, {150, 12}} << 100
        << QList<QRect>{{0, 0, 150, 10}, {0, 16, 20, 10}, {0, 32, 150, 12}} << 44;
}

void DetailRulesTest::flowPlacement()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, width);
    QFETCH(QList<QRect>, rects);
    QFETCH(int, height);
    // Starting at -1 shows the height is written even for the empty row, where 0 is expected.
    int answered = -1;
    // 6 is the gap between boxes, along a row and between rows.
    QCOMPARE(vsp::detail::flowPlacement(sizes, width, 6, &answered), rects);
    QCOMPARE(answered, height);
}

void DetailRulesTest::editBarOffset_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<qreal>("barHeight");
    QTest::addColumn<QPointF>("offset");
    // A bar 36 pixels tall needs 44 above the selection; without them it sits at the top, over the text.
    QTest::newRow("near the top sits at the top") << QRectF(50, 20, 100, 16) << qreal(36) << QPointF(10, 0);
    // The y offset is the selection's top less the bar height and an 8-pixel gap: 100 − 36 − 8 =
    // 56.
    QTest::newRow("centred at 600") << QRectF(550, 100, 100, 16) << qreal(36) << QPointF(300, 56);
    // 44 − 36 − 8 is exactly 0, the lowest top that still clears the selection.
    QTest::newRow("centred at 300") << QRectF(250, 44, 100, 16) << qreal(36) << QPointF(150, 0);
    // 100 − 38 − 8 = 54: two more pixels of bar, two pixels higher.
    QTest::newRow("a taller bar goes higher") << QRectF(250, 100, 100, 16) << qreal(38) << QPointF(150, 54);
}

void DetailRulesTest::editBarOffset()
{
    QFETCH(QRectF, selection);
    QFETCH(qreal, barHeight);
    QFETCH(QPointF, offset);
    QCOMPARE(vsp::detail::editBarOffset(selection, barHeight), offset);
}

void DetailRulesTest::body_scalesRichTextToTheReadingSize()
{
    BodyTextView view;
    const QByteArray rtf =
        rtfOf({{QStringLiteral("Heading"), 26}, {QStringLiteral(" body"), 15}, {QStringLiteral(" tiny"), 6}});
    // Runs scale by reading size over writing size, 20 / 15: 26 becomes 34.67, 15 becomes 20, and
    // 6 becomes 8, which is raised to the 10-point floor.
    view.setContent(QStringLiteral("Heading body tiny"), rtf, QStringLiteral("default"), 20, 15);
    QVERIFY(view.isRich());
    const QList<double> sizes = sizesOf(view.document());
    QCOMPARE(sizes.size(), 3);
    // 26 × 20 / 15 has no exact binary value, hence the tolerance.
    QVERIFY(qAbs(sizes[0] - 26.0 * 20 / 15) < 0.01);
    QCOMPARE(sizes[1], 20.0);
    QCOMPARE(sizes[2], 10.0);
    // Equal sizes still raise small runs to 10 points; a writing size below 1 counts as 1.
    view.setContent(QString(), rtfOf({{QStringLiteral("tiny"), 6}}), QStringLiteral("default"), 15, 15);
    QCOMPARE(sizesOf(view.document()), QList<double>{10.0});
    // The writing size 0.2 counts as 1, so 12 × 15 / 1 = 180.
    view.setContent(QString(), rtfOf({{QStringLiteral("x"), 12}}), QStringLiteral("default"), 15, 0.2);
    QCOMPARE(sizesOf(view.document()), QList<double>{180.0});
}

void DetailRulesTest::body_blankRichText_showsThePlainBody()
{
    BodyTextView view;
    // RTF whose text is only spaces and a newline counts as blank, so the view shows the plain
    // body, split by the plain rule.
    view.setContent(QStringLiteral("First\n\n\nSecond"), rtfOf({{QStringLiteral("  \n "), 15}}),
                    QStringLiteral("serif"), 15, 15);
    QVERIFY(!view.isRich());
    QCOMPARE(view.paragraphTexts(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    // With real text the RTF is used, split by the rich rule that keeps "\nSecond".
    view.setContent(QStringLiteral("First\n\n\nSecond"), rtfOf({{QStringLiteral("First\n\n\nSecond"), 15}}),
                    QStringLiteral("serif"), 15, 15);
    QVERIFY(view.isRich());
    QCOMPARE(view.paragraphTexts(), (QStringList{QStringLiteral("First"), QStringLiteral("\nSecond")}));
    QVERIFY(view.heightForWidth(600) > 0);
}

void DetailRulesTest::body_heightFollowsNewContent_atWidthsAskedBefore()
{
    BodyTextView view;
    view.setContent(QStringLiteral("one line"), std::nullopt, QStringLiteral("default"), 15, 15);
    // Two widths are asked first so heights for both are held for the short body.
    const int narrowShort = view.heightForWidth(300);
    const int wideShort = view.heightForWidth(680);
    QCOMPARE(view.heightForWidth(300), narrowShort);
    QString longer;
    for (int i = 0; i < 40; ++i) {
        longer += QStringLiteral("a paragraph of several words\n\n");
    }
    view.setContent(longer, std::nullopt, QStringLiteral("default"), 15, 15);
    // Heights remembered for the old body are not the new body's.
    QVERIFY(view.heightForWidth(680) > wideShort * 20);
    // The narrower width wraps at least as much, so it is never shorter.
    QVERIFY(view.heightForWidth(300) >= view.heightForWidth(680));
    // The size hint reports the height at the document's current text width.
    QCOMPARE(view.sizeHint().height(), view.heightForWidth(int(view.document().textWidth())));
}
