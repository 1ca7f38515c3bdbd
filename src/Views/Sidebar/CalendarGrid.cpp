/*
 * A widget paints a month of day cells under a weekday row. It handles hover, clicks and keyboard
 * moves over them and emits `dayClicked`, without marking the picked day itself. `setMonth`
 * rebuilds the cells. When it glides, it keeps a snapshot of the old month and crossfades it with
 * the new cells while the fixed height follows `m_monthChange`. Three springs (month change,
 * hover, selection) each trigger repaints. Hover and selection keep the previous cell or date, so
 * the old look fades out as the new one fades in. The keyboard's day stays within the shown month,
 * and its ring shows only when focus came from the keyboard.
 */
#include "Views/Sidebar/CalendarGrid.h"

#include "Theme/FocusRing.h"
#include "Theme/Fonts.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/Transitions.h"
#include "Views/Sidebar/CalendarDays.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using vsp::Color;

namespace {

QFont weekdayFont()
{
    return vsp::fonts::tracked(vsp::fonts::system(9, QFont::DemiBold), 0.6);
}

} // namespace

// The month spring starts at rest (1) so a grid with no change under way paints only its cells.
CalendarGrid::CalendarGrid(QWidget* parent)
    : QWidget(parent),
      m_monthChange(new vsp::SpringValue(1, kMonthSpring, this)),
      m_hover(new vsp::SpringValue(0, vsp::Spring{0.18, 1.0}, this)),
      m_selection(new vsp::SpringValue(1, vsp::Spring{0.25, 1.0}, this))
{
    // Tracking is needed for hover to follow the mouse with no button held.
    setMouseTracking(true);
    // The height is fixed by setFixedHeight to the rows shown.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only Tab gives focus; clicking a cell does not take it.
    setFocusPolicy(Qt::TabFocus);
    connect(m_monthChange, &vsp::SpringValue::valueChanged, this, [this](double t) {
        if (!m_leaving.isNull()) {
            // The rows below follow the grid's edge as it glides to the new month's height.
            setFixedHeight(int(std::lround(m_leavingHeight + (restingHeight() - m_leavingHeight) * t)));
        }
        update();
    });
    // Arrival clears the old picture and settles the height.
    connect(m_monthChange, &vsp::SpringValue::arrived, this, &CalendarGrid::finishMonthChange);
    connect(m_hover, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_selection, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void CalendarGrid::setMonth(const QDate& inMonth, Qt::DayOfWeek firstWeekday, bool animate)
{
    // The day within the month is ignored; a change of first weekday alone counts as a new grid.
    const bool sameMonth = m_month.isValid() && inMonth.isValid() && m_month.year() == inMonth.year()
                           && m_month.month() == inMonth.month() && m_firstWeekday == firstWeekday;
    if (sameMonth) {
        return;
    }
    // There must be a month on screen to fade out.
    const bool glide = animate && vsp::animationsEnabled() && isVisible() && !m_cells.isEmpty();
    QPixmap leaving;
    if (glide) {
        // The picture holds whatever is on screen now, a month still fading out included.
        const qreal dpr = devicePixelRatioF();
        // The snapshot comes from paintMonth, so the weekday row, which paintEvent draws and keeps
        // in place, is left out.
        QImage image((QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintMonth(p);
        p.end();
        leaving = QPixmap::fromImage(std::move(image));
    }
    // The month is stored first, because setKeyDay rejects days outside m_month. Example: the 31st
    // moved into a 28-day February lands on the 28th.
    m_month = inMonth;
    // The keyboard's day keeps its number in the new month (the 31st becomes the month's last day).
    if (m_keyDay.isValid()) {
        const QDate first(m_month.year(), m_month.month(), 1);
        const int day = std::min(m_keyDay.day(), first.daysInMonth());
        m_keyDay = QDate();
        setKeyDay(first.addDays(day - 1));
    }
    m_firstWeekday = firstWeekday;
    m_cells = vsp::calendar::gridDays(inMonth, firstWeekday);
    m_weekdays = vsp::calendar::weekdaySymbols(locale(), firstWeekday);
    // Hover indices point into the old cell list, so they are dropped.
    m_hovered = -1;
    m_previousHovered = -1;
    m_hover->setValue(0);
    if (glide) {
        // Mid-glide, this is the height reached so far, so a second change starts from where the
        // first one stopped.
        m_leavingHeight = height();
        m_leaving = leaving;
        m_monthChange->setValue(0);
        m_monthChange->animateTo(1);
    } else {
        finishMonthChange();
    }
    update();
}

void CalendarGrid::finishMonthChange()
{
    m_leaving = QPixmap();
    m_monthChange->setValue(1);
    setFixedHeight(restingHeight());
    update();
}

void CalendarGrid::setCounts(const QMap<QDate, int>& counts)
{
    // Equal counts skip the repaint.
    if (counts != m_counts) {
        m_counts = counts;
        update();
    }
}

void CalendarGrid::setToday(const QDate& today)
{
    if (today != m_today) {
        m_today = today;
        update();
    }
}

void CalendarGrid::setSelected(const std::optional<QDate>& day, bool animate, vsp::Spring spring)
{
    if (day == m_selected) {
        return;
    }
    // Only one earlier pick is kept: a third pick during a glide removes the oldest at once.
    m_previousSelected = m_selected;
    m_selected = day;
    // Hidden grids jump straight to the end state.
    if (animate && isVisible()) {
        m_selection->setSpring(spring);
        m_selection->setValue(0);
        m_selection->animateTo(1);
    } else {
        m_selection->setValue(1);
    }
    update();
}

void CalendarGrid::setHovered(int index)
{
    if (index == m_hovered) {
        return;
    }
    // The cell left fades out while the one entered fades in; a third cell left mid-way goes at once.
    m_previousHovered = m_hovered;
    m_hovered = index;
    // The fade restarts from 0 for every change of cell.
    m_hover->setValue(0);
    m_hover->animateTo(1);
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

qreal CalendarGrid::weekdayRowHeight() const
{
    return std::ceil(QFontMetricsF(weekdayFont()).height());
}

int CalendarGrid::restingHeight() const
{
    const int rows = int(m_cells.size() / 7);
    // Rows plus the weekday row, an 8 gap and the gaps between rows: 5 rows with a 12-high weekday
    // row gives 12 + 8 + 220 + 16 = 256.
    return int(weekdayRowHeight()) + 8 + rows * kCellHeight + std::max(0, rows - 1) * kGap;
}

QSize CalendarGrid::sizeHint() const
{
    return {300, restingHeight()};
}

QRectF CalendarGrid::cellRectAt(int index) const
{
    // Seven columns share the width less six gaps: 300 wide gives (300 − 24) / 7 ≈ 39.4 per
    // column.
    const qreal colWidth = (width() - 6.0 * kGap) / 7.0;
    const int row = index / 7;
    const int col = index % 7;
    return {col * (colWidth + kGap), weekdayRowHeight() + 8 + row * (kCellHeight + kGap), colWidth, qreal(kCellHeight)};
}

QRectF CalendarGrid::cellRect(const QDate& day) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i] == day) {
            return cellRectAt(i);
        }
    }
    // A null rectangle tells callers the day is not shown; paintEvent relies on it.
    return {};
}

int CalendarGrid::cellAt(const QPointF& pos) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        // Padding cells have no date, so they never hover or take clicks.
        if (m_cells[i] && cellRectAt(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void CalendarGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The weekday row stays put: only the month's cells come and go.
    const qreal colWidth = (width() - 6.0 * kGap) / 7.0;
    p.setFont(weekdayFont());
    p.setPen(Color::tertiaryStyle().resolve());
    for (int c = 0; c < m_weekdays.size(); ++c) {
        p.drawText(QRectF(c * (colWidth + kGap), 0, colWidth, weekdayRowHeight()), Qt::AlignCenter,
                   m_weekdays[c].toUpper());
    }
    paintMonth(p);
    // The ring stays hidden while a month change is under way.
    if (hasFocus() && m_keyboardFocus && m_leaving.isNull()) {
        const QRectF cell = cellRect(m_keyDay);
        if (!cell.isNull()) {
            vsp::paintFocusRing(p, cell.adjusted(-2, -2, 2, 2), 12);
        }
    }
}

void CalendarGrid::setKeyDay(const QDate& day)
{
    // A move that leaves the month is ignored, so the arrows stop at its edges: Up from the 3rd
    // keeps the ring on the 3rd.
    if (!day.isValid() || day.year() != m_month.year() || day.month() != m_month.month()) {
        return;
    }
    m_keyDay = day;
    setAccessibleName(QLocale().toString(day, QLocale::LongFormat));
    update();
}

void CalendarGrid::keyPressEvent(QKeyEvent* event)
{
    // Any modifier except the keypad's passes the key on, as does a grid whose key day has never
    // been set.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_keyDay.isValid()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_keyboardFocus = true;
    const QDate first(m_month.year(), m_month.month(), 1);
    switch (event->key()) {
    // Left and Right swap in right-to-left layouts so the ring follows the arrow on screen.
    case Qt::Key_Left: setKeyDay(m_keyDay.addDays(layoutDirection() == Qt::RightToLeft ? 1 : -1)); break;
    case Qt::Key_Right: setKeyDay(m_keyDay.addDays(layoutDirection() == Qt::RightToLeft ? -1 : 1)); break;
    case Qt::Key_Up: setKeyDay(m_keyDay.addDays(-7)); break;
    case Qt::Key_Down: setKeyDay(m_keyDay.addDays(7)); break;
    case Qt::Key_Home: setKeyDay(first); break;
    case Qt::Key_End: setKeyDay(first.addDays(first.daysInMonth() - 1)); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key picks the day once.
        if (!event->isAutoRepeat()) {
            Q_EMIT dayClicked(m_keyDay);
        }
        break;
    // Unhandled keys return without accepting, so parents still see them.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void CalendarGrid::focusInEvent(QFocusEvent* event)
{
    // A popup closing leaves the flag as it was; mouse and window activation hide the ring, while
    // any other reason shows it.
    if (event->reason() != Qt::PopupFocusReason) {
        m_keyboardFocus = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    }
    // The ring starts on the picked day, else today, else the month's first day.
    if (!m_keyDay.isValid()) {
        // Each setKeyDay ignores days outside the month, so the last valid call wins: the picked
        // day over today, today over the 1st.
        setKeyDay(QDate(m_month.year(), m_month.month(), 1));
        setKeyDay(m_today);
        if (m_selected) {
            setKeyDay(*m_selected);
        }
    }
    update();
    QWidget::focusInEvent(event);
}

void CalendarGrid::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CalendarGrid::paintMonth(QPainter& p) const
{
    if (m_leaving.isNull()) {
        paintCells(p);
        return;
    }
    // Clamping keeps opacity and scale within range.
    const qreal t = std::clamp(m_monthChange->value(), 0.0, 1.0);
    const qreal top = weekdayRowHeight() + 8;
    const QPointF oldPivot(width() / 2.0, (top + m_leavingHeight) / 2.0);
    const QPointF newPivot(width() / 2.0, (top + restingHeight()) / 2.0);
    // The old picture shrinks from 1 to 0.97 around its own centre as its opacity falls to 0.
    vsp::motion::paintPicture(p, m_leaving, QPointF(0, 0), 1.0 - 0.03 * t, oldPivot, 1.0 - t);
    p.save();
    // The new cells grow from 0.97 to 1 around the centre of their resting area while fading in.
    const qreal scale = 0.97 + 0.03 * t;
    p.translate(newPivot);
    p.scale(scale, scale);
    p.translate(-newPivot);
    p.setOpacity(t);
    paintCells(p);
    p.restore();
}

void CalendarGrid::paintCells(QPainter& p) const
{
    const QColor accent = Color::resolvedAccent().resolve();
    const QColor accentText = Color::resolvedAccentText().resolve();
    const QColor primary = Color::primaryStyle().resolve();
    // The picked day's number on the accent fill: the background colour reads on dark accents only (on a
    // light accent in the light appearance it would be near-white on yellow), so it takes whichever of
    // near-black and white contrasts with the fill.
    const QColor onAccent = vsp::textColorOn(accent);
    const QFont regular = vsp::fonts::system(13);
    const QFont bold = vsp::fonts::system(13, QFont::DemiBold);
    const qreal numberHeight = QFontMetricsF(regular).height();
    // Linear mix per RGBA channel: t = 0 gives a, and t = 1 gives b.
    const auto mix = [](const QColor& a, const QColor& b, qreal t) {
        return QColor::fromRgbF(
            float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    const qreal selectionIn = std::clamp(m_selection->value(), 0.0, 1.0);
    const qreal hoverIn = std::clamp(m_hover->value(), 0.0, 1.0);
    for (int i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i]) {
            continue;
        }
        const QDate day = *m_cells[i];
        const bool isToday = day == m_today;
        const int count = m_counts.value(day);
        // How far the picked look has come in: the new pick grows in as the old one gives way.
        const qreal sel = m_selected == day ? selectionIn : m_previousSelected == day ? 1.0 - selectionIn : 0.0;
        const qreal hover = i == m_hovered ? hoverIn : i == m_previousHovered ? 1.0 - hoverIn : 0.0;
        const auto rest = vsp::calendar::cellLook(isToday, false, count);
        const auto picked = vsp::calendar::cellLook(isToday, true, count);
        const QRectF r = cellRectAt(i);
        QPainterPath shape;
        shape.addRoundedRect(r, 10, 10);
        // Hover gives way to selection: full hover at half selection gives 0.06 × 0.5 = 0.03
        // opacity.
        if (hover * (1 - sel) > 0.001) {
            p.fillPath(shape, Color::primaryStyle().withOpacity(0.06 * hover * (1 - sel)).resolve());
        }
        if (sel > 0.001) {
            QColor fill = accent;
            fill.setAlphaF(float(accent.alphaF() * sel));
            p.fillPath(shape, fill);
        }
        if (rest.ring && sel < 0.999) {
            QColor ring = accent;
            // Today's ring fades out as the selection fill comes in.
            ring.setAlphaF(float(0.6 * (1 - sel)));
            p.setPen(QPen(ring, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 9.4, 9.4);
        }
        // The number, a 3 gap and the 5-high dot are centred together in the cell.
        const qreal top = r.center().y() - (numberHeight + 3 + 5) / 2;
        // Boldness cannot blend, so it switches at the halfway point.
        const bool boldNumber = sel >= 0.5 ? picked.boldNumber : rest.boldNumber;
        p.setFont(boldNumber ? bold : regular);
        // The number's colour blends from its resting colour toward the text colour on the accent
        // as the selection comes in.
        p.setPen(mix(rest.accentNumber ? accentText : primary, onAccent, sel));
        p.drawText(QRectF(r.left(), top, r.width(), numberHeight), Qt::AlignCenter, QString::number(day.day()));
        if (rest.dot && sel < 0.999) {
            QColor dot = accent;
            dot.setAlphaF(float(accent.alphaF() * (1 - sel)));
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QRectF(r.center().x() - 2.5, top + numberHeight + 3, 5, 5));
        }
    }
}

void CalendarGrid::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(cellAt(event->position()));
}

void CalendarGrid::leaveEvent(QEvent*)
{
    setHovered(-1);
}

void CalendarGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release counts, so a press elsewhere ending on a cell still picks it.
    const int at = event->button() == Qt::LeftButton ? cellAt(event->position()) : -1;
    if (at >= 0) {
        // The grid only reports the click; the pick shows once setSelected is called.
        Q_EMIT dayClicked(*m_cells[at]);
    }
}
