/*
 * Shared behaviour of self-painted buttons. Enter and leave events set the hover flag and then
 * call hoverChanged(). Press feedback is a SpringValue created on the first setPressFeedback() and
 * driven by the pressed and released signals. Its level becomes a scale and an opacity that
 * applyPress() puts on a subclass's painter. Return is handled here unless another default button
 * of the window should take it, and a symbol-only button takes its accessible name from its
 * tooltip. The two cross looks of RemoveButton and the plain-text tooltip wrapper follow.
 */
#include "Theme/PaintedButton.h"

#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/Palette.h"
#include "Theme/SymbolIcons.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocumentFragment>

#include <algorithm>

namespace vsp {

PaintedButton::PaintedButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches every button; a click does not take the focus from the field being typed in.
    setFocusPolicy(Qt::TabFocus);
    setFocusRing(this, 10);
    // Colours are asked for on every paint: a repaint is all an appearance or accent change needs.
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this, qOverload<>(&QWidget::update));
    connect(&AppearanceManager::instance(), &AppearanceManager::accentChanged, this, qOverload<>(&QWidget::update));
}

void PaintedButton::setPressFeedback(qreal scale, qreal opacity, Spring spring)
{
    m_pressScale = scale;
    m_pressOpacity = opacity;
    // Later calls only swap the spring (scale and opacity are already stored), so the signal
    // connections below are made once and never stack.
    if (m_press) {
        m_press->setSpring(spring);
        return;
    }
    m_press = new SpringValue(0.0, spring, this);
    connect(m_press, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    // The spring is the context object, so these handlers go away with it.
    connect(this, &QAbstractButton::pressed, m_press, [this] { m_press->animateTo(1.0); });
    connect(this, &QAbstractButton::released, m_press, [this] { m_press->animateTo(0.0); });
}

qreal PaintedButton::pressLevel() const
{
    return m_press ? m_press->value() : 0.0;
}

qreal PaintedButton::pressScale() const
{
    // Linear in the press level: scale 0.94 at level 0.5 gives 1 − 0.06 × 0.5 = 0.97. A bouncy
    // spring past 1 shrinks the content below 0.94.
    return 1.0 - (1.0 - m_pressScale) * pressLevel();
}

qreal PaintedButton::pressOpacity() const
{
    return 1.0 - (1.0 - m_pressOpacity) * pressLevel();
}

void PaintedButton::applyPress(QPainter& painter, const QRectF& rect) const
{
    if (!m_press) {
        return;
    }
    // Translating to the centre, scaling and translating back keeps the centre fixed. The opacity
    // is multiplied, so it adds to any opacity already on the painter.
    const qreal s = pressScale();
    const QPointF c = rect.center();
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
    painter.setOpacity(painter.opacity() * pressOpacity());
}

QVariant PaintedButton::accessibleChecked() const
{
    const std::optional<bool> chosen = chosenState();
    return chosen ? QVariant(*chosen) : QVariant();
}

void PaintedButton::announceChosenChanged()
{
    QAccessible::State changed;
    // Only the checked flag is marked as changed.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void PaintedButton::hoverChanged(bool)
{
    update();
}

void PaintedButton::keyPressEvent(QKeyEvent* event)
{
    // Space is the button's own key; Return presses it too, as it does a focused push button.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const QList<PaintedButton*> buttons = window()->findChildren<PaintedButton*>();
        const bool otherDefault = std::any_of(buttons.cbegin(), buttons.cend(), [this](const PaintedButton* b) {
            // A default button that is hidden in this window or disabled does not take Return away
            // from the focused one.
            return b != this && b->isDefault() && b->isVisibleTo(window()) && b->isEnabled();
        });
        if (otherDefault) {
            // The window's default action, not this button's.
            event->ignore();
            return;
        }
        // Holding Return clicks once; the repeats are still accepted so they do not reach the
        // parents.
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool PaintedButton::event(QEvent* event)
{
    // The tooltip is followed only while the name is empty or still the one taken from it. A name
    // set by the caller is kept.
    if (event->type() == QEvent::ToolTipChange && text().isEmpty()
        && (accessibleName().isEmpty() || accessibleName() == m_toolTipName)) {
        // A symbol-only button is announced by what its tooltip says.
        const QString tip = toolTip();
        // Rich-text tooltips are reduced to plain text so the markup is not read aloud.
        m_toolTipName = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        setAccessibleName(m_toolTipName);
    }
    return QAbstractButton::event(event);
}

void PaintedButton::enterEvent(QEnterEvent* event)
{
    // The flag is set before hoverChanged() so an override reading isHovered() sees the new state.
    m_hovered = true;
    hoverChanged(true);
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    hoverChanged(false);
    QAbstractButton::leaveEvent(event);
}

void PaintedButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

RemoveButton::RemoveButton(Look look, QWidget* parent) : PaintedButton(parent), m_look(look)
{
    // Side 14 or 22 gives a focus-ring radius of 8 or 12 around the round button.
    const int side = look == Look::AccentCross ? 14 : 22;
    setFixedSize(side, side);
    setFocusRing(this, side / 2.0 + 1, 1);
}

void RemoveButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::AccentCross) {
        // An 8-pixel cross with 3 pixels of margin on each side fills the 14-pixel button.
        symbols::paint(p, u"xmark", QRectF(3, 3, 8, 8), Color::resolvedAccent(isDown() ? 0.9 : 0.6).resolve());
        return;
    }
    // A 16-pixel disc with 3 pixels of margin centres in the 22-pixel button; the cross inside is
    // inset 4.5 each side, so it is 7 pixels.
    const QRectF disc(3, 3, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, isDown() ? 0.75f : 0.6f));
    p.drawEllipse(disc);
    symbols::paint(p, u"xmark", disc.adjusted(4.5, 4.5, -4.5, -4.5), Qt::white);
}

} // namespace vsp

QString vsp::plainToolTip(const QString& text)
{
    // Empty text stays an empty tooltip. Escaping keeps markup-like characters literal, and
    // pre-wrap keeps spaces and line breaks as written.
    return text.isEmpty() ? QString()
                          : QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}
