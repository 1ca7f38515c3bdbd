/*
 * Converts the 8-bit text runs of an RTF document into Unicode. codepageOfCharset maps a font's
 * charset number to a code page, using the document's default for charsets it does not list.
 * decode handles code pages 1252 and 0 byte by byte; it hands every other code page to a
 * QStringDecoder, which is made on first use and kept in m_decoders for later runs.
 */
#include "Editor/Rtf/RtfCodepages.h"

#include <array>

namespace vsp::rtf {

namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString decoderNameOf(int codepage)
{
    switch (codepage) {
    case 932: return QStringLiteral("Shift_JIS");
    case 936: return QStringLiteral("GBK");
    case 949: return QStringLiteral("EUC-KR");
    case 950: return QStringLiteral("Big5");
    case 10000: return QStringLiteral("macintosh");
    case 437: return QStringLiteral("IBM437");
    case 850: return QStringLiteral("IBM850");
    case 65001: return QStringLiteral("UTF-8");
    // Any code page not listed gets a "windows-" name; 1251 becomes "windows-1251". When Qt has no
    // decoder of that name, decode reads the bytes as Latin-1.
    default: return QStringLiteral("windows-") + QString::number(codepage);
    }
}

} // namespace

int codepageOfCharset(int charset, int fallback)
{
    switch (charset) {
    case 0:
    case 1: return fallback;
    case 2: return 0; // symbol fonts: bytes stand for themselves
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return fallback;
    }
}

QString CodepageDecoder::decode(const QByteArray& bytes, int codepage)
{
    QString decoded;
    // Under code page 0 each byte becomes the code point of the same value. Under 1252 only bytes
    // 0x80 to 0x9F go through the table, so byte 0x85 reads index 5.
    if (codepage == 1252 || codepage == 0) {
        decoded.reserve(bytes.size());
        for (const char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            decoded.append(
                QChar(codepage == 1252 && byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte)));
        }
    } else {
        // Each code page gets one decoder, created on first use and found again for each later
        // run.
        auto found = m_decoders.find(codepage);
        if (found == m_decoders.end()) {
            found = m_decoders.emplace(codepage, QStringDecoder(decoderNameOf(codepage).toLatin1().constData())).first;
        }
        QStringDecoder& decoder = found->second;
        // An invalid decoder means Qt does not know the name, and the bytes are read as Latin-1.
        decoded = decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
    }
    return decoded;
}

} // namespace vsp::rtf
