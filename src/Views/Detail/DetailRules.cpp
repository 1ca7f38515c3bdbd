/*
 * Text and placement rules for the entry detail, worked out apart from any widget. They cover the
 * reading time and dates of the status line, the expiration wording, entries related by a shared
 * tag, paragraph splitting, flow placement of sized items and the edit bar's offset. statusLine
 * builds on metaDate and readingMinutes, and expirationText builds on mediumDate. No state is kept
 * between calls.
 */
#include "Views/Detail/DetailRules.h"

#include "Editor/Compose/ComposeRules.h"

#include "Model/DateFormats.h"
#include "Model/Dates.h"
#include "Model/MoodStore.h"

#include <algorithm>
#include <array>

namespace vsp::detail {

namespace {

bool hasVisibleText(QStringView text)
{
    // True when any character is not whitespace; empty text gives false.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

int readingMinutes(int wordCount)
{
    // Integer division rounds down, with at least one minute: 150 words gives 1, 450 gives 2, 0
    // gives 1.
    return wordCount < 200 ? 1 : wordCount / 200;
}

QString metaDate(double date, double now, const QLocale& locale)
{
    // The year is written only when the date's local year differs from the current one.
    const bool sameYear = localDate(date).year() == localDate(now).year();
    const QDateTime moment = toDateTime(date);
    const QString text = formatSkeleton(moment, sameYear ? u"jmEEEEMMMMd" : u"jmEEEEMMMMdy", locale);
    // An empty result from the skeleton falls back to the locale's long date followed by its short
    // time.
    if (!text.isEmpty()) {
        return text;
    }
    return locale.toString(moment.date(), QLocale::LongFormat) + u' '
           + locale.toString(moment.time(), shortTimeFormat(locale));
}

QString mediumDate(double date, const QLocale& locale)
{
    return formatMediumDate(toDateTime(date), locale);
}

QList<StatusPiece> statusLine(const JournalEntry& entry, const MoodStore& moods, double now, const QLocale& locale)
{
    using Kind = StatusPiece::Kind;
    const QString dot = QStringLiteral("·");
    const int words = entry.wordCount();
    QList<StatusPiece> pieces{{Kind::Date, metaDate(entry.date, now, locale)},
                              {Kind::Separator, dot},
                              {Kind::Words, QObject::tr("%1 words").arg(words)}};
    // A reading time is added only when there is at least one word, so an empty entry shows just
    // "0 words".
    if (words >= 1) {
        pieces.append({Kind::Separator, dot});
        pieces.append({Kind::ReadingTime, QObject::tr("~%1 min").arg(readingMinutes(words))});
    }
    if (entry.mood) {
        pieces.append({Kind::Separator, dot});
        pieces.append({Kind::Emoji, *entry.mood});
        pieces.append({Kind::MoodLabel, moods.label(*entry.mood)});
    }
    return pieces;
}

QString expirationText(double expirationDate, double now, const QLocale& locale)
{
    switch (expirationStatus(expirationDate, now)) {
    case Expiration::Past: return QObject::tr("Expired");
    case Expiration::Today: return QObject::tr("Expires today");
    case Expiration::Later: break;
    }
    return QObject::tr("Expires ") + mediumDate(expirationDate, locale);
}

QString expirationSymbol(Expiration status)
{
    return status == Expiration::Past ? QStringLiteral("bell.slash.fill") : QStringLiteral("bell.fill");
}

QList<JournalEntry> relatedEntries(const EntryList& entries, const JournalEntry& current)
{
    QList<JournalEntry> result;
    // An entry without tags has no related entries.
    if (current.tags.isEmpty()) {
        return result;
    }
    // The whole journal may be walked, and reading every entry's tags costs a trip to memory each. Entries
    // with the same tags mostly share one list (as loading makes them): a list's answer is kept by its
    // address, in a few slots that need no allocation, and its strings are read once.
    struct Answer {
        const QString* list = nullptr;
        qsizetype size = 0;
        bool shares = false;
    };
    std::array<Answer, 256> answers{};
    for (const JournalEntry& other : entries) {
        // Untagged entries and the current entry itself, matched by id, are skipped.
        if (other.tags.isEmpty() || other.id == current.id) {
            continue;
        }
        const QString* list = other.tags.constData();
        // The list's address, with its low four bits dropped, picks one of 256 slots. A slot is
        // reused only when both the address and the size match, so two lists landing in one slot
        // only cost a recomputation.
        Answer& answer = answers[(quintptr(list) >> 4) % answers.size()];
        if (answer.list != list || answer.size != other.tags.size()) {
            // operator== looks at the lengths before the characters, which QStringList::contains does not.
            answer.list = list;
            answer.size = other.tags.size();
            answer.shares = std::any_of(other.tags.begin(), other.tags.end(), [&](const QString& tag) {
                return std::any_of(current.tags.begin(), current.tags.end(),
                                   [&](const QString& mine) { return mine == tag; });
            });
        }
        if (answer.shares) {
            result.append(other);
            // At most three results, in the order of `entries`.
            if (result.size() == 3) {
                break;
            }
        }
    }
    return result;
}

QList<TextRange> richParagraphs(const QString& text)
{
    QList<TextRange> result;
    int location = 0;
    const int total = int(text.size());
    // `<=` gives the text after the last separator its own pass. For "a\n\n\n\nb" the result is
    // {0,1} and {5,1}: the empty piece at 3 has no visible text and is dropped.
    while (location <= total) {
        // Ranges keep their untrimmed offsets into `text`, unlike plainParagraphs, which trims.
        int next = int(text.indexOf(QStringLiteral("\n\n"), location));
        if (next < 0) {
            next = total;
        }
        const int length = next - location;
        if (hasVisibleText(QStringView(text).mid(location, length))) {
            result.append({location, length});
        }
        location = next + 2;
    }
    return result;
}

QStringList plainParagraphs(const QString& text)
{
    QStringList result;
    // Each piece is trimmed, and pieces left empty are dropped.
    for (const QString& piece : text.split(QStringLiteral("\n\n"))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            result.append(trimmed);
        }
    }
    return result;
}

QList<QRect> flowPlacement(const QList<QSize>& sizes, int width, int spacing, int* height)
{
    QList<QRect> rects;
    rects.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // A row wraps only after its first item, so an item wider than `width` gets a row of its
        // own and overflows it. With width 100 and spacing 10, items of 60×20 and 50×30 land at
        // (0,0) and (0,30), and the height is 60.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), size));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    // The height is the last row's top plus its tallest item; with no sizes it is 0.
    if (height) {
        *height = y + rowHeight;
    }
    return rects;
}

QPointF editBarOffset(const QRectF& selection, qreal barHeight)
{
    const qreal above = vsp::compose::floatingBarTopAbove(selection, barHeight);
    // The top is clamped to 0, so the bar never sits above the area's top edge.
    return {vsp::compose::floatingBarLeft(selection), std::max<qreal>(0, above)};
}

} // namespace vsp::detail
