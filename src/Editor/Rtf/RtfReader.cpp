#include "Editor/Rtf/RtfReader.h"

#include "Editor/Rtf/RtfCodepages.h"
#include "Editor/Rtf/RtfControlWords.h"
#include "Editor/Rtf/RtfDocumentBuilder.h"
#include "Editor/Rtf/RtfReaderState.h"
#include "Editor/Rtf/RtfTables.h"
#include "Editor/Rtf/RtfTokenizer.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vsp::rtf {

namespace {

// Follows the groups and destinations of the tokens: text goes to the document builder, the tables'
// words to the font and colour tables, 8-bit text through the code page of its font.
class Reader {
public:
    // m_builder keeps references to m_fonts and m_colors, which are declared before it and are
    // therefore constructed first.
    Reader(const QByteArray& data, QTextDocument& document, const ReadLimits& limits,
           const std::function<void(QTextCharFormat&)>& adjust)
        : m_data(data),
          m_limits(limits),
          m_builder(document, m_fonts, m_colors, adjust)
    { }

    bool read()
    {
        Tokenizer tokens(m_data);
        for (Token token = tokens.next(); token.kind != Token::Kind::End; token = tokens.next()) {
            switch (token.kind) {
            case Token::Kind::GroupStart: {
                m_skip = 0;
                flushBytes();
                // Exceeding maxDepth fails the whole read rather than clamping the depth.
                if (int(m_stack.size()) >= m_limits.maxDepth) {
                    return false;
                }
                Group group = m_stack.empty() ? Group{} : m_stack.back();
                // The new group inherits all of its parent's state except a pending \*, which
                // applies only inside the group where it was written.
                group.starred = false;
                m_stack.push_back(std::move(group));
                break;
            }
            case Token::Kind::GroupEnd:
                m_skip = 0;
                flushBytes();
                if (!m_stack.empty()) {
                    endGroup();
                }
                if (m_stack.empty()) {
                    return finish(); // the document's group is closed: anything after it is not part of it
                }
                break;
            case Token::Kind::ControlWord:
                if (m_skip > 0) {
                    --m_skip;
                    break;
                }
                flushBytes();
                if (!m_stack.empty()) {
                    controlWord(token.name, token.hasParam, token.param);
                }
                break;
            case Token::Kind::ControlSymbol: controlSymbol(token.symbol); break;
            case Token::Kind::HexByte:
                if (m_skip > 0) {
                    --m_skip;
                } else if (token.hexValue >= 0 && !m_stack.empty()) {
                    m_bytes.append(char(token.hexValue));
                }
                break;
            case Token::Kind::TextRun: textRun(token.run); break;
            case Token::Kind::Byte: byte(token.symbol); break;
            case Token::Kind::End: break;
            }
        }
        // Reaching the end of the data without closing the outer group still finishes normally.
        return finish();
    }

private:
    Group& group() { return m_stack.back(); }

    bool finish()
    {
        // The order matters: pending bytes are decoded, a lone high surrogate becomes U+FFFD, the
        // text is written, and only then is the last paragraph's format set, because no \par ends
        // that paragraph.
        flushBytes();
        finishHighSurrogate();
        m_builder.flush();
        applyBlockFormat();
        return true;
    }

    bool canTakeTextRun() const
    {
        // The fast path is allowed only when nothing would have to come before the run: no
        // undecoded bytes, no waiting surrogate, and a visible text destination.
        return !m_stack.empty() && m_bytes.isEmpty() && !m_highSurrogate
               && m_stack.back().destination == Destination::Text && !m_stack.back().chars.hidden;
    }

    // Plain ASCII text; the common case, taken at once when nothing is pending before it.
    void textRun(QLatin1StringView run)
    {
        for (qsizetype i = 0; i < run.size(); ++i) {
            if (m_skip == 0 && canTakeTextRun()) {
                m_builder.append(run.sliced(i), m_stack.back().chars);
                return;
            }
            byte(run[i].toLatin1());
        }
    }

    void byte(char c)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_stack.empty()) {
            return;
        }
        const auto value = static_cast<unsigned char>(c);
        // High bytes wait so that a code page can decode them together. An ASCII byte first
        // decodes the pending bytes, which keeps the text in order.
        if (value >= 0x80) {
            m_bytes.append(char(value));
        } else {
            flushBytes();
            if (c == '\t') {
                character(u'\t');
            } else if (value >= 0x20 || value == 0x09) {
                character(char16_t(value));
            }
        }
    }

    void controlSymbol(char c)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        flushBytes();
        if (m_stack.empty()) {
            return;
        }
        switch (c) {
        // \\, \{ and \} are literal characters; \~ is a no-break space and \_ a non-breaking
        // hyphen.
        case '\\':
        case '{':
        case '}': character(char16_t(c)); break;
        case '~': character(u'\u00A0'); break;
        case '_': character(u'\u2011'); break;
        case '-': break; // optional hyphen
        case '*': group().starred = true; break;
        // A backslash before a raw line break ends a paragraph, just as \par does.
        case '\n':
        case '\r': paragraph(); break;
        case '\t': character(u'\t'); break;
        default: break;
        }
    }

    void controlWord(QByteArrayView name, bool hasParam, int param)
    {
        Group& g = group();
        // "\*" marks only the control word right after it as an ignorable destination.
        const bool starred = std::exchange(g.starred, false);

        // Destinations first.
        if (name == "fonttbl") {
            g.destination = Destination::FontTable;
            return;
        }
        if (name == "colortbl") {
            g.destination = Destination::ColorTable;
            return;
        }
        if (name == "expandedcolortbl") {
            g.destination = Destination::ExpandedColorTable;
            return;
        }
        // Field results and list text are shown, but inside a skipped group they never bring text
        // back.
        if (name == "fldrslt" || name == "listtext" || name == "pntext" || name == "field") {
            if (g.destination != Destination::Skip) {
                g.destination = Destination::Text;
            }
            return;
        }
        // Known skipped destinations are checked before \*, so they are dropped whether or not
        // they are starred.
        if (isSkippedDestination(name)) {
            g.destination = Destination::Skip;
            return;
        }
        if (starred) {
            // An ignorable destination we do not know.
            g.destination = Destination::Skip;
            return;
        }
        // In a table destination every other word is table data; formatting words act only in
        // text.
        switch (g.destination) {
        case Destination::Skip: return;
        case Destination::FontTable: fontTableWord(name, param); return;
        case Destination::ColorTable: m_colors.setComponent(name, param); return;
        case Destination::ExpandedColorTable:
            if (name == "c") {
                m_colors.addExpandedValue(param);
            } else if (name == "csgray") {
                m_colors.setExpandedGray();
            }
            return;
        case Destination::Text: break;
        }

        // \sect, \page and \row are all read as plain paragraph breaks.
        if (name == "par" || name == "sect" || name == "page" || name == "row") {
            paragraph();
        } else if (const std::optional<char16_t> c = characterOfWord(name)) {
            character(*c);
        } else if (name == "u") {
            // Signed 16-bit values stand for the units above 0x7FFF; anything else is no character.
            const int unit = unicodeUnitOf(param);
            if (unit != 0) {
                unicodeUnit(char16_t(unit));
            }
            m_skip = g.unicodeSkip;
        } else if (name == "uc") {
            g.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
        } else if (name == "deff") {
            m_context.defaultFont = std::clamp(param, 0, kMaxParameter);
            // Only the outermost two groups get the \deff font, and only where no \f has been
            // given yet. Groups opened afterwards copy it from their parent.
            if (m_stack.size() <= 2) {
                for (Group& outer : m_stack) {
                    if (outer.chars.font < 0) {
                        outer.chars.font = m_context.defaultFont;
                    }
                }
            }
        } else if (name == "cocoartf") {
            m_context.cocoa = true;
        } else if (name == "ansicpg") {
            // The document code page is the fallback when the current font's charset gives no code
            // page of its own.
            m_codepage = std::clamp(param, 0, 65535);
        } else if (name == "mac") {
            m_codepage = 10000;
        } else if (name == "pc") {
            m_codepage = 437;
        } else if (name == "pca") {
            m_codepage = 850;
        } else {
            // All other words go to the formatting switch, which ignores words it does not know.
            applyFormattingWord(name, hasParam, param, m_context, g.chars, g.para);
        }
    }

    static int unicodeUnitOf(int param)
    {
        return param < -32768 || param > 0xFFFF ? 0xFFFD : (param < 0 ? param + 65536 : param);
    }

    void fontTableWord(QByteArrayView name, int param)
    {
        if (name == "f") {
            m_fonts.startEntry(param);
        } else if (name == "fcharset") {
            m_fonts.setCharset(param);
        } else if (name == "u") {
            const int unit = unicodeUnitOf(param);
            if (unit != 0) {
                m_fonts.appendToName(QChar(char16_t(unit)));
            }
            m_skip = group().unicodeSkip;
        }
    }

    void endGroup()
    {
        const Destination ended = m_stack.back().destination;
        // Closing the outermost group flushes the text and saves its final states, so finish can
        // still format the last paragraph once the stack is empty.
        if (m_stack.size() == 1) {
            finishHighSurrogate();
            m_builder.flush();
            m_lastPara = m_stack.back().para;
            m_lastChars = m_stack.back().chars;
        }
        m_stack.pop_back();
        // When the whole font table group closes, an entry still open without a ';' is finished.
        // Closing a nested entry group inside the table finishes nothing; its ';' does that.
        if (!m_stack.empty() && ended == Destination::FontTable
            && m_stack.back().destination != Destination::FontTable) {
            m_fonts.finishEntry();
        }
    }

    // Text of the current destination.
    void character(char16_t c)
    {
        finishHighSurrogate();
        text(c);
    }

    void unicodeUnit(char16_t c)
    {
        // A high surrogate waits for its low one. A second high surrogate first turns the earlier
        // one into U+FFFD.
        if (QChar::isHighSurrogate(c)) {
            finishHighSurrogate();
            m_highSurrogate = c;
            return;
        }
        if (QChar::isLowSurrogate(c)) {
            if (m_highSurrogate) {
                const char16_t high = *m_highSurrogate;
                m_highSurrogate.reset();
                text(high);
                text(c);
            } else {
                // A low surrogate with no high one before it becomes U+FFFD.
                text(u'\uFFFD');
            }
            return;
        }
        finishHighSurrogate();
        text(c);
    }

    void finishHighSurrogate()
    {
        if (m_highSurrogate) {
            m_highSurrogate.reset();
            text(u'\uFFFD');
        }
    }

    void text(char16_t c)
    {
        if (m_stack.empty()) {
            return; // after the document's group
        }
        Group& g = group();
        switch (g.destination) {
        case Destination::Skip: return;
        case Destination::FontTable:
            // ';' ends a font entry. Every other character, spaces included, is added to the name,
            // which fontEntryOf trims later.
            if (c == u';') {
                m_fonts.finishEntry();
            } else {
                m_fonts.appendToName(QChar(c));
            }
            return;
        case Destination::ColorTable:
            if (c == u';') {
                m_colors.finishColor();
            }
            return;
        case Destination::ExpandedColorTable:
            if (c == u';') {
                m_colors.finishExpandedColor();
            }
            return;
        case Destination::Text: break;
        }
        // Hidden (\v) text is dropped here rather than stored as hidden.
        if (!g.chars.hidden) {
            m_builder.append(QChar(c), g.chars);
        }
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty()) {
            return;
        }
        const QByteArray bytes = std::exchange(m_bytes, {});
        // The code page comes from the charset of the current group's font; otherwise it falls
        // back to \ansicpg, \mac, \pc, \pca or the default 1252.
        const int codepage = m_stack.empty() ? m_codepage : m_fonts.codepageOf(m_stack.back().chars.font, m_codepage);
        const QString decoded = m_decoder.decode(bytes, codepage);
        for (const QChar c : decoded) {
            // Decoded control characters other than tab are dropped. The rest go through
            // unicodeUnit, so a decoded surrogate pair stays together.
            if (c.unicode() >= 0x20 || c == u'\t') {
                unicodeUnit(c.unicode());
            }
        }
    }

    void applyBlockFormat()
    {
        // After the outer group has closed, the states saved by endGroup are used.
        const ParaState& para = m_stack.empty() ? m_lastPara : m_stack.back().para;
        const CharState& chars = m_stack.empty() ? m_lastChars : m_stack.back().chars;
        m_builder.formatBlock(para, chars);
    }

    void paragraph()
    {
        // Paragraph breaks inside tables or skipped groups are ignored.
        if (group().destination != Destination::Text) {
            return;
        }
        finishHighSurrogate();
        m_builder.endParagraph(group().para, group().chars);
    }

    const QByteArray& m_data;
    ReadLimits m_limits;
    FontTable m_fonts;
    ColorTable m_colors;
    DocumentBuilder m_builder;
    CodepageDecoder m_decoder;
    std::vector<Group> m_stack;
    /// Fallback bytes of a Unicode escape still to skip.
    int m_skip = 0;
    /// 8-bit text not yet decoded.
    QByteArray m_bytes;
    std::optional<char16_t> m_highSurrogate;
    ParaState m_lastPara;
    CharState m_lastChars;
    FormattingContext m_context;
    int m_codepage = 1252;
};

} // namespace

bool looksLikeRtf(const QByteArray& data)
{
    QByteArrayView view(data);
    // A UTF-8 byte order mark and leading whitespace are accepted before "{\rtf"; nothing else is.
    if (view.startsWith("\xEF\xBB\xBF")) {
        view = view.sliced(3);
    }
    qsizetype i = 0;
    while (i < view.size() && (view[i] == ' ' || view[i] == '\t' || view[i] == '\r' || view[i] == '\n')) {
        ++i;
    }
    return view.sliced(i).startsWith("{\\rtf");
}

bool readRtf(const QByteArray& data, QTextDocument& document, const ReadLimits& limits,
             const std::function<void(QTextCharFormat&)>& adjust)
{
    // The document is cleared first, so it is left empty on every false return.
    document.clear();
    if (data.size() > limits.maxBytes || !looksLikeRtf(data)) {
        return false;
    }
    QTextCursor cursor(&document);
    // One edit block groups the whole import into a single undo step.
    cursor.beginEditBlock();
    const bool ok = Reader(data, document, limits, adjust).read();
    cursor.endEditBlock();
    if (!ok) {
        document.clear();
    }
    return ok;
}

} // namespace vsp::rtf
