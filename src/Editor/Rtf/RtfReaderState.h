#pragma once

#include <QList>
#include <QTextOption>

// The state the RTF reader keeps per group, shared by its parts (not part of the editor's interface).
namespace vsp::rtf {

/// Largest font, colour or table number taken; larger ones are clamped.
constexpr int kMaxTableEntries = 4096;
/// Largest magnitude of a control word's parameter; larger ones are clamped.
constexpr int kMaxParameter = 1'000'000'000;
/// Most fallback bytes a `\uc` may ask to skip after a Unicode escape.
constexpr int kMaxUnicodeSkip = 16;

/// Where the text of a group goes.
enum class Destination { Text, Skip, FontTable, ColorTable, ExpandedColorTable };

/// Character formatting of a group, as RTF states it (before the font and colour tables are applied).
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0;
    int background = 0;
    bool operator==(const CharState&) const = default;
};

/// Paragraph formatting of a group; lengths in twips.
struct ParaState {
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int leading = -1; // \slleading, twips; -1 when absent
    int lineSpacing = 0; // \sl
    bool lineMultiple = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType pendingTabType = QTextOption::LeftTab;
};

/// One `{…}` group: it starts with its parent's state, and its changes end with it.
struct Group {
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    bool starred = false;
};

} // namespace vsp::rtf
