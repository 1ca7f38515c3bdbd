/*
 * Draws and drives the sidebar's navigation rows. SidebarRow is one row widget with animated
 * hover, selection and a rolling count. SidebarRowList draws a whole group of rows in one widget,
 * with gliding insertions and removals. SidebarCaption is a small heading. Both row kinds share
 * SidebarRow's static painters: paintChrome draws the highlight shape, and contentLayout measures
 * the icon, title and count, which paintLead and paintCount then draw. A row at rest takes its
 * content from SidebarRowPictures, which keeps pictures of the lead and the count in caches keyed
 * by everything that affects their pixels. Only rows whose colours are mid-animation are drawn
 * afresh.
 */
#include "Views/Sidebar/SidebarRows.h"

#include "Theme/FocusRing.h"
#include "Theme/Fonts.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/SymbolIcons.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

using vsp::Color;

namespace {

// Horizontal insets of a row: the outer one places the highlight inside the row, the inner one
// places the content inside the highlight. kIconFrame is the width kept for the symbol, emoji or
// dot, and kSpacing is the gap after it and before the count.
constexpr qreal kOuterPadding = 8;
constexpr qreal kInnerPadding = 10;
constexpr qreal kIconFrame = 18;
constexpr qreal kSpacing = 10;

QFont captionFont()
{
    return vsp::fonts::tracked(vsp::fonts::system(10, QFont::DemiBold), 1.4);
}

/// The transparent picture of `size` (device-independent pixels) kept in `cache` under `key`, drawn by
/// `paint` when not kept (cost in KiB).
template <typename Key>
QPixmap keptPicture(QCache<Key, QPixmap>& cache, const Key& key, const QSize& size, qreal dpr,
                    const std::function<void(QPainter&)>& paint)
{
    if (const QPixmap* kept = cache.object(key)) {
        return *kept;
    }
    QImage image((QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paint(p);
    }
    auto* picture = new QPixmap(QPixmap::fromImage(std::move(image)));
    const QPixmap result = *picture;
    cache.insert(key, picture, std::max(1, int(qint64(size.width()) * size.height() * 4 * dpr * dpr / 1024)));
    return result;
}

} // namespace

// Hover, selection and count roll are each spring values from 0 to 1, and each step repaints the
// row. The roll starts at 1, meaning no roll under way.
SidebarRow::SidebarRow(Kind kind, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_hover(new vsp::SpringValue(0, vsp::Spring{0.15, 1.0}, this)),
      m_selection(new vsp::SpringValue(0, vsp::Spring{0.25, 1.0}, this)),
      m_roll(new vsp::SpringValue(1, vsp::Spring{0.4, 1.0}, this))
{
    // One of a group of which one shows: a screen reader reads the shown one as checked.
    setProperty("accessibleRole", int(QAccessible::RadioButton));
    setProperty("accessibleChecked", false);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kind == Kind::Section ? 30 : 28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_hover, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_selection, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_roll, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    // The ring hugs the highlight, which sits inside the row's side padding.
    vsp::makeKeyboardControl(
        this, [this] { Q_EMIT clicked(); }, 10, QMarginsF(2 - kOuterPadding, 1, 2 - kOuterPadding, 1));
}

// Up and Down move focus to the neighbouring visible, enabled sibling row by its position on
// screen, not by creation order. At the first or last row the key is still accepted, so focus
// stays put rather than leaving the group. Keys with modifiers other than the keypad go on to
// QWidget.
void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    const bool up = event->key() == Qt::Key_Up;
    if ((!up && event->key() != Qt::Key_Down) || !parentWidget()
        || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The rows beside this one, top to bottom as they stand on screen.
    QList<SidebarRow*> rows = parentWidget()->findChildren<SidebarRow*>(Qt::FindDirectChildrenOnly);
    rows.removeIf([](const SidebarRow* row) { return !row->isVisible() || !row->isEnabled(); });
    std::sort(rows.begin(), rows.end(), [](const SidebarRow* a, const SidebarRow* b) { return a->y() < b->y(); });
    const qsizetype at = rows.indexOf(this) + (up ? -1 : 1);
    if (at >= 0 && at < rows.size()) {
        rows[at]->setFocus(up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    event->accept();
}

void SidebarRow::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SidebarRow::setDotColor(std::function<QColor()> color)
{
    m_dotColor = std::move(color);
    update();
}

void SidebarRow::setTitle(const QString& title)
{
    if (m_title != title) {
        m_title = title;
        setAccessibleName(title);
        update();
    }
}

// Example: a section going from 3 to 4 while visible rolls 3 out and 4 in. Going from -1 (no
// count) to 4 or from 4 to -1 shows the change at once. Tag and mood rows never roll.
void SidebarRow::setCount(int count)
{
    if (m_count == count) {
        return;
    }
    // Only a number replacing a number rolls; one that appears or goes does so at once.
    const bool roll = m_kind == Kind::Section && m_count >= 0 && count >= 0 && isVisible() && vsp::animationsEnabled();
    m_previousCount = roll ? m_count : -1;
    m_count = count;
    if (roll) {
        m_roll->setValue(0.0);
        m_roll->animateTo(1.0);
    } else {
        m_roll->setValue(1.0);
    }
    update();
}

bool SidebarRow::isCountRolling() const
{
    return m_roll->isMoving();
}

void SidebarRow::setSelected(bool selected)
{
    if (m_selected == selected) {
        return;
    }
    m_selected = selected;
    // A hidden row jumps to its end state so it does not animate when it is next shown.
    if (isVisible()) {
        m_selection->animateTo(selected ? 1.0 : 0.0);
    } else {
        m_selection->setValue(selected ? 1.0 : 0.0);
    }
    update();
    setProperty("accessibleChecked", selected);
    // Only the checked flag is reported as changed; the new value is read from the
    // accessibleChecked property set above.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize SidebarRow::sizeHint() const
{
    return {200, height()};
}

// Gathers the row's state into a Look. The previous count and roll are passed only while the roll
// spring moves, so a finished roll reads as a resting row.
void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Look look;
    look.kind = m_kind;
    look.symbol = m_symbol;
    look.dot = m_dotColor ? m_dotColor() : QColor();
    look.title = m_title;
    look.count = m_count;
    look.selected = m_selected;
    look.selection = m_selection->value();
    look.hover = m_hover->value();
    if (m_roll->isMoving()) {
        look.previousCount = m_previousCount;
        look.roll = m_roll->value();
    }
    // A row at rest has its chrome painted live, so the hover fade still shows, and its content
    // blitted from cached pictures. One mid-selection or mid-roll row is painted in full instead.
    const bool resting = (look.selection == 0 || look.selection == 1) && look.previousCount < 0;
    if (!resting) {
        paintRow(p, QRectF(rect()), look);
        return;
    }
    paintChrome(p, QRectF(rect()), look);
    if (!m_pictures) {
        m_pictures = std::make_unique<SidebarRowPictures>(256);
    }
    m_pictures->paint(p, rect(), look, devicePixelRatioF());
}

void SidebarRow::paintRow(QPainter& p, const QRectF& rect, const Look& look)
{
    paintChrome(p, rect, look);
    paintContent(p, rect, look);
}

void SidebarRow::paintChrome(QPainter& p, const QRectF& rect, const Look& look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chrome = rect.adjusted(kOuterPadding, 0, -kOuterPadding, 0);
    const qreal sel = look.selection;
    // Hover fades out as selection comes in, so the two fills never stack at full strength on a
    // selected row.
    const qreal hover = look.hover * (1.0 - sel);
    QPainterPath shape;
    shape.addRoundedRect(chrome, 8, 8);
    if (sel > 0.001) {
        const Color fill =
            look.kind == Kind::Tag ? Color::primaryStyle().withOpacity(0.10) : Color::resolvedAccent(0.13);
        p.fillPath(shape, fill.withOpacity(sel).resolve());
    }
    if (hover > 0.001) {
        const double alpha = look.kind == Kind::Section ? 0.06 : 0.05;
        p.fillPath(shape, Color::primaryStyle().withOpacity(alpha * hover).resolve());
    }
    p.restore();
}

// Example: in a 200-wide row the highlight spans 8 to 192 and the content 18 to 182. The title
// starts at 18+18+10 = 46 with 146 of width. A count 14 wide takes 14+10 more, leaving 122.
SidebarRow::ContentLayout SidebarRow::contentLayout(const QRectF& rect, const Look& look)
{
    ContentLayout layout;
    layout.chrome = rect.adjusted(kOuterPadding, 0, -kOuterPadding, 0);
    layout.content = layout.chrome.adjusted(kInnerPadding, 0, -kInnerPadding, 0);
    if (look.count >= 0) {
        layout.countText = QString::number(look.count);
        layout.countFont =
            look.kind == Kind::Section ? vsp::fonts::monospaced(10, QFont::Medium) : vsp::fonts::monospaced(11);
    }
    layout.countWidth = layout.countText.isEmpty() ? 0 : vsp::fonts::advance(layout.countFont, layout.countText);
    const qreal sel = std::clamp(look.selection, 0.0, 1.0);
    layout.titleFont =
        vsp::fonts::system(look.kind == Kind::Section ? 13 : 12, sel >= 0.5 ? QFont::Medium : QFont::Normal);
    const QRectF& content = layout.content;
    layout.titleRect =
        QRectF(content.left() + kIconFrame + kSpacing, content.top(),
               content.width() - kIconFrame - kSpacing - (layout.countWidth > 0 ? layout.countWidth + kSpacing : 0),
               content.height());
    layout.shownTitle = vsp::fonts::elidedRight(layout.titleFont, look.title, layout.titleRect.width());
    // As elidedRight tells a title that fits without shaping it.
    layout.titleWhole = !look.title.contains(QChar(0x9c))
                        && vsp::fonts::advance(layout.titleFont, look.title) <= layout.titleRect.width() - 1.0 / 32;
    return layout;
}

void SidebarRow::paintContent(QPainter& p, const QRectF& rect, const Look& look)
{
    const ContentLayout layout = contentLayout(rect, look);
    paintLead(p, layout, look);
    paintCount(p, layout, look);
}

void SidebarRow::paintLead(QPainter& p, const ContentLayout& layout, const Look& look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& content = layout.content;
    const QRectF icon(content.left(), content.top(), kIconFrame, content.height());
    const QColor secondary = Color::secondaryStyle().resolve();
    const QColor primary = Color::primaryStyle().resolve();
    // The symbol's and the title's colours come and go with the highlight; the weight turns half-way.
    const qreal sel = std::clamp(look.selection, 0.0, 1.0);
    switch (look.kind) {
    case Kind::Section: {
        const QColor c = vsp::mixed(secondary, Color::resolvedAccentText().resolve(), sel);
        const qreal side = 13;
        vsp::symbols::paint(p, look.symbol,
                            QRectF(icon.center().x() - side / 2, icon.center().y() - side / 2, side, side), c);
        break;
    }
    case Kind::Mood:
        p.setFont(vsp::fonts::system(13));
        p.setPen(primary);
        p.drawText(icon, Qt::AlignCenter | Qt::TextSingleLine, look.emoji);
        break;
    case Kind::Tag:
        p.setPen(Qt::NoPen);
        p.setBrush(look.dot.isValid() ? look.dot : secondary);
        p.drawEllipse(QRectF(icon.center().x() - 4, icon.center().y() - 4, 8, 8));
        break;
    }
    // User text (mood labels, tag names) is drawn as it is: plain text, never markup.
    p.setFont(layout.titleFont);
    p.setPen(vsp::mixed(secondary, primary, sel));
    p.drawText(layout.titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.shownTitle);
    p.restore();
}

void SidebarRow::paintCount(QPainter& p, const ContentLayout& layout, const Look& look)
{
    if (layout.countText.isEmpty()) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& content = layout.content;
    const QFont& countFont = layout.countFont;
    const qreal countWidth = layout.countWidth;
    p.setFont(countFont);
    p.setPen(Color::tertiaryStyle().resolve());
    const QRectF countRect(content.right() - countWidth, content.top(), countWidth, content.height());
    // Example at roll 0.5: the old number is drawn at half opacity raised by 0.3 of a line, and
    // the new one at half opacity lowered by 0.3 of a line. The clip to the highlight hides the
    // parts that travel past its edges.
    if (look.previousCount >= 0 && look.roll < 1.0) {
        // The numbers travel half a line and are clipped to the row, so they roll rather than slide.
        const qreal travel = QFontMetricsF(countFont).height() * 0.6;
        const qreal t = std::clamp(look.roll, 0.0, 1.0);
        const QString before = QString::number(look.previousCount);
        const qreal beforeWidth = vsp::fonts::advance(countFont, before);
        p.setClipRect(layout.chrome);
        p.setOpacity(1.0 - t);
        p.drawText(QRectF(content.right() - beforeWidth, content.top() - t * travel, beforeWidth, content.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, before);
        p.setOpacity(t);
        p.drawText(countRect.translated(0, (1.0 - t) * travel), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   layout.countText);
    } else {
        p.drawText(countRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, layout.countText);
    }
    p.restore();
}

void SidebarRow::enterEvent(QEnterEvent*)
{
    m_hover->animateTo(1.0);
}

// Leaving cancels a press, so releasing the button outside the row after coming back is not a
// click.
void SidebarRow::leaveEvent(QEvent*)
{
    m_hover->animateTo(0.0);
    m_pressed = false;
}

void SidebarRow::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SidebarRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release inside the row. A press that strays out and
    // back in is cancelled by leaveEvent.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        Q_EMIT clicked();
    }
}

void SidebarRowPictures::paint(QPainter& p, const QRect& rect, const SidebarRow::Look& shown, qreal dpr)
{
    // Pictures are of rows at rest: highlighted or not.
    SidebarRow::Look look = shown;
    // Selection is rounded to 0 or 1 because only resting states are cached. Callers paint
    // mid-selection rows through paintContent instead.
    look.selection = shown.selection >= 0.5 ? 1.0 : 0.0;
    const SidebarRow::ContentLayout layout =
        SidebarRow::contentLayout(QRectF(QPointF(0, 0), QSizeF(rect.size())), look);
    // Everything the pixels depend on; the theme enters through the colours it resolves to. A title
    // that shows whole does not depend on the room the number leaves it.
    const bool section = look.kind == SidebarRow::Kind::Section;
    // The title width enters the key only when the title is elided, where the cut point depends on
    // it. The symbol and accent colour enter only for sections, the only kind that draws them.
    const LeadKey leadKey{look.kind,
                          section ? look.symbol : QString(),
                          look.emoji,
                          look.dot.rgba(),
                          layout.shownTitle,
                          layout.titleWhole ? 0.0 : layout.titleRect.width(),
                          look.selection > 0.5,
                          rect.size(),
                          dpr,
                          Color::primaryStyle().resolve().rgba(),
                          Color::secondaryStyle().resolve().rgba(),
                          section ? Color::resolvedAccentText().resolve().rgba() : QRgb(0)};
    p.drawPixmap(rect.topLeft(), keptPicture(m_lead, leadKey, rect.size(), dpr,
                                             [&](QPainter& painter) { SidebarRow::paintLead(painter, layout, look); }));
    if (layout.countText.isEmpty()) {
        return;
    }
    // The number's picture starts a whole pixel left of it (at the row's edge where pixels are not whole
    // ones of the screen), so its glyphs land on the pixels they would in the row; numbers repeat from
    // row to row and are drawn once.
    const int from = dpr == std::round(dpr) ? int(std::floor(layout.content.right() - layout.countWidth)) - 2 : 0;
    const QSize countSize(rect.width() - from, rect.height());
    const CountKey countKey{
        look.kind, layout.countText, rect.size(), from, dpr, Color::tertiaryStyle().resolve().rgba()};
    p.drawPixmap(rect.topLeft() + QPoint(from, 0),
                 keptPicture(m_count, countKey, countSize, dpr, [&](QPainter& painter) {
                     painter.translate(-from, 0);
                     SidebarRow::paintCount(painter, layout, look);
                 }));
}

SidebarCaption::SidebarCaption(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    // The text rect leaves the last 2 pixels free, and the ceil keeps the font's full height
    // inside the rest.
    setFixedHeight(int(std::ceil(QFontMetricsF(captionFont()).height())) + 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SidebarCaption::sizeHint() const
{
    return {200, height()};
}

void SidebarCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(captionFont());
    p.setPen(Color::tertiaryStyle().resolve());
    p.drawText(QRectF(rect()).adjusted(14, 0, -14, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

// The selection spring starts at 1, meaning no selection change is in progress. The row-change
// spring also starts at 1, meaning no rows are moving. The widget takes focus only once it has
// items, which setItems decides.
SidebarRowList::SidebarRowList(SidebarRow::Kind kind, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_hover(new vsp::SpringValue(0, vsp::Spring{0.15, 1.0}, this)),
      m_selection(new vsp::SpringValue(1, vsp::Spring{0.25, 1.0}, this)),
      m_rowChange(new vsp::SpringValue(1, vsp::Spring{0.3, 1.0}, this))
{
    // Named by the ringed row, which the arrow keys move, or before there is one by its group: a list
    // to a screen reader.
    setProperty("accessibleRole", int(QAccessible::List));
    setAccessibleName(groupName());
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(m_rowChange, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_rowChange, &vsp::SpringValue::arrived, this, &SidebarRowList::finishRowChange);
    connect(m_hover, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_selection, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    setFocusPolicy(Qt::NoFocus);
}

QString SidebarRowList::groupName() const
{
    switch (m_kind) {
    case SidebarRow::Kind::Mood: return tr("Moods");
    case SidebarRow::Kind::Tag: return tr("Tags");
    case SidebarRow::Kind::Section: break;
    }
    return tr("Sections");
}

// Any earlier row change is finished first, so a new change always starts from settled rows. The
// keyboard row is clamped to the new count, or cleared when the list empties.
void SidebarRowList::setItems(const QList<Item>& items, bool animate)
{
    if (items == m_items) {
        return;
    }
    finishRowChange();
    // One Tab stop while there are rows to reach; the keyboard's row stays in the list.
    setFocusPolicy(items.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (m_keyRow >= 0) {
        m_keyRow = items.isEmpty() ? -1 : std::min<int>(m_keyRow, int(items.size()) - 1);
        setAccessibleName(m_keyRow >= 0 ? items[m_keyRow].title : groupName());
    }
    // m_placeBefore gives each new row its old index, or -1 for a row that is new. m_leaving keeps
    // each removed row with its old place so it can fade there. Rows are matched by value; if an
    // old value appears twice, the later index wins in the hash.
    if (animate && vsp::animationsEnabled() && isVisible()) {
        QHash<QString, int> before;
        for (int i = 0; i < m_items.size(); ++i) {
            before.insert(m_items[i].value, i);
        }
        QSet<QString> staying;
        m_placeBefore.clear();
        for (const Item& item : items) {
            m_placeBefore.append(before.value(item.value, -1));
            staying.insert(item.value);
        }
        for (int i = 0; i < m_items.size(); ++i) {
            if (!staying.contains(m_items[i].value)) {
                m_leaving.append({m_items[i], i});
            }
        }
        m_rowChange->setValue(0);
        m_rowChange->animateTo(1);
    }
    const qsizetype rowsBefore = m_items.size();
    m_items = items;
    if (m_hovered >= m_items.size()) {
        m_hovered = -1;
    }
    if (m_previousHovered >= m_items.size()) {
        m_previousHovered = -1;
    }
    // Rows leaving at the end keep their room until they have gone.
    const qsizetype rows = isChangingRows() ? std::max(rowsBefore, m_items.size()) : m_items.size();
    setFixedHeight(int(rows) * (kRowHeight + kRowSpacing) - (rows == 0 ? 0 : kRowSpacing));
    update();
}

bool SidebarRowList::isChangingRows() const
{
    return m_rowChange->isMoving();
}

// Runs when the row-change spring arrives and at the start of each setItems. It resizes and emits
// rowsSettled only if there was a change to end, so repeated calls are harmless.
void SidebarRowList::finishRowChange()
{
    const bool changing = !m_placeBefore.isEmpty() || !m_leaving.isEmpty();
    m_placeBefore.clear();
    m_leaving.clear();
    m_rowChange->setValue(1);
    if (changing) {
        setFixedHeight(int(m_items.size()) * (kRowHeight + kRowSpacing) - (m_items.isEmpty() ? 0 : kRowSpacing));
        update();
        Q_EMIT rowsSettled();
    }
}

void SidebarRowList::setSelectedValue(const std::optional<QString>& value)
{
    if (m_selected == value) {
        return;
    }
    // The old value is kept so paintEvent can fade its highlight out (1 − value) while the new one
    // fades in.
    m_previousSelected = std::exchange(m_selected, value);
    // The new row's highlight glides in as the old one's fades.
    if (isVisible()) {
        m_selection->setValue(0);
        m_selection->animateTo(1);
    } else {
        m_selection->setValue(1);
    }
    update();
}

int SidebarRowList::selectedIndex() const
{
    return indexOf(m_selected);
}

int SidebarRowList::indexOf(const std::optional<QString>& value) const
{
    if (!value) {
        return -1;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value == *value) {
            return i;
        }
    }
    return -1;
}

QRect SidebarRowList::rowRect(int index) const
{
    return {0, index * (kRowHeight + kRowSpacing), width(), kRowHeight};
}

// Integer division picks the candidate row, and the rowRect check rejects points in the spacing
// gap below it. Example: with pitch p, y = p - 1 lies in row 0's gap and returns -1.
int SidebarRowList::indexAt(const QPoint& pos) const
{
    const int index = pos.y() / (kRowHeight + kRowSpacing);
    return index >= 0 && index < m_items.size() && rowRect(index).contains(pos) ? index : -1;
}

QSize SidebarRowList::sizeHint() const
{
    return {200, height()};
}

void SidebarRowList::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const int selected = selectedIndex();
    const int previous = m_selection->isMoving() ? indexOf(m_previousSelected) : -1;
    const bool changing = isChangingRows();
    const qreal t = changing ? std::clamp(m_rowChange->value(), 0.0, 1.0) : 1.0;
    constexpr int pitch = kRowHeight + kRowSpacing;
    // Moving rows may be drawn some rows away from their places: look that much further.
    const int reach = changing ? int(m_leaving.size()) + 1 + int(std::abs(m_items.size() - m_placeBefore.size())) : 0;
    const int first = std::max(0, event->rect().top() / pitch - reach);
    const int last = std::min(int(m_items.size()) - 1, event->rect().bottom() / pitch + reach);
    const auto restingLook = [this](const Item& item) {
        SidebarRow::Look look;
        look.kind = m_kind;
        look.emoji = item.value;
        look.dot = m_kind == SidebarRow::Kind::Tag && m_dotColor ? m_dotColor(item.value) : QColor();
        look.title = item.title;
        look.count = item.count;
        return look;
    };
    if (changing) {
        // Leaving rows fade out at their old places. They are drawn before the staying rows, which
        // paint over them.
        for (const auto& [item, place] : std::as_const(m_leaving)) {
            const SidebarRow::Look look = restingLook(item);
            p.setOpacity(1.0 - t);
            const QRect r = rowRect(place);
            SidebarRow::paintChrome(p, QRectF(r), look);
            m_pictures.paint(p, r, look, devicePixelRatioF());
        }
    }
    for (int i = first; i <= last; ++i) {
        // A row glides from its old place to its new one; a new row fades in at its place.
        const int before = changing && i < m_placeBefore.size() ? m_placeBefore[i] : i;
        // Example: a row moving from index 3 to 1 at t = 0.25 is drawn 2·pitch·0.75 = 1.5 pitches
        // below its new slot. A new row (before = -1) stays in place and fades in with opacity t.
        const qreal dy = before >= 0 ? (before - i) * pitch * (1.0 - t) : 0.0;
        p.setOpacity(before >= 0 ? 1.0 : t);
        SidebarRow::Look look = restingLook(m_items[i]);
        look.selected = i == selected;
        look.selection = i == selected ? m_selection->value() : i == previous ? 1.0 - m_selection->value() : 0;
        look.hover = i == m_hovered ? m_hover->value() : i == m_previousHovered ? 1.0 - m_hover->value() : 0;
        const QRect r = rowRect(i).translated(0, int(std::lround(dy)));
        SidebarRow::paintChrome(p, QRectF(r), look);
        if (look.selection > 0.001 && look.selection < 0.999) {
            // Its colours are on their way: drawn afresh rather than kept (two rows at most).
            SidebarRow::paintContent(p, QRectF(r), look);
        } else {
            m_pictures.paint(p, r, look, devicePixelRatioF());
        }
    }
    // The ring shows only while the list has focus that came from the keyboard (see focusInEvent),
    // and only on a valid row.
    if (hasFocus() && m_keyboardFocus && m_keyRow >= 0 && m_keyRow < m_items.size()) {
        p.setOpacity(1);
        vsp::paintFocusRing(p, QRectF(rowRect(m_keyRow)).adjusted(kOuterPadding - 2, -1, 2 - kOuterPadding, 1), 10);
    }
}

void SidebarRowList::mouseMoveEvent(QMouseEvent* event)
{
    const int at = indexAt(event->position().toPoint());
    if (at != m_hovered) {
        // The row left is repainted explicitly, since its fading hover no longer matches
        // m_hovered.
        if (m_hovered >= 0) {
            update(rowRect(m_hovered));
        }
        // The row left fades out as the one entered fades in.
        m_previousHovered = std::exchange(m_hovered, at);
        // The hover spring restarts at 0 for every change of row: the new row fades in with value
        // and the previous one fades out with 1 − value.
        setCursor(at >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_hover->setValue(0);
        m_hover->animateTo(1);
    }
}

void SidebarRowList::leaveEvent(QEvent*)
{
    if (m_hovered >= 0) {
        m_previousHovered = std::exchange(m_hovered, -1);
        m_hover->setValue(0);
        m_hover->animateTo(1);
    }
}

void SidebarRowList::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    event->accept();
}

void SidebarRowList::mouseReleaseEvent(QMouseEvent* event)
{
    const int at = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    // A row is clicked only when the left press and the left release fall on the same row.
    // m_pressed is cleared either way.
    const int pressed = std::exchange(m_pressed, -1);
    if (at >= 0 && at == pressed) {
        Q_EMIT rowClicked(m_items[at].value);
    }
}

// Clamping turns Up from no row (-1) into row 0 and keeps Down at the last row. The update extends
// one spacing above and below because the focus ring reaches past the row's rect.
void SidebarRowList::setKeyRow(int row)
{
    if (m_items.isEmpty()) {
        return;
    }
    row = std::clamp(row, 0, int(m_items.size()) - 1);
    if (m_keyRow >= 0) {
        update(rowRect(m_keyRow).adjusted(0, -kRowSpacing, 0, kRowSpacing));
    }
    m_keyRow = row;
    setAccessibleName(m_items[row].title);
    update(rowRect(row).adjusted(0, -kRowSpacing, 0, kRowSpacing));
}

void SidebarRowList::keyPressEvent(QKeyEvent* event)
{
    // Keys with modifiers, or any key on an empty list, go to QWidget so shortcuts still work. Any
    // handled key turns the ring on, even after mouse focus.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || m_items.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_keyboardFocus = true;
    switch (event->key()) {
    case Qt::Key_Up: setKeyRow(m_keyRow - 1); break;
    case Qt::Key_Down: setKeyRow(m_keyRow + 1); break;
    case Qt::Key_Home: setKeyRow(0); break;
    case Qt::Key_End: setKeyRow(int(m_items.size()) - 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_keyRow >= 0 && !event->isAutoRepeat()) {
            Q_EMIT rowClicked(m_items[m_keyRow].value);
        }
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void SidebarRowList::focusInEvent(QFocusEvent* event)
{
    // Focus from the mouse or from window activation hides the ring. Focus returning from a popup
    // keeps whatever state it had before.
    if (event->reason() != Qt::PopupFocusReason) {
        m_keyboardFocus = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    }
    // The first focus puts the keyboard row on the selected row, or on the first row when nothing
    // is selected.
    if (m_keyRow < 0) {
        setKeyRow(std::max(0, selectedIndex()));
    }
    update();
    QWidget::focusInEvent(event);
}

void SidebarRowList::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void SidebarRowList::contextMenuEvent(QContextMenuEvent* event)
{
    // Requests a menu only over a row, never over the gaps or past the last row.
    const int at = indexAt(event->pos());
    if (at >= 0) {
        Q_EMIT rowContextMenuRequested(m_items[at].value, event->globalPos());
    }
}
