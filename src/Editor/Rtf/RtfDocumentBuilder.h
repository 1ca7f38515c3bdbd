#pragma once

#include "Editor/Rtf/RtfReaderState.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>
#include <utility>
#include <vector>

class QTextDocument;

namespace vsp::rtf {

class ColorTable;
class FontTable;

/// Writes what the RTF reader reads into a document: text gathered in runs of one formatting, the
/// character formats made from the font and colour tables, and the paragraphs' block formats.
class DocumentBuilder final {
public:
    /// `fonts`, `colors` and `adjust` must outlive the builder; the tables may still grow while it works.
    DocumentBuilder(QTextDocument& document, const FontTable& fonts, const ColorTable& colors,
                    const std::function<void(QTextCharFormat&)>& adjust);

    /// Adds text in the formatting `chars`; it reaches the document with the next change of formatting.
    void append(QChar c, const CharState& chars);
    void append(QLatin1StringView run, const CharState& chars);
    /// Writes the text gathered so far.
    void flush();
    /// Sets the current paragraph's block format and its empty-line character format.
    void formatBlock(const ParaState& para, const CharState& chars);
    /// Ends the current paragraph in `para` and starts the next in the formatting `chars`.
    void endParagraph(const ParaState& para, const CharState& chars);

private:
    QTextCharFormat formatOf(const CharState& state);
    QTextBlockFormat blockFormatOf(const ParaState& p) const;
    void startRun(const CharState& chars);

    const FontTable& m_fonts;
    const ColorTable& m_colors;
    const std::function<void(QTextCharFormat&)>& m_adjust;
    QTextCursor m_cursor;
    QString m_text;
    CharState m_textState;
    std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;
};

} // namespace vsp::rtf
