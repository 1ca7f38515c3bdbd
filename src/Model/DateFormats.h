#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

/// Dates written in a locale's own words and order where QLocale has no format of its own: the patterns
/// come from ICU's pattern generator and ICU writes them. Kept apart from Model/Dates so that what only
/// reads and writes record dates needs no ICU.
namespace vsp {

/// `moment`'s local date and time in `locale`'s own words and order for an ICU skeleton, the fields
/// wanted in any order ("EEEEMMMMd": weekday, month and day in words; "jm": hour and minute as the
/// locale writes them; "y": the year). The pattern is the best ICU's pattern generator has, for the
/// forms QLocale has no format of; ICU writes it. The C locale is ICU's POSIX English. Empty when ICU
/// has no pattern for the locale or the skeleton is empty. Thread-safe.
QString formatSkeleton(const QDateTime& moment, QStringView skeleton, const QLocale& locale = QLocale());
/// `moment`'s local date in the locale's medium style ("Dec 9, 2026", "09.12.2026"), ICU's; Qt's short
/// format when ICU has none.
QString formatMediumDate(const QDateTime& moment, const QLocale& locale = QLocale());
/// The weekday, month and day of `day` without its year, in the locale's words and order ("Wednesday,
/// December 9", "Mittwoch, 9. Dezember", "12月9日水曜日"); Qt's long format, with the year, when ICU
/// has no pattern for the locale.
QString dayWithoutYear(const QDate& day, const QLocale& locale = QLocale());

} // namespace vsp
