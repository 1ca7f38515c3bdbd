/*
 * Maps the journal's font designs, sizes and colour roles onto Qt text formats, and reworks the
 * formats already in a QTextDocument. A colour set by role is tagged with an integer property
 * beside its brush, so recolorRoles() can repaint it for a new palette. adaptColors() turns
 * colours that match either built-in palette, and plain greys, into such roles. Every
 * document-wide change goes through rewriteCharFormats(), which decides once per distinct format
 * and applies all edits in one edit block. plainTextOf() and layoutDevice() give the document's
 * text and a 72-dpi paint device.
 */
#include "Editor/TextAttributes.h"

#include "Editor/DisplayBlocks.h"

#include "Model/HexColor.h"
#include "Theme/Fonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace vsp::editor {

namespace {

struct DesignFamily {
    QLatin1StringView preferred;
    QLatin1StringView fallback;
};

/// In the order of vsp::fonts::Design.
constexpr DesignFamily kDesignFamilies[] = {
    {QLatin1StringView("Inter"), QLatin1StringView("DejaVu Sans")},
    {QLatin1StringView("Charis SIL"), QLatin1StringView("DejaVu Serif")},
    {QLatin1StringView("Comfortaa"), QLatin1StringView("DejaVu Sans")},
    {QLatin1StringView("JetBrains Mono"), QLatin1StringView("DejaVu Sans Mono")},
};
// The table is indexed by the value designFromName() returns, so its last row must stay the
// Monospaced one.
static_assert(int(vsp::fonts::Design::Monospaced) == 3);

bool sameRgb(const QColor& a, const QColor& b)
{
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

} // namespace

QString familyForDesign(const QString& design)
{
    // The font database is built once per process, but each question about a family goes through
    // fontconfig's substitutions again, a tenth of a millisecond: each design's answer is kept.
    static const std::array<QString, std::size(kDesignFamilies)> families = [] {
        std::array<QString, std::size(kDesignFamilies)> picked;
        for (size_t i = 0; i < picked.size(); ++i) {
            const QString preferred(kDesignFamilies[i].preferred);
            picked[i] = QFontDatabase::hasFamily(preferred) ? preferred : QString(kDesignFamilies[i].fallback);
        }
        return picked;
    }();
    return families[size_t(vsp::fonts::designFromName(design))];
}

double sanitizedFontSize(double size, double fallback)
{
    // NaN, infinities, zero, negatives and sizes above kMaxFontSize all give `fallback`; unlike
    // resolveFont(), which lowers a size of 1e6 to kMaxFontSize, nothing is clamped here.
    return std::isfinite(size) && size > 0 && size <= kMaxFontSize ? size : fallback;
}

QFont resolveFont(double size, const QString& design, QFont::Weight weight)
{
    if (!std::isfinite(size) || size <= 0) {
        size = kDefaultFontSize;
    }
    size = std::min(size, kMaxFontSize);
    QFont font(familyForDesign(design));
    font.setPointSizeF(size);
    font.setWeight(weight);
    // The style hint steers Qt's substitution when the family is missing; any design other than
    // "mono" and "serif" is hinted as sans serif.
    if (design == QLatin1String("mono")) {
        font.setStyleHint(QFont::Monospace);
    } else if (design == QLatin1String("serif")) {
        font.setStyleHint(QFont::Serif);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    return font;
}

QTextCharFormat defaultCharFormat(double size, const EditorPalette& palette)
{
    QTextCharFormat format;
    format.setFontPointSize(sanitizedFontSize(size));
    format.setFontWeight(QFont::Normal);
    setForegroundRole(format, ColorRole::Body, palette);
    return format;
}

QTextBlockFormat defaultBlockFormat()
{
    QTextBlockFormat format;
    // The spacing is converted from points to pixels; LineDistanceHeight sets the distance between
    // lines to that many pixels whatever the font size.
    format.setLineHeight(kLineSpacingPoints * kPixelsPerPoint, QTextBlockFormat::LineDistanceHeight);
    return format;
}

QTextBlockFormat quoteBlockFormat()
{
    QTextBlockFormat format = defaultBlockFormat();
    // A head indent of 14 with a first-line head indent of 14: the whole paragraph moves in.
    format.setLeftMargin(kQuoteIndentPoints * kPixelsPerPoint);
    format.setTextIndent(0);
    return format;
}

QColor colorForRole(ColorRole role, const EditorPalette& palette)
{
    switch (role) {
    case ColorRole::Body: return palette.body;
    case ColorRole::Title: return palette.title;
    case ColorRole::Quote: return palette.quote;
    case ColorRole::Highlight: return palette.highlight;
    case ColorRole::None: break;
    }
    return {};
}

void setForegroundRole(QTextCharFormat& format, ColorRole role, const EditorPalette& palette)
{
    format.setForeground(colorForRole(role, palette));
    // The role stored beside the brush is what lets recolorRoles() find this colour again after a
    // palette change.
    format.setProperty(kForegroundRoleProperty, int(role));
}

void setForegroundColor(QTextCharFormat& format, const QColor& color)
{
    format.setForeground(color);
    // Dropping the role marks an explicit colour, which recolorRoles() then leaves alone.
    format.clearProperty(kForegroundRoleProperty);
}

QColor colorFromHex(QStringView text)
{
    // Text that does not parse gives 0, that is black; a parsed 0xFF8000 splits into (255, 128,
    // 0).
    const quint32 value = vsp::parseHexColor(text).value_or(0);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

bool isBold(const QTextCharFormat& format)
{
    // Any weight from Bold up, ExtraBold and Black included, counts as bold.
    return format.fontWeight() >= QFont::Bold;
}

void rewriteCharFormats(QTextDocument& document, const std::function<bool(QTextCharFormat&)>& change)
{
    struct Edit {
        int start;
        int length;
        QTextCharFormat format;
    };
    // Edits are only collected during the walk, so no format changes while fragments are being
    // iterated; they are applied afterwards.
    std::vector<Edit> edits;
    // Fragments sharing a format index share one verdict: `change` runs once per index, and an
    // empty optional records that it changed nothing.
    std::unordered_map<int, std::optional<QTextCharFormat>> byIndex;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            auto found = byIndex.find(fragment.charFormatIndex());
            if (found == byIndex.end()) {
                QTextCharFormat format = fragment.charFormat();
                std::optional<QTextCharFormat> changed;
                if (change(format)) {
                    changed = format;
                }
                found = byIndex.emplace(fragment.charFormatIndex(), std::move(changed)).first;
            }
            if (found->second) {
                edits.push_back({fragment.position(), fragment.length(), *found->second});
            }
        }
    }
    if (edits.empty()) {
        return;
    }
    QTextCursor cursor(&document);
    // The edit block makes all the changes one undo step.
    cursor.beginEditBlock();
    for (const Edit& edit : edits) {
        cursor.setPosition(edit.start);
        cursor.setPosition(edit.start + edit.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(edit.format);
    }
    cursor.endEditBlock();
}

bool clearFamily(QTextCharFormat& format, const QString& family)
{
    const QStringList families = format.fontFamilies().toStringList();
    // Only a format whose first family is `family` is touched; both the family list and the
    // single-family property are cleared so neither brings the font back.
    if (families.isEmpty() || families.first() != family) {
        return false;
    }
    format.clearProperty(QTextFormat::FontFamilies);
    format.clearProperty(QTextFormat::FontFamily);
    return true;
}

void clearFamily(QTextDocument& document, const QString& family)
{
    rewriteCharFormats(document, [&](QTextCharFormat& format) { return clearFamily(format, family); });
}

bool adaptColors(QTextCharFormat& format, const EditorPalette& palette)
{
    static const EditorPalette dark = EditorPalette::dark();
    static const EditorPalette light = EditorPalette::light();
    bool changed = false;
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        const QColor color = format.foreground().color();
        if (color.isValid()) {
            const QColor rgb = color.toRgb();
            const double r = rgb.redF();
            const double g = rgb.greenF();
            const double b = rgb.blueF();
            // The largest difference between two channels; below 0.08 the colour is treated as
            // grey.
            const double spread = std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)});
            if (sameRgb(rgb, dark.body) || sameRgb(rgb, light.body)) {
                // Both body colours lie past the title thresholds (200/255 above 0.78, the light one
                // below 0.22): without this, saved body text would come back in the title colour.
                setForegroundRole(format, ColorRole::Body, palette);
                changed = true;
            } else if (spread < 0.08) {
                const double average = (r + g + b) / 3;
                // A grey of (0.9, 0.9, 0.9) averages 0.9 and takes the title colour, while (0.5,
                // 0.5, 0.5) takes the body colour.
                setForegroundRole(format, average > 0.78 || average < 0.22 ? ColorRole::Title : ColorRole::Body,
                                  palette);
                changed = true;
            } else if (sameRgb(rgb, dark.quote) || sameRgb(rgb, light.quote)) {
                setForegroundRole(format, ColorRole::Quote, palette);
                changed = true;
            }
        }
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        const QColor color = format.background().color().toRgb();
        // Only a background equal to one of the two palettes' highlights becomes the Highlight
        // role; any other background is kept.
        if (sameRgb(color, dark.highlight) || sameRgb(color, light.highlight)) {
            format.setBackground(palette.highlight);
            format.setProperty(kBackgroundRoleProperty, int(ColorRole::Highlight));
            changed = true;
        }
    }
    return changed;
}

void adaptiveColors(QTextDocument& document, const EditorPalette& palette)
{
    rewriteCharFormats(document, [&](QTextCharFormat& format) { return adaptColors(format, palette); });
}

void recolorRoles(QTextDocument& document, const EditorPalette& palette)
{
    rewriteCharFormats(document, [&](QTextCharFormat& format) {
        bool changed = false;
        // A format without the role property reads as 0 here.
        const auto foreground = ColorRole(format.intProperty(kForegroundRoleProperty));
        if (foreground != ColorRole::None) {
            const QColor color = colorForRole(foreground, palette);
            // Only a colour that differs from the palette's counts as a change, so repainting with
            // the same palette edits nothing.
            if (format.foreground().color() != color) {
                format.setForeground(color);
                changed = true;
            }
        }
        const auto background = ColorRole(format.intProperty(kBackgroundRoleProperty));
        if (background != ColorRole::None) {
            const QColor color = colorForRole(background, palette);
            if (format.background().color() != color) {
                format.setBackground(color);
                changed = true;
            }
        }
        return changed;
    });
}

QTextCharFormat charFormatAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid()) {
        return {};
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position)) {
            return fragment.charFormat();
        }
    }
    // When no fragment holds the position, as at the end of a block or in an empty one, the
    // block's char format is returned.
    return block.charFormat();
}

QString plainTextOf(const QTextDocument& document)
{
    QString text = document.toRawText();
    // toRawText separates blocks with U+2029; each becomes a newline before the display-block
    // separators are taken out.
    std::replace(text.begin(), text.end(), QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    // Display blocks: their separators are taken out, the text moving up over them.
    qsizetype kept = -1;
    qsizetype from = 0;
    // The first block has no separator before it, so the walk starts at the second.
    for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
        if (!continuesParagraph(block)) {
            continue;
        }
        const qsizetype separator = block.position() - 1;
        if (kept < 0) {
            kept = separator;
        } else {
            std::copy(text.begin() + from, text.begin() + separator, text.begin() + kept);
            kept += separator - from;
        }
        from = separator + 1;
    }
    if (kept >= 0) {
        std::copy(text.begin() + from, text.end(), text.begin() + kept);
        text.truncate(kept + (text.size() - from));
    }
    return text;
}

QPaintDevice* layoutDevice()
{
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch is 72 / 0.0254 ≈ 2834.6 dots per meter, rounded to 2835, so one point
        // is one pixel on this device.
        const int dotsPerMeter = int(std::lround(72.0 / 0.0254));
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace vsp::editor
