/*
 * Paints the two fixed-size button kinds of the format bars. FormatButton draws either a symbol or
 * a text label (setting one clears the other) in a colour blended from a resting colour toward the
 * accent by its active level. That level is read from the active test on each paint until
 * setActiveSpring creates a spring; from then on only syncActive moves it. A separate hover spring
 * fades in an accent background. ColorSwatchButton draws a filled circle whose diameter follows a
 * scale spring that is retargeted on press, release and hover changes.
 */
#include "Editor/FormatButton.h"

#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/SymbolIcons.h"

#include <QPainter>

#include <algorithm>
#include <utility>

using vsp::Color;

FormatButton::FormatButton(QWidget* parent)
    : PaintedButton(parent),
      m_hover(new vsp::SpringValue(0.0, vsp::Spring{0.2, 0.7}, this))
{
    // Each spring step repaints the button; qOverload selects QWidget's parameterless update()
    // among its overloads.
    connect(m_hover, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    setPressFeedback(0.9, 1.0, vsp::Spring{0.15, 0.6});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(m_width, m_height);
}

void FormatButton::setSymbol(const QString& symbol, qreal pixelSize)
{
    m_symbol = symbol;
    m_symbolSize = pixelSize;
    m_label.clear();
    update();
}

void FormatButton::setLabel(const QString& label, const QFont& font)
{
    m_label = label;
    m_font = font;
    m_symbol.clear();
    update();
}

void FormatButton::setActiveFont(const QFont& font)
{
    m_activeFont = font;
    m_hasActiveFont = true;
    update();
}

void FormatButton::setFrame(int width, int height)
{
    m_width = width;
    m_height = height;
    setFixedSize(width, height);
    updateGeometry();
}

void FormatButton::setActive(std::function<bool()> active)
{
    m_active = std::move(active);
    update();
}

void FormatButton::setInactiveStyle(qreal opacity, bool secondary)
{
    m_inactiveOpacity = opacity;
    m_inactiveSecondary = secondary;
    update();
}

void FormatButton::setActiveBackground(qreal opacity, qreal cornerRadius)
{
    m_activeOpacity = opacity;
    m_activeRadius = cornerRadius;
    update();
}

void FormatButton::setActiveSpring(vsp::Spring spring)
{
    if (!m_activeLevel) {
        // The spring starts at the current answer so the first paint does not glide in from 0;
        // later calls only swap the spring's parameters.
        m_activeLevel = new vsp::SpringValue(isActive() ? 1.0 : 0.0, spring, this);
        connect(m_activeLevel, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    }
    m_activeLevel->setSpring(spring);
}

void FormatButton::syncActive(bool animate)
{
    const bool active = isActive();
    // std::exchange stores the new answer and returns the previous one, so the change is announced
    // only when the answer differs from the last sync.
    if (active != std::exchange(m_syncedActive, active)) {
        announceChosenChanged();
    }
    // Without a spring, activeLevel() asks the active test at paint time, so a repaint is all that
    // is needed.
    if (!m_activeLevel) {
        update();
        return;
    }
    const double target = isActive() ? 1.0 : 0.0;
    // A hidden button jumps straight to the target instead of gliding.
    if (animate && isVisible()) {
        m_activeLevel->animateTo(target);
    } else {
        m_activeLevel->setValue(target);
    }
    update();
}

qreal FormatButton::activeLevel() const
{
    if (m_activeLevel) {
        // The spring can overshoot, so its value is clamped; an overshoot to 1.08 paints as 1.
        return std::clamp(m_activeLevel->value(), 0.0, 1.0);
    }
    return isActive() ? 1.0 : 0.0;
}

void FormatButton::hoverChanged(bool hovered)
{
    m_hover->animateTo(hovered ? 1.0 : 0.0);
}

void FormatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    applyPress(p, r);

    const qreal level = activeLevel();
    // The active font takes over at the halfway point: a level of 0.4 still draws the label in
    // m_font.
    const bool active = level >= 0.5;
    p.setPen(Qt::NoPen);
    // The hover background may overshoot its spring a little; its strength stays within 0 … 1.
    if (const qreal hover = std::clamp(m_hover->value(), 0.0, 1.0); hover > 0.0) {
        p.setBrush(Color::resolvedAccent(0.1 * hover).resolve());
        p.drawRoundedRect(r, 5, 5);
    }
    if (level > 0.0) {
        // The background's strength scales with the level: the default opacity 0.15 at level 0.5
        // gives an accent of 0.075.
        p.setBrush(Color::resolvedAccent(m_activeOpacity * level).resolve());
        p.drawRoundedRect(r, m_activeRadius, m_activeRadius);
    }
    QColor rest;
    // The secondary colour is used as it resolves; the inactive opacity applies only to the
    // primary colour.
    if (m_inactiveSecondary) {
        rest = Color::secondaryStyle().resolve();
    } else {
        rest = Color::primaryStyle().resolve();
        rest.setAlphaF(rest.alphaF() * float(m_inactiveOpacity));
    }
    const QColor accent = Color::resolvedAccent(1.0).resolve();
    // Each channel is blended linearly, so level 0 gives the resting colour and 1 the accent; a
    // resting alpha of 0.7 against an accent alpha of 1 gives 0.85 at level 0.5.
    const auto mix = [level](float a, float b) { return a + (b - a) * float(level); };
    QColor color = QColor::fromRgbF(mix(rest.redF(), accent.redF()), mix(rest.greenF(), accent.greenF()),
                                    mix(rest.blueF(), accent.blueF()), mix(rest.alphaF(), accent.alphaF()));
    if (!isEnabled()) {
        color.setAlphaF(color.alphaF() * 0.4f);
    }
    if (!m_symbol.isEmpty()) {
        // The symbol sits in a square of its own size centred in the frame, whatever the frame's
        // size.
        const QRectF symbolRect(r.center().x() - m_symbolSize / 2, r.center().y() - m_symbolSize / 2, m_symbolSize,
                                m_symbolSize);
        vsp::symbols::paint(p, m_symbol, symbolRect, color);
    } else {
        p.setFont(active && m_hasActiveFont ? m_activeFont : m_font);
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter, m_label);
    }
}

ColorSwatchButton::ColorSwatchButton(std::function<QColor()> color, QWidget* parent)
    : PaintedButton(parent),
      m_color(std::move(color)),
      m_scale(new vsp::SpringValue(1.0, vsp::Spring{0.2, 0.6}, this))
{
    setFixedSize(sizeHint());
    connect(m_scale, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    // Its own press look: shrinking only while the pointer is not over it (then it has grown).
    connect(this, &QAbstractButton::pressed, m_scale, [this] { m_scale->animateTo(targetScale()); });
    connect(this, &QAbstractButton::released, m_scale, [this] { m_scale->animateTo(targetScale()); });
}

qreal ColorSwatchButton::targetScale() const
{
    // Hover wins over press: hovered and pressed gives 1.3, and only a press with the pointer
    // elsewhere gives 0.8.
    if (isHovered()) {
        return 1.3;
    }
    return isDown() ? 0.8 : 1.0;
}

void ColorSwatchButton::hoverChanged(bool)
{
    m_scale->animateTo(targetScale());
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The diameter is 12 pixels at scale 1 and 15.6 at 1.3, still within the 16-pixel width of
    // sizeHint().
    const qreal d = 12 * m_scale->value();
    const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color());
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    // The rim is inset by half its 0.5 pen width, so the stroke's outer edge meets the filled
    // circle's edge.
    p.setPen(QPen(QColor(255, 255, 255, 51), 0.5));
    p.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
}
