/*
 * Splits an RTF byte buffer into tokens on demand with one moving pointer. next() returns braces,
 * runs of printable ASCII and single other bytes itself, and hands everything after a backslash to
 * controlSequence(). controlSequence() reads a control word with its optional signed parameter, a
 * control symbol or a `\'hh` byte. It consumes `\bin` and its data itself and reports that with an
 * End token, so next() keeps looping.
 */
#include "Editor/Rtf/RtfTokenizer.h"

#include "Editor/Rtf/RtfReaderState.h"

#include <algorithm>
#include <cctype>

namespace vsp::rtf {

namespace {

bool isPlainTextByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Control characters and bytes from 0x80 fail this test, so next() returns each of them alone
    // as a Byte token.
    return byte >= 0x20 && byte < 0x80 && c != '\\' && c != '{' && c != '}';
}

} // namespace

Token Tokenizer::next()
{
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '{' || c == '}') {
            ++m_p;
            Token token;
            token.kind = c == '{' ? Token::Kind::GroupStart : Token::Kind::GroupEnd;
            return token;
        }
        if (c == '\\') {
            ++m_p;
            if (m_p >= m_end) {
                return {};
            }
            Token token = controlSequence();
            if (token.kind != Token::Kind::End) {
                return token;
            }
            // An End token here only means `\bin` was consumed; the real end of input is caught by
            // the loop condition.
            continue; // \bin and its data
        }
        if (c == '\r' || c == '\n') {
            ++m_p;
            continue;
        }
        Token token;
        if (isPlainTextByte(c)) {
            const char* run = m_p;
            while (m_p < m_end && isPlainTextByte(*m_p)) {
                ++m_p;
            }
            token.kind = Token::Kind::TextRun;
            token.run = QLatin1StringView(run, m_p - run);
        } else {
            ++m_p;
            token.kind = Token::Kind::Byte;
            token.symbol = c;
        }
        return token;
    }
    return {};
}

// After the backslash; Kind::End for \bin, whose data is then skipped.
Token Tokenizer::controlSequence()
{
    Token token;
    const char c = *m_p;
    if (!std::isalpha(static_cast<unsigned char>(c))) {
        ++m_p;
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_p < m_end && std::isxdigit(static_cast<unsigned char>(*m_p))) {
                const char h = *m_p++;
                // `h | 0x20` lowercases A–F, so `\'4A` and `\'4a` both give 74; at most two digits
                // are read, and a third stays as text.
                value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            token.kind = Token::Kind::HexByte;
            token.hexValue = digits > 0 ? value : -1;
            return token;
        }
        token.kind = Token::Kind::ControlSymbol;
        token.symbol = c;
        return token;
    }
    const char* nameStart = m_p;
    while (m_p < m_end && std::isalpha(static_cast<unsigned char>(*m_p))) {
        ++m_p;
    }
    token.name = QByteArrayView(nameStart, std::min<qsizetype>(m_p - nameStart, 32));
    bool negative = false;
    long long value = 0;
    // A minus counts only when a digit follows it, so a hyphen after a bare name is left as text.
    if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && std::isdigit(static_cast<unsigned char>(m_p[1]))) {
        negative = true;
        ++m_p;
    }
    while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
        token.hasParam = true;
        // Clamping after each digit keeps the value inside long long however many digits follow.
        value = std::min<long long>(value * 10 + (*m_p - '0'), kMaxParameter);
        ++m_p;
    }
    // The one space after a control word is its delimiter and is not kept as text.
    if (m_p < m_end && *m_p == ' ') {
        ++m_p;
    }
    token.param = int(negative ? -value : value);
    if (token.name == "bin") {
        // Binary data: skipped whatever the destination.
        const qsizetype skip = token.hasParam && token.param > 0 ? std::min<qsizetype>(token.param, m_end - m_p) : 0;
        m_p += skip;
        return {};
    }
    token.kind = Token::Kind::ControlWord;
    return token;
}

} // namespace vsp::rtf
