/*
 * Builds and drives the sidebar's month calendar: a header with back, title, "Today" and month
 * arrows, a CalendarGrid, and a stacked area that shows either the picked day's entries in a list
 * or an empty-day page. All state lives in the JournalStore. Button clicks and grid clicks only
 * write to the store. The store's signals call refresh, which rereads the month and the picked day
 * and pushes them into the grid, the day header, the model and the page stack. An event filter on
 * the title, the empty-day icon, the list and its viewport handles refitting, painting, keyboard
 * activation, hover and clicks.
 */
#include "Views/Sidebar/CalendarView.h"

#include "Model/Dates.h"
#include "Model/JournalStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Fonts.h"
#include "Theme/Glass.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/SymbolIcons.h"
#include "Theme/TransitionOverlay.h"
#include "Theme/Transitions.h"
#include "Views/Sidebar/CalendarDayList.h"
#include "Views/Sidebar/CalendarDays.h"
#include "Views/Sidebar/CalendarGrid.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

using vsp::Color;

namespace {

// The title's starting point size, and the smallest it may step down to before refreshTitle
// switches to the short month title.
constexpr int kTitleSize = 18;
constexpr int kSmallestTitleSize = 14;

QFont titleFont(int size)
{
    return vsp::fonts::tracked(vsp::fonts::system(size, QFont::DemiBold), -0.3);
}

vsp::GlassButton* navButton(QWidget* parent, const QString& symbol, qreal size, const QString& label)
{
    auto* b = new vsp::GlassButton(parent);
    b->setSymbol(symbol, size);
    b->setSide(28);
    b->setAccessibleName(label);
    return b;
}

void setColor(QLabel* label, const Color& color)
{
    vsp::setThemeColor(label, QPalette::WindowText, color);
}

} // namespace

// Builds the header, the grid, the day header and the day pages in top-to-bottom order. It then
// subscribes to the store and runs one refresh, so the first paint already shows the store's month
// and day.
CalendarView::CalendarView(JournalStore& store, vsp::OpenWindowAction openWindow, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openWindow(std::move(openWindow)),
      m_back(navButton(this, QStringLiteral("list.bullet"), 12, tr("Back to list"))),
      m_title(new QLabel(this)),
      m_today(new GlassChipButton(this)),
      m_previous(navButton(this, QStringLiteral("chevron.left"), 11, tr("Previous month"))),
      m_next(navButton(this, QStringLiteral("chevron.right"), 11, tr("Next month"))),
      m_grid(new CalendarGrid(this)),
      m_dayTitle(new QLabel(this)),
      m_dayCount(new QLabel(this)),
      m_dayPages(new QStackedWidget(this)),
      m_dayList(new QListView(m_dayPages)),
      m_dayModel(new CalendarDayModel(this)),
      m_dayDelegate(new CalendarDayDelegate(store, m_dayList->viewport(), this)),
      m_emptyDay(new QWidget(m_dayPages)),
      m_emptyText(new QLabel(tr("Nothing written this day"), m_emptyDay)),
      m_writeToday(new GlassChipButton(m_emptyDay))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Children are found by name in tests.
    layout->addLayout(buildHeader());

    m_grid->setObjectName(QStringLiteral("calendarGrid"));
    // A grid click only moves the store's selected date; the view itself changes when the store's
    // signal comes back through refresh.
    connect(m_grid, &CalendarGrid::dayClicked, this,
            [this](const QDate& day) { m_store.setSelectedDate(vsp::startOfDay(day)); });
    auto* gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(16, 0, 16, 10);
    gridBox->addWidget(m_grid);
    layout->addLayout(gridBox);
    // The divider is painted between the grid and the day list.
    layout->addSpacing(1);

    layout->addLayout(buildDayHeader());
    buildDayPages();
    layout->addWidget(m_dayPages, 1);

    connect(&store, &JournalStore::entriesChanged, this, &CalendarView::refresh);
    // Navigation signals can fire for changes that leave this calendar alone. Refreshing only when
    // the month or picked day differs from the last refresh avoids needless fades and grid
    // animation.
    connect(&store, &JournalStore::navigationChanged, this, [this] {
        if (m_store.calendarMonth() != m_shownMonth || m_store.selectedDate() != m_shownDay) {
            refresh();
        }
    });
    // A change of selected entry alters neither rows nor pages, so only the list's viewport is
    // repainted.
    connect(&store, &JournalStore::selectedEntryIDChanged, m_dayList->viewport(), qOverload<>(&QWidget::update));
    refreshColors();
    // This first call runs while m_refreshed is still false, so nothing animates. Every later
    // refresh may animate.
    refresh();
}

QLayout* CalendarView::buildHeader()
{
    m_back->setObjectName(QStringLiteral("backToList"));
    m_title->setObjectName(QStringLiteral("monthTitle"));
    m_today->setObjectName(QStringLiteral("calendarToday"));
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_next->setObjectName(QStringLiteral("nextMonth"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 18, 18, 14);
    header->setSpacing(10);
    m_back->setToolTip(tr("Back to list"));
    header->addWidget(m_back);
    m_title->setTextFormat(Qt::PlainText);
    // Starts at the largest size; refreshTitle picks the size that fits once the label has a
    // width.
    m_title->setFont(titleFont(kTitleSize));
    // Long month names in narrow columns are cut rather than widening the column.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(40);
    // Lets eventFilter refit the title on every resize of the label.
    m_title->installEventFilter(this);
    header->addWidget(m_title, 1);
    m_today->setText(tr("Today"));
    m_today->setTextFont(vsp::fonts::system(11, QFont::Medium));
    m_today->setMetrics(12, 26);
    m_today->setShape(vsp::GlassShape::Capsule, 0);
    // The chip's text colour ignores the bool passed in and is resolved again each time the chip
    // asks.
    m_today->setForeground([](bool) { return Color::secondaryStyle().resolve(); });
    header->addWidget(m_today);
    auto* arrows = new QHBoxLayout;
    arrows->setSpacing(4);
    arrows->addWidget(m_previous);
    arrows->addWidget(m_next);
    header->addLayout(arrows);

    connect(m_back, &QAbstractButton::clicked, this, [this] { m_store.setShowCalendar(false); });
    connect(m_today, &QAbstractButton::clicked, this, &CalendarView::jumpToToday);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { changeMonth(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { changeMonth(1); });
    return header;
}

QLayout* CalendarView::buildDayHeader()
{
    m_dayTitle->setObjectName(QStringLiteral("dayTitle"));
    m_dayCount->setObjectName(QStringLiteral("dayCount"));
    auto* dayHeader = new QHBoxLayout;
    dayHeader->setContentsMargins(18, 14, 18, 6);
    m_dayTitle->setTextFormat(Qt::PlainText);
    m_dayTitle->setFont(vsp::fonts::system(12, QFont::DemiBold));
    m_dayTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dayHeader->addWidget(m_dayTitle, 1);
    m_dayCount->setFont(vsp::fonts::monospaced(11));
    dayHeader->addWidget(m_dayCount);
    return dayHeader;
}

// Page 0 of m_dayPages is the list page and page 1 is the empty day, in the order they are added
// at the end. refresh picks between them by these indexes.
void CalendarView::buildDayPages()
{
    m_dayList->setObjectName(QStringLiteral("dayList"));
    m_dayModel->setObjectName(QStringLiteral("dayModel"));
    m_dayDelegate->setObjectName(QStringLiteral("dayDelegate"));
    m_dayList->setModel(m_dayModel);
    m_dayList->setItemDelegate(m_dayDelegate);
    m_dayList->setFrameShape(QFrame::NoFrame);
    m_dayList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dayList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dayList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_dayList->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab reaches the day's entries; the arrow keys move the ring along them and Space or Return
    // opens the one it is on, as a click does. A click leaves the focus where it was.
    m_dayList->setFocusPolicy(Qt::TabFocus);
    m_dayList->setAccessibleName(tr("Entries of the day"));
    // The filter on the list handles Space, Return and Enter. The filter on its viewport handles
    // hover and clicks, since mouse events arrive at the viewport and not at the list.
    m_dayList->installEventFilter(this);
    m_dayList->setMouseTracking(true);
    m_dayList->viewport()->setAutoFillBackground(false);
    m_dayList->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_dayList->viewport()->installEventFilter(this);

    auto* empty = new QVBoxLayout(m_emptyDay);
    empty->setContentsMargins(0, 0, 0, 30);
    empty->setSpacing(12);
    empty->addStretch(1);
    auto* emptyIcon = new QWidget(m_emptyDay);
    emptyIcon->setObjectName(QStringLiteral("emptyDayIcon"));
    emptyIcon->setFixedSize(56, 56);
    // The icon widget has no painting of its own; eventFilter finds it by this object name and
    // draws it.
    emptyIcon->installEventFilter(this);
    empty->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText->setFont(vsp::fonts::system(12));
    m_emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyText);
    m_writeToday->setText(tr("Write today's entry"));
    m_writeToday->setSymbol(QStringLiteral("square.and.pencil"), 10);
    m_writeToday->setTextFont(vsp::fonts::system(11, QFont::Medium));
    m_writeToday->setMetrics(14, 30);
    m_writeToday->setShape(vsp::GlassShape::Capsule, 0);
    m_writeToday->setForeground([](bool) { return Color::resolvedAccentText().resolve(); });
    m_writeToday->setGlass([] { return vsp::Glass::regular().tinted(Color::resolvedAccent(0.16)).makeInteractive(); });
    m_writeToday->setObjectName(QStringLiteral("writeToday"));
    // The compose window is asked not to restore a draft. It only opens if an open-window action
    // was given.
    connect(m_writeToday, &QAbstractButton::clicked, this, [this] {
        m_store.setRestoreDraftOnCompose(false);
        if (m_openWindow) {
            m_openWindow(vsp::composeWindowID());
        }
    });
    empty->addWidget(m_writeToday, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    auto* listPage = new QWidget(m_dayPages);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 6, 0, 6);
    listLayout->addWidget(m_dayList);
    m_dayPages->addWidget(listPage);
    m_dayPages->addWidget(m_emptyDay);
}

bool CalendarView::showsEmptyDay() const
{
    return m_dayPages->currentWidget() == m_emptyDay;
}

void CalendarView::changeMonth(int months)
{
    // Goes through QDateTime so that addMonths keeps the day within the target month, for example
    // 31 January plus one month gives the last day of February. An invalid result leaves the
    // store's month as it is.
    const QDateTime moved = vsp::toDateTime(m_store.calendarMonth()).addMonths(months);
    if (moved.isValid()) {
        m_store.setCalendarMonth(vsp::fromDateTime(moved));
    }
}

// The "Today" spring is set only while showCalendarToday runs, so the refresh it causes moves the
// picked day with the month's spring. Afterwards the default pick spring is set back.
void CalendarView::jumpToToday()
{
    m_pickSpring = CalendarGrid::kMonthSpring;
    m_store.showCalendarToday();
    m_pickSpring = vsp::Spring{0.25, 1.0};
}

void CalendarView::refreshDay()
{
    refresh();
}

// Records the shown month and day first, so the navigationChanged check sees them as shown even if
// a later step sends another signal.
void CalendarView::refresh()
{
    m_shownMonth = m_store.calendarMonth();
    m_shownDay = m_store.selectedDate();
    const QDate month = vsp::localDate(m_store.calendarMonth());
    const QDate today = m_store.today();
    // What the calendar first shows stands still; later changes move, where motion is on.
    const bool animate = m_refreshed && isVisible();
    m_monthTitle = vsp::calendar::monthTitle(month, locale());
    m_shortMonthTitle = vsp::calendar::shortMonthTitle(month, locale());
    refreshTitle();
    m_grid->setMonth(month, locale().firstDayOfWeek(), animate);
    m_grid->setCounts(m_store.entryDayCounts(m_store.calendarMonth()));
    m_grid->setToday(today);
    const std::optional<double> picked = m_store.selectedDate();
    m_grid->setSelected(picked ? std::optional<QDate>(vsp::localDate(*picked)) : std::nullopt, animate, m_pickSpring);

    // With no picked date, the day area describes today.
    const QDate day = picked ? vsp::localDate(*picked) : today;
    const QList<JournalEntry> entries = m_store.entriesOn(vsp::startOfDay(day));
    QList<QUuid> ids;
    ids.reserve(entries.size());
    for (const JournalEntry& e : entries) {
        ids.append(e.id);
    }
    // Fades only when the set or order of entry ids changes. The same entries with edited content
    // swap in at once.
    if (animate && ids != m_shownIDs && vsp::animationsEnabled()) {
        fadeDayList();
    }
    m_shownIDs = ids;
    m_refreshed = true;
    m_dayTitle->setText(vsp::calendar::dayTitle(day, locale()));
    // An empty day shows no count rather than "0".
    m_dayCount->setText(entries.isEmpty() ? QString() : QString::number(entries.size()));
    m_dayModel->setEntries(entries);
    m_dayDelegate->keepOnly(ids);
    m_dayPages->setCurrentIndex(entries.isEmpty() ? 1 : 0);
    // The compose button only makes sense on an empty today. An empty past or future day shows
    // just the empty text.
    m_writeToday->setVisible(entries.isEmpty() && day == today);
}

void CalendarView::fadeDayList()
{
    // The day's rows, as seen now (a fade under way included), give way to the new ones, which are
    // pictured once laid out. The pictures are top-aligned, so the list may shrink or grow at its lower
    // edge meanwhile, as it does while the grid glides to another month's height.
    QPixmap from;
    // A fade already under way is grabbed as it looks now and finished, so the new fade starts
    // from what is on screen and the two never overlap. m_dayTransition is a QPointer, so it is
    // null once an earlier overlay has gone.
    if (m_dayTransition) {
        from = m_dayTransition->grab();
        m_dayTransition->finish();
    } else {
        from = vsp::TransitionOverlay::translucentSnapshot(m_dayPages);
    }
    auto* overlay = new vsp::TransitionOverlay(
        m_dayPages, from, CalendarGrid::kMonthSpring,
        [this](QPainter& p, qreal t, const QPixmap& oldLook, const QPixmap& newLook) {
            // The background is filled first so the two translucent snapshots blend over the
            // view's colour rather than over whatever lies beneath. At t = 0.5 each picture is
            // drawn at half opacity.
            p.fillRect(QRect(QPoint(0, 0), m_dayPages->size()), Color::vspBackground().resolve());
            p.setOpacity(1 - t);
            p.drawPixmap(0, 0, oldLook);
            p.setOpacity(t);
            p.drawPixmap(0, 0, newLook);
        });
    overlay->setKeepsOnResize(true);
    m_dayTransition = overlay;
    // The new look is captured only after the new rows are laid out, through the callback.
    overlay->start([this] { return vsp::TransitionOverlay::translucentSnapshot(m_dayPages); });
}

void CalendarView::refreshColors()
{
    setColor(m_title, Color::primaryStyle());
    setColor(m_dayTitle, Color::secondaryStyle());
    setColor(m_dayCount, Color::tertiaryStyle());
    setColor(m_emptyText, Color::secondaryStyle());
}

// Example: if the full title fits at no size from 18 down to 14 but the short one fits at 16, the
// short title is shown at 16 with the full title as its tooltip. If neither fits even at 14, the
// short title at 14 is shown anyway. The tooltip is empty only when the full title is shown.
void CalendarView::refreshTitle()
{
    // A long month name in a narrow column first steps down a few points, then takes the abbreviated
    // month ("Sep 2026"): the title is never cut to an ellipsis, down to the list column's minimum width.
    const auto fits = [this](const QString& text, const QFont& font) {
        return QFontMetricsF(font).horizontalAdvance(text) <= m_title->width();
    };
    QString text = m_shortMonthTitle;
    QFont font = titleFont(kSmallestTitleSize);
    bool found = false;
    // The outer loop goes on after a match, but the inner loop's !found test stops any later
    // candidate from replacing it. The full title is therefore always tried first at every size.
    for (const QString& candidate : {m_monthTitle, m_shortMonthTitle}) {
        for (int size = kTitleSize; size >= kSmallestTitleSize && !found; --size) {
            if (fits(candidate, titleFont(size))) {
                text = candidate;
                font = titleFont(size);
                found = true;
            }
        }
    }
    m_title->setFont(font);
    m_title->setText(text);
    m_title->setToolTip(text == m_monthTitle ? QString() : m_monthTitle);
}

bool CalendarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::Resize) {
        refreshTitle();
    }
    // Returning true stops the widget's own paint: the glass circle and the symbol are all there
    // is to draw.
    if (watched->objectName() == QLatin1String("emptyDayIcon") && event->type() == QEvent::Paint) {
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        p.setRenderHint(QPainter::Antialiasing);
        vsp::paintGlass(p, QRectF(w->rect()), vsp::Glass::regular(), vsp::GlassShape::Circle, 0);
        vsp::symbols::paint(p, u"calendar.day.timeline.left", QRectF(w->rect()).adjusted(15, 15, -15, -15),
                            Color::tertiaryStyle().resolve());
        return true;
    }
    if (watched == m_dayList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool activation =
            key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad-origin Return or Enter counts as unmodified; any other modifier lets the key
        // through. With no current row, the first row opens. Auto-repeats are consumed without
        // reopening, so holding the key opens the entry once.
        if (activation && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_dayModel->rowCount() > 0) {
            const QModelIndex current = m_dayList->currentIndex();
            if (!key->isAutoRepeat()) {
                m_store.setSelectedEntryID(m_dayModel->entryAt(current.isValid() ? current.row() : 0).id);
            }
            return true;
        }
    }
    if (watched == m_dayList->viewport()) {
        // Leaving the viewport clears the hover (-1), so no row stays lit after the pointer goes.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
            const QModelIndex at = event->type() == QEvent::Leave
                                       ? QModelIndex()
                                       : m_dayList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            m_dayDelegate->setHoveredRow(at.isValid() ? at.row() : -1);
            m_dayList->viewport()->update();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QModelIndex at = m_dayList->indexAt(me->position().toPoint());
            // Only a left release on a row selects its entry and is consumed. Other releases go on
            // to the list's own handling.
            if (me->button() == Qt::LeftButton && at.isValid()) {
                m_store.setSelectedEntryID(m_dayModel->entryAt(at.row()).id);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Color::vspBackground().resolve());
    // The grid box has a 10-pixel bottom margin, and the layout adds 1 pixel of spacing below it.
    // bottom() is the grid's last pixel row, so +11 lands the divider on that spacing row.
    const int y = m_grid->geometry().bottom() + 11;
    p.fillRect(QRectF(16, y, width() - 32, 1), Color::vspBorder().resolve());
}
