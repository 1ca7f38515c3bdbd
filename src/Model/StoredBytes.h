#pragma once

#include <QByteArray>
#include <QHashFunctions>

#include <optional>

/// Optional bytes held in memory, packed with liblz4 when that saves enough: a journal's rich text
/// bodies, which are only read when an entry is shown or written, cost a little over half their size
/// until then. Reads like a `std::optional<QByteArray>`; each read of the bytes unpacks them.
///
/// A plain value: copies share one implicitly shared buffer, and it is safe to read from any thread as a
/// QByteArray is. The same bytes are always held the same way, so equal values compare and hash without
/// unpacking.
class StoredBytes final {
public:
    StoredBytes() = default;
    StoredBytes(std::nullopt_t) { }
    StoredBytes(const QByteArray& bytes);
    StoredBytes(const std::optional<QByteArray>& bytes);

    /// Bytes of at least this many are packed when packing saves an eighth or more.
    static constexpr qsizetype kPackFrom = 256;

    bool has_value() const { return !m_held.isEmpty(); }
    explicit operator bool() const { return has_value(); }
    void reset() { m_held = QByteArray(); }

    /// The bytes, unpacked; empty when there are none.
    QByteArray value() const;
    QByteArray operator*() const { return value(); }
    struct Held {
        QByteArray bytes;
        const QByteArray* operator->() const { return &bytes; }
    };
    Held operator->() const { return {value()}; }
    QByteArray value_or(const QByteArray& fallback) const { return has_value() ? value() : fallback; }
    operator std::optional<QByteArray>() const;

    /// The number of bytes, known without unpacking them; 0 when there are none.
    qsizetype size() const;
    /// Whether the bytes are held packed.
    bool isPacked() const;

    friend bool operator==(const StoredBytes& a, const StoredBytes& b) { return a.m_held == b.m_held; }
    friend bool operator!=(const StoredBytes& a, const StoredBytes& b) { return !(a == b); }
    friend bool operator==(const StoredBytes& a, const std::optional<QByteArray>& b);
    friend bool operator!=(const StoredBytes& a, const std::optional<QByteArray>& b) { return !(a == b); }
    friend size_t qHash(const StoredBytes& bytes, size_t seed = 0) noexcept { return qHash(bytes.m_held, seed); }

private:
    /// Empty when there are no bytes; otherwise a header (the unpacked size, four bytes, its top bit set
    /// when packed), then the bytes, or their LZ4 block.
    QByteArray m_held;
};
