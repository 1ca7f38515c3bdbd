#pragma once

#include "Theme/Spring.h"
#include "Widgets/OpenWindow.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class CalendarDayDelegate;
class CalendarDayModel;
class CalendarGrid;
class GlassChipButton;
class JournalStore;
class QLabel;
class QLayout;
class QListView;
class QStackedWidget;
namespace vsp {
class GlassButton;
class TransitionOverlay;
} // namespace vsp

/// The month calendar shown in the list column while `JournalStore::showCalendar` is true: "Back to
/// list", the month's title, "Today" and the month buttons; the grid; then the picked day's entries,
/// or "Nothing written this day" (with "Write today's entry" on an empty today). Its state is the
/// store's `calendarMonth` and `selectedDate`; days are calendar days, so daylight-saving changes and
/// month ends never shift one.
class CalendarView final : public QWidget {
    Q_OBJECT

public:
    CalendarView(JournalStore& store, vsp::OpenWindowAction openWindow, QWidget* parent = nullptr);

    /// The month's whole title, before any elision.
    QString monthTitle() const { return m_monthTitle; }
    /// Whether the empty day ("Nothing written this day") shows in place of the list.
    bool showsEmptyDay() const;

    /// Follows a new day: today's ring, and "Write today's entry" on an empty today.
    void refreshDay();
    /// Moves the shown month by `months` (the day is clamped to the new month's length).
    void changeMonth(int months);
    void jumpToToday();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts: the month header, the picked day's title and count, and the day list
    // with its empty page.
    QLayout* buildHeader();
    QLayout* buildDayHeader();
    void buildDayPages();
    void refresh();
    void refreshColors();
    void refreshTitle();
    /// The day list's change of rows: the old rows fade out as the new ones fade in (spring 0.3).
    void fadeDayList();

    JournalStore& m_store;
    vsp::OpenWindowAction m_openWindow;
    vsp::GlassButton* m_back;
    QLabel* m_title;
    QString m_monthTitle;
    QString m_shortMonthTitle;
    GlassChipButton* m_today;
    vsp::GlassButton* m_previous;
    vsp::GlassButton* m_next;
    CalendarGrid* m_grid;
    QLabel* m_dayTitle;
    QLabel* m_dayCount;
    QStackedWidget* m_dayPages;
    QListView* m_dayList;
    CalendarDayModel* m_dayModel;
    CalendarDayDelegate* m_dayDelegate;
    QWidget* m_emptyDay;
    QLabel* m_emptyText;
    GlassChipButton* m_writeToday;
    /// The ids of the day's rows as last shown, and whether anything has been shown yet.
    QList<QUuid> m_shownIDs;
    /// The month and picked day of the last refresh: other navigation leaves the calendar as it is.
    double m_shownMonth = 0;
    std::optional<double> m_shownDay;
    bool m_refreshed = false;
    /// The spring the picked day moves with: "Today" moves it with the month's.
    vsp::Spring m_pickSpring{0.25, 1.0};
    QPointer<vsp::TransitionOverlay> m_dayTransition;
};
