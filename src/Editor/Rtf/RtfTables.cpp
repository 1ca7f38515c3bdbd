/*
 * Keeps the font and colour tables that the RTF reader fills while it reads. FontTable builds one
 * entry at a time: startEntry, setCharset and appendToName collect it, and finishEntry stores it
 * by number after splitting the name into a family plus bold and italic flags. ColorTable gathers
 * \red, \green and \blue into a pending colour that finishColor appends, and keeps the expanded
 * table's values under the same index. at turns an index into a colour, adding alpha from the
 * expanded values, and returns an invalid colour for index 0, unknown indices and entries that
 * were never set.
 */
#include "Editor/Rtf/RtfTables.h"

#include "Editor/Rtf/RtfCodepages.h"
#include "Editor/Rtf/RtfReaderState.h"

#include <QStringList>

#include <algorithm>

namespace vsp::rtf {

FontEntry fontEntryOf(QString name, int charset)
{
    FontEntry entry;
    entry.charset = charset;
    name = name.trimmed();
    // Names beginning with '.' get no family, so their text keeps the default font.
    if (name.startsWith(u'.')) {
        return entry;
    }
    const qsizetype dash = name.lastIndexOf(u'-');
    // Only names with no spaces and a dash after the first character are split.
    // "Helvetica-BoldOblique" gives family Helvetica, bold and italic, while "Times New Roman" or
    // an unlisted suffix such as "Foo-Bar" stays whole.
    if (dash > 0 && !name.contains(u' ')) {
        const QString style = name.mid(dash + 1);
        static const QStringList styles = {
            QStringLiteral("Bold"),         QStringLiteral("Italic"),         QStringLiteral("Oblique"),
            QStringLiteral("BoldItalic"),   QStringLiteral("BoldOblique"),    QStringLiteral("Regular"),
            QStringLiteral("Roman"),        QStringLiteral("Light"),          QStringLiteral("Medium"),
            QStringLiteral("Semibold"),     QStringLiteral("SemiBold"),       QStringLiteral("Heavy"),
            QStringLiteral("Black"),        QStringLiteral("Thin"),           QStringLiteral("LightItalic"),
            QStringLiteral("MediumItalic"), QStringLiteral("SemiboldItalic"), QStringLiteral("Book")};
        if (styles.contains(style)) {
            // A style counts as bold when it is Heavy or Black or contains "Bold".
            entry.bold = style.contains(QLatin1String("Bold")) || style == QLatin1String("Heavy")
                         || style == QLatin1String("Black");
            entry.italic = style.contains(QLatin1String("Italic")) || style.contains(QLatin1String("Oblique"));
            name.truncate(dash);
        }
    }
    entry.family = name;
    return entry;
}

void FontTable::startEntry(int number)
{
    // Negative numbers become 0; an m_number of -1 means no entry is open.
    m_number = std::clamp(number, 0, kMaxParameter);
    m_name.clear();
    m_charset = 0;
}

void FontTable::setCharset(int charset)
{
    m_charset = std::clamp(charset, 0, 255);
}

void FontTable::appendToName(QChar c)
{
    // Names are capped at 256 characters; further characters are dropped.
    if (m_name.size() < 256) {
        m_name.append(c);
    }
}

void FontTable::finishEntry()
{
    // An entry needs a number and a non-empty name. A repeated number replaces the earlier entry,
    // but once kMaxTableEntries fonts exist, even replacements are refused.
    if (m_number >= 0 && !m_name.isEmpty() && m_fonts.size() < kMaxTableEntries) {
        m_fonts[m_number] = fontEntryOf(m_name, m_charset);
    }
    m_name.clear();
    m_number = -1;
    m_charset = 0;
}

const FontEntry* FontTable::find(int number) const
{
    const auto found = m_fonts.find(number);
    return found == m_fonts.end() ? nullptr : &found->second;
}

int FontTable::codepageOf(int number, int fallback) const
{
    const FontEntry* font = find(number);
    return font ? codepageOfCharset(font->charset, fallback) : fallback;
}

void ColorTable::setComponent(QByteArrayView name, int value)
{
    const int component = std::clamp(value, 0, 255);
    if (name == "red") {
        m_pending.setRed(component);
        m_seen = true;
    } else if (name == "green") {
        m_pending.setGreen(component);
        m_seen = true;
    } else if (name == "blue") {
        m_pending.setBlue(component);
        m_seen = true;
    }
}

void ColorTable::finishColor()
{
    if (m_colors.size() < kMaxTableEntries) {
        // Every ';' adds an entry, so indices stay aligned with the document. An entry with no
        // component, such as the usual leading ";", is stored invalid and means the default
        // colour.
        m_colors.push_back(m_seen ? m_pending : QColor());
    }
    // Components not given in the next entry default to 0.
    m_pending = QColor(0, 0, 0);
    m_seen = false;
}

void ColorTable::addExpandedValue(int value)
{
    // At most 8 values are kept per entry, each clamped to 0…100000.
    if (m_expandedValues.size() < 8) {
        m_expandedValues.push_back(std::clamp(value, 0, 100000));
    }
}

void ColorTable::setExpandedGray()
{
    m_expandedGray = true;
}

void ColorTable::finishExpandedColor()
{
    if (m_expanded.size() < size_t(kMaxTableEntries)) {
        m_expanded.push_back({m_expandedValues, m_expandedGray});
    }
    m_expandedValues.clear();
    m_expandedGray = false;
}

QColor ColorTable::at(int index) const
{
    // Index 0 and indices past the end give an invalid colour.
    if (index <= 0 || size_t(index) >= m_colors.size()) {
        return {};
    }
    QColor color = m_colors[size_t(index)];
    if (!color.isValid()) {
        return {};
    }
    if (size_t(index) < m_expanded.size()) {
        const auto& [values, gray] = m_expanded[size_t(index)];
        // Alpha is the fourth value, or the second for a gray entry. 100000 is opaque, so a value
        // of 50000 in that slot gives alpha 0.5.
        const size_t alphaSlot = gray ? 1 : 3;
        if (values.size() > alphaSlot) {
            color.setAlphaF(float(values[alphaSlot] / 100000.0));
        }
    }
    return color;
}

} // namespace vsp::rtf
