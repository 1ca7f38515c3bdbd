#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>

namespace vsp::rtf {

/// One piece of RTF input.
struct Token {
    enum class Kind {
        End, ///< the input is used up
        GroupStart, ///< `{`
        GroupEnd, ///< `}`
        ControlWord, ///< `\name` with an optional parameter
        ControlSymbol, ///< `\` and one character that is not a letter (`\'` excepted)
        HexByte, ///< `\'hh`
        TextRun, ///< printable ASCII text, taken at once
        Byte, ///< any other byte outside a control sequence: control characters and bytes from 0x80
    };
    Kind kind = Kind::End;
    /// ControlWord: its name, at most its first 32 letters.
    QByteArrayView name;
    /// ControlWord: whether digits followed the name, and their value, clamped to ±kMaxParameter.
    bool hasParam = false;
    int param = 0;
    /// ControlSymbol: the character after the backslash. Byte: the byte.
    char symbol = 0;
    /// HexByte: the value of its one or two hex digits (0…255); -1 when no hex digit followed.
    int hexValue = -1;
    /// TextRun: the text, a view into the input.
    QLatin1StringView run;
};

/// Cuts RTF into tokens in one linear pass. Line breaks outside control sequences are dropped, as RTF
/// asks; `\bin` and the binary data it announces are skipped whole (its length is clamped to what is
/// left). Never reads past the input.
class Tokenizer final {
public:
    /// `data` must outlive the tokenizer and every token it returns.
    explicit Tokenizer(QByteArrayView data) : m_p(data.data()), m_end(data.data() + data.size()) { }

    /// The next token; Kind::End from the end of the input on (also after a lone `\` at the end).
    Token next();

private:
    Token controlSequence();

    const char* m_p;
    const char* m_end;
};

} // namespace vsp::rtf
