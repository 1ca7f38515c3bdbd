#include "Model/DateFormats.h"

#include <QHash>
#include <QMutex>
#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <algorithm>

namespace vsp {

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

} // namespace vsp
