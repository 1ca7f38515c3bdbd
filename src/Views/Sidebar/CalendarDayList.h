#pragma once

#include "Model/EntryList.h"
#include "Model/JournalEntry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

class JournalStore;
namespace vsp {
class SpringValue;
} // namespace vsp

/// The picked day's entries for the calendar's day list.
class CalendarDayModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    void setEntries(const EntryList& entries);
    const JournalEntry& entryAt(int row) const { return m_entries.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    EntryList m_entries;
};

/// Paints the day list's rows with the entry list's own row (EntryRow), never pinned. As in the list, a
/// row's selection tint and hover glass glide (springs 0.25 and 0.15); a row is first drawn at rest.
class CalendarDayDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    CalendarDayDelegate(JournalStore& store, QWidget* viewport, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setHoveredRow(int row) { m_hovered = row; }
    /// Forgets the motion of rows no longer listed.
    void keepOnly(const QList<QUuid>& ids);
    /// How far the row of `id` shows as selected (0 to 1); 0 for a row not drawn yet.
    qreal selectionOf(const QUuid& id) const;

private:
    struct RowMotion {
        vsp::SpringValue* selection = nullptr;
        vsp::SpringValue* hover = nullptr;
    };

    JournalStore& m_store;
    QPointer<QWidget> m_viewport;
    int m_hovered = -1;
    mutable QHash<QUuid, RowMotion> m_motions;
};
