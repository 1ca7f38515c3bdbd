#include "Model/BytePacking.h"

#include <bit>
#include <cstring>

namespace vsp {

namespace {

// Matches are measured eight bytes at a time, the first differing byte found from the low end.
static_assert(std::endian::native == std::endian::little);

constexpr qsizetype kMinMatch = 4;
constexpr qsizetype kMaxDistance = 65535;
constexpr int kHashBits = 12;

quint32 load32(const char* p)
{
    quint32 v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

quint32 hashOf(quint32 v)
{
    return (v * 2654435761u) >> (32 - kHashBits);
}

/// Writes `n` less what the four bits of a token held (15) as bytes of up to 255.
char* putLength(char* o, qsizetype n)
{
    for (n -= 15; n >= 255; n -= 255) {
        *o++ = char(255);
    }
    *o++ = char(n);
    return o;
}

char* putSequence(char* o, const char* literals, qsizetype literalCount, qsizetype distance, qsizetype matchLength)
{
    const qsizetype extra = matchLength - kMinMatch;
    char* const token = o++;
    *token =
        char((std::min<qsizetype>(literalCount, 15) << 4) | (matchLength > 0 ? std::min<qsizetype>(extra, 15) : 0));
    if (literalCount >= 15) {
        o = putLength(o, literalCount);
    }
    std::memcpy(o, literals, size_t(literalCount));
    o += literalCount;
    if (matchLength > 0) {
        *o++ = char(distance & 0xFF);
        *o++ = char(distance >> 8);
        if (extra >= 15) {
            o = putLength(o, extra);
        }
    }
    return o;
}

/// Reads the rest of a length whose four bits said 15; false when the stream ends first.
bool takeLength(const unsigned char*& p, const unsigned char* end, qsizetype& n)
{
    for (;;) {
        if (p == end) {
            return false;
        }
        const unsigned char b = *p++;
        n += b;
        if (b != 255) {
            return true;
        }
    }
}

} // namespace

qsizetype packedSizeBound(qsizetype size)
{
    return size + size / 255 + 16;
}

qsizetype packBytes(std::string_view bytes, char* out)
{
    const char* const src = bytes.data();
    const auto n = qsizetype(bytes.size());
    // Where each hashed four bytes were last seen, as a position plus one (zero for never).
    qint32 table[1 << kHashBits] = {};
    char* o = out;
    qsizetype anchor = 0;
    qsizetype i = 0;
    while (i + kMinMatch <= n) {
        const quint32 here = load32(src + i);
        qint32& slot = table[hashOf(here)];
        const qsizetype candidate = qsizetype(slot) - 1;
        slot = qint32(i + 1);
        if (candidate < 0 || i - candidate > kMaxDistance || load32(src + candidate) != here) {
            // Further apart the longer nothing matched: text that does not repeat costs little time.
            i += 1 + ((i - anchor) >> 6);
            continue;
        }
        qsizetype length = kMinMatch;
        // Eight bytes at a time while they last; the first that differs ends the match.
        while (i + length + 8 <= n) {
            quint64 a = 0;
            quint64 b = 0;
            std::memcpy(&a, src + candidate + length, 8);
            std::memcpy(&b, src + i + length, 8);
            if (a != b) {
                length += std::countr_zero(a ^ b) / 8;
                break;
            }
            length += 8;
        }
        while (i + length < n && (i + length + 8 > n) && src[candidate + length] == src[i + length]) {
            ++length;
        }
        o = putSequence(o, src + anchor, i - anchor, i - candidate, length);
        i += length;
        anchor = i;
        if (i - 2 >= 0 && i - 2 + kMinMatch <= n) {
            table[hashOf(load32(src + i - 2))] = qint32(i - 2 + 1);
        }
    }
    o = putSequence(o, src + anchor, n - anchor, 0, 0);
    return o - out;
}

qsizetype unpackBytes(std::string_view packed, char* out, qsizetype size, qsizetype wanted)
{
    const auto* p = reinterpret_cast<const unsigned char*>(packed.data());
    const auto* const end = p + packed.size();
    qsizetype at = 0;
    while (p < end) {
        const unsigned token = *p++;
        qsizetype literals = token >> 4;
        if (literals == 15 && !takeLength(p, end, literals)) {
            return -1;
        }
        if (literals > end - p || literals > size - at) {
            return -1;
        }
        if (literals <= 16 && end - p >= 16 && size - at >= 16) {
            // A short run as two fixed moves (the bytes after it are written over later).
            std::memcpy(out + at, p, 16);
        } else {
            std::memcpy(out + at, p, size_t(literals));
        }
        p += literals;
        at += literals;
        if (p == end) {
            break;
        }
        if (at >= wanted && at < size) {
            return at;
        }
        if (end - p < 2) {
            return -1;
        }
        const qsizetype distance = qsizetype(p[0]) | (qsizetype(p[1]) << 8);
        p += 2;
        qsizetype length = token & 0x0F;
        if (length == 15 && !takeLength(p, end, length)) {
            return -1;
        }
        length += kMinMatch;
        if (distance == 0 || distance > at || length > size - at) {
            return -1;
        }
        const char* from = out + at - distance;
        if (distance >= 8 && size - at >= length + 8) {
            // Eight bytes at a time, each already written, the last move running past the match.
            for (qsizetype k = 0; k < length; k += 8) {
                std::memcpy(out + at + k, from + k, 8);
            }
        } else if (distance >= length) {
            std::memcpy(out + at, from, size_t(length));
        } else {
            // The match runs into what it writes: a repeating pattern, copied a byte at a time.
            for (qsizetype k = 0; k < length; ++k) {
                out[at + k] = from[k];
            }
        }
        at += length;
        if (at >= wanted && at < size) {
            return at;
        }
    }
    return at == size ? at : -1;
}

} // namespace vsp
