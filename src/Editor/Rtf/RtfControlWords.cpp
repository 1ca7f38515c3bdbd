/*
 * Gives meaning to the RTF control words that are not group or table bookkeeping. It holds a
 * lookup of destinations whose content is dropped, a lookup of words that stand for a single
 * character, and a switch that applies character and paragraph formatting words to a group's
 * CharState and ParaState. The reader consults the two lookups before it falls through to
 * applyFormattingWord, so a word matched by either lookup never reaches the formatting switch. The
 * functions keep no state apart from their static tables, and every numeric parameter is clamped
 * before it is stored.
 */
#include "Editor/Rtf/RtfControlWords.h"

#include "Editor/TextAttributes.h"

#include <QList>

#include <algorithm>

namespace vsp::rtf {

namespace {

// Bounds every paragraph length to ±31680 twips before it is stored; for example, 100000 becomes
// 31680 and -40000 becomes -31680.
int clampTwips(int value)
{
    return std::clamp(value, -31680, 31680);
}

} // namespace

bool isSkippedDestination(QByteArrayView word)
{
    // Built once, on the first call. The QByteArrayView entries view string literals, so they stay
    // valid for the whole program. The lookup is an exact, case-sensitive linear scan, so "Header"
    // does not match.
    static const QList<QByteArrayView> words = {"stylesheet",  "info",
                                                "pict",        "object",
                                                "header",      "headerl",
                                                "headerr",     "headerf",
                                                "footer",      "footerl",
                                                "footerr",     "footerf",
                                                "footnote",    "annotation",
                                                "xe",          "tc",
                                                "txe",         "rxe",
                                                "shp",         "shpinst",
                                                "nonshppict",  "fldinst",
                                                "themedata",   "colorschememapping",
                                                "datastore",   "latentstyles",
                                                "listtable",   "listoverridetable",
                                                "revtbl",      "rsidtbl",
                                                "pgdsctbl",    "pn",
                                                "atnid",       "atnauthor",
                                                "bkmkstart",   "bkmkend",
                                                "sp",          "sn",
                                                "sv",          "objdata",
                                                "generator",   "userprops",
                                                "docvar",      "filetbl",
                                                "listpicture", "password",
                                                "protusertbl", "template",
                                                "xmlnstbl",    "wgrffmtfilter",
                                                "ftnsep",      "ftnsepc",
                                                "ftncn",       "aftnsep",
                                                "aftnsepc",    "aftncn",
                                                "fchars",      "lchars",
                                                "do",          "mmathPr",
                                                "panose",      "falt",
                                                "NeXTGraphic", "pgdsc",
                                                "formfield",   "datafield",
                                                "blipuid",     "picprop",
                                                "shppict",     "ud"};
    return words.contains(word);
}

std::optional<char16_t> characterOfWord(QByteArrayView word)
{
    // Searched linearly. \line becomes U+2028, a line separator inside the paragraph rather than a
    // new block. \cell and \nestcell become tabs, so a table row is read as one line of
    // tab-separated cells.
    static const std::pair<QByteArrayView, char16_t> characters[] = {
        {"line", u'\u2028'},    {"tab", u'\t'},           {"cell", u'\t'},          {"nestcell", u'\t'},
        {"emdash", u'\u2014'},  {"endash", u'\u2013'},    {"bullet", u'\u2022'},    {"lquote", u'\u2018'},
        {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'},
        {"enspace", u'\u2002'}, {"qmspace", u'\u2005'}};
    for (const auto& [name, c] : characters) {
        if (word == name) {
            return c;
        }
    }
    return std::nullopt;
}

void applyFormattingWord(QByteArrayView name, bool hasParam, int param, const FormattingContext& context,
                         CharState& chars, ParaState& para)
{
    // A toggle word with no parameter or a nonzero one switches the property on; only an explicit
    // 0 switches it off. So \b and \b1 set bold, and \b0 clears it.
    const bool on = !hasParam || param != 0;
    if (name == "plain") {
        // \plain resets every character property to its default but keeps the \deff font, which is
        // -1 when none was named.
        chars = CharState{};
        chars.font = context.defaultFont;
    } else if (name == "f") {
        // Font numbers are stored as given, clamped to 0…kMaxParameter. The font table resolves
        // them when a format is built, and an unknown number simply gets no family.
        chars.font = std::clamp(param, 0, kMaxParameter);
    } else if (name == "fs") {
        // \fs is in half points, so \fs28 gives 28 (14 pt). A missing, zero or negative parameter
        // restores the default 24, and large values are capped at twice the editor's kMaxFontSize.
        chars.halfPoints = hasParam && param > 0 ? std::clamp(param, 1, int(vsp::editor::kMaxFontSize * 2)) : 24;
    } else if (name == "b") {
        chars.bold = on;
    } else if (name == "i") {
        chars.italic = on;
    } else if (name == "ul" || name == "uld" || name == "uldb" || name == "ulw" || name == "ulwave" || name == "uldash"
               || name == "uldashd" || name == "uldashdd" || name == "ulth" || name == "ulhwave" || name == "ululdbwave"
               || name == "ulthd" || name == "ulthdash" || name == "ulldash" || name == "ulthldash"
               || name == "ulthdashd" || name == "ulthdashdd") {
        // Every underline style (dotted, double, wavy, thick and so on) sets the single underline
        // flag that CharState has.
        chars.underline = on;
    } else if (name == "ulnone") {
        chars.underline = false;
    } else if (name == "strike" || name == "striked") {
        chars.strike = on;
    } else if (name == "v") {
        chars.hidden = on;
    } else if (name == "cf") {
        // Colour indices stay numbers here. ColorTable::at resolves them later, and index 0 or an
        // index past the table gives no colour, so the text keeps its default.
        chars.foreground = std::clamp(param, 0, kMaxTableEntries);
    } else if (name == "cb" && context.cocoa && param == 1) {
        // The other desktop's writer keeps its default background (white) as colour 1 and ends every
        // highlight with \cb1: that is "no background", never an opaque white one.
        chars.background = 0;
    } else if (name == "cb" || name == "highlight" || name == "chcbpat") {
        // \highlight, \chcbpat and plain \cb all set the same background index. This branch must
        // come after the \cb1 special case above, or that case would never be reached.
        chars.background = std::clamp(param, 0, kMaxTableEntries);
    } else if (name == "pard") {
        // \pard returns every paragraph property to its ParaState default, including tab stops and
        // any pending tab type.
        para = ParaState{};
    } else if (name == "li") {
        para.leftIndent = clampTwips(param);
    } else if (name == "ri") {
        para.rightIndent = clampTwips(param);
    } else if (name == "fi") {
        para.firstIndent = clampTwips(param);
    } else if (name == "sb") {
        // Space before and space after cannot be negative; a negative value becomes 0.
        para.spaceBefore = std::max(0, clampTwips(param));
    } else if (name == "sa") {
        para.spaceAfter = std::max(0, clampTwips(param));
    } else if (name == "slleading") {
        // Any \slleading, even \slleading0, marks leading as present, because the builder prefers
        // leading >= 0 over \sl.
        para.leading = std::max(0, clampTwips(param));
    } else if (name == "sl") {
        // \sl keeps its sign. The builder reads a positive value as an at-least height and a
        // negative one as an exact height; 0 means no line spacing rule.
        para.lineSpacing = clampTwips(param);
    } else if (name == "slmult") {
        // \slmult makes \sl a multiple of single spacing instead of a length, and \slmult0 turns
        // that off again.
        para.lineMultiple = on;
    } else if (name == "ql") {
        para.alignment = Qt::AlignLeft;
    } else if (name == "qc") {
        para.alignment = Qt::AlignHCenter;
    } else if (name == "qr") {
        para.alignment = Qt::AlignRight;
    } else if (name == "qj") {
        para.alignment = Qt::AlignJustify;
    } else if (name == "tqr") {
        // The tab-kind words only set the type for the next \tx or \tb; the stop itself is added
        // there.
        para.pendingTabType = QTextOption::RightTab;
    } else if (name == "tqc") {
        para.pendingTabType = QTextOption::CenterTab;
    } else if (name == "tqdec") {
        para.pendingTabType = QTextOption::DelimiterTab;
    } else if (name == "tx" || name == "tb") {
        // Stops beyond 256 per paragraph are dropped, but the pending type below is still reset.
        if (para.tabs.size() < 256) {
            // The position is converted from twips to pixels, and a negative position becomes 0.
            para.tabs.append(
                QTextOption::Tab(std::max(0, clampTwips(param)) / vsp::editor::kTwipsPerPixel, para.pendingTabType));
        }
        // After each stop the type falls back to left, so a \tqr applies to one stop only.
        para.pendingTabType = QTextOption::LeftTab;
    }
}

} // namespace vsp::rtf
