/*
 * A flat list model and a delegate paint the calendar's day list. `setEntries` replaces the
 * model's rows whole, and the delegate reads each row's entry back through `entryAt` to size and
 * paint it. The delegate draws each row with EntryRow's background, its content and its selection
 * dot. The content comes from a process-wide pixmap cache keyed by everything that changes the
 * picture. Per-entry springs for selection and hover live in `m_motions`, keyed by entry id. They
 * are created on a row's first paint, repaint the viewport whenever they move, and are deleted by
 * `keepOnly`.
 */
#include "Views/Sidebar/CalendarDayList.h"

#include "Model/JournalStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Widgets/EntryRow.h"

#include <QCache>
#include <QImage>
#include <QPainter>

using vsp::Color;

namespace {

// Horizontal margin on each side of a row; sizeHint measures the content at the row width less
// twice this, and paint trims the same amount.
constexpr qreal kRowInset = 10;
// Space left under each row: sizeHint adds it to the height and paint cuts it from the bottom of
// the row's rectangle.
constexpr int kRowGap = 6;

} // namespace

void CalendarDayModel::setEntries(const EntryList& entries)
{
    // The reset brackets the swap so attached views drop every row and query the new ones; rows
    // are never inserted or removed one by one.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int CalendarDayModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CalendarDayModel::data(const QModelIndex& index, int role) const
{
    // A row past the end gives an empty value rather than indexing out of range.
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_entries[index.row()].title;
    }
    return {};
}

CalendarDayDelegate::CalendarDayDelegate(JournalStore& store, QWidget* viewport, QObject* parent)
    : QStyledItemDelegate(parent),
      m_store(store),
      m_viewport(viewport)
{ }

void CalendarDayDelegate::keepOnly(const QList<QUuid>& ids)
{
    // `erase` returns the next iterator, so the loop only advances by hand for kept ids. An entry
    // that comes back later gets new springs, at rest, on its next paint.
    for (auto it = m_motions.begin(); it != m_motions.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        delete it->selection;
        delete it->hover;
        it = m_motions.erase(it);
    }
}

qreal CalendarDayDelegate::selectionOf(const QUuid& id) const
{
    const auto it = m_motions.constFind(id);
    // An entry never painted has no springs yet and reads as unselected.
    return it == m_motions.cend() ? 0.0 : it->selection->value();
}

QSize CalendarDayDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const CalendarDayModel*>(index.model());
    // Example: a 300-wide row measures content 280 wide; a content height of 57.3 becomes 58, plus
    // the 6 gap gives 64.
    const qreal width = option.rect.width() - 2 * kRowInset;
    return {option.rect.width(),
            int(std::ceil(EntryRow::height(model->entryAt(index.row()), width, EntryRow::currentOptions()))) + kRowGap};
}

namespace {

/// Pictures of day-list row contents, kept across visits of the calendar (each visit builds a new view):
/// what a row shows depends only on the entry, the size, the day, the settings and the theme.
QCache<QString, QPixmap>& dayRowCache()
{
    // Costs are in KiB of pixel data (see the insert below), so the cache holds about 4 MiB of row
    // pictures; QCache drops the least recently used ones beyond that.
    static QCache<QString, QPixmap> cache(4 * 1024);
    return cache;
}

QPixmap dayRowContent(const JournalEntry& entry, const QRectF& rect, const EntryRow::Options& options, bool selected,
                      qreal dpr, double now, const QDate& today)
{
    const QSize size = rect.size().toSize();
    // Only the first 1000 characters of the body take part in the hash. Absent mood and expiration
    // hash as an empty string and -1.
    const size_t contentHash =
        qHashMulti(0, entry.title, entry.body.left(1000), entry.tags, entry.mood.value_or(QString()), entry.date,
                   entry.expirationDate.value_or(-1.0));
    // The flags field packs previews 1, compact 2, dark appearance 4 and selected 8; e.g. previews
    // on in the dark appearance, unselected, gives 5.
    const QString key = entry.id.toString(QUuid::WithoutBraces) + u'|' + QString::number(contentHash) + u'|'
                        + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'|'
                        + QString::number(dpr) + u'|' + QString::number(today.toJulianDay()) + u'|'
                        + QString::number((options.showEntryPreviews ? 1 : 0) | (options.compactListView ? 2 : 0)
                                          | (AppearanceManager::instance().isDark() ? 4 : 0) | (selected ? 8 : 0))
                        + u'|' + Color::resolvedAccent().resolve().name();
    if (const QPixmap* cached = dayRowCache().object(key)) {
        return *cached;
    }
    // The image is in device pixels and at least 1×1: a 280×58 row at ratio 2 gives 560×116.
    QImage image((QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Content is painted at the origin, so the pixmap lines up when drawn at the row's
        // top-left.
        EntryRow::paintContent(p, QRectF(QPointF(0, 0), QSizeF(size)), entry, options, false, now, selected);
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    // The copy is taken before insertion because QCache takes ownership and may delete the object
    // at once when its cost exceeds the cache's maximum.
    const QPixmap result = *pixmap;
    // Example cost: 280×58×4 bytes×2² ÷ 1024 = 253.75, stored as 253; the floor of 1 keeps tiny
    // rows from costing nothing.
    dayRowCache().insert(key, pixmap, std::max(1, int(qint64(size.width()) * size.height() * 4 * dpr * dpr / 1024)));
    return result;
}

} // namespace

void CalendarDayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const CalendarDayModel*>(index.model());
    const JournalEntry& entry = model->entryAt(index.row());
    // Selection comes from the store, not from the view's own selection model.
    const bool selected = m_store.selectedEntryID() == entry.id;
    const bool hovered = m_hovered == index.row();
    auto it = m_motions.find(entry.id);
    if (it == m_motions.end()) {
        // A row's first picture: its selection and hover were there before it was seen, they do not
        // arrive.
        auto* self = const_cast<CalendarDayDelegate*>(this);
        RowMotion motion{new vsp::SpringValue(selected ? 1.0 : 0.0, vsp::Spring{0.25, 1.0}, self),
                         new vsp::SpringValue(hovered ? 1.0 : 0.0, vsp::Spring{0.15, 1.0}, self)};
        for (vsp::SpringValue* value : {motion.selection, motion.hover}) {
            // Any spring step repaints the whole viewport; the QPointer check skips this once the
            // viewport is gone.
            connect(value, &vsp::SpringValue::valueChanged, self, [self] {
                if (self->m_viewport) {
                    self->m_viewport->update();
                }
            });
        }
        it = m_motions.insert(entry.id, motion);
    }
    // Targets are set on every paint, so a change of selection or hover takes effect on the next
    // repaint of the row.
    it->selection->animateTo(selected ? 1.0 : 0.0);
    it->hover->animateTo(hovered ? 1.0 : 0.0);
    EntryRow::PaintState state;
    state.pinned = false;
    state.selection = it->selection->value();
    state.hover = it->hover->value();
    state.now = m_store.now();
    // The inset and the gap trimmed here match the ones sizeHint added.
    const QRectF rect = QRectF(option.rect).adjusted(kRowInset, 0, -kRowInset, -kRowGap);
    const EntryRow::Options options = EntryRow::currentOptions();
    // Without a paint device the ratio falls back to 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The list's own row: its glass, its content (kept as a picture) and its selection dot.
    painter->save();
    EntryRow::paintBackground(*painter, rect, state);
    painter->drawPixmap(rect.topLeft(),
                        dayRowContent(entry, rect, options, state.selection > 0.5, dpr, state.now, m_store.today()));
    EntryRow::paintSelectionDot(*painter, rect, options, state.selection);
    // The row's focus state alone is not enough: the list widget itself must hold the focus.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        // The list takes the focus from the keyboard only: the row the keys are on.
        vsp::paintFocusRing(*painter, rect, 12);
    }
    painter->restore();
}
