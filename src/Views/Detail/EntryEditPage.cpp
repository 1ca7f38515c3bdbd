#include "Views/Detail/EntryEditPage.h"

#include "Editor/FormatBar.h"
#include "Media/AudioClipsView.h"
#include "Media/AudioRecordControl.h"
#include "Media/AudioRecorder.h"
#include "Media/ImageGalleryView.h"
#include "Media/ImagePickerButton.h"
#include "Media/SpeechTranscriber.h"
#include "Model/AppSettings.h"
#include "Model/JournalStore.h"
#include "Theme/FocusRing.h"
#include "Theme/Fonts.h"
#include "Theme/Palette.h"
#include "Theme/Transitions.h"
#include "Views/Detail/DetailMotion.h"
#include "Views/Detail/DetailWidgets.h"
#include "Views/Detail/EditSession.h"
#include "Views/Detail/EditableTagsView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>

using vsp::Color;

namespace vsp::detail {

namespace {

/// The edit column's side margins: full from a comfortable width, narrower in a small window.
constexpr int kEditSideMargin = 64;
constexpr int kEditNarrowSideMargin = 20;
constexpr int kFocusEditWidth = 700;
constexpr int kEditPhotosHeight = 300;
/// The least the photo strip shrinks to in a short window, pixels.
constexpr int kEditPhotosMinHeight = 120;
/// The photo section's share of spare room against the editor's 1: all of it, to within a pixel.
constexpr int kPhotosStretch = 1000;
/// The photo strip and the voice notes open and close their room as they fade.
constexpr Transition kSectionTransition{1.0, Qt::AlignTop | Qt::AlignHCenter, false, Qt::Vertical};

QLineEdit* makeTitleField(QWidget* parent, qreal size, qreal tracking)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("detailTitleField"));
    // A frameless field shows only its caret: the ring says where Tab has put the focus.
    vsp::setFocusRing(field, 8);
    field->setPlaceholderText(QObject::tr("Title"));
    field->setFrame(false);
    field->setFont(vsp::fonts::tracked(vsp::fonts::system(size, QFont::Bold), tracking));
    field->setStyleSheet(QStringLiteral("background: transparent;"));
    return field;
}

/// A section of a box that scrolls nothing and stacks what it holds from the top.
QWidget* stackBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    new QVBoxLayout(box);
    box->layout()->setContentsMargins(0, 0, 0, 0);
    return box;
}

} // namespace

EntryEditPage::EntryEditPage(JournalStore& store, EditSession& session, QWidget* parent)
    : QScrollArea(parent),
      m_session(session)
{
    auto* page = new QWidget(this);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(kColumnWidth);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(kEditSideMargin, 36, kEditSideMargin, 36);
    m_column->setSpacing(0);
    outer->addWidget(columnWidget, 1, Qt::AlignLeft);

    m_status = new StatusLineView(columnWidget);
    m_column->addWidget(m_status);
    m_expirationRow = new ExpirationEditRow([&store] { return store.now(); });
    m_expirationRow->setObjectName(QStringLiteral("expirationRow"));
    m_column->addWidget(padded(columnWidget, m_expirationRow, 8, 0));
    connect(m_expirationRow, &ExpirationEditRow::hasExpirationEdited, this,
            [this](bool on) { m_session.setHasExpiration(on); });
    connect(m_expirationRow, &ExpirationEditRow::dateEdited, this,
            [this](double date) { m_session.setExpirationDate(date); });
    m_column->addSpacing(22);
    m_title = makeTitleField(columnWidget, 36, -0.6);
    m_column->addWidget(m_title);
    m_column->addSpacing(12);
    m_tags = new EditableTagsView(store, columnWidget);
    m_tags->setObjectName(QStringLiteral("detailTags"));
    m_column->addWidget(m_tags);
    m_column->addSpacing(28);
    connect(m_tags, &EditableTagsView::tagsEdited, this, [this](const QStringList& tags) { m_session.setTags(tags); });
    connect(m_tags, &EditableTagsView::tagInputEdited, this,
            [this](const QString& text) { m_session.setTagInput(text); });
    m_formatBar = new FormatBar(false, columnWidget);
    m_formatBar->setWritingFontSize(AppSettings::instance().writingFontSize());
    m_column->addWidget(m_formatBar, 0, Qt::AlignLeft);
    m_column->addSpacing(12);
    m_editorSlot = new QVBoxLayout;
    m_editorSlot->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_editorSlot, 1);

    auto* photos = new QWidget(columnWidget);
    auto* photoColumn = new QVBoxLayout(photos);
    photoColumn->setContentsMargins(0, 20, 0, 0);
    photoColumn->setSpacing(10);
    m_images = stackBox(photos);
    // The edit page does not scroll as a whole (the editor scrolls itself): full-width photos get a
    // strip of their own that scrolls, so they never squeeze the editor away.
    m_imagesScroll = new QScrollArea(photos);
    setUpScroller(m_imagesScroll, m_images);
    m_imagesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_imagesScroll->setMaximumHeight(kEditPhotosHeight);
    m_imagesScroll->hide();
    m_imagesSlot = new TransitionSlot(m_imagesScroll, kSectionTransition, kAttachmentSpring, photos);
    m_imagesSlot->setObjectName(QStringLiteral("editPhotoSection"));
    photoColumn->addWidget(m_imagesSlot);
    photoColumn->addWidget(new ImagePickerButton([this](const QList<QUrl>& files) { addImages(files); }, photos), 0,
                           Qt::AlignLeft);
    // Why picked files were not added: the store's line alone would leave the user guessing.
    m_imageNotice = new ThemedLabel([] { return Color::secondaryStyle().resolve(); }, photos);
    m_imageNotice->setObjectName(QStringLiteral("imageNotice"));
    m_imageNotice->setWordWrap(true);
    m_imageNotice->setFont(vsp::fonts::system(12));
    m_imageNotice->hide();
    QSizePolicy noticePolicy = m_imageNotice->sizePolicy();
    noticePolicy.setVerticalPolicy(QSizePolicy::Fixed);
    m_imageNotice->setSizePolicy(noticePolicy);
    photoColumn->addWidget(m_imageNotice);
    // Room left in the column goes to the photos first, up to their height (or the strip's cap), and only
    // then to the editor: the other way round the editor kept an empty band while the photos were cut.
    // The section's most is what its pieces may take, so without photos it stays as tall as its button.
    photoColumn->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_column->addWidget(photos, kPhotosStretch);
    auto* voice = new QWidget(columnWidget);
    auto* voiceColumn = new QVBoxLayout(voice);
    voiceColumn->setContentsMargins(0, 16, 0, 0);
    voiceColumn->setSpacing(10);
    m_audio = stackBox(voice);
    m_audio->hide();
    m_audioSlot = new TransitionSlot(m_audio, kSectionTransition, kAttachmentSpring, voice);
    voiceColumn->addWidget(m_audioSlot);
    voiceColumn->addWidget(
        new AudioRecordControl([this](const QString& path, double duration) { addRecording(path, duration); }, voice),
        0, Qt::AlignLeft);
    m_column->addWidget(voice);

    connect(m_formatBar, &FormatBar::selectedFontDesignChanged, this, &EntryEditPage::fontDesignChosen);
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_session.setTitle(text); });
    connect(&m_session, &EditSession::tagsChanged, this,
            [this] { m_tags->setState(m_session.copies().tags, m_session.copies().tagInput); });
    // In a small window the column would otherwise be squeezed below what its pieces need and draw
    // them over one another; it scrolls instead (the editor still takes all the height there is).
    setUpScroller(this, page);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void EntryEditPage::load()
{
    const EditSession::Copies& copies = m_session.copies();
    m_title->setText(copies.title);
    m_tags->setState(copies.tags, copies.tagInput);
    m_expirationRow->setValues(copies.hasExpiration, copies.expirationDate);
    m_formatBar->setSelectedFontDesign(copies.fontDesign);
}

void EntryEditPage::showTitle()
{
    m_title->setText(m_session.copies().title);
}

void EntryEditPage::showStatus(const QList<StatusPiece>& pieces)
{
    m_status->setPieces(pieces);
}

void EntryEditPage::showRefusedImages(const QStringList& refused)
{
    m_imageNotice->setText(refused.join(u'\n'));
    m_imageNotice->setVisible(!refused.isEmpty());
}

void EntryEditPage::applyTheme(const QColor& selection)
{
    paintTitleField(m_title, selection);
    QLineEdit* tagField = m_tags->tagField();
    QPalette pal = tagField->palette();
    pal.setColor(QPalette::Text, Color::secondaryStyle().resolve());
    pal.setColor(QPalette::PlaceholderText, Color::tertiaryStyle().resolve());
    tagField->setPalette(pal);
}

void EntryEditPage::fitWidth(int width)
{
    const int side = std::clamp((width - 400) / 5, kEditNarrowSideMargin, kEditSideMargin);
    m_column->setContentsMargins(side, 36, side, 36);
}

void EntryEditPage::addImages(const QList<QUrl>& files)
{
    showRefusedImages(m_session.addImages(files));
    showAttachments(kAttachmentSpring);
}

void EntryEditPage::removeImage(const QString& filename)
{
    m_session.removeImage(filename);
    showAttachments(kAttachmentSpring);
}

void EntryEditPage::addRecording(const QString& path, double duration)
{
    const QUuid id = m_session.entryID();
    const std::optional<AudioClip> clip = m_session.addRecording(path, duration);
    if (!clip) {
        // Not lost with the failed copy (a full disk): the next launch saves it as an entry of its own.
        AudioRecorder::keepForLater(path, duration);
        return;
    }
    showAttachments(kAttachmentSpring);
    const QString stored = JournalStore::audioFilePath(id, clip->filename).value_or(QString());
    const QUuid clipID = clip->id;
    SpeechTranscriber::transcribe(stored, this, [this, id, clipID](std::optional<QString> text) {
        if (text && m_session.takeTranscript(id, clipID, *text)) {
            showAttachments();
        }
    });
}

void EntryEditPage::removeAudioClip(const AudioClip& clip)
{
    if (m_session.removeAudioClip(clip)) {
        showAttachments(kAttachmentSpring);
    }
}

QStringList EntryEditPage::acceptableImageFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString path = url.toLocalFile();
        QImageReader reader(path);
        if (QFileInfo(path).isFile() && reader.canRead()) {
            files.append(path);
        }
    }
    return files;
}

void EntryEditPage::showAttachments(std::optional<vsp::Spring> spring)
{
    const QUuid entryID = m_session.entryID();
    const QStringList& images = m_session.copies().imageFilenames;
    const QList<AudioClip>& clips = m_session.copies().audioClips;
    const bool animate = spring && widget()->isVisible();
    const auto present = [&](TransitionSlot* slot, bool shown) {
        if (animate) {
            slot->setPresent(shown, *spring);
        } else {
            slot->setPresent(shown, false);
        }
    };
    // A section that empties leaves pictured with what it showed, before its content goes.
    if (images.isEmpty() && m_imagesSlot->isPresent()) {
        present(m_imagesSlot, false);
    }
    if (clips.isEmpty() && m_audioSlot->isPresent()) {
        present(m_audioSlot, false);
    }
    // The same entry's photos are updated in place, so the ones added or removed move as they come and go.
    QLayoutItem* firstImage = m_images->layout()->itemAt(0);
    auto* shownGallery = firstImage ? qobject_cast<ImageGalleryView*>(firstImage->widget()) : nullptr;
    if (shownGallery && shownGallery->entryID() == entryID && !images.isEmpty()) {
        shownGallery->setFilenames(images, animate);
        shownGallery->setEntryTitle(m_session.copies().title);
    } else {
        clearBox(m_images);
        shownGallery = nullptr;
    }
    if (!shownGallery && !images.isEmpty()) {
        auto* gallery = new ImageGalleryView(
            entryID, images, true, [this](const QString& name) { removeImage(name); },
            [this](const QString& name) { Q_EMIT photoOpened(name); }, m_images);
        gallery->setMaximumWidth(680);
        gallery->setEntryTitle(m_session.copies().title);
        m_images->layout()->addWidget(gallery);
        const auto fit = [this](int height) {
            // The strip gives way before the editor's least height does: a fixed 300 pixels pushed the
            // column past the window, cutting the photos off at its bottom while the editor above kept
            // an empty band. The editor, which stretches, takes what is left over.
            m_imagesScroll->setMinimumHeight(std::min(kEditPhotosMinHeight, height));
            m_imagesScroll->setMaximumHeight(std::min(kEditPhotosHeight, height));
        };
        connect(gallery, &ImageGalleryView::contentHeightChanged, m_imagesScroll, fit);
        fit(gallery->contentHeight());
    }
    m_images->setVisible(!images.isEmpty());
    if (!images.isEmpty()) {
        present(m_imagesSlot, true);
    }
    // The same entry's list is updated in place, so a note that plays goes on playing when another
    // one is added or removed.
    QLayoutItem* first = m_audio->layout()->itemAt(0);
    auto* shown = first ? qobject_cast<AudioClipsView*>(first->widget()) : nullptr;
    if (shown && shown->entryID() == entryID && !clips.isEmpty()) {
        shown->setClips(clips);
    } else {
        clearBox(m_audio);
        shown = nullptr;
    }
    if (!shown && !clips.isEmpty()) {
        auto* view = new AudioClipsView(
            entryID, clips, true, [this](const AudioClip& clip) { removeAudioClip(clip); }, m_audio);
        view->setMaximumWidth(680);
        m_audio->layout()->addWidget(view);
    }
    if (!clips.isEmpty()) {
        present(m_audioSlot, true);
    }
}

EntryFocusPage::EntryFocusPage(EditSession& session, QWidget* parent) : QScrollArea(parent), m_session(session)
{
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(kFocusEditWidth);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(48, 0, 48, 0);
    column->setSpacing(0);
    // As wide as it may be, with the room left shared on either side.
    outer->addStretch(1);
    outer->addWidget(columnWidget, 100, Qt::AlignTop);
    outer->addStretch(1);
    column->addSpacing(52);
    m_title = makeTitleField(columnWidget, 32, -0.5);
    // Found by name in tests.
    m_title->setObjectName(QStringLiteral("detailFocusTitleField"));
    m_title->setTextMargins(6, 0, 6, 0);
    column->addWidget(m_title);
    column->addSpacing(16);
    m_formatBar = new FormatBar(false, columnWidget);
    m_formatBar->setWritingFontSize(AppSettings::instance().writingFontSize());
    column->addWidget(m_formatBar, 0, Qt::AlignLeft);
    column->addSpacing(8);
    m_editorSlot = new QVBoxLayout;
    m_editorSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_editorSlot);
    column->addSpacing(300);
    column->addStretch(1);
    connect(m_formatBar, &FormatBar::selectedFontDesignChanged, this, &EntryFocusPage::fontDesignChosen);
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_session.setTitle(text); });
    setUpScroller(this, content);
}

void EntryFocusPage::showTitle()
{
    m_title->setText(m_session.copies().title);
}

void paintTitleField(QLineEdit* field, const QColor& selection)
{
    QPalette pal = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Text, Color::primaryStyle().resolve());
        pal.setColor(group, QPalette::PlaceholderText, Color::tertiaryStyle().resolve());
        pal.setColor(group, QPalette::Highlight, selection);
        pal.setColor(group, QPalette::HighlightedText, Color::primaryStyle().resolve());
    }
    field->setPalette(pal);
}

} // namespace vsp::detail
