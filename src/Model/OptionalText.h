#pragma once

#include <QString>

#include <optional>
#include <utility>

/// A text or none in the 24 bytes of a QString, for the optional texts of an entry (a
/// `std::optional<QString>` takes 32, and a journal holds tens of thousands of entries). None is the
/// null QString; a text given as a null QString is kept as an empty one that is not null, so an empty
/// text stays apart from none. Reads, compares and assigns like `std::optional<QString>`.
class OptionalText final {
public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept { }
    OptionalText(const QString& text) : m_text(text.isNull() ? emptyText() : text) { }
    OptionalText(QString&& text) : m_text(text.isNull() ? emptyText() : std::move(text)) { }
    OptionalText(const std::optional<QString>& text) : OptionalText(text ? OptionalText(*text) : OptionalText()) { }

    bool has_value() const noexcept { return !m_text.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }
    /// The text; an empty one when there is none (as reading an empty std::optional is wrong).
    const QString& operator*() const noexcept { return m_text; }
    const QString* operator->() const noexcept { return &m_text; }
    const QString& value() const
    {
        if (!has_value()) {
            throw std::bad_optional_access();
        }
        return m_text;
    }
    QString value_or(const QString& fallback) const { return has_value() ? m_text : fallback; }
    void reset() noexcept { m_text = QString(); }
    operator std::optional<QString>() const { return has_value() ? std::optional<QString>(m_text) : std::nullopt; }

    /// As std::optional compares: none equals none, texts compare as texts.
    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.has_value() == b.has_value() && a.m_text == b.m_text;
    }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b)
    {
        return a.has_value() == b.has_value() && (!b || a.m_text == *b);
    }
    friend bool operator==(const OptionalText& a, const QString& b) { return a.has_value() && a.m_text == b; }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    /// Empty and not null, without an allocation.
    static QString emptyText() { return QStringLiteral(""); }

    QString m_text;
};
