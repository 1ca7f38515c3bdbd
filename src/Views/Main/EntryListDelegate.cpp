/*
 * Paints the entry list's rows: captions, the On This Day block and entry rows, keeping pictures
 * of whatever is at rest. paint applies the row motion's offset and fade, then paintRow picks the
 * row kind. An entry row gets its selection and hover values from per-entry springs, then draws
 * its glass from a resting picture or live, its content from one cached picture and its date from
 * another, so a change of selection redraws only the date. The On This Day block keeps a picture
 * of just its part on screen, and when that part moves it reuses the pixels both parts share.
 * Every cache is mutable and filled from const paint calls; repaint and relayout go through the
 * callbacks the view sets.
 */
#include "Views/Main/EntryListDelegate.h"

#include "Model/AppSettings.h"
#include "Model/Dates.h"
#include "Model/JournalStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Fonts.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Views/Main/EntryListModel.h"
#include "Views/Main/EntryListMotion.h"
#include "Views/Main/OnThisDaySection.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

#include <cmath>

using vsp::Color;

namespace {

// Used by both sizeHint and paintRow, so a caption's height and its text position stay in step.
constexpr qreal kCaptionPaddingH = 16;
constexpr qreal kCaptionTop = 12;
constexpr qreal kCaptionBottom = 2;

// Null when the index belongs to any other model; sizeHint then falls back to the base delegate,
// and paint draws nothing.
const EntryListModel* listModel(const QModelIndex& index)
{
    return qobject_cast<const EntryListModel*>(index.model());
}

} // namespace

EntryListDelegate::EntryListDelegate(JournalStore& store, QObject* parent)
    : QStyledItemDelegate(parent),
      m_store(store),
      m_options(EntryRow::currentOptions()),
      m_onThisDayReveal(new vsp::SpringValue(1.0, vsp::Spring{0.3, 1.0}, this))
{
    // The block's height follows the reveal value (see sizeHint), so each frame of the spring
    // needs a new layout as well as a full repaint (null id).
    connect(m_onThisDayReveal, &vsp::SpringValue::valueChanged, this, [this] {
        if (m_relayout) {
            m_relayout();
        }
        if (m_repaint) {
            m_repaint(QUuid());
        }
    });
}

QFont EntryListDelegate::captionFont()
{
    return vsp::fonts::tracked(vsp::fonts::system(9, QFont::DemiBold), 1.2);
}

QRectF EntryListDelegate::rowRect(const QRect& itemRect)
{
    // For example, an item rect 340 wide and 80 tall gives glass from x 10 to 330, 74 tall; the
    // bottom 6 is the gap to the next row.
    return QRectF(itemRect).adjusted(kRowInset, 0, -kRowInset, -kRowGap);
}

void EntryListDelegate::setHoveredEntry(const QUuid& id)
{
    m_hovered = id;
}

void EntryListDelegate::setHoveredOnThisDayRow(int row)
{
    m_hoveredOnThisDay = row;
}

void EntryListDelegate::setOnThisDayExpanded(bool expanded, bool animated)
{
    if (animated) {
        m_onThisDayReveal->animateTo(expanded ? 1.0 : 0.0);
    } else {
        m_onThisDayReveal->setValue(expanded ? 1.0 : 0.0);
    }
}

qreal EntryListDelegate::onThisDayReveal() const
{
    return m_onThisDayReveal->value();
}

// The const method changes only the mutable hash, and uses const_cast to parent the new springs.
// The returned reference is only good until the hash changes again, so callers use it straight
// away.
EntryListDelegate::RowAnimation& EntryListDelegate::animationFor(const QUuid& id) const
{
    auto it = m_animations.find(id);
    if (it != m_animations.end()) {
        return *it;
    }
    // Pruning runs before the new entry goes in, so the fresh springs, still at 0, are not thrown
    // out at once. Rows still moving or fully selected are kept, so the hash can grow past 64.
    if (m_animations.size() > 64) {
        prune();
    }
    auto* self = const_cast<EntryListDelegate*>(this);
    RowAnimation animation;
    animation.selection = new vsp::SpringValue(0.0, vsp::Spring{0.25, 1.0}, self);
    animation.hover = new vsp::SpringValue(0.0, vsp::Spring{0.15, 1.0}, self);
    for (vsp::SpringValue* value : {animation.selection, animation.hover}) {
        // Each spring captures its entry's id, so only that row is repainted while it moves.
        connect(value, &vsp::SpringValue::valueChanged, self, [self, id] {
            if (self->m_repaint) {
                self->m_repaint(id);
            }
        });
    }
    return *m_animations.insert(id, animation);
}

void EntryListDelegate::prune() const
{
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        const RowAnimation& a = *it;
        // At rest means both the value and the target are 0. A selected row (value 1) keeps its
        // springs, so they do not snap back when it is drawn again.
        const bool atRest =
            a.selection->value() == 0 && a.selection->target() == 0 && a.hover->value() == 0 && a.hover->target() == 0;
        if (atRest) {
            a.selection->deleteLater();
            a.hover->deleteLater();
            it = m_animations.erase(it);
        } else {
            ++it;
        }
    }
}

QSize EntryListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EntryListModel* model = listModel(index);
    if (!model) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Before the view has given the option a width, 340 is assumed.
    const int width = option.rect.width() > 0 ? option.rect.width() : 340;
    switch (model->kind(index.row())) {
    case EntryListModel::RowKind::Caption: {
        // Worked out once, on first use. For example, a caption font height of 11.3 gives 12 + 12
        // + 2 = 26, and 32 with the row gap.
        static const qreal h = kCaptionTop + std::ceil(QFontMetricsF(captionFont()).height()) + kCaptionBottom;
        return {width, int(std::ceil(h + kRowGap))};
    }
    case EntryListModel::RowKind::OnThisDay:
        // Depends on the number of earlier entries and on the reveal value, so the height changes
        // on every frame of folding.
        return {width, int(std::ceil(OnThisDaySection::height(int(model->onThisDayEntries().size()),
                                                              m_onThisDayReveal->value())))};
    case EntryListModel::RowKind::Entry: {
        const JournalEntry* entry = model->entryAt(index.row());
        // Measured at the glass width, which is the item width minus both insets.
        const qreal h = EntryRow::height(*entry, width - 2 * kRowInset, m_options);
        return {width, int(std::ceil(h + kRowGap))};
    }
    }
    // Only reached if the kind falls outside the three listed.
    return {};
}

void EntryListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EntryListModel* model = listModel(index);
    if (!model) {
        return;
    }
    // With no motion, or with the motion stopped, rows are drawn in their places at full opacity.
    if (!m_motion || !m_motion->isRunning()) {
        paintRow(painter, option, index);
        return;
    }
    const EntryListMotion::Look look = m_motion->lookOf(model->keyAt(index.row()));
    // A row faded all the way out is skipped.
    if (look.opacity <= 0.001) {
        return;
    }
    painter->save();
    painter->translate(0, look.offsetY);
    // Multiplied, not set, so an opacity already on the painter still applies.
    painter->setOpacity(painter->opacity() * look.opacity);
    paintRow(painter, option, index);
    painter->restore();
}

void EntryListDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EntryListModel* model = listModel(index);
    const vsp::Appearance appearance = AppearanceManager::instance().current();
    switch (model->kind(index.row())) {
    case EntryListModel::RowKind::Caption: {
        painter->save();
        const QFontMetricsF fm(captionFont());
        painter->setFont(captionFont());
        painter->setPen(Color::tertiaryStyle().resolve(appearance));
        painter->drawText(QPointF(option.rect.left() + kCaptionPaddingH, option.rect.top() + kCaptionTop + fm.ascent()),
                          model->caption(index.row()));
        painter->restore();
        return;
    }
    case EntryListModel::RowKind::OnThisDay: paintOnThisDay(painter, option.rect, model->onThisDayEntries()); return;
    case EntryListModel::RowKind::Entry: break;
    }
    const JournalEntry* entry = model->entryAt(index.row());
    // The selection comes from the store, so a row shows as selected even when the view's own
    // selection differs.
    const bool selected = m_store.selectedEntryID() == entry->id;
    const bool hovered = m_hovered == entry->id;
    EntryRow::PaintState state;
    state.pinned = model->isPinnedRow(index.row());
    state.now = m_store.now();
    const bool seenBefore = m_animations.contains(entry->id);
    // Springs are made only for rows that need them; the rest keep the default state and cost no
    // hash entry.
    if (selected || hovered || seenBefore) {
        RowAnimation& animation = animationFor(entry->id);
        // Before the list has been shown, a new row's springs are set straight to their targets,
        // so the following animateTo has nothing to move.
        if (!seenBefore && !m_listShown) {
            // The list's first picture: the selection was there before anything was seen, it does not
            // arrive.
            animation.selection->setValue(selected ? 1.0 : 0.0);
            animation.hover->setValue(hovered ? 1.0 : 0.0);
        }
        animation.selection->animateTo(selected ? 1.0 : 0.0);
        animation.hover->animateTo(hovered ? 1.0 : 0.0);
        state.selection = animation.selection->value();
        state.hover = animation.hover->value();
    }
    Q_UNUSED(appearance);
    const QRectF rect = rowRect(option.rect);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A value counts as at rest at or below 0.001, or at exactly 1; 0.9995 is still drawn live.
    const auto resting = [](qreal v) { return v <= 0.001 || v == 1.0; };
    if (resting(state.selection) && resting(state.hover)) {
        // Rows at rest share one picture of their glass per size and look: a list that only moves (the
        // search field sliding in above it) paints no glass on its frames.
        painter->drawPixmap(rect.topLeft(),
                            restingBackground(rect.size().toSize(), dpr, state.selection > 0.5, state.hover > 0.5));
    } else {
        EntryRow::paintBackground(*painter, rect, state);
    }
    // The content picture leaves out the date. The date picture is keyed by selection as well, and
    // the selection dot is drawn live.
    const ContentKey key = contentKey(*entry, rect.size().toSize(), state.pinned, dpr);
    painter->drawPixmap(rect.topLeft(), contentPixmap(key, *entry));
    const DatePicture date = datePicture(key, *entry, state.selection > 0.5);
    painter->drawPixmap(rect.topLeft() + date.at, date.picture);
    EntryRow::paintSelectionDot(*painter, rect, m_options, state.selection);
}

void EntryListDelegate::paintOnThisDay(QPainter* painter, const QRect& rect, const QList<JournalEntry>& entries) const
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Only the part of the block on screen is kept: with many earlier years it is many screens tall, and
    // a picture of all of it would hold megabytes for the few rows shown. A picture made for something
    // else (a row fading out) is drawn once, so it is not kept at all.
    const QPaintDevice* device = painter->device();
    QPixmap picture;
    QRect shown;
    // A picture is kept only when painting straight into a widget with at most a translation.
    // Otherwise the picture stays null and the block is drawn directly.
    if (device && device->devType() == QInternal::Widget && painter->transform().type() <= QTransform::TxTranslate) {
        const QPoint offset(qRound(painter->transform().dx()), qRound(painter->transform().dy()));
        // The device's area in the painter's coordinates. For example, translated by (0,-500) on a
        // 400x600 widget, a block at (0,200) that is 2000 tall shows (0,500,400,600).
        shown = rect & QRect(-offset, QSize(device->width(), device->height()));
        if (shown.isEmpty()) {
            return;
        }
        // The part is passed relative to the block's own top-left.
        picture = onThisDayPicture(rect.size(), dpr, entries, shown.translated(-rect.topLeft()));
    }
    if (picture.isNull()) {
        // Folding or unfolding: every frame shows another height.
        OnThisDaySection::paint(*painter, QRectF(rect), entries, m_onThisDayReveal->value(), m_hoveredOnThisDay);
        return;
    }
    painter->drawPixmap(shown.topLeft(), picture);
}

QPixmap EntryListDelegate::onThisDayPicture(const QSize& size, qreal devicePixelRatio,
                                            const QList<JournalEntry>& entries, const QRect& part) const
{
    const qreal reveal = m_onThisDayReveal->value();
    // While folding, every frame has another height, so nothing is kept.
    if (reveal > 0.001 && reveal < 0.999) {
        return {};
    }
    // At rest the block is drawn once and kept, so a list that only moves (the search field sliding in
    // above it) does not shape its texts again on every frame. The picture depends on what the block
    // shows and its size, not on where it sits: a part that moved keeps the pixels it shares with the
    // part before and draws only the strip that came into view.
    size_t key = qHashMulti(0, size.width(), size.height(), reveal > 0.5, m_hoveredOnThisDay, devicePixelRatio,
                            AppearanceManager::instance().isDark(), AppSettings::instance().accentColorPreset(),
                            m_store.today().toJulianDay());
    for (const JournalEntry& e : entries) {
        key = qHashMulti(key, e.id, e.title, e.date, e.body.left(300));
    }
    const bool same = !m_onThisDayPicture.isNull() && key == m_onThisDayKey;
    // Same content and same part: the kept picture is returned as it is.
    if (same && part == m_onThisDayPart) {
        return m_onThisDayPicture;
    }
    // Only the part is allocated, at least one device pixel each way.
    QImage image((QSizeF(part.size()) * devicePixelRatio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QRegion drawn(part);
    // Pixels move as a whole only at a whole device pixel ratio; elsewhere the part is drawn afresh.
    if (same && devicePixelRatio == std::round(devicePixelRatio) && part.intersects(m_onThisDayPart)) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(m_onThisDayPart.topLeft() - part.topLeft(), m_onThisDayPicture);
        drawn -= m_onThisDayPart;
    }
    if (!drawn.isEmpty()) {
        QPainter p(&image);
        p.translate(-part.topLeft());
        p.setClipRegion(drawn);
        // The whole block is painted at its full size, but the clip limits the work to the region
        // not copied.
        OnThisDaySection::paint(p, QRectF(QPointF(0, 0), QSizeF(size)), entries, reveal, m_hoveredOnThisDay);
    }
    // The size and the part are stored with the picture; restingPicture relies on them.
    m_onThisDayPicture = QPixmap::fromImage(std::move(image));
    m_onThisDayKey = key;
    m_onThisDaySize = size;
    m_onThisDayPart = part;
    return m_onThisDayPicture;
}

QPixmap EntryListDelegate::restingPicture(const QModelIndex& index, const QSize& size, qreal devicePixelRatio,
                                          QPoint* at) const
{
    const EntryListModel* model = listModel(index);
    // Only the On This Day row has a shared picture.
    if (!model || model->kind(index.row()) != EntryListModel::RowKind::OnThisDay) {
        return {};
    }
    // The part of the block last on screen is what a fading block shows: drawing all of it again (many
    // screens tall with many earlier years) made the first key typed into the search field slow.
    if (m_onThisDayPicture.isNull() || m_onThisDaySize != size) {
        return {};
    }
    *at = m_onThisDayPart.topLeft();
    return onThisDayPicture(size, devicePixelRatio, model->onThisDayEntries(), m_onThisDayPart);
}

QPixmap EntryListDelegate::restingBackground(const QSize& size, qreal devicePixelRatio, bool selected,
                                             bool hovered) const
{
    // State runs from 0 to 3. The accent is keyed only for selected glass, so unselected rows keep
    // their pictures across accent changes.
    const BackgroundKey key{size, devicePixelRatio, AppearanceManager::instance().isDark(),
                            int(selected) + 2 * int(hovered),
                            selected ? AppSettings::instance().accentColorPreset() : QString()};
    if (const QPixmap* cached = m_backgroundCache.object(key)) {
        return *cached;
    }
    QImage image((QSizeF(size) * devicePixelRatio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        EntryRow::PaintState state;
        state.selection = selected ? 1.0 : 0.0;
        state.hover = hovered ? 1.0 : 0.0;
        EntryRow::paintBackground(p, QRectF(QPointF(0, 0), QSizeF(size)), state);
    }
    // The cache owns the pointer and may delete it during insert, so the result is copied first.
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    const QPixmap result = *pixmap;
    m_backgroundCache.insert(key, pixmap);
    return result;
}

EntryListDelegate::ContentKey EntryListDelegate::contentKey(const JournalEntry& entry, const QSize& size, bool pinned,
                                                            qreal devicePixelRatio) const
{
    ContentKey key;
    key.id = entry.id;
    // Only the first 1000 characters of the body count; a missing expiration hashes as -1.
    key.contentHash = qHashMulti(0, entry.title, entry.body.left(1000), entry.tags, entry.mood.value_or(QString()),
                                 entry.date, entry.expirationDate.value_or(-1.0));
    key.size = size;
    // The date label and the bell depend on today.
    key.day = m_store.today().toJulianDay();
    // Bits: 1 pinned, 2 previews, 4 compact, 8 dark; datePicture adds 16 for selected. The ratio
    // is compared by == but left out of the hash.
    key.flags = (pinned ? 1 : 0) | (m_options.showEntryPreviews ? 2 : 0) | (m_options.compactListView ? 4 : 0)
                | (AppearanceManager::instance().isDark() ? 8 : 0);
    key.devicePixelRatio = devicePixelRatio;
    key.accent = AppSettings::instance().accentColorPreset();
    return key;
}

QPixmap EntryListDelegate::contentPixmap(const ContentKey& key, const JournalEntry& entry) const
{
    if (const QPixmap* cached = m_contentCache.object(key)) {
        return *cached;
    }
    const QSize size = key.size;
    const qreal devicePixelRatio = key.devicePixelRatio;
    QImage image((QSizeF(size) * devicePixelRatio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The date is left out: its colour follows the selection, and a click must not draw the rest of
        // the row (its title, preview and tags shaped again) for it.
        EntryRow::paintContent(p, QRectF(QPointF(0, 0), QSizeF(size)), entry, m_options, (key.flags & 1) != 0,
                               m_store.now(), false, EntryRow::DatePart::Left);
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    const QPixmap result = *pixmap;
    // Cost in KiB is width × height × 4 bytes × ratio², divided by 1024. For example, 320x74 at
    // ratio 2 costs 370, so about 33 such rows fit in the 12 MiB budget.
    m_contentCache.insert(key, pixmap,
                          int(std::max<qint64>(1, qint64(size.width()) * size.height() * 4 * devicePixelRatio
                                                      * devicePixelRatio / 1024)));
    return result;
}

EntryListDelegate::DatePicture EntryListDelegate::datePicture(const ContentKey& contentKey, const JournalEntry& entry,
                                                              bool selected) const
{
    // A copy of the content key, so each entry has one date picture per selection state.
    ContentKey key = contentKey;
    key.flags |= selected ? 16 : 0;
    if (const DatePicture* cached = m_dateCache.object(key)) {
        return *cached;
    }
    const bool pinned = (key.flags & 1) != 0;
    const QRectF row(QPointF(0, 0), QSizeF(key.size));
    const QPointF origin = EntryRow::dateOrigin(row, m_options, pinned);
    // A picture just around the label, at a whole pixel from the row's corner, so the glyphs land on the
    // same pixels as when drawn into the row.
    const QRectF bounds = QFontMetricsF(EntryRow::dateFont())
                              .boundingRect(EntryRow::dateLabel(entry.date, m_store.now()))
                              .translated(origin);
    // A 2-pixel margin on whole pixels. For example, bounds of 200.4–250.2 by 10.7–24.1 give at
    // (198,8) and a size of 55x19.
    const QPoint at(int(std::floor(bounds.left())) - 2, int(std::floor(bounds.top())) - 2);
    const QSize size(int(std::ceil(bounds.right())) + 2 - at.x(), int(std::ceil(bounds.bottom())) + 2 - at.y());
    QImage image((QSizeF(size) * key.devicePixelRatio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The offset makes paintDate draw at its usual place in the row, landing inside the small
        // picture.
        p.translate(-at);
        EntryRow::paintDate(p, row, entry, m_options, pinned, m_store.now(), selected);
    }
    auto* picture = new DatePicture{QPixmap::fromImage(std::move(image)), at};
    const DatePicture result = *picture;
    m_dateCache.insert(key, picture,
                       int(std::max<qint64>(1, qint64(size.width()) * size.height() * 4 * key.devicePixelRatio
                                                   * key.devicePixelRatio / 1024)));
    return result;
}
