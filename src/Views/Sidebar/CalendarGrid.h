#pragma once

#include "Theme/Spring.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace vsp {
class SpringValue;
} // namespace vsp

/// The month grid of the calendar: the weekday row from the locale's first weekday, then 4 to 6 rows of
/// day cells with a dot on days with entries, a ring on today and the accent fill on the picked day.
/// From the keyboard the grid is one Tab stop: the arrow keys move the focus ring a day or a week within
/// the month, Home and End to its first and last day, Space and Return pick the ringed day as a click
/// does; the accessible name is the ringed day's date.
class CalendarGrid final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarGrid(QWidget* parent = nullptr);

    static constexpr int kCellHeight = 44;
    static constexpr int kGap = 4;
    /// The spring of month changes, which the calendar's day list and "Today" share.
    static constexpr vsp::Spring kMonthSpring{0.3, 1.0};

    /// Shows the month containing `inMonth`. With `animate` (and animations on, the grid shown and another
    /// month shown before) the old month fades out shrinking to 0.97 as the new one fades in growing from
    /// 0.97, and the grid's height glides to the new number of rows (spring 0.3). The same month again
    /// changes nothing.
    void setMonth(const QDate& inMonth, Qt::DayOfWeek firstWeekday, bool animate = false);
    void setCounts(const QMap<QDate, int>& counts);
    void setToday(const QDate& today);
    /// Marks the picked day; with `animate` the accent fill moves over from the day picked before (with
    /// `spring`: 0.25 for a click on a day, 0.3 for "Today").
    void setSelected(const std::optional<QDate>& day, bool animate = false, vsp::Spring spring = {0.25, 1.0});
    /// Whether the old month is still fading out.
    bool isChangingMonth() const { return !m_leaving.isNull(); }
    /// Ends a month change at once, in its end state.
    void finishMonthChange();
    /// The height of the shown month's rows and the weekday row, which the grid takes at rest.
    int restingHeight() const;

    /// The cell rectangle of a day shown in the grid; null when the day is not in the month.
    QRectF cellRect(const QDate& day) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void dayClicked(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int cellAt(const QPointF& pos) const;
    QRectF cellRectAt(int index) const;
    qreal weekdayRowHeight() const;
    /// The day cells, the leaving month included while it fades (not the weekday row).
    void paintMonth(QPainter& p) const;
    void paintCells(QPainter& p) const;
    void setHovered(int index);
    /// Moves the keyboard's day, kept within the month shown.
    void setKeyDay(const QDate& day);

    QList<std::optional<QDate>> m_cells;
    QStringList m_weekdays;
    QDate m_month;
    Qt::DayOfWeek m_firstWeekday = Qt::Monday;
    QMap<QDate, int> m_counts;
    QDate m_today;
    std::optional<QDate> m_selected;
    std::optional<QDate> m_previousSelected;
    QDate m_keyDay;
    /// The focus came from the keyboard, not a click: the ring shows.
    bool m_keyboardFocus = false;
    int m_hovered = -1;
    int m_previousHovered = -1;
    /// The month shown before, as it looked when the change began, and the grid's height then.
    QPixmap m_leaving;
    int m_leavingHeight = 0;
    vsp::SpringValue* m_monthChange;
    vsp::SpringValue* m_hover;
    vsp::SpringValue* m_selection;
};
