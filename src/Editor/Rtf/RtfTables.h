#pragma once

#include <QColor>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace vsp::rtf {

/// One font of a document's font table.
struct FontEntry {
    QString family; // empty: use the document's default font
    bool bold = false;
    bool italic = false;
    int charset = 0;
};

/// "Helvetica-BoldOblique" → ("Helvetica", bold, italic); names of the other desktop's system font
/// (".SFNS-Regular", ".AppleSystemUIFont") → no family, so the journal's own design shows.
FontEntry fontEntryOf(QString name, int charset);

/// The `\fonttbl` of a document as it is read: entries are numbered by `\f`, named by their text up to
/// `;`, and kept up to kMaxTableEntries fonts with names of at most 256 characters.
class FontTable final {
public:
    /// Starts the entry numbered `number` (clamped to 0…kMaxParameter), dropping an unfinished name.
    void startEntry(int number);
    /// `\fcharset` of the entry being read (clamped to 0…255).
    void setCharset(int charset);
    /// Adds to the name of the entry being read.
    void appendToName(QChar c);
    /// Keeps the entry being read when it has a number and a name; then waits for the next `\f`.
    void finishEntry();

    /// The font numbered `number`; nullptr when the table has none.
    const FontEntry* find(int number) const;
    /// The code page of the text in font `number`: its charset's, else `fallback`.
    int codepageOf(int number, int fallback) const;

private:
    std::map<int, FontEntry> m_fonts;
    int m_number = -1;
    int m_charset = 0;
    QString m_name;
};

/// The `\colortbl` of a document and the `\expandedcolortbl` of the other desktop's writer, which adds
/// an opacity to each colour. Kept up to kMaxTableEntries colours.
class ColorTable final {
public:
    /// `\red`, `\green` or `\blue` of the colour being read (clamped to 0…255); other words are ignored.
    void setComponent(QByteArrayView name, int value);
    /// The `;` that ends a colour; a colour with no component is "automatic" (invalid).
    void finishColor();
    /// `\c` of the expanded colour being read (clamped to 0…100000; at most 8 of them).
    void addExpandedValue(int value);
    /// `\csgray`: the expanded colour has one grey value, so its opacity is its second value.
    void setExpandedGray();
    /// The `;` that ends an expanded colour.
    void finishExpandedColor();

    /// Colour `index` with its opacity; invalid for 0, an automatic colour or an index past the table.
    QColor at(int index) const;

private:
    std::vector<QColor> m_colors;
    QColor m_pending = QColor(0, 0, 0);
    bool m_seen = false;
    std::vector<std::pair<std::vector<int>, bool>> m_expanded;
    std::vector<int> m_expandedValues;
    bool m_expandedGray = false;
};

} // namespace vsp::rtf
