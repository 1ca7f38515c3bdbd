/*
 * Builds the interface fonts from four designs, each a list of preferred families ending in a
 * generic fallback, and maps stored design names onto those designs. Text widths are measured
 * through a cache keyed by font and text that is only touched on the GUI thread and is emptied
 * when the font database changes or when it reaches its size limit. elidedRight uses that cached
 * width to return fitting text untouched, and shape lays a line out once so that fonts load before
 * real drawing.
 */
#include "Theme/Fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <QTextLayout>
#include <QThread>

#include <utility>

namespace vsp::fonts {

Design designFromName(QStringView name)
{
    // Matching is exact and case-sensitive, so "Serif" or an empty name falls through to Default.
    if (name == u"serif") {
        return Design::Serif;
    }
    if (name == u"rounded") {
        return Design::Rounded;
    }
    if (name == u"mono") {
        return Design::Monospaced;
    }
    return Design::Default;
}

QFont font(qreal pixelSize, QFont::Weight weight, Design design)
{
    QFont f;
    switch (design) {
    case Design::Default:
        f.setFamilies(QStringList{QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
        f.setStyleHint(QFont::SansSerif);
        break;
    case Design::Serif:
        f.setFamilies(QStringList{QStringLiteral("Charis SIL"), QStringLiteral("DejaVu Serif")});
        f.setStyleHint(QFont::Serif);
        break;
    case Design::Rounded:
        f.setFamilies(QStringList{QStringLiteral("Comfortaa"), QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
        f.setStyleHint(QFont::SansSerif);
        break;
    case Design::Monospaced:
        f.setFamilies(QStringList{QStringLiteral("JetBrains Mono"), QStringLiteral("DejaVu Sans Mono")});
        f.setStyleHint(QFont::Monospace);
        break;
    }
    // The size is rounded to the nearest whole pixel and kept at least 1: 13.5 becomes 14, and 0.4
    // rounds to 0 and is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    return f;
}

QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

qreal advance(const QFont& font, const QString& text)
{
    constexpr qsizetype kLongest = 256;
    constexpr qsizetype kKept = 8192;
    const QCoreApplication* app = QCoreApplication::instance();
    // The static table below has no lock, so only the application's thread reads or writes it.
    if (text.size() > kLongest || !app || QThread::currentThread() != app->thread()) {
        return QFontMetricsF(font).horizontalAdvance(text);
    }
    static QHash<std::pair<QFont, QString>, qreal>* widths = [] {
        auto* kept = new QHash<std::pair<QFont, QString>, qreal>;
        // Another font installed may take over a family or fill in missing characters.
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(gui, &QGuiApplication::fontDatabaseChanged, gui, [kept] { kept->clear(); });
        }
        return kept;
    }();
    std::pair<QFont, QString> key(font, text);
    if (const auto it = widths->constFind(key); it != widths->cend()) {
        return *it;
    }
    // A full table is emptied at once rather than trimmed, so it never holds more than 8192
    // widths.
    if (widths->size() >= kKept) {
        widths->clear();
    }
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    widths->insert(std::move(key), width);
    return width;
}

void shape(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

QString elidedRight(const QFont& font, const QString& text, qreal width)
{
    // Eliding compares the width in 1/64 pixels: a text narrower by more than that fits there too. A
    // text holding U+009C names variants, which eliding chooses between.
    if (!text.contains(QChar(0x9c)) && advance(font, text) <= width - 1.0 / 32) {
        return text;
    }
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

} // namespace vsp::fonts
