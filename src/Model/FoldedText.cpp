#include "Model/FoldedText.h"

#include "Model/Log.h"

#include <QVarLengthArray>

#include <lz4.h>
#include <unicode/unorm2.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr qsizetype kHeaderBytes = 8;
/// Set in the folded byte count of a packed text, whose header has the packed size after it.
constexpr quint32 kPackedFlag = 0x80000000u;
constexpr qsizetype kPackedHeaderBytes = 12;
/// Room kept per thread for scratch, for texts of up to some 20,000 characters (most bodies are far
/// shorter): the loading threads live on in the pool, and room for a journal's longest body would stay
/// resident in each of them for the rest of the run.
constexpr size_t kKeptScratchBytes = 64 * 1024;

/// `scratch` with room for `size` bytes, let go of first when it keeps far more room than a text of that
/// size needs.
char* scratchFor(std::string& scratch, qsizetype size)
{
    if (scratch.capacity() > kKeptScratchBytes && size_t(size) <= kKeptScratchBytes) {
        std::string().swap(scratch);
    }
    scratch.resize(size_t(size));
    return scratch.data();
}

unsigned char* putUtf8(unsigned char* o, char32_t c)
{
    if (c < 0x80) {
        *o++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return o;
}

/// The code point of the valid UTF-8 sequence at `p` (at least two bytes; the folded text only holds
/// valid ones); moves `p` past it.
char32_t takeUtf8(const unsigned char*& p)
{
    const unsigned char b = *p;
    if (b < 0xE0) {
        const char32_t c = (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
        p += 2;
        return c;
    }
    if (b < 0xF0) {
        const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        p += 3;
        return c;
    }
    const char32_t c =
        (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    p += 4;
    return c;
}

char* putNumber(char* o, quint32 v)
{
    while (v >= 0x80) {
        *o++ = char(0x80 | (v & 0x7F));
        v >>= 7;
    }
    *o++ = char(v);
    return o;
}

quint32 takeNumber(const unsigned char*& p)
{
    quint32 v = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        v |= quint32(b & 0x7F) << shift;
        if (b < 0x80) {
            return v;
        }
    }
}

quint32 readHeader(const QByteArray& data, int field)
{
    quint32 v = 0;
    std::memcpy(&v, data.constData() + 4 * field, 4);
    return v;
}

/// Stretches of UTF-16 units some of which fold to more than three bytes (compatibility forms that stand
/// for several letters: Arabic ligatures, squared Japanese words, …), with the most bytes a unit of the
/// stretch folds to. The tests hold the table against ICU's data.
struct WideFold {
    char16_t first;
    char16_t last;
    quint8 bytes;
};
constexpr WideFold kWideFolds[] = {
    {0x00BC, 0x00BE, 5}, {0x0344, 0x0344, 4}, {0x0385, 0x0385, 5},  {0x0587, 0x0587, 4},  {0x0675, 0x0678, 4},
    {0x0958, 0x095F, 6}, {0x09DC, 0x09DF, 6}, {0x0A33, 0x0A36, 6},  {0x0A59, 0x0A5E, 6},  {0x0B5C, 0x0B5D, 6},
    {0x0E33, 0x0E33, 6}, {0x0EB3, 0x0EB3, 6}, {0x0EDC, 0x0EDD, 6},  {0x0F43, 0x0F81, 9},  {0x0F93, 0x0FB9, 6},
    {0x1F80, 0x1FFC, 5}, {0x2033, 0x2037, 9}, {0x2057, 0x2057, 12}, {0x2150, 0x2177, 6},  {0x2189, 0x2189, 5},
    {0x222C, 0x2230, 9}, {0x247D, 0x2487, 4}, {0x2A0C, 0x2A0C, 12}, {0x2ADC, 0x2ADC, 5},  {0x309B, 0x309F, 6},
    {0x30FF, 0x30FF, 6}, {0x3200, 0x3243, 8}, {0x327C, 0x327D, 6},  {0x32C0, 0x32CB, 5},  {0x32FF, 0x3389, 18},
    {0x33A7, 0x33AF, 8}, {0x33C2, 0x33C6, 6}, {0x33D8, 0x33FE, 5},  {0xFA6C, 0xFA6C, 4},  {0xFACF, 0xFAD7, 4},
    {0xFB13, 0xFB4F, 6}, {0xFBDD, 0xFD3D, 6}, {0xFD50, 0xFDC7, 6},  {0xFDF0, 0xFDFC, 33}, {0xFE71, 0xFE7F, 4},
    {0xFEF5, 0xFEFC, 4},
};
/// The most folded bytes one unit can stand for (U+FDFA, a ligature of a phrase).
constexpr qsizetype kMostFoldedBytesPerUnit = 33;
/// A code point beyond the BMP folds to at most 12 bytes (musical symbols), six per unit of its pair.
constexpr qsizetype kSurrogateFoldBytes = 6;

/// For each 256 units of the BMP: 0 when every unit there folds to at most three bytes, 1 when some may
/// fold to more, 2 for surrogates.
constexpr std::array<quint8, 256> kFoldPages = [] {
    std::array<quint8, 256> pages{};
    for (const WideFold& w : kWideFolds) {
        for (int page = w.first >> 8; page <= w.last >> 8; ++page) {
            pages[size_t(page)] = 1;
        }
    }
    for (int page = 0xD8; page <= 0xDF; ++page) {
        pages[size_t(page)] = 2;
    }
    return pages;
}();

qsizetype foldBytesBound(char16_t u)
{
    if (u < 0x80) {
        return 1;
    }
    switch (kFoldPages[u >> 8]) {
    case 0: return 3;
    case 2: return kSurrogateFoldBytes;
    default: break;
    }
    const auto* const wide = std::upper_bound(std::begin(kWideFolds), std::end(kWideFolds), u,
                                              [](char16_t v, const WideFold& w) { return v < w.first; });
    return wide != std::begin(kWideFolds) && u <= (wide - 1)->last ? (wide - 1)->bytes : 3;
}

/// ICU's full case folding with compatibility normalisation: "ß" and "ss", "ﬁ" and "fi", a decomposed
/// "é" and "É" fold alike. Null only when ICU's data is missing, and folding then keeps to simple case
/// folding per code point.
const UNormalizer2* caseFolding()
{
    static const UNormalizer2* const normalizer = [] {
        UErrorCode error = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getNFKCCasefoldInstance(&error);
        if (U_FAILURE(error)) {
            vsp::logFailure(QStringLiteral("Loading the case folding for search"),
                            QString::fromLatin1(u_errorName(error)));
            return static_cast<const UNormalizer2*>(nullptr);
        }
        return n;
    }();
    return normalizer;
}

/// One past the code point at `p` (a pair of surrogates, or a single unit).
const char16_t* nextCodePoint(const char16_t* p, const char16_t* end)
{
    return QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1]) ? p + 2 : p + 1;
}

char32_t codePointAt(const char16_t* p, const char16_t* end)
{
    return QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1]) ? QChar::surrogateToUcs4(p[0], p[1])
                                                                                    : char32_t(*p);
}

/// Writes UTF-16 as UTF-8, a lone surrogate as U+FFFD.
unsigned char* putUtf16(unsigned char* o, const char16_t* s, const char16_t* e)
{
    while (s < e) {
        const char32_t c = codePointAt(s, e);
        s = nextCodePoint(s, e);
        o = putUtf8(o, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return o;
}

/// Hands `text` to `out` in pieces that fold apart from each other: `out.ascii(c)` for an ASCII unit
/// before another, `out.same(s, e)` for units folding leaves as they are, and `out.changed(folded, s, e)`
/// for units that fold to `folded`.
template <typename Out>
void fold(QStringView text, Out& out)
{
    const UNormalizer2* const n = caseFolding();
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    QVarLengthArray<char16_t, 64> folded;
    while (p < end) {
        // ASCII before ASCII (most of any journal) folds by itself: only A-Z change.
        if (*p < 0x80 && (p + 1 == end || p[1] < 0x80)) {
            out.ascii(*p++);
            continue;
        }
        if (n == nullptr) {
            const char16_t* const s = p;
            const char32_t c = codePointAt(p, end);
            p = nextCodePoint(p, end);
            const char32_t f = QChar::toCaseFolded(c);
            if (f == c) {
                out.same(s, p);
            } else {
                const char16_t units[2] = {char16_t(QChar::requiresSurrogates(f) ? QChar::highSurrogate(f) : f),
                                           QChar::lowSurrogate(f)};
                out.changed(QStringView(units, QChar::requiresSurrogates(f) ? 2 : 1), s, p);
            }
            continue;
        }
        UErrorCode error = U_ZERO_ERROR;
        const auto yes = unorm2_spanQuickCheckYes(n, p, int32_t(std::min<qsizetype>(end - p, INT32_MAX)), &error);
        if (U_SUCCESS(error) && yes > 0) {
            out.same(p, p + yes);
            p += yes;
            continue;
        }
        // Normalisation never reaches across a boundary: the code points up to the next fold together.
        const char16_t* const s = p;
        p = nextCodePoint(p, end);
        while (p < end && *p >= 0x80) {
            const char32_t c = codePointAt(p, end);
            if ((c >= 0xD800 && c <= 0xDFFF) || unorm2_hasBoundaryBefore(n, UChar32(c))) {
                break;
            }
            p = nextCodePoint(p, end);
        }
        if (p - s == 1 && *s < 0x80) {
            out.ascii(*s);
            continue;
        }
        const auto normalize = [&] {
            error = U_ZERO_ERROR;
            return unorm2_normalize(n, s, int32_t(p - s), folded.data(), int32_t(folded.size()), &error);
        };
        folded.resize(folded.capacity());
        int32_t length = normalize();
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            folded.resize(length);
            length = normalize();
        }
        if (U_FAILURE(error)) {
            out.same(s, p);
            continue;
        }
        // A dotted capital I folds to "i" and a combining dot; "i" has its dot already, and searching for
        // "istanbul" finds "İstanbul".
        qsizetype kept = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (folded[i] != 0x0307 || kept == 0 || (folded[kept - 1] != u'i' && folded[kept - 1] != u'j')) {
                folded[kept++] = folded[i];
            }
        }
        if (kept == p - s && std::equal(s, p, folded.cbegin())) {
            out.same(s, p);
        } else {
            out.changed(QStringView(folded.constData(), kept), s, p);
        }
    }
}

/// Writes the folded text alone.
class FoldedBytes {
public:
    explicit FoldedBytes(char* out) : m_o(reinterpret_cast<unsigned char*>(out)) { }
    void ascii(char16_t c) { *m_o++ = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }
    void same(const char16_t* s, const char16_t* e) { m_o = putUtf16(m_o, s, e); }
    void changed(QStringView folded, const char16_t*, const char16_t*)
    {
        m_o = putUtf16(m_o, folded.utf16(), folded.utf16() + folded.size());
    }
    char* end() const { return reinterpret_cast<char*>(m_o); }

private:
    unsigned char* m_o;
};

/// Builds the stored form: the folded text, and a record of the original units wherever folding changed
/// them.
class Builder {
public:
    explicit Builder(qsizetype foldedBound)
    {
        t_folded.resize(size_t(foldedBound));
        m_o = reinterpret_cast<unsigned char*>(t_folded.data());
        m_start = m_o;
        t_records.clear();
    }
    ~Builder()
    {
        // The scratch stays with the thread for the next text, but not at the size of the longest one
        // it ever folded (three bytes of room per character).
        if (t_folded.capacity() > kKeptScratchBytes) {
            std::string().swap(t_folded);
        }
        if (t_records.capacity() > kKeptScratchBytes) {
            std::string().swap(t_records);
        }
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    void ascii(char16_t c)
    {
        if (c >= 'A' && c <= 'Z') {
            const char16_t lower = c + 32;
            changed(QStringView(&lower, 1), &c, &c + 1);
        } else {
            *m_o++ = static_cast<unsigned char>(c);
            ++m_units;
        }
    }
    void same(const char16_t* s, const char16_t* e)
    {
        while (s < e) {
            const char16_t* const next = nextCodePoint(s, e);
            if (next == s + 1 && QChar::isSurrogate(*s)) {
                const char16_t replacement = 0xFFFD;
                changed(QStringView(&replacement, 1), s, next);
            } else {
                m_o = putUtf8(m_o, codePointAt(s, e));
                m_units += next - s;
            }
            s = next;
        }
    }
    void changed(QStringView folded, const char16_t* s, const char16_t* e)
    {
        const quint32 at = quint32(m_o - m_start);
        m_o = putUtf16(m_o, folded.utf16(), folded.utf16() + folded.size());
        m_units += e - s;
        // A record: the folded bytes since the last one (doubled, plus one for one code point standing for
        // one), then the original code point; or the folded byte count, the number of original code
        // points and each of them.
        const char16_t* const f = folded.utf16();
        const bool single =
            nextCodePoint(s, e) == e && !folded.isEmpty() && nextCodePoint(f, f + folded.size()) == f + folded.size();
        const size_t before = t_records.size();
        t_records.resize(before + size_t(e - s) * 5 + 15);
        char* r = t_records.data() + before;
        r = putNumber(r, (at - m_last) * 2 + (single ? 1 : 0));
        if (!single) {
            r = putNumber(r, quint32(m_o - m_start) - at);
            quint32 count = 0;
            for (const char16_t* p = s; p < e; p = nextCodePoint(p, e)) {
                ++count;
            }
            r = putNumber(r, count);
        }
        for (const char16_t* p = s; p < e; p = nextCodePoint(p, e)) {
            r = putNumber(r, quint32(codePointAt(p, e)));
        }
        t_records.resize(size_t(r - t_records.data()));
        m_last = quint32(m_o - m_start);
    }

    QByteArray finish()
    {
        const quint32 foldedBytes = quint32(m_o - m_start);
        // One allocation of the exact size: the text is kept for as long as the entry.
        const auto recordBytes = qsizetype(t_records.size());
        QByteArray out(kHeaderBytes + foldedBytes + recordBytes, Qt::Uninitialized);
        const quint32 units = quint32(m_units);
        std::memcpy(out.data(), &units, 4);
        std::memcpy(out.data() + 4, &foldedBytes, 4);
        std::memcpy(out.data() + kHeaderBytes, m_start, foldedBytes);
        std::memcpy(out.data() + kHeaderBytes + foldedBytes, t_records.data(), size_t(recordBytes));
        return out;
    }

private:
    // Kept per thread: bodies are folded on the loading threads, one after another.
    static thread_local std::string t_folded;
    static thread_local std::string t_records;
    unsigned char* m_o = nullptr;
    unsigned char* m_start = nullptr;
    qsizetype m_units = 0;
    /// Where the last change's folded bytes end.
    quint32 m_last = 0;
};

thread_local std::string Builder::t_folded;
thread_local std::string Builder::t_records;

} // namespace

qsizetype foldedSizeBound(QStringView text)
{
    qsizetype bound = 0;
    for (const QChar c : text) {
        bound += foldBytesBound(c.unicode());
    }
    return bound;
}

char* foldForSearch(QStringView text, char* out)
{
    FoldedBytes bytes(out);
    fold(text, bytes);
    return bytes.end();
}

QByteArray foldForSearch(QStringView text)
{
    QByteArray out(foldedSizeBound(text), Qt::Uninitialized);
    out.truncate(qsizetype(foldForSearch(text, out.data()) - out.constData()));
    return out;
}

FoldedText::FoldedText(QStringView text)
{
    if (text.isEmpty()) {
        return;
    }
    Builder b(foldedSizeBound(text));
    fold(text, b);
    m_data = b.finish();
}

FoldedText FoldedText::fromUtf8(std::string_view utf8)
{
    // Folding looks ahead across code points, which UTF-16 makes cheap; Qt's decoding is fast enough that
    // going through it costs little beside the folding.
    return FoldedText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

void FoldedText::shareBuffer(std::span<FoldedText* const> texts)
{
    qsizetype total = 0;
    for (FoldedText* text : texts) {
        if (!text->m_data.isEmpty()) {
            *text = text->packed();
            total += text->m_data.size() + 1;
        }
    }
    if (total == 0) {
        return;
    }
    QByteArray buffer(total, Qt::Uninitialized);
    char* const base = buffer.data();
    qsizetype at = 0;
    for (FoldedText* text : texts) {
        const qsizetype n = text->m_data.size();
        if (n == 0) {
            continue;
        }
        std::memcpy(base + at, text->m_data.constData(), size_t(n));
        // Followed by a zero byte, as every QByteArray's own bytes are.
        base[at + n] = '\0';
        // A copy holds one more reference to the buffer; narrowed to this text's bytes, it reads, compares
        // and copies as a QByteArray of its own, and one that changes it detaches first as any copy does.
        QByteArray slice = buffer;
        slice.data_ptr().ptr = base + at;
        slice.data_ptr().size = n;
        text->m_data = std::move(slice);
        at += n + 1;
    }
}

FoldedText FoldedText::packed() const
{
    const qsizetype size = foldedSize();
    if (isPacked() || size < kPackFrom || size > LZ4_MAX_INPUT_SIZE) {
        return *this;
    }
    const QByteArrayView records = this->records();
    const int bound = LZ4_compressBound(int(size));
    QByteArray out(kPackedHeaderBytes + bound + records.size(), Qt::Uninitialized);
    const char* const folded = m_data.constData() + kHeaderBytes;
    const int packedSize = LZ4_compress_default(folded, out.data() + kPackedHeaderBytes, int(size), bound);
    if (packedSize <= 0 || packedSize > size - size / 8) {
        return *this;
    }
    const quint32 header[3] = {readHeader(m_data, 0), quint32(size) | kPackedFlag, quint32(packedSize)};
    std::memcpy(out.data(), header, sizeof header);
    std::memcpy(out.data() + kPackedHeaderBytes + packedSize, records.constData(), size_t(records.size()));
    out.truncate(kPackedHeaderBytes + packedSize + records.size());
    FoldedText text;
    text.m_data = std::move(out);
    return text;
}

bool FoldedText::isPacked() const
{
    return !m_data.isEmpty() && (readHeader(m_data, 1) & kPackedFlag) != 0;
}

qsizetype FoldedText::foldedSize() const
{
    return m_data.isEmpty() ? 0 : qsizetype(readHeader(m_data, 1) & ~kPackedFlag);
}

QByteArrayView FoldedText::records() const
{
    if (m_data.isEmpty()) {
        return {};
    }
    const qsizetype start =
        isPacked() ? kPackedHeaderBytes + qsizetype(readHeader(m_data, 2)) : kHeaderBytes + foldedSize();
    return QByteArrayView(m_data).sliced(start);
}

const char* FoldedText::foldedPrefix(qsizetype wanted) const
{
    if (m_data.isEmpty()) {
        return nullptr;
    }
    if (!isPacked()) {
        return m_data.constData() + kHeaderBytes;
    }
    // Kept per thread, as the builder's scratch is.
    thread_local std::string scratch;
    const qsizetype size = foldedSize();
    char* const out = scratchFor(scratch, size);
    // Packed by this process from `size` bytes: it cannot fail, and stops once the prefix is there.
    const std::string_view packed = packedBytes();
    LZ4_decompress_safe_partial(packed.data(), out, int(packed.size()), int(std::min(wanted, size)), int(size));
    return out;
}

std::string_view FoldedText::packedBytes() const
{
    return {m_data.constData() + kPackedHeaderBytes, size_t(readHeader(m_data, 2))};
}

QByteArrayView FoldedText::folded(QByteArray& scratch) const
{
    if (!isPacked()) {
        return m_data.isEmpty() ? QByteArrayView() : QByteArrayView(m_data.constData() + kHeaderBytes, foldedSize());
    }
    scratch.resize(foldedSize());
    copyFolded(scratch.data());
    return scratch;
}

char* FoldedText::copyFolded(char* out) const
{
    const qsizetype size = foldedSize();
    if (isPacked()) {
        const std::string_view packed = packedBytes();
        LZ4_decompress_safe(packed.data(), out, int(packed.size()), int(size));
    } else if (size > 0) {
        std::memcpy(out, m_data.constData() + kHeaderBytes, size_t(size));
    }
    return out + size;
}

bool operator==(const FoldedText& a, const FoldedText& b)
{
    if (a.isPacked() == b.isPacked()) {
        // The same text always packs the same way.
        return a.m_data == b.m_data;
    }
    const qsizetype size = a.foldedSize();
    return a.size() == b.size() && size == b.foldedSize() && a.records() == b.records()
           && std::memcmp(a.foldedPrefix(size), b.foldedPrefix(size), size_t(size)) == 0;
}

size_t qHash(const FoldedText& text, size_t seed) noexcept
{
    const QByteArrayView records = text.records();
    const qsizetype size = text.foldedSize();
    seed = qHashBits(text.foldedPrefix(size), size_t(size), seed);
    return qHashBits(records.constData(), size_t(records.size()), seed);
}

qsizetype FoldedText::size() const
{
    return m_data.isEmpty() ? 0 : qsizetype(readHeader(m_data, 0));
}

QString FoldedText::toString() const
{
    return decode(size());
}

QString FoldedText::left(qsizetype n) const
{
    return decode(std::clamp<qsizetype>(n, 0, size()));
}

QString FoldedText::decode(qsizetype units) const
{
    if (units <= 0) {
        return {};
    }
    QString out(units, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const outEnd = o + units;
    const auto* p = reinterpret_cast<const unsigned char*>(foldedPrefix(units * kMostFoldedBytesPerUnit));
    const auto* const end = p + foldedSize();
    const QByteArrayView changes = records();
    const auto* record = reinterpret_cast<const unsigned char*>(changes.constData());
    const auto* const recordsEnd = record + changes.size();
    // Writes one code point, or as QString::left does only its first half when one unit is left.
    const auto put = [&](char32_t c) {
        if (c < 0x10000) {
            *o++ = char16_t(c);
        } else {
            *o++ = QChar::highSurrogate(c);
            if (o < outEnd) {
                *o++ = QChar::lowSurrogate(c);
            }
        }
    };
    while (o < outEnd) {
        const bool more = record < recordsEnd;
        quint32 head = 0;
        const unsigned char* const stop = more ? (head = takeNumber(record), p + head / 2) : end;
        while (p < stop && o < outEnd) {
            if (*p < 0x80) {
                *o++ = *p++;
            } else {
                put(takeUtf8(p));
            }
        }
        if (o == outEnd || !more) {
            break;
        }
        if (head % 2 == 1) {
            // One code point stands for one.
            p += *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
            put(takeNumber(record));
            continue;
        }
        p += takeNumber(record);
        for (quint32 count = takeNumber(record); count > 0; --count) {
            const char32_t original = takeNumber(record);
            if (o < outEnd) {
                put(original);
            }
        }
    }
    return out;
}

int FoldedText::wordCount() const
{
    const auto* p = reinterpret_cast<const unsigned char*>(foldedPrefix(foldedSize()));
    const auto* const end = p + foldedSize();
    int count = 0;
    bool inWord = false;
    while (p < end) {
        const bool space = *p < 0x80 ? QChar::isSpace(char32_t(*p++)) : QChar::isSpace(takeUtf8(p));
        if (space) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}
