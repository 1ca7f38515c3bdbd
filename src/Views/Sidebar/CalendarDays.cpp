/*
 * Stateless helpers turn a month into the calendar's grid cells, weekday headings, titles and key.
 * They also map a day's state to the flags of its cell's look. Each function works on calendar
 * dates and the given locale only.
 */
#include "Views/Sidebar/CalendarDays.h"

#include "Model/DateFormats.h"

namespace vsp::calendar {

QList<std::optional<QDate>> gridDays(const QDate& inMonth, Qt::DayOfWeek firstWeekday)
{
    QList<std::optional<QDate>> cells;
    if (!inMonth.isValid()) {
        return cells;
    }
    const QDate first(inMonth.year(), inMonth.month(), 1);
    // The +7 keeps the difference non-negative. Example: a Wednesday 1st (3) with weeks from
    // Monday (1) gives 2 empty cells; a Sunday 1st (7) gives 6.
    const int leading = (first.dayOfWeek() - int(firstWeekday) + 7) % 7;
    // Six rows of seven is the most a month can span.
    cells.reserve(42);
    for (int i = 0; i < leading; ++i) {
        cells.append(std::nullopt);
    }
    for (int d = 0; d < first.daysInMonth(); ++d) {
        cells.append(first.addDays(d));
    }
    while (cells.size() % 7 != 0) {
        cells.append(std::nullopt);
    }
    return cells;
}

QStringList weekdaySymbols(const QLocale& locale, Qt::DayOfWeek firstWeekday)
{
    QStringList symbols;
    for (int i = 0; i < 7; ++i) {
        // Rotates the Qt weekday numbers (1 = Monday … 7 = Sunday) to start at `firstWeekday`.
        // From Sunday: i = 0 gives (6 + 0) % 7 + 1 = 7, and i = 1 gives 1, Monday.
        symbols.append(locale.standaloneDayName((int(firstWeekday) - 1 + i) % 7 + 1, QLocale::NarrowFormat));
    }
    return symbols;
}

QString monthKey(const QDate& inMonth)
{
    // The day is ignored, so every date in a month yields the same key.
    return QString::number(inMonth.year()) + u'-' + QString::number(inMonth.month());
}

QString monthTitle(const QDate& inMonth, const QLocale& locale)
{
    return locale.standaloneMonthName(inMonth.month(), QLocale::LongFormat) + u' ' + QString::number(inMonth.year());
}

QString shortMonthTitle(const QDate& inMonth, const QLocale& locale)
{
    return locale.standaloneMonthName(inMonth.month(), QLocale::ShortFormat) + u' ' + QString::number(inMonth.year());
}

QString dayTitle(const QDate& day, const QLocale& locale)
{
    return vsp::dayWithoutYear(day, locale);
}

// A selected cell drops today's accent number and ring and the entry dot; bold covers both cases.
// Example: today and selected gives the accent fill and a bold number only.
CellLook cellLook(bool isToday, bool isSelected, int count)
{
    CellLook look;
    look.accentFill = isSelected;
    look.accentNumber = isToday && !isSelected;
    look.boldNumber = isToday || isSelected;
    look.dot = count >= 1 && !isSelected;
    look.ring = isToday && !isSelected;
    return look;
}

} // namespace vsp::calendar
