/*
 * Plain text and geometry rules for the compose form, with no widget state of their own. The blank
 * and line-break tests feed the trimming helpers, and those feed the save check and the derived
 * title, so "empty" and "end of the first line" mean the same thing in each. Further helpers count
 * words, place the floating format bar beside a selection, format the entry's date, and pick the
 * initial entry type and each type's tint.
 */
#include "Editor/Compose/ComposeRules.h"

#include "Model/AppSettings.h"
#include "Model/DateFormats.h"
#include "Model/Dates.h"

#include <QDateTime>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vsp::compose {

bool isBlank(QChar c)
{
    // Tab is listed on its own because its Unicode category is a control character, not a space
    // separator; line breaks are left to isLineBreak.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

namespace {

template <typename Pred>
QString trimWhere(const QString& text, Pred strip)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Strips from the front, then from the back without passing start, so a text made only of
    // stripped characters, such as " \t ", gives an empty string.
    while (start < end && strip(text.at(start))) {
        ++start;
    }
    while (end > start && strip(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

QString trimBlanks(const QString& text)
{
    return trimWhere(text, isBlank);
}

QString trimBlanksAndLineBreaks(const QString& text)
{
    return trimWhere(text, [](QChar c) { return isBlank(c) || isLineBreak(c); });
}

bool canSave(const QString& title, const QString& bodyPlain)
{
    // A title of blanks alone does not count, and the body may also be only line breaks: a title "
    // " with a body "\n\n" cannot be saved.
    if (!trimBlanks(title).isEmpty()) {
        return true;
    }
    return !trimBlanksAndLineBreaks(bodyPlain).isEmpty();
}

int wordCount(const QString& bodyPlain)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : bodyPlain) {
        // Any kind of space ends a word, so "one  two\nthree" counts 3.
        if (c.isSpace() || isBlank(c) || isLineBreak(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

QString leftGraphemes(const QString& text, int count)
{
    if (count <= 0) {
        return {};
    }
    // Cheap exit: a text of at most `count` UTF-16 units has at most `count` characters.
    if (text.size() <= count) {
        return text;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // Running out of boundaries before `count` means the text has fewer graphemes than asked,
        // so it is returned whole.
        if (next < 0) {
            return text;
        }
        position = next;
        ++seen;
    }
    return text.left(position);
}

QString derivedTitle(const QString& trimmedBody)
{
    qsizetype end = 0;
    // Only the first line is used, so "Hello\nworld" gives "Hello" before the grapheme cut.
    while (end < trimmedBody.size() && !isLineBreak(trimmedBody.at(end))) {
        ++end;
    }
    return leftGraphemes(trimmedBody.left(end), kDerivedTitleLength);
}

namespace {

/// Between the bar and the selected text, pixels.
constexpr qreal kFloatingBarGap = 8;

} // namespace

qreal floatingBarLeft(const QRectF& selection)
{
    // Starts 150 to the left of the selection's centre, clamped to 10…300: a centre at 100 gives
    // 10, and a centre at 600 gives 300.
    return std::max<qreal>(10, std::min<qreal>(300, selection.center().x() - 150));
}

qreal floatingBarTopAbove(const QRectF& selection, qreal barHeight)
{
    // The glass's own height, not a fixed one: a taller bar needs more room above.
    return selection.top() - kFloatingBarGap - barHeight;
}

QPointF floatingBarOffset(const QRectF& selection, qreal barHeight)
{
    const qreal above = floatingBarTopAbove(selection, barHeight);
    // Falls back to below the selection when the bar would start above the top. With a selection
    // top of 20 and a bar 40 high, 20 − 8 − 40 = −28, so the bar goes to bottom + 8.
    return {floatingBarLeft(selection), above >= 0 ? above : selection.bottom() + kFloatingBarGap};
}

QString entryDateText(double date, const QLocale& locale)
{
    const QDateTime moment = vsp::toDateTime(date);
    // The locale's long date without its year, then its short time.
    return vsp::dayWithoutYear(moment.date(), locale) + QStringLiteral(" · ")
           + locale.toString(moment.time(), vsp::shortTimeFormat(locale));
}

JournalEntry::EntryType initialEntryType()
{
    return AppSettings::instance().resolvedDefaultEntryType();
}

std::optional<quint32> typeColor(JournalEntry::EntryType type)
{
    switch (type) {
    case JournalEntry::EntryType::Journal: return std::nullopt;
    case JournalEntry::EntryType::Note: return 0x63B3ED;
    case JournalEntry::EntryType::Link: return 0x9A75EA;
    case JournalEntry::EntryType::Idea: return 0x48C78E;
    }
    // Reached only for a value outside the listed types, which then gets no tint.
    return std::nullopt;
}

} // namespace vsp::compose
