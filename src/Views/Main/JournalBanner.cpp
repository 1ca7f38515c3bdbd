/*
 * Builds the banner of tinted glass rows that tell the user about trouble with the journal's
 * files. Each row comes from makeRow, which puts a wrapping label, an optional note and
 * right-aligned buttons on a BannerRow. The constructor builds the save-failure row, the two
 * changed-by-another-program rows and the outside-change notice at once and wires their buttons to
 * the store. Damaged-file rows are added only when there is something to tell. Store,
 * notification-centre and appearance signals all end in refresh(), which sets the save row and
 * hides the whole banner when no row applies. m_labels gathers every label so colourLabels can
 * recolour them after an appearance change or after rows are added later.
 */
#include "Views/Main/JournalBanner.h"

#include "Model/JournalStore.h"
#include "Model/NotificationCenter.h"
#include "Platform/FileReveal.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/Fonts.h"
#include "Theme/Glass.h"
#include "Theme/PaintedButton.h"
#include "Theme/Palette.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using vsp::Color;

namespace {

// A warm tint: these rows tell of trouble without the alarm of an error colour.
const Color& bannerTint()
{
    // Built on the first call and then shared by every row's paint.
    static const Color tint = Color::adaptive(0x5A3A10, 0xFFE2A8, 0.55);
    return tint;
}

/// One notice: a tinted glass panel behind its text and buttons.
class BannerRow final : public QWidget {
public:
    explicit BannerRow(QWidget* parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1 px border drawn below on pixel centres inside the
        // widget, and the glass uses the same rectangle and radius 10 so the two outlines
        // coincide.
        vsp::paintGlass(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                        vsp::Glass::regular().tinted(bannerTint()), vsp::GlassShape::RoundedRect, 10);
        painter.setPen(QPen(Color::vspBorderEmphasis().resolve(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

/// A text button on interactive glass, with the application's press spring.
class BannerButton final : public vsp::PaintedButton {
public:
    BannerButton(const QString& text, QWidget* parent) : PaintedButton(parent)
    {
        setText(text);
        setFont(vsp::fonts::system(12, QFont::DemiBold));
        setPressFeedback(0.94, 0.85, vsp::Spring{0.18, 1.0});
        vsp::setFocusRing(this, 1000);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The text's width plus 24 px of side padding, and its line height plus 10; for example,
        // text 60 px wide and 15 px high asks for 84 × 25.
        return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Called before anything is drawn, so whatever it does to the painter reaches both the
        // glass and the text.
        applyPress(painter, box);
        // The hover and pressed states go to the glass so the capsule reacts to the pointer.
        vsp::paintGlass(painter, box, vsp::Glass::regular().makeInteractive(), vsp::GlassShape::Capsule, 0,
                        {isHovered(), isDown()});
        painter.setPen(Color::vspForeground().resolve());
        painter.setFont(font());
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

// Plain text keeps a '<' in a path or error from being read as markup, and mouse selection lets
// the user copy a path out of the banner.
QLabel* bannerLabel(QWidget* parent, qreal pixelSize)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(vsp::fonts::system(pixelSize));
    return label;
}

// Text, then the buttons at the right under it.
QWidget* makeRow(QWidget* parent, QLabel* text, QLabel* note, const QList<QAbstractButton*>& buttons)
{
    // The given labels and buttons are reparented into the row. `note` may be null, and an empty
    // button list leaves only the stretch, so the row is text alone.
    auto* row = new BannerRow(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    text->setParent(row);
    layout->addWidget(text);
    if (note) {
        note->setParent(row);
        layout->addWidget(note);
    }
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    // The leading stretch pushes the buttons to the right edge.
    buttonRow->addStretch(1);
    for (QAbstractButton* button : buttons) {
        button->setParent(row);
        buttonRow->addWidget(button);
    }
    layout->addLayout(buttonRow);
    return row;
}

// Labels listed in `muted` get the muted foreground and all others the normal one. This must run
// again for every label added after construction, or the new label keeps the palette it was
// created with.
void colourLabels(const QList<QLabel*>& labels, const QList<QLabel*>& muted)
{
    for (QLabel* label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         (muted.contains(label) ? Color::vspFgMuted() : Color::vspForeground()).resolve());
        label->setPalette(palette);
    }
}

} // namespace

// m_reveal starts as the platform's reveal in the file manager, and setRevealAction can replace it
// at any time.
JournalBanner::JournalBanner(JournalStore& store, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_reveal([](const QString& path) { vsp::revealInFiles(path); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(8);

    m_saveText = bannerLabel(this, 13);
    m_copyNote = bannerLabel(this, 12);
    // Stays hidden until a Save a Copy attempt fails.
    m_copyNote->hide();
    m_tryAgain = new BannerButton(QStringLiteral("Try Again"), this);
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    m_saveCopy = new BannerButton(QStringLiteral("Save a Copy\u2026"), this);
    m_saveCopy->setObjectName(QStringLiteral("saveCopy"));
    // Save a Copy sits left of Try Again, after the stretch.
    m_saveRow = makeRow(this, m_saveText, m_copyNote, {m_saveCopy, m_tryAgain});
    layout->addWidget(m_saveRow);
    m_labels = {m_saveText, m_copyNote};
    using File = JournalStore::JournalFile;
    // Index 0 is always Entries and 1 is Trash, the same mapping followOutsideCopies uses. The
    // object names become, for example, "useOutsideEntries" and "keepOwnTrash".
    for (const File file : {File::Entries, File::Trash}) {
        const int i = file == File::Entries ? 0 : 1;
        const QString name = i == 0 ? QStringLiteral("Entries") : QStringLiteral("Trash");
        m_outsideTexts[i] = bannerLabel(this, 13);
        auto* use = new BannerButton(QStringLiteral("Use Changed File"), this);
        use->setObjectName(QStringLiteral("useOutside") + name);
        auto* keep = new BannerButton(QStringLiteral("Keep Vesperlog's"), this);
        keep->setObjectName(QStringLiteral("keepOwn") + name);
        // `file` is captured by value, so each row's buttons act on their own file.
        connect(use, &QAbstractButton::clicked, this, [this, file] { m_store.useOutsideFile(file); });
        connect(keep, &QAbstractButton::clicked, this, [this, file] { m_store.keepOwnFile(file); });
        m_outsideRows[i] = makeRow(this, m_outsideTexts[i], nullptr, {use, keep});
        layout->addWidget(m_outsideRows[i]);
        m_labels.append(m_outsideTexts[i]);
    }
    m_outsideNoticeText = bannerLabel(this, 13);
    auto* putAway = new BannerButton(QStringLiteral("OK"), this);
    putAway->setObjectName(QStringLiteral("putAwayOutsideNotice"));
    m_outsideNotice = makeRow(this, m_outsideNoticeText, nullptr, {putAway});
    // Hidden until the store emits outsideChangeTold with a text.
    m_outsideNotice->hide();
    layout->addWidget(m_outsideNotice);
    m_labels.append(m_outsideNoticeText);
    // After OK hides the notice, refresh() may hide the whole banner if nothing else is shown.
    connect(putAway, &QAbstractButton::clicked, this, [this] {
        m_outsideNotice->hide();
        refresh();
    });
    connect(&store, &JournalStore::outsideChangeTold, this, [this](const QString& text) {
        m_outsideNoticeText->setText(text);
        m_outsideNotice->show();
        refresh();
    });
    connect(&store, &JournalStore::outsideCopiesChanged, this, &JournalBanner::followOutsideCopies);
    // Each row is created only when the store names a copy; otherwise the member stays null. Once
    // made, these rows are never hidden again.
    addDamagedRow(store.damagedJournalCopy(), DamagedFile::Journal, m_journalRow);
    addDamagedRow(store.damagedTrashCopy(), DamagedFile::Trash, m_trashRow);
    connect(&NotificationCenter::instance(), &NotificationCenter::leftUnchangedChanged, this,
            &JournalBanner::followReminders);

    // Hides any earlier copy failure before the store writes again.
    connect(m_tryAgain, &QAbstractButton::clicked, this, [this] {
        m_copyNote->hide();
        m_store.retrySave();
    });
    // Written clears the failure note and Failed shows it with the store's error. Any other result
    // leaves the note as it was.
    connect(m_saveCopy, &QAbstractButton::clicked, this, [this] {
        QString error;
        const JournalStore::CopyResult result = m_store.saveCopy(&error);
        if (result == JournalStore::CopyResult::Written) {
            m_copyNote->hide();
        } else if (result == JournalStore::CopyResult::Failed) {
            m_copyNote->setText(QStringLiteral("The copy could not be saved \u2014 ") + error + u'.');
            m_copyNote->show();
        }
    });
    connect(&store, &JournalStore::hasUnsavedChangesChanged, this, &JournalBanner::refresh);
    connect(&store, &JournalStore::lastSaveErrorChanged, this, &JournalBanner::refresh);
    // m_copyNote is the only muted label. update() repaints the rows' glass and borders, which
    // resolve their colours while painting.
    const auto recolour = [this] {
        colourLabels(m_labels, {m_copyNote});
        update();
    };
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this, recolour);
    // Colours the labels, then builds or updates the reminders row and the two outside-copy rows;
    // both of those calls end in refresh().
    recolour();
    followReminders();
    followOutsideCopies();
}

// Rebuilds both rows' texts each time, so a new copy path from the store replaces the old one.
void JournalBanner::followOutsideCopies()
{
    using File = JournalStore::JournalFile;
    for (const File file : {File::Entries, File::Trash}) {
        const int i = file == File::Entries ? 0 : 1;
        const QString copy = m_store.outsideCopy(file);
        m_outsideTexts[i]->setText(
            outsideCopyText(i == 0 ? QStringLiteral("entries.json") : QStringLiteral("trash.json"), copy));
        // A row is shown only while the store names a copy for its file.
        m_outsideRows[i]->setHidden(copy.isEmpty());
    }
    refresh();
}

// Both values are substituted in one arg() call, so a '%' inside the copy path is not read as
// another placeholder.
QString JournalBanner::outsideCopyText(const QString& file, const QString& copyPath)
{
    return QStringLiteral("%1 was changed by another program. So that neither version is lost, Vesperlog leaves "
                          "it as it is and writes its own to %2 until you choose which to keep.")
        .arg(file, copyPath);
}

void JournalBanner::addDamagedRow(const QString& copy, DamagedFile file, QWidget*& row, const QString& leftUnchanged)
{
    // Returns when there is nothing to tell or the row already exists. A second call for the same
    // file therefore keeps the first text.
    if ((copy.isEmpty() && leftUnchanged.isEmpty()) || row) {
        return;
    }
    QLabel* text = bannerLabel(this, 13);
    text->setText(damagedFileText(copy, file, leftUnchanged));
    m_labels.append(text);
    QList<QAbstractButton*> buttons;
    // A Show in Files button appears only when a copy exists. Reminders rows never get one,
    // because followReminders passes an empty copy.
    if (!copy.isEmpty()) {
        auto* show = new BannerButton(QStringLiteral("Show in Files"), this);
        show->setObjectName(file == DamagedFile::Journal ? QStringLiteral("showJournalCopy")
                            : file == DamagedFile::Trash ? QStringLiteral("showTrashCopy")
                                                         : QStringLiteral("showMoodsCopy"));
        // The click calls m_reveal at that moment, so a reveal action set after the row was built
        // still applies.
        connect(show, &QAbstractButton::clicked, this, [this, copy] { m_reveal(copy); });
        buttons << show;
    }
    row = makeRow(this, text, nullptr, buttons);
    // Rows go to the end of the banner's layout, so they stack in the order they are created.
    layout()->addWidget(row);
}

void JournalBanner::showDamagedMoods(const QString& copyPath, const QString& leftUnchanged)
{
    // Adds the row at most once, then colours its new label and lets refresh() show the banner.
    addDamagedRow(copyPath, DamagedFile::Moods, m_moodsRow, leftUnchanged);
    colourLabels(m_labels, {m_copyNote});
    refresh();
}

// Each non-empty call adds another text-only row. Texts are not checked for duplicates, and these
// rows are never hidden.
void JournalBanner::showNotice(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    QLabel* label = bannerLabel(this, 13);
    label->setText(text);
    m_labels.append(label);
    m_notices << makeRow(this, label, nullptr, {});
    layout()->addWidget(m_notices.last());
    colourLabels(m_labels, {m_copyNote});
    refresh();
}

// The first call with a non-empty reason creates the row. Later calls only rewrite its text and
// hide it while the reason is empty. If the reason starts empty, the row stays null until a
// non-empty reason arrives through the else branch.
void JournalBanner::followReminders()
{
    const QString why = NotificationCenter::instance().leftUnchanged();
    if (m_remindersRow) {
        // The row's only QLabel is its text, because damaged-file rows are made without a note.
        m_remindersRow->findChild<QLabel*>()->setText(damagedFileText({}, DamagedFile::Reminders, why));
        m_remindersRow->setHidden(why.isEmpty());
    } else {
        addDamagedRow({}, DamagedFile::Reminders, m_remindersRow, why);
        colourLabels(m_labels, {m_copyNote});
    }
    refresh();
}

// Trailing full stops are stripped so the sentence ends with a single one; for example, "Disk
// full.." becomes "… your journal — Disk full. Your changes are kept while the app is open."
QString JournalBanner::saveFailureText(const QString& reason)
{
    QString cause = reason.trimmed();
    while (cause.endsWith(u'.')) {
        cause.chop(1);
    }
    return QStringLiteral("Vesperlog could not save your journal \u2014 ") + cause
           + QStringLiteral(". Your changes are kept while the app is open.");
}

// Any value other than Trash, Moods or Reminders reads as "journal". For example, Trash with no
// reason and the copy "/x/t.json" gives "Your trash file could not be read. A copy was kept at
// /x/t.json."
QString JournalBanner::damagedFileText(const QString& copyPath, DamagedFile file, const QString& leftUnchanged)
{
    const QString what = file == DamagedFile::Trash       ? QStringLiteral("trash")
                         : file == DamagedFile::Moods     ? QStringLiteral("moods")
                         : file == DamagedFile::Reminders ? QStringLiteral("reminders")
                                                          : QStringLiteral("journal");
    QString text = QStringLiteral("Your %1 file could not be read").arg(what);
    if (!leftUnchanged.isEmpty()) {
        text += QStringLiteral(" \u2014 ") + leftUnchanged;
    }
    text += u'.';
    if (!copyPath.isEmpty()) {
        text += QStringLiteral(" A copy was kept at ") + copyPath + u'.';
    }
    return text;
}

// Rows never created (null) and hidden rows are skipped. Each row's first QLabel is the one
// makeRow reparented first, its main text, so the save row's copy note never appears here.
QStringList JournalBanner::messages() const
{
    QStringList texts;
    QList<QWidget*> rows{m_saveRow,    m_outsideRows[0], m_outsideRows[1], m_outsideNotice,
                         m_journalRow, m_trashRow,       m_moodsRow,       m_remindersRow};
    rows << m_notices;
    for (QWidget* row : rows) {
        if (row && !row->isHidden()) {
            texts << row->findChild<QLabel*>()->text();
        }
    }
    return texts;
}

void JournalBanner::refresh()
{
    // The save row is shown exactly while the store has unsaved changes. Once they are saved, the
    // copy note is hidden so an old failure does not come back with the next failure.
    const bool unsaved = m_store.hasUnsavedChanges();
    if (unsaved) {
        m_saveText->setText(saveFailureText(m_store.lastSaveError()));
    } else {
        m_copyNote->hide();
    }
    m_saveRow->setHidden(!unsaved);
    const bool reminders = m_remindersRow && !m_remindersRow->isHidden();
    const bool outside = !m_outsideRows[0]->isHidden() || !m_outsideRows[1]->isHidden() || !m_outsideNotice->isHidden();
    // Damaged journal, trash and moods rows count by existing, since they are never hidden.
    // Reminders and outside rows count only while shown.
    setHidden(!unsaved && !outside && !m_journalRow && !m_trashRow && !m_moodsRow && !reminders && m_notices.isEmpty());
}
