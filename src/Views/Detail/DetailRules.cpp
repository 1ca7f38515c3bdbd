#include "Views/Detail/DetailRules.h"

#include "Editor/Compose/ComposeRules.h"

#include "Model/Dates.h"
#include "Model/FileIO.h"
#include "Model/MoodStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace vsp::detail {

namespace {

/// ICU's name for a Qt locale ("de_DE"; the C locale is POSIX English).
QByteArray icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return QByteArrayLiteral("en_US_POSIX");
    }
    return locale.name().toUtf8();
}

/// The skeletons metaDate() asks for: their patterns are found together, as opening ICU's pattern
/// generator is what costs.
constexpr std::array<const char16_t*, 2> kMetaSkeletons = {u"jmEEEEMMMMd", u"jmEEEEMMMMdy"};
/// Not a skeleton: the key under which ICU's pattern for its medium date style is kept (mediumDate()).
constexpr char16_t kMediumStyle[] = u"=medium";

/// Where the patterns found for each locale are kept between runs. ICU's pattern generator takes
/// milliseconds to open and, like anything of ICU's date formatting, leaves some 4 MB of its code and
/// data mapped in the process for good; with a pattern kept here, a run that writes its dates with
/// formatPattern() needs none of it.
QString patternFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/Vesperlog/date-patterns");
}

/// The key of a pattern in that file: ICU's version (whose data made it), the locale and the skeleton.
QByteArray patternKey(const QByteArray& locale, const QString& skeleton)
{
    return QByteArrayLiteral(U_ICU_VERSION) + '|' + locale + '|' + skeleton.toUtf8();
}

/// The patterns in the file, by key: one "key\tpattern" line each, in UTF-8. Empty when there is no
/// file or it cannot be read; lines of another form are skipped.
QHash<QByteArray, QString> readPatternFile()
{
    QHash<QByteArray, QString> patterns;
    const FileRead read = readFileBounded(patternFilePath(), 64 * 1024);
    if (read.status != FileRead::Status::Ok) {
        return patterns;
    }
    for (const QByteArray& line : read.bytes.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0 && tab + 1 < line.size()) {
            patterns.insert(line.left(tab), QString::fromUtf8(line.mid(tab + 1)));
        }
    }
    return patterns;
}

/// Adds `found` to the file (replacing lines of the same keys) on another thread, as its write waits
/// for the disk. A file that cannot be written only means the generator is opened again next run.
void keepPatterns(const QHash<QByteArray, QString>& found)
{
    QThreadPool::globalInstance()->start([found] {
        // One at a time: two locales found at once would each read the file before the other wrote it,
        // and the later write would drop the patterns of the earlier.
        static QMutex writing;
        const QMutexLocker lock(&writing);
        QHash<QByteArray, QString> patterns = readPatternFile();
        // Lines of other ICU versions and locales stay up to a bound; the file never grows past it.
        constexpr qsizetype kMostLines = 256;
        if (patterns.size() + found.size() > kMostLines) {
            patterns.clear();
        }
        patterns.insert(found);
        QByteArray bytes;
        for (auto it = patterns.cbegin(); it != patterns.cend(); ++it) {
            bytes += it.key() + '\t' + it.value().toUtf8() + '\n';
        }
        const QString path = patternFilePath();
        QDir().mkpath(QFileInfo(path).path());
        writeFileAtomically(path, bytes);
    });
}

/// The pattern ICU writes its medium date style with in `locale` ("MMM d, y"), then a tab and the
/// twelve abbreviated months it writes, tab-separated: Qt's differ in some locales ("mrt." in Dutch,
/// where ICU writes "mrt"). Empty when ICU has none.
QString mediumStyle(const QByteArray& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = udat_open(UDAT_NONE, UDAT_MEDIUM, locale.constData(), nullptr, -1, nullptr, 0, &status);
    const auto text = [&](auto write) {
        UChar buffer[128];
        const int32_t length = U_SUCCESS(status) ? write(buffer, &status) : 0;
        return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(buffer), std::min(length, int32_t(128)))
                                 : QString();
    };
    QString style =
        text([&](UChar* buffer, UErrorCode* error) { return udat_toPattern(format, false, buffer, 128, error); });
    for (int32_t month = 0; month < 12; ++month) {
        style += u'\t' + text([&](UChar* buffer, UErrorCode* error) {
                     return udat_getSymbols(format, UDAT_SHORT_MONTHS, month, buffer, 128, error);
                 });
    }
    if (format) {
        udat_close(format);
    }
    return U_SUCCESS(status) ? style : QString();
}

/// ICU's patterns in `locale` by skeleton, kMediumStyle's among them: those kept in the file when it
/// has `skeleton`'s; otherwise found by ICU, all of metaDate()'s skeletons (and `skeleton`) with one
/// opening of the pattern generator, and the medium style, then kept for the next run. Asked for one,
/// a run has them all: the first entry shown finds its status line's and its related entries' dates
/// together. `skeleton`'s is empty when ICU has none.
QHash<QString, QString> findPatterns(const QByteArray& locale, const QString& skeleton)
{
    QHash<QString, QString> patterns;
    const QByteArray prefix = patternKey(locale, QString());
    const QHash<QByteArray, QString> kept = readPatternFile();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (it.key().startsWith(prefix)) {
            patterns.insert(QString::fromUtf8(it.key().mid(prefix.size())), it.value());
        }
    }
    if (!patterns.value(skeleton).isEmpty()) {
        return patterns;
    }
    QStringList wanted{skeleton};
    for (const char16_t* other : kMetaSkeletons) {
        wanted.append(QString::fromUtf16(other));
    }
    wanted.removeAll(QString::fromUtf16(kMediumStyle));
    wanted.removeDuplicates();
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    if (U_SUCCESS(status)) {
        for (const QString& one : std::as_const(wanted)) {
            UErrorCode found = U_ZERO_ERROR;
            UChar pattern[128];
            const int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(one.utf16()),
                                                         int32_t(one.size()), pattern, 128, &found);
            if (U_SUCCESS(found)) {
                patterns.insert(one, QString(reinterpret_cast<const QChar*>(pattern), std::min(length, int32_t(128))));
            }
        }
    }
    if (generator) {
        udatpg_close(generator);
    }
    patterns.insert(QString::fromUtf16(kMediumStyle), mediumStyle(locale));
    QHash<QByteArray, QString> found;
    for (auto it = patterns.cbegin(); it != patterns.cend(); ++it) {
        if (!it.value().isEmpty()) {
            found.insert(patternKey(locale, it.key()), it.value());
        }
    }
    if (!found.isEmpty()) {
        keepPatterns(found);
    }
    return patterns;
}

/// findPatterns() once per locale in a process, and again for a skeleton it did not have.
const QString& patternFor(const QByteArray& locale, const QString& skeleton)
{
    static QHash<QByteArray, QString> patterns;
    const QByteArray key = locale + '|' + skeleton.toUtf8();
    auto it = patterns.find(key);
    if (it == patterns.end()) {
        const QHash<QString, QString> found = findPatterns(locale, skeleton);
        for (auto one = found.cbegin(); one != found.cend(); ++one) {
            patterns.insert(locale + '|' + one.key().toUtf8(), one.value());
        }
        it = patterns.find(key);
        if (it == patterns.end()) {
            it = patterns.insert(key, QString());
        }
    }
    return *it;
}

/// `moment` written by the ICU `pattern` with the locale's own words and day periods from Qt, as
/// udat_format() writes it: ICU's date formatter alone maps about 4 MB of ICU's code and data into
/// the process for its life. Only weekdays (E), months (M), days (d), years (y), hours (h, H), minutes
/// (m) and day periods (a) are written here, in a locale that writes ASCII digits; nothing for any
/// other pattern, which ICU writes. Abbreviated months are taken from `shortMonths` when it has twelve.
std::optional<QString> formatPattern(const QString& pattern, const QDateTime& moment, const QLocale& locale,
                                     const QStringList& shortMonths = {})
{
    if (locale.zeroDigit() != QLatin1String("0")) {
        return std::nullopt;
    }
    const QDate day = moment.date();
    const QTime time = moment.time();
    const auto number = [](int value, qsizetype width) { return QString::number(value).rightJustified(width, u'0'); };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Quoted text; two quote marks, within quotes or not, write one.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        out += u'\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                out += pattern[i];
            }
            ++i;
            continue;
        }
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) {
            ++n;
        }
        i += n;
        // The widths each field is written in here; "EEEEE" (a narrow weekday) and the like go to ICU.
        const qsizetype widest = (c == u'E' || c == u'M' || c == u'y') ? 4 : c == u'a' ? 3 : 2;
        if (n > widest) {
            return std::nullopt;
        }
        switch (c.unicode()) {
        case u'E': out += locale.dayName(day.dayOfWeek(), n == 4 ? QLocale::LongFormat : QLocale::ShortFormat); break;
        case u'M':
            out += n == 4   ? locale.monthName(day.month(), QLocale::LongFormat)
                   : n == 3 ? (shortMonths.size() == 12 ? shortMonths[day.month() - 1]
                                                        : locale.monthName(day.month(), QLocale::ShortFormat))
                            : number(day.month(), n);
            break;
        case u'd': out += number(day.day(), n); break;
        case u'y': out += n == 2 ? number(day.year() % 100, 2) : number(day.year(), n); break;
        case u'h': out += number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, n); break;
        case u'H': out += number(time.hour(), n); break;
        case u'm': out += number(time.minute(), n); break;
        case u'a': out += time.hour() < 12 ? locale.amText() : locale.pmText(); break;
        default: return std::nullopt;
        }
    }
    return out;
}

/// One formatter per locale and skeleton (or style), made on first use: building ICU's pattern
/// generator costs milliseconds, formatting microseconds.
UDateFormat* formatter(const QByteArray& locale, const QString& skeleton)
{
    // Kept for the life of the process: one per locale and pattern used.
    static QHash<QByteArray, UDateFormat*> cache;
    const QByteArray key = locale + '|' + skeleton.toUtf8();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = nullptr;
    if (skeleton.isEmpty()) {
        format = udat_open(UDAT_NONE, UDAT_MEDIUM, locale.constData(), nullptr, -1, nullptr, 0, &status);
    } else if (const QString& pattern = patternFor(locale, skeleton); !pattern.isEmpty()) {
        format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), nullptr, -1,
                           reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()), &status);
    } else {
        status = U_UNSUPPORTED_ERROR;
    }
    if (U_FAILURE(status) && format) {
        udat_close(format);
        format = nullptr;
    }
    cache.insert(key, format);
    return format;
}

/// `date` formatted by ICU, or nothing when ICU could not make the formatter.
std::optional<QString> icuFormat(double date, const QLocale& locale, const QString& skeleton)
{
    UDateFormat* format = formatter(icuLocale(locale), skeleton);
    if (!format) {
        return std::nullopt;
    }
    const UDate moment = (date + kReferenceDateOffset) * 1000.0;
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(format, moment, buffer, 256, nullptr, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return QString(reinterpret_cast<const QChar*>(buffer), std::min(length, int32_t(256)));
}

bool hasVisibleText(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

int readingMinutes(int wordCount)
{
    return wordCount < 200 ? 1 : wordCount / 200;
}

QString metaDate(double date, double now, const QLocale& locale)
{
    const bool sameYear = localDate(date).year() == localDate(now).year();
    const QString skeleton = sameYear ? QStringLiteral("jmEEEEMMMMd") : QStringLiteral("jmEEEEMMMMdy");
    if (const QString& pattern = patternFor(icuLocale(locale), skeleton); !pattern.isEmpty()) {
        if (const auto text = formatPattern(pattern, toDateTime(date), locale)) {
            return *text;
        }
    }
    if (const auto text = icuFormat(date, locale, skeleton)) {
        return *text;
    }
    const QDateTime moment = toDateTime(date);
    const QString day = sameYear ? locale.toString(moment.date(), longDateFormatWithoutYear(locale))
                                 : locale.toString(moment.date(), QLocale::LongFormat);
    return day + u' ' + locale.toString(moment.time(), shortTimeFormat(locale));
}

QString mediumDate(double date, const QLocale& locale)
{
    // As metaDate(): the pattern and months kept from an earlier run, written without ICU's formatter.
    const QStringList style = patternFor(icuLocale(locale), QString::fromUtf16(kMediumStyle)).split(u'\t');
    if (style.size() == 13) {
        if (const auto text = formatPattern(style.first(), toDateTime(date), locale, style.mid(1))) {
            return *text;
        }
    }
    if (const auto text = icuFormat(date, locale, QString())) {
        return *text;
    }
    return locale.toString(localDate(date), QLocale::ShortFormat);
}

QList<StatusPiece> statusLine(const JournalEntry& entry, const MoodStore& moods, double now, const QLocale& locale)
{
    using Kind = StatusPiece::Kind;
    const QString dot = QStringLiteral("·");
    const int words = entry.wordCount();
    QList<StatusPiece> pieces{{Kind::Date, metaDate(entry.date, now, locale)},
                              {Kind::Separator, dot},
                              {Kind::Words, QObject::tr("%1 words").arg(words)}};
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
        if (other.tags.isEmpty() || other.id == current.id) {
            continue;
        }
        const QString* list = other.tags.constData();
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
    while (location <= total) {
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
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), size));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    if (height) {
        *height = y + rowHeight;
    }
    return rects;
}

QPointF editBarOffset(const QRectF& selection, qreal barHeight)
{
    const qreal above = vsp::compose::floatingBarTopAbove(selection, barHeight);
    return {vsp::compose::floatingBarLeft(selection), std::max<qreal>(0, above)};
}

} // namespace vsp::detail
