#pragma once

#include "Model/JournalEntry.h"

#include <QScrollArea>
#include <QStringList>
#include <QUuid>

class AppSettings;
class BodyTextView;
class JournalStore;
class MoodStore;
class QLabel;
class QVBoxLayout;
class WeatherLocationChips;

namespace vsp::detail {

class ExpirationBadge;
class RelatedEntriesView;
class StatusLineView;

/// The detail's read layout: the status line, expiration badge, weather and place, title, tags, body,
/// photos, voice notes and related entries of one stored entry, in a column that scrolls. In focus mode
/// it is a narrower column in the middle with only the title, the body and the attachments.
class EntryReadPage final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryReadPage)

public:
    EntryReadPage(JournalStore& store, MoodStore& moodStore, QWidget* parent = nullptr);

    /// Shows the entry. Its tag chips, photos and voice notes keep their widgets while they stay as they
    /// were for the same entry (no photo is read again, a voice note that plays goes on playing).
    void showEntry(const JournalEntry& entry, bool focusLayout);
    /// Finds the entries related to `entry` again (another entry's tags changed).
    void refreshRelated(const JournalEntry& entry, bool focusLayout);
    /// See EntryDetailView::warmUp.
    void warmUp(const JournalEntry& entry) const;

    /// The title as read; its text reaches assistive technology through a text interface.
    QLabel* title() const { return m_title; }

Q_SIGNALS:
    /// A photo was clicked: it is to be shown large.
    void photoOpened(const QString& filename);

private:
    /// The tag chips for m_shownTags.
    void rebuildTags();

    JournalStore& m_store;
    MoodStore& m_moodStore;
    AppSettings& m_settings;
    /// The entry and tags last shown, so that a change leaving them keeps their widgets.
    QUuid m_shownFor;
    QStringList m_shownTags;

    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
    StatusLineView* m_status = nullptr;
    QWidget* m_badgeBox = nullptr;
    ExpirationBadge* m_badge = nullptr;
    QWidget* m_chipsBox = nullptr;
    WeatherLocationChips* m_chips = nullptr;
    QWidget* m_titleGap = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_tagRowBox = nullptr;
    QWidget* m_tagRow = nullptr;
    BodyTextView* m_body = nullptr;
    QWidget* m_images = nullptr;
    QWidget* m_audio = nullptr;
    QWidget* m_relatedBox = nullptr;
    RelatedEntriesView* m_related = nullptr;
};

} // namespace vsp::detail
