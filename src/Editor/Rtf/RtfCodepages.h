#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <map>

namespace vsp::rtf {

/// The Windows code page of a font's `\fcharset`; `fallback` (the document's `\ansicpg`) for the ANSI
/// and default charsets and for charsets not known. 0 for symbol fonts, whose bytes stand for themselves.
int codepageOfCharset(int charset, int fallback);

/// Turns the 8-bit text of an RTF document into Unicode, by code page. Code pages 1252 and 0 are decoded
/// here, the others by Qt's decoders (kept for the next run of bytes, since a decoder is costly to make);
/// a code page Qt cannot decode is read as Latin-1.
class CodepageDecoder final {
public:
    QString decode(const QByteArray& bytes, int codepage);

private:
    std::map<int, QStringDecoder> m_decoders;
};

} // namespace vsp::rtf
