/*
 * Draws the compose form's mood picker and the badge that shows the chosen mood. MoodSelectorView
 * makes one MoodChip per mood of the MoodStore and makes them again whenever the store's moods
 * change, keeping its own chosen emoji so a rebuilt row marks the same choice. A chip click flips
 * that choice, updates the chips and then emits moodChosen. Each chip grows with a spring to 1.08
 * times its size when chosen and derives its accent tint from that scale, so tint and growth move
 * together. MoodBadge paints an emoji and its label on a tinted capsule and sizes itself with the
 * same fonts it draws with.
 */
#include "Editor/Compose/MoodSelectorView.h"

#include "Model/MoodStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Fonts.h"
#include "Theme/Glass.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

using vsp::Color;

namespace {

// Used by the chips at 13 and by the badge at 11, in both its size hint and its painting, so
// measuring and drawing resolve glyphs the same way.
QFont emojiFont(qreal size)
{
    QFont font = vsp::fonts::system(size);
    // Colour emoji where the font is installed; the text face otherwise.
    font.setFamilies({font.family(), QStringLiteral("Noto Color Emoji")});
    return font;
}

} // namespace

MoodChip::MoodChip(const QString& emoji, QWidget* parent)
    : PaintedButton(parent),
      m_emoji(emoji),
      m_scale(new vsp::SpringValue(1.0, vsp::Spring{0.25, 1.0}, this))
{
    // The chip's box stays 28 by 28; the growth happens only in painting, so choosing a chip never
    // moves its neighbours.
    setFixedSize(sizeHint());
    // Each step of the spring repaints, which is what makes the growth and the tint visible.
    connect(m_scale, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void MoodChip::setChosen(bool chosen)
{
    // An unchanged choice restarts no spring and announces nothing, so rebuild marking a fresh,
    // unchosen chip as unchosen costs nothing.
    if (chosen == m_chosen) {
        return;
    }
    m_chosen = chosen;
    m_scale->animateTo(chosen ? 1.08 : 1.0);
    update();
    announceChosenChanged();
}

qreal MoodChip::drawnScale() const
{
    return m_scale->value();
}

void MoodChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Scaling about the centre (move there, scale, move back) grows the circle evenly on every
    // side.
    const qreal s = m_scale->value();
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());
    // A 26-pixel circle centred in the 28-pixel chip.
    const QRectF circle(r.center().x() - 13, r.center().y() - 13, 26, 26);
    vsp::Glass glass = vsp::Glass::regular().makeInteractive();
    // The tint comes and goes with the growth: fully there at 1.08 times the size, gone at 1.
    const qreal tint = std::clamp((s - 1.0) / 0.08, 0.0, 1.0);
    if (tint > 0.0) {
        // Mid-glide at a scale of 1.04 the tint is (1.04 − 1) / 0.08 = 0.5, so the accent is laid
        // on at 0.09.
        glass = glass.tinted(Color::resolvedAccent(0.18 * tint));
    }
    vsp::paintGlass(p, circle, glass, vsp::GlassShape::Circle, 0, vsp::GlassState{isHovered(), isDown()});
    p.setFont(emojiFont(13));
    p.setPen(Color::primaryStyle().resolve());
    p.drawText(circle, Qt::AlignCenter, m_emoji);
}

// ---------------------------------------------------------------------------------------------------

MoodSelectorView::MoodSelectorView(MoodStore& moodStore, QWidget* parent)
    : QWidget(parent),
      m_moodStore(moodStore),
      m_caption(new QLabel(tr("MOOD"), this)),
      m_chipRow(new QHBoxLayout)
{
    // The compose view finds the picker by this name.
    setObjectName(QStringLiteral("moodSelector"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_caption->setFont(vsp::fonts::tracked(vsp::fonts::system(9, QFont::DemiBold), 1.2));
    layout->addWidget(m_caption, 0, Qt::AlignVCenter);
    m_chipRow->setSpacing(4);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_chipRow);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Chips are made before applyColors so its repaint reaches them too.
    rebuild();
    applyColors();
    // m_selected survives a rebuild, so a chosen mood still in the palette stays marked.
    connect(&m_moodStore, &MoodStore::moodsChanged, this, &MoodSelectorView::rebuild);
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this,
            &MoodSelectorView::applyColors);
    connect(&AppearanceManager::instance(), &AppearanceManager::accentChanged, this, &MoodSelectorView::applyColors);
}

void MoodSelectorView::rebuild()
{
    // Deleting the chips also takes them out of the row layout; clearing the list drops the dead
    // pointers.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const MoodItem& mood : m_moodStore.moods()) {
        auto* chip = new MoodChip(mood.emoji, this);
        chip->setToolTip(mood.label);
        chip->setAccessibleName(tr("Mood: %1").arg(mood.label));
        // A chosen emoji the palette no longer has marks no chip, yet stays held in m_selected.
        chip->setChosen(m_selected == mood.emoji);
        // The lambda keeps its own copy of the emoji, since the loop's reference lasts only for
        // this pass.
        const QString emoji = mood.emoji;
        connect(chip, &QAbstractButton::clicked, this, [this, emoji] {
            // A second click on the chosen mood clears the choice.
            const std::optional<QString> next = m_selected == emoji ? std::nullopt : std::optional<QString>(emoji);
            // Chips are updated before the signal, so anyone listening already sees the new state.
            setSelectedMood(next);
            Q_EMIT moodChosen(next);
        });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    // A different number of chips changes the fixed size; the parent layout is told to read the
    // hint again.
    adjustSize();
    updateGeometry();
}

void MoodSelectorView::setSelectedMood(const std::optional<QString>& mood)
{
    m_selected = mood;
    for (MoodChip* chip : std::as_const(m_chips)) {
        // With no mood every chip comes out unchosen.
        chip->setChosen(mood && chip->emoji() == *mood);
    }
}

void MoodSelectorView::applyColors()
{
    QPalette p = m_caption->palette();
    p.setColor(QPalette::WindowText, Color::tertiaryStyle().resolve());
    m_caption->setPalette(p);
    for (MoodChip* chip : std::as_const(m_chips)) {
        // Chips resolve the accent while painting, so a repaint is all they need.
        chip->update();
    }
}

// ---------------------------------------------------------------------------------------------------

MoodBadge::MoodBadge(MoodStore& moodStore, QWidget* parent) : QWidget(parent), m_moodStore(moodStore)
{
    setObjectName(QStringLiteral("moodBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A renamed mood changes the label and so the badge's width, hence the new geometry.
    connect(&moodStore, &MoodStore::moodsChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this, qOverload<>(&QWidget::update));
    connect(&AppearanceManager::instance(), &AppearanceManager::accentChanged, this, qOverload<>(&QWidget::update));
}

void MoodBadge::setMood(const QString& emoji)
{
    m_emoji = emoji;
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString MoodBadge::label() const
{
    return m_moodStore.label(m_emoji);
}

QSize MoodBadge::sizeHint() const
{
    // Widths follow paintEvent: 8 of padding, the emoji, a gap of 4, the label, and 8 more; the
    // height is one emoji line plus 3 above and below.
    const qreal width = QFontMetricsF(emojiFont(11)).horizontalAdvance(m_emoji) + 4
                        + QFontMetricsF(vsp::fonts::system(10, QFont::Medium)).horizontalAdvance(label()) + 2 * 8;
    const qreal height = QFontMetricsF(emojiFont(11)).height() + 2 * 3;
    // Rounding up keeps fractional text advances from being clipped.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void MoodBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    vsp::paintGlass(p, r, vsp::Glass::regular().tinted(Color::resolvedAccent(0.1)), vsp::GlassShape::Capsule, 0);
    const QFont emoji = emojiFont(11);
    const qreal emojiWidth = QFontMetricsF(emoji).horizontalAdvance(m_emoji);
    p.setFont(emoji);
    p.setPen(Color::primaryStyle().resolve());
    p.drawText(QRectF(8, 0, emojiWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_emoji);
    p.setFont(vsp::fonts::system(10, QFont::Medium));
    p.setPen(Color::resolvedAccent(0.9).resolve());
    // The label starts where the size hint placed it, 8 + emoji width + 4 from the left.
    p.drawText(QRectF(8 + emojiWidth + 4, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, label());
}
