#include "Views/Detail/EntryReadPage.h"

#include "Media/AudioClipsView.h"
#include "Media/ImageGalleryView.h"
#include "Media/WeatherLocationChips.h"
#include "Model/AppSettings.h"
#include "Model/JournalStore.h"
#include "Theme/FocusRing.h"
#include "Theme/Fonts.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Palette.h"
#include "Views/Detail/BodyTextView.h"
#include "Views/Detail/DetailWidgets.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using vsp::Color;

namespace vsp::detail {

namespace {

constexpr int kFocusReadWidth = 640;

/// The read layout's page and column. Their preferred height is the one at the width they have: Qt's own
/// is the height at their preferred width (the body's 680 pixels and the margins), which the scroll
/// area asks for on every change, and which lays a long body out again at a width it is not shown at
/// whenever the window is narrower than that.
class ReadPanel final : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override
    {
        QLayout* panel = layout();
        if (!panel || !panel->hasHeightForWidth() || !testAttribute(Qt::WA_Resized) || !isVisible()) {
            return QWidget::sizeHint();
        }
        // A scroll area widens its page to the page's least width (photos in a narrow window) before
        // laying it out.
        const int shown = std::min(std::max(width(), minimumSizeHint().width()), maximumWidth());
        return {panel->sizeHint().width(), panel->totalHeightForWidth(shown)};
    }
};

/// Holds a strip on one line at the width the strip asks for, whatever width the row has: what passes the
/// row's edge is cut off there. The row asks for no width of its own, so a long strip of tag chips in a
/// narrow window neither widens the page (which would cut off the body with it) nor is squeezed.
class OneLineRow final : public QWidget {
public:
    explicit OneLineRow(QWidget* strip) : m_strip(strip)
    {
        strip->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return m_strip->sizeHint(); }
    QSize minimumSizeHint() const override { return {0, m_strip->sizeHint().height()}; }

protected:
    bool event(QEvent* event) override
    {
        // The strip's own layout changed (it asks its parent to lay out again), or the row comes back.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
            m_strip->resize(m_strip->sizeHint());
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_strip->resize(m_strip->sizeHint());
    }

private:
    QWidget* m_strip;
};

} // namespace

EntryReadPage::EntryReadPage(JournalStore& store, MoodStore& moodStore, QWidget* parent)
    : QScrollArea(parent),
      m_store(store),
      m_moodStore(moodStore),
      m_settings(AppSettings::instance())
{
    auto* content = new ReadPanel;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = new ReadPanel(content);
    m_column->setObjectName(QStringLiteral("detailReadColumn"));
    m_column->setMaximumWidth(kColumnWidth);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setSpacing(0);
    outer->addWidget(m_column, 1, Qt::AlignLeft);

    m_status = new StatusLineView;
    m_status->setObjectName(QStringLiteral("detailStatus"));
    m_layout->addWidget(padded(m_column, m_status, 0, 0));
    m_badge = new ExpirationBadge;
    m_badge->setObjectName(QStringLiteral("expirationBadge"));
    m_badgeBox = padded(m_column, m_badge, 8, 0);
    m_layout->addWidget(m_badgeBox);
    m_chips = new WeatherLocationChips;
    m_chipsBox = padded(m_column, m_chips, 10, 0);
    m_layout->addWidget(m_chipsBox);
    m_titleGap = new QWidget(m_column);
    m_titleGap->setFixedHeight(22);
    m_layout->addWidget(m_titleGap);
    m_title = new ThemedLabel([] { return Color::primaryStyle().resolve(); }, m_column);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    m_title->setWordWrap(true);
    m_title->setFont(vsp::fonts::tracked(vsp::fonts::system(36, QFont::Bold), -0.6));
    m_title->setContentsMargins(0, 0, 0, 12);
    m_layout->addWidget(m_title);
    m_tagRow = new QWidget;
    m_tagRow->setObjectName(QStringLiteral("detailReadTags"));
    auto* tagRow = new QHBoxLayout(m_tagRow);
    tagRow->setContentsMargins(0, 0, 0, 0);
    tagRow->setSpacing(8);
    m_tagRowBox = padded(m_column, new OneLineRow(m_tagRow), 0, 32);
    m_layout->addWidget(m_tagRowBox);
    m_body = new BodyTextView(m_column);
    m_body->setObjectName(QStringLiteral("detailBodyText"));
    m_layout->addWidget(m_body);
    m_images = new QWidget(m_column);
    new QVBoxLayout(m_images);
    m_images->layout()->setContentsMargins(0, 20, 0, 0);
    m_layout->addWidget(m_images);
    m_audio = new QWidget(m_column);
    new QVBoxLayout(m_audio);
    m_audio->layout()->setContentsMargins(0, 20, 0, 0);
    m_layout->addWidget(m_audio);
    m_related = new RelatedEntriesView(m_store);
    m_related->setObjectName(QStringLiteral("relatedEntries"));
    m_relatedBox = new QWidget(m_column);
    auto* relatedLayout = new QVBoxLayout(m_relatedBox);
    relatedLayout->setContentsMargins(0, 48, 0, 0);
    m_related->setParent(m_relatedBox);
    relatedLayout->addWidget(m_related);
    m_layout->addWidget(m_relatedBox);
    m_layout->addStretch(1);

    setUpScroller(this, content);
    // The read layout has no control to stop at in its text: the area itself takes Tab, so the arrow and
    // page keys scroll a long entry.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Entry text"));
    // Read as the document it holds, not as a bare area.
    setProperty("accessibleRole", int(QAccessible::Document));
    vsp::setFocusRing(this, 12, -3);
}

void EntryReadPage::warmUp(const JournalEntry& entry) const
{
    StatusLineView::measure(vsp::detail::statusLine(entry, m_moodStore, m_store.now()));
    vsp::fonts::shape(m_title->font(), entry.title);
    // Its size is known without reading a body left in the journal file.
    if (entry.bodyRTF.size() <= BodyTextView::kWarmUpBytes) {
        BodyTextView::warmUp(entry.body, entry.bodyRTF, entry.fontDesign, m_settings.readingFontSize(),
                             m_settings.writingFontSize());
    }
}

void EntryReadPage::showEntry(const JournalEntry& e, bool focus)
{
    m_column->setMaximumWidth(focus ? kFocusReadWidth : kColumnWidth);
    m_layout->setContentsMargins(focus ? 0 : 64, focus ? 64 : 36, focus ? 0 : 64, focus ? 64 : 36);
    // Aligned horizontally only: a layout caps an item aligned vertically at QLAYOUTSIZE_MAX (524,287
    // pixels), which the body of about a million characters passes, leaving its end blank. The column
    // ends in a stretch, so its pieces stay at the top all the same.
    static_cast<QHBoxLayout*>(m_column->parentWidget()->layout())
        ->setAlignment(m_column, focus ? Qt::AlignHCenter : Qt::AlignLeft);

    m_status->setPieces(vsp::detail::statusLine(e, m_moodStore, m_store.now()));
    m_status->parentWidget()->setVisible(!focus);
    if (e.expirationDate) {
        m_badge->setDate(*e.expirationDate, m_store.now());
    }
    m_badgeBox->setVisible(!focus && e.expirationDate.has_value());
    const bool chips = !focus && (e.placeName || e.weatherSymbol);
    if (chips) {
        m_chips->setValues(e.weatherSymbol, e.weatherTemp, e.weatherText, e.placeName);
    }
    m_chipsBox->setVisible(chips);
    m_titleGap->setFixedHeight(focus ? 0 : 22);
    m_title->setText(e.title);

    // A change to the entry that leaves its tags, photos or voice notes as they were (a favourite, a
    // mood) keeps their widgets: no photo is read again and a voice note that plays goes on playing.
    const bool sameEntry = m_shownFor == e.id;
    m_shownFor = e.id;
    if (!sameEntry || m_shownTags != e.tags) {
        m_shownTags = e.tags;
        rebuildTags();
    }
    m_tagRowBox->setVisible(!focus && !e.tags.isEmpty());

    m_body->setContent(e.body, e.bodyRTF, e.fontDesign, m_settings.readingFontSize(), m_settings.writingFontSize());

    QLayoutItem* firstImage = m_images->layout()->itemAt(0);
    auto* shownGallery = firstImage ? qobject_cast<ImageGalleryView*>(firstImage->widget()) : nullptr;
    if (!sameEntry || !shownGallery || shownGallery->filenames() != e.imageFilenames) {
        clearBox(m_images);
        if (!e.imageFilenames.isEmpty()) {
            auto* gallery = new ImageGalleryView(
                e.id, e.imageFilenames, false, nullptr, [this](const QString& name) { Q_EMIT photoOpened(name); },
                m_images);
            gallery->setMaximumWidth(680);
            m_images->layout()->addWidget(gallery);
        }
    }
    if (auto* gallery = m_images->findChild<ImageGalleryView*>()) {
        gallery->setEntryTitle(e.title);
    }
    m_images->setVisible(!e.imageFilenames.isEmpty());
    QLayoutItem* firstClips = m_audio->layout()->itemAt(0);
    auto* shownClips = firstClips ? qobject_cast<AudioClipsView*>(firstClips->widget()) : nullptr;
    if (!sameEntry || !shownClips || shownClips->clips() != e.audioClips) {
        clearBox(m_audio);
        if (!e.audioClips.isEmpty()) {
            auto* clips = new AudioClipsView(e.id, e.audioClips, false, nullptr, m_audio);
            clips->setMaximumWidth(680);
            m_audio->layout()->addWidget(clips);
        }
    }
    m_audio->setVisible(!e.audioClips.isEmpty());
    refreshRelated(e, focus);
}

void EntryReadPage::refreshRelated(const JournalEntry& entry, bool focus)
{
    m_related->setCurrentEntry(entry);
    m_relatedBox->setVisible(!focus && m_related->isVisibleTo(m_relatedBox));
}

void EntryReadPage::rebuildTags()
{
    // The row is out of sight while its chips change, and showEntry shows it again with all of them: a
    // chip added to a row on screen is shown on its own later, and each such show lays every layout
    // around it out again.
    m_tagRowBox->hide();
    clearBox(m_tagRow);
    for (const QString& tag : m_shownTags) {
        auto* chip = new GlassChipButton(m_tagRow);
        chip->setText(u'#' + tag);
        chip->setTextFont(vsp::fonts::system(11));
        chip->setMetrics(12, 22, 0);
        chip->setShape(vsp::GlassShape::Capsule, 0);
        chip->setForeground([](bool) { return Color::secondaryStyle().resolve(); });
        connect(chip, &QAbstractButton::clicked, this, [this, tag] { m_store.setSelectedTag(tag); });
        m_tagRow->layout()->addWidget(chip);
    }
}

} // namespace vsp::detail
