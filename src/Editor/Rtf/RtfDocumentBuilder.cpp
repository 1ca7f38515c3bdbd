/*
 * Turns the reader's per-group states into QTextDocument content through a single cursor that
 * inserts at its own position. Characters are gathered in m_text for as long as their CharState
 * stays equal; startRun flushes the gathered run when the state changes, so each insertText call
 * carries one whole run. Character formats are built from the font and colour tables on demand and
 * cached by CharState, and block formats are converted from twips. endParagraph must flush before
 * it formats and splits the block, or the pending text would land in the next paragraph.
 */
#include "Editor/Rtf/RtfDocumentBuilder.h"

#include "Editor/Rtf/RtfTables.h"
#include "Editor/TextAttributes.h"

#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vsp::rtf {

DocumentBuilder::DocumentBuilder(QTextDocument& document, const FontTable& fonts, const ColorTable& colors,
                                 const std::function<void(QTextCharFormat&)>& adjust)
    : m_fonts(fonts),
      m_colors(colors),
      m_adjust(adjust),
      m_cursor(&document)
{ }

void DocumentBuilder::startRun(const CharState& chars)
{
    // A run ends only when text is waiting and the new formatting differs. m_textState is taken
    // from the first character of each run.
    if (!m_text.isEmpty() && !(chars == m_textState)) {
        flush();
    }
    if (m_text.isEmpty()) {
        m_textState = chars;
    }
}

void DocumentBuilder::append(QChar c, const CharState& chars)
{
    startRun(chars);
    m_text.append(c);
}

void DocumentBuilder::append(QLatin1StringView run, const CharState& chars)
{
    startRun(chars);
    m_text.append(run);
}

void DocumentBuilder::flush()
{
    if (m_text.isEmpty()) {
        return;
    }
    // The cursor moves past what it inserts, so successive flushes append in reading order.
    m_cursor.insertText(m_text, formatOf(m_textState));
    m_text.clear();
}

void DocumentBuilder::formatBlock(const ParaState& para, const CharState& chars)
{
    m_cursor.setBlockFormat(blockFormatOf(para));
    // The block char format is what an empty paragraph is shown with.
    m_cursor.setBlockCharFormat(formatOf(chars));
}

void DocumentBuilder::endParagraph(const ParaState& para, const CharState& chars)
{
    flush();
    formatBlock(para, chars);
    // The new block starts with a default block format. Its real format is set when it ends, or by
    // the reader's final formatBlock, using the state in force at that time.
    m_cursor.insertBlock(QTextBlockFormat(), formatOf(chars));
}

QTextCharFormat DocumentBuilder::formatOf(const CharState& state)
{
    // A linear search over at most 64 cached states; a hit skips the table lookups and the adjust
    // callback.
    for (const auto& [cached, format] : m_formatCache) {
        if (cached == state) {
            return format;
        }
    }
    QTextCharFormat format;
    bool bold = state.bold;
    bool italic = state.italic;
    if (const FontEntry* font = m_fonts.find(state.font)) {
        if (!font->family.isEmpty()) {
            format.setFontFamilies(QStringList{font->family});
        }
        // A style parsed from the font's name, such as "-Bold", adds to the group's bold and
        // italic flags but never removes them.
        bold = bold || font->bold;
        italic = italic || font->italic;
    }
    // For example, halfPoints 24 gives 12 pt.
    format.setFontPointSize(state.halfPoints / 2.0);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(state.underline);
    format.setFontStrikeOut(state.strike);
    // Index 0 and unknown or unset colours come back invalid, which leaves the foreground unset.
    if (const QColor fg = m_colors.at(state.foreground); fg.isValid()) {
        format.setForeground(fg);
    }
    if (const QColor bg = m_colors.at(state.background); bg.isValid()) {
        format.setBackground(bg);
    }
    if (m_adjust) {
        m_adjust(format);
    }
    // At most 64 formats are kept; the oldest is evicted first.
    if (m_formatCache.size() >= 64) {
        m_formatCache.erase(m_formatCache.begin());
    }
    m_formatCache.emplace_back(state, format);
    return format;
}

QTextBlockFormat DocumentBuilder::blockFormatOf(const ParaState& p) const
{
    QTextBlockFormat format;
    format.setLeftMargin(p.leftIndent / vsp::editor::kTwipsPerPixel);
    format.setRightMargin(p.rightIndent / vsp::editor::kTwipsPerPixel);
    format.setTextIndent(p.firstIndent / vsp::editor::kTwipsPerPixel);
    format.setTopMargin(p.spaceBefore / vsp::editor::kTwipsPerPixel);
    format.setBottomMargin(p.spaceAfter / vsp::editor::kTwipsPerPixel);
    format.setAlignment(p.alignment);
    // \slleading takes precedence over \sl when both are present.
    if (p.leading >= 0) {
        format.setLineHeight(p.leading / vsp::editor::kTwipsPerPixel, QTextBlockFormat::LineDistanceHeight);
    } else if (p.lineSpacing != 0) {
        if (p.lineMultiple) {
            // With \slmult, lineSpacing 360 gives 360 / 240 * 100 = 150 percent. The sign is
            // ignored and the result is kept between 50 and 500.
            format.setLineHeight(std::clamp(std::abs(p.lineSpacing) / 240.0 * 100, 50.0, 500.0),
                                 QTextBlockFormat::ProportionalHeight);
        } else if (p.lineSpacing > 0) {
            // A positive \sl is an at-least height; a negative one, below, is an exact height of
            // its magnitude.
            format.setLineHeight(p.lineSpacing / vsp::editor::kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
        } else {
            format.setLineHeight(-p.lineSpacing / vsp::editor::kTwipsPerPixel, QTextBlockFormat::FixedHeight);
        }
    }
    if (!p.tabs.isEmpty()) {
        format.setTabPositions(p.tabs);
    }
    return format;
}

} // namespace vsp::rtf
