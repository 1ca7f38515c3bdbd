/*
 * Keeps optional bytes in one QByteArray as a four-byte header followed by either the bytes or
 * their LZ4 block. The constructor chooses between the two, and size() and isPacked() answer from
 * the header alone, while value() unpacks on every call. An empty held array means no bytes; zero
 * input bytes still get a header, so they count as present.
 */
#include "Model/StoredBytes.h"

#include "Model/Log.h"

#include <lz4.h>

#include <cstring>

namespace {

constexpr qsizetype kHeaderBytes = 4;
// The top header bit marks packing, and the low 31 bits hold the unpacked size.
constexpr quint32 kPackedFlag = 0x80000000u;

quint32 readHeader(const QByteArray& held)
{
    quint32 header = 0;
    // Host byte order; callers check has_value() first, so at least four bytes are there.
    std::memcpy(&header, held.constData(), sizeof header);
    return header;
}

QByteArray withHeader(quint32 header, const char* bytes, qsizetype size)
{
    QByteArray held(kHeaderBytes + size, Qt::Uninitialized);
    std::memcpy(held.data(), &header, sizeof header);
    if (size > 0) {
        std::memcpy(held.data() + kHeaderBytes, bytes, size_t(size));
    }
    return held;
}

} // namespace

StoredBytes::StoredBytes(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    // Every byte must fit in the header's 31 bits; LZ4's own limit is lower still.
    if (size >= kPackFrom && size <= LZ4_MAX_INPUT_SIZE) {
        const int bound = LZ4_compressBound(int(size));
        QByteArray held(kHeaderBytes + bound, Qt::Uninitialized);
        const int packed = LZ4_compress_default(bytes.constData(), held.data() + kHeaderBytes, int(size), bound);
        // Packing must save an eighth: 1000 bytes are kept packed only at 875 or fewer, else
        // copied plain below.
        if (packed > 0 && packed <= size - size / 8) {
            const quint32 header = quint32(size) | kPackedFlag;
            std::memcpy(held.data(), &header, sizeof header);
            held.truncate(kHeaderBytes + packed);
            // Held for as long as the entry: without the room the packing needed at most.
            held.squeeze();
            m_held = std::move(held);
            return;
        }
    }
    m_held = withHeader(quint32(size), bytes.constData(), size);
}

StoredBytes::StoredBytes(const std::optional<QByteArray>& bytes)
{
    // A nullopt leaves m_held empty, so has_value() stays false.
    if (bytes) {
        *this = StoredBytes(*bytes);
    }
}

qsizetype StoredBytes::size() const
{
    return has_value() ? qsizetype(readHeader(m_held) & ~kPackedFlag) : 0;
}

bool StoredBytes::isPacked() const
{
    return has_value() && (readHeader(m_held) & kPackedFlag) != 0;
}

QByteArray StoredBytes::value() const
{
    if (!isPacked()) {
        // Drops the four header bytes.
        return has_value() ? m_held.sliced(kHeaderBytes) : QByteArray();
    }
    const qsizetype size = this->size();
    QByteArray bytes(size, Qt::Uninitialized);
    const int got = LZ4_decompress_safe(m_held.constData() + kHeaderBytes, bytes.data(),
                                        int(m_held.size() - kHeaderBytes), int(size));
    if (got != size) {
        // Packed by this process from bytes of that size: only memory gone bad comes here.
        vsp::logFailure(QStringLiteral("unpacking rich text"), QStringLiteral("the packed bytes are damaged"));
        return {};
    }
    return bytes;
}

StoredBytes::operator std::optional<QByteArray>() const
{
    if (!has_value()) {
        return std::nullopt;
    }
    return value();
}

bool operator==(const StoredBytes& a, const std::optional<QByteArray>& b)
{
    // With either side absent, they are equal only when both are.
    if (!a.has_value() || !b) {
        return a.has_value() == b.has_value();
    }
    // Sizes differing settles it without unpacking.
    return a.size() == b->size() && a.value() == *b;
}
