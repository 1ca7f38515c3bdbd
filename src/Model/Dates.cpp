#include "Model/Dates.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vsp {

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
}

QDateTime toDateTime(double timestamp)
{
    const double ms = std::round((timestamp + kReferenceDateOffset) * 1000.0);
    // Keep far-out values inside what QDateTime can represent.
    const double limit = 8.0e15;
    const qint64 clamped = qint64(std::isfinite(ms) ? std::clamp(ms, -limit, limit) : 0.0);
    return QDateTime::fromMSecsSinceEpoch(clamped);
}

double fromDateTime(const QDateTime& dateTime)
{
    return double(dateTime.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
}

QDate localDate(double timestamp)
{
    // The C library's conversion is the one Qt uses for local time too, without QDateTime's overhead:
    // list queries convert every entry.
    const double unixSeconds = std::floor(timestamp + kReferenceDateOffset);
    if (std::isfinite(unixSeconds) && std::abs(unixSeconds) < 1e15) {
        const time_t t = static_cast<time_t>(unixSeconds);
        tm local{};
        if (localtime_r(&t, &local)) {
            return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        }
    }
    return toDateTime(timestamp).date();
}

double startOfDay(const QDate& day)
{
    tm local{};
    local.tm_year = day.year() - 1900;
    local.tm_mon = day.month() - 1;
    local.tm_mday = day.day();
    local.tm_isdst = -1;
    // mktime moves a midnight that does not exist (a daylight-saving gap) to the first moment of the day.
    const time_t t = mktime(&local);
    if (t != time_t(-1) && local.tm_mday == day.day()) {
        return double(t) - kReferenceDateOffset;
    }
    return fromDateTime(day.startOfDay());
}

double startOfDayOf(double timestamp)
{
    return startOfDay(localDate(timestamp));
}

double addDays(double timestamp, int days)
{
    // Whole seconds here and the fraction added back at the end: rounding the fraction to milliseconds
    // could carry into the next second, at 23:59:59 into the next day.
    const double whole = std::floor(timestamp);
    const QDateTime dt = toDateTime(whole);
    const double fraction = timestamp - whole;
    QDateTime moved(dt.date().addDays(days), dt.time());
    if (!moved.isValid()) {
        // The wall-clock time does not exist on that day (a spring-forward gap): keep the offset instead.
        moved = dt.addDays(days);
    }
    return std::floor(fromDateTime(moved) + 1e-9) + fraction;
}

DayRange dayRange(const QDate& day)
{
    return {startOfDay(day), startOfDay(day.addDays(1))};
}

Expiration expirationStatus(double expirationDate, double now)
{
    const DayRange today = dayRange(localDate(now));
    if (expirationDate < today.start) {
        return Expiration::Past;
    }
    return today.contains(expirationDate) ? Expiration::Today : Expiration::Later;
}

QString formatLocal(double timestamp, const QString& pattern)
{
    return toDateTime(timestamp).toString(pattern);
}

QString formatISO8601(double timestamp)
{
    // Four-digit years only: a date beyond them would be written as text that no reader of ISO 8601
    // (this one included) accepts, and one such entry would make a whole export or backup unreadable.
    constexpr double kFirstSecond = -62135596800.0; // 0001-01-01T00:00:00Z, Unix time
    constexpr double kLastSecond = 253402300799.0; // 9999-12-31T23:59:59Z, Unix time
    const double unixSeconds = std::floor(timestamp + kReferenceDateOffset);
    const qint64 seconds =
        qint64(std::isfinite(unixSeconds) ? std::clamp(unixSeconds, kFirstSecond, kLastSecond) : kReferenceDateOffset);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<double> parseISO8601(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss[.fff](Z|±hh:mm|±hhmm)
    if (text.size() < 20 || text.size() > 40) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime) {
        return std::nullopt;
    }
    return fromDateTime(parsed);
}

namespace {

/// ICU's name for a Qt locale ("de_DE"; the C locale is POSIX English).
QByteArray icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return QByteArrayLiteral("en_US_POSIX");
    }
    return locale.name().toUtf8();
}

/// ICU's best pattern for `skeleton` in `locale`; empty when it has none.
QString bestPattern(const QByteArray& locale, QStringView skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    UChar pattern[128];
    int32_t length = 0;
    if (U_SUCCESS(status)) {
        length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.utf16()),
                                       int32_t(skeleton.size()), pattern, 128, &status);
    }
    if (generator) {
        udatpg_close(generator);
    }
    return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(pattern), std::min(length, int32_t(128)))
                             : QString();
}

/// ICU's formatter for `skeleton` (the medium date style when empty) in `locale`, writing in UTC: the
/// caller hands it the local wall-clock time, converted by Qt as every other date the application shows
/// (ICU keeps the time zone it found first for the life of the process). Nothing when ICU has none.
UDateFormat* openFormatter(const QByteArray& locale, QStringView skeleton)
{
    static const UChar kUtc[] = u"UTC";
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = nullptr;
    if (skeleton.isEmpty()) {
        format = udat_open(UDAT_NONE, UDAT_MEDIUM, locale.constData(), kUtc, -1, nullptr, 0, &status);
    } else if (const QString pattern = bestPattern(locale, skeleton); !pattern.isEmpty()) {
        format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), kUtc, -1,
                           reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()), &status);
    } else {
        status = U_UNSUPPORTED_ERROR;
    }
    if (U_FAILURE(status) && format) {
        udat_close(format);
        format = nullptr;
    }
    return format;
}

/// `moment`'s local date and time written by ICU for `skeleton` (see openFormatter()); empty when ICU
/// cannot write it.
QString icuFormat(const QDateTime& moment, QStringView skeleton, const QLocale& locale)
{
    // One formatter per locale and skeleton, kept until the process ends: making one costs milliseconds
    // (the pattern generator most of them), using it microseconds. A formatter is not safe to share
    // between threads while it writes.
    struct Formatters {
        QMutex mutex;
        QHash<QByteArray, UDateFormat*> byKey;
        ~Formatters()
        {
            for (UDateFormat* format : std::as_const(byKey)) {
                if (format) {
                    udat_close(format);
                }
            }
        }
    };
    static Formatters formatters;
    const QByteArray locale8 = icuLocale(locale);
    const QByteArray key = locale8 + '|' + skeleton.toUtf8();
    const QMutexLocker lock(&formatters.mutex);
    auto it = formatters.byKey.find(key);
    if (it == formatters.byKey.end()) {
        it = formatters.byKey.insert(key, openFormatter(locale8, skeleton));
    }
    if (!*it) {
        return {};
    }
    const QDateTime wallClock(moment.date(), moment.time(), QTimeZone::utc());
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(*it, UDate(wallClock.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
    return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(buffer), std::min(length, int32_t(256)))
                             : QString();
}

} // namespace

QString formatSkeleton(const QDateTime& moment, QStringView skeleton, const QLocale& locale)
{
    return skeleton.isEmpty() ? QString() : icuFormat(moment, skeleton, locale);
}

QString formatMediumDate(const QDateTime& moment, const QLocale& locale)
{
    const QString text = icuFormat(moment, {}, locale);
    return text.isEmpty() ? locale.toString(moment.date(), QLocale::ShortFormat) : text;
}

QString dayWithoutYear(const QDate& day, const QLocale& locale)
{
    // Noon: the day itself, whatever the time zone's changes.
    const QString text = formatSkeleton(QDateTime(day, QTime(12, 0)), u"EEEEMMMMd", locale);
    return text.isEmpty() ? locale.toString(day, QLocale::LongFormat) : text;
}

QString shortTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression secondsAndZone(QStringLiteral("[:.]?s+|\\s*t+"));
    format.remove(secondsAndZone);
    return format.trimmed();
}

} // namespace vsp
