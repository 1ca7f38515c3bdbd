/*
 * Provides the entry detail's smaller widgets and helpers, each painting itself from theme colours
 * that it resolves again at paint time and repainting on appearance or accent changes. ThemedLabel
 * lays out wrapped text with its own QTextLayout and caches heights per width, so heightForWidth
 * and paintEvent agree line for line. StatusLineView places the StatusPiece texts in wrapping
 * rows, dropping separators that would start or end a row. The expiration badge and edit row, the
 * related entries list and the focus overlay take their state through setters and emit signals or
 * call the store when the user acts; a few free functions set up scroll areas, confirm moving to
 * Trash and clear layouts.
 */
#include "Views/Detail/DetailWidgets.h"

#include "Model/Dates.h"
#include "Model/JournalStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/FocusRing.h"
#include "Theme/Fonts.h"
#include "Theme/Glass.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Spring.h"
#include "Theme/SymbolIcons.h"
#include "Theme/Transitions.h"
#include "Theme/WindowFit.h"

#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vsp::detail {

namespace {

/// Switching the expiration on or off.
constexpr Spring kExpirationSpring{0.25, 1.0};
/// How strongly the expiration badge's glass takes its colour.
constexpr float kTintOpacity = 0.1f;

void updateOnThemeChange(QWidget* widget)
{
    // Tying the connections to the widget as context ends them when the widget is destroyed.
    auto& appearance = AppearanceManager::instance();
    QObject::connect(&appearance, &AppearanceManager::appearanceChanged, widget, qOverload<>(&QWidget::update));
    QObject::connect(&appearance, &AppearanceManager::accentChanged, widget, qOverload<>(&QWidget::update));
}

QFont pieceFont(StatusPiece::Kind kind)
{
    // The same font serves both measuring and drawing, so measured widths match what is painted.
    return kind == StatusPiece::Kind::Emoji ? fonts::system(12) : fonts::monospaced(11);
}

} // namespace

// ------------------------------------------------------------------------------------------ ThemedLabel

ThemedLabel::ThemedLabel(std::function<QColor()> color, QWidget* parent) : QLabel(parent), m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
    updateOnThemeChange(this);
    // Starts with an empty height cache.
    forgetHeights();
}

void ThemedLabel::forgetHeights() const
{
    // A width of -1 marks a slot with nothing measured; resetting m_linesWidth makes linesAt lay
    // the text out again.
    m_heights.fill({-1, 0});
    m_linesWidth = -1;
}

int ThemedLabel::heightForWidth(int width) const
{
    // The cached heights belong to one text and one wrap mode; a change of either drops them all.
    if (text() != m_measuredText || wordWrap() != m_measuredWrapped) {
        m_measuredText = text();
        m_measuredWrapped = wordWrap();
        forgetHeights();
    }
    for (const auto& [known, height] : m_heights) {
        if (known == width) {
            return height;
        }
    }
    int height = 0;
    if (wordWrap() && !text().isEmpty()) {
        const QMargins margins = contentsMargins();
        // The laid-out lines, rounded up, plus the contents margins and margin() above and below:
        // lines of 33.2 pixels with a margin of 2 and no contents margins give 34 + 4 = 38.
        height = int(std::ceil(linesAt(width))) + margins.top() + margins.bottom() + 2 * margin();
    } else {
        // Unwrapped or empty text is measured as QLabel does.
        height = QLabel::heightForWidth(width);
    }
    // The cache is a small ring: m_nextHeight runs on and wraps by the array's size, so the oldest
    // width is overwritten first.
    m_heights[m_nextHeight++ % m_heights.size()] = {width, height};
    return height;
}

QSize ThemedLabel::minimumSizeHint() const
{
    const QSize least = QLabel::minimumSizeHint();
    if (!wordWrap()) {
        return least;
    }
    const QMargins margins = contentsMargins();
    // When wrapping, the least width is only the margins, so the label can be squeezed to any
    // width and wrap; the height stays QLabel's.
    return {margins.left() + margins.right() + 2 * margin(), least.height()};
}

qreal ThemedLabel::linesAt(int width) const
{
    QString shown = text();
    // Line breaks become line separators so the whole text stays one paragraph in QTextLayout and
    // breaks where the text does.
    shown.replace(u'\n', QChar::LineSeparator);
    // The last layout is reused while the width and text match; font and direction changes reset
    // m_linesWidth through forgetHeights.
    if (width == m_linesWidth && shown == m_lines.text()) {
        return m_linesHeight;
    }
    const QMargins margins = contentsMargins();
    // The line width is kept at least 1, so a width at or below the margins still lays out one
    // character per line rather than failing.
    const qreal lineWidth = std::max(1, width - margins.left() - margins.right() - 2 * margin());
    m_lines.setText(shown);
    m_lines.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    // A word longer than the line breaks inside itself instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    m_lines.setTextOption(option);
    m_lines.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal y = 0;
    m_lines.beginLayout();
    for (QTextLine line = m_lines.createLine(); line.isValid(); line = m_lines.createLine()) {
        line.setLineWidth(lineWidth);
        // The font's leading goes between lines, never above the first.
        if (line.lineNumber() > 0) {
            y += leading;
        }
        line.setPosition({0, y});
        y += line.height();
    }
    m_lines.endLayout();
    m_linesWidth = width;
    m_linesHeight = y;
    return y;
}

void ThemedLabel::changeEvent(QEvent* event)
{
    // Each of these changes fonts, margins or direction, so every measured height is dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::ContentsRectChange || event->type() == QEvent::LayoutDirectionChange) {
        forgetHeights();
    }
    QLabel::changeEvent(event);
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    const QColor color = m_color();
    // The palette is only set when the colour differs, so an unchanged colour causes no palette
    // change.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, color);
        setPalette(pal);
    }
    // QLabel draws unwrapped or empty text with the colour just placed in the palette.
    if (!wordWrap() || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // Wrapped text is drawn from the same layout heightForWidth measured, so the painted lines
    // fill exactly the height asked for.
    const qreal height = linesAt(width());
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    qreal top = box.top();
    if (alignment() & Qt::AlignBottom) {
        // QRect's bottom is inclusive, hence the + 1 when placing the text against it.
        top = box.bottom() + 1 - height;
    } else if (alignment() & Qt::AlignVCenter) {
        top = box.top() + (box.height() - height) / 2;
    }
    QPainter p(this);
    p.setPen(color);
    // Text taller than the box starts at its top instead of above it.
    m_lines.draw(&p, QPointF(box.left(), std::max<qreal>(box.top(), top)));
}

// ------------------------------------------------------------------------------------------ StatusLineView

StatusLineView::StatusLineView(QWidget* parent) : QWidget(parent)
{
    // As tall as its lines: a narrow column (a large scale) wraps it rather than cut it off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateOnThemeChange(this);
}

void StatusLineView::setPieces(const QList<StatusPiece>& pieces)
{
    if (pieces == m_pieces) {
        return;
    }
    m_pieces = pieces;
    // Clearing the widths makes pieceWidths measure the new pieces on next use.
    m_widths.clear();
    updateGeometry();
    update();
}

bool StatusLineView::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        // The pieces' fonts may change with these, so the widths are measured again.
        m_widths.clear();
    }
    return QWidget::event(event);
}

const QList<qreal>& StatusLineView::pieceWidths() const
{
    // Measuring shapes the text: once for a new line, not on every frame of a motion over it.
    if (m_widths.size() != m_pieces.size()) {
        m_widths.clear();
        for (const StatusPiece& piece : m_pieces) {
            m_widths.append(fonts::advance(pieceFont(piece.kind), piece.text));
        }
    }
    return m_widths;
}

void StatusLineView::measure(const QList<StatusPiece>& pieces)
{
    for (const StatusPiece& piece : pieces) {
        fonts::advance(pieceFont(piece.kind), piece.text);
    }
}

QString StatusLineView::text() const
{
    QStringList texts;
    for (const StatusPiece& piece : m_pieces) {
        texts.append(piece.text);
    }
    return texts.join(u' ');
}

QSize StatusLineView::sizeHint() const
{
    qreal width = 0;
    // At least one monospaced line tall, even with no pieces.
    qreal height = QFontMetricsF(fonts::monospaced(11)).height();
    const QList<qreal>& widths = pieceWidths();
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        // Each piece takes its width plus 6, the same as pieceRects' 1 extra pixel and 5-pixel
        // gap, so the hint is the line unwrapped.
        width += widths[i] + 6;
        height = std::max(height, QFontMetricsF(pieceFont(m_pieces[i].kind)).height());
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

qreal StatusLineView::lineHeight() const
{
    return sizeHint().height();
}

bool StatusLineView::hasHeightForWidth() const
{
    return true;
}

int StatusLineView::heightForWidth(int width) const
{
    // One line tall even when no piece is placed.
    qreal bottom = lineHeight();
    for (const QRectF& r : pieceRects(width)) {
        bottom = std::max(bottom, r.bottom());
    }
    return int(std::ceil(bottom));
}

// One rectangle per piece, in order, an empty one for each piece not drawn; sizing and painting
// both use it. With width 100 and pieces of 80, 10 and 40 pixels: the first sits at 0 and x
// becomes 86; the separator (11) fits up to 97 and x becomes 102; the last (41) does not fit, so
// the separator is emptied and the piece opens the second line.
QList<QRectF> StatusLineView::pieceRects(qreal width) const
{
    const qreal line = lineHeight();
    QList<QRectF> rects;
    qreal x = 0;
    qreal y = 0;
    const QList<qreal>& widths = pieceWidths();
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const qreal w = widths[i] + 1;
        if (m_pieces[i].kind == StatusPiece::Kind::Separator) {
            // A separator at the start of a line, or one the line has no room for, says nothing.
            rects.append(x > 0 && x + w <= width ? QRectF(x, y, w, line) : QRectF());
            if (!rects.last().isEmpty()) {
                x += w + 5;
            }
            continue;
        }
        // A piece that is first on its line never wraps, even when it is wider than the line.
        if (x > 0 && x + w > width) {
            // On a line of its own, and the separator before it, left at the line's end, goes.
            if (!rects.isEmpty() && m_pieces[i - 1].kind == StatusPiece::Kind::Separator) {
                rects.last() = QRectF();
            }
            x = 0;
            y += line;
        }
        // The width is capped at the line's, so a piece wider than the whole line is elided when
        // painted.
        rects.append(QRectF(x, y, std::min(w, width), line));
        x += w + 5;
    }
    return rects;
}

void StatusLineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = Color::tertiaryStyle().resolve();
    const QList<QRectF> rects = pieceRects(width());
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const StatusPiece& piece = m_pieces[i];
        // Dropped pieces are skipped.
        if (rects[i].isEmpty()) {
            continue;
        }
        const QFont font = pieceFont(piece.kind);
        p.setFont(font);
        p.setOpacity(piece.kind == StatusPiece::Kind::Separator ? 0.4 : 1.0);
        p.setPen(color);
        // A piece given its whole width keeps its text; only the one at the edge is elided.
        const QString text = rects[i].width() > pieceWidths()[i]
                                 ? piece.text
                                 : QFontMetricsF(font).elidedText(piece.text, Qt::ElideRight, rects[i].width());
        p.drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

// ------------------------------------------------------------------------------------------ ExpirationBadge

ExpirationBadge::ExpirationBadge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateOnThemeChange(this);
}

void ExpirationBadge::setDate(double expirationDate, double now)
{
    // Status and text are fixed here for `now`; the badge does not change with time until setDate
    // is called again.
    m_status = expirationStatus(expirationDate, now);
    m_text = expirationText(expirationDate, now);
    updateGeometry();
    update();
}

QColor ExpirationBadge::tint(Expiration status, Appearance appearance)
{
    switch (status) {
    // Past and Today have their own adaptive colours; later dates take the accent.
    case Expiration::Past: return Color::adaptive(0x8E8E93, 0x8E8E93).resolve(appearance);
    case Expiration::Today: return Color::adaptive(0xFF9F0A, 0xFF9500).resolve(appearance);
    case Expiration::Later: break;
    }
    return Color::resolvedAccent(1.0).resolve(appearance);
}

QColor ExpirationBadge::color(Expiration status, Appearance appearance)
{
    // Gold or orange text on a light window reads at about 2:1; the hue stays, the lightness moves.
    const QColor base = tint(status, appearance);
    QColor glass = base;
    glass.setAlphaF(kTintOpacity);
    // The tinted glass is composited over the window and over a surface so the text is checked
    // against what the badge shows on either.
    return withContrast(base, {composite(glass, Color::vspBackground().resolve(appearance)),
                               composite(glass, Color::vspSurface().resolve(appearance))});
}

QSize ExpirationBadge::sizeHint() const
{
    const QFontMetricsF metrics(fonts::system(11, QFont::Medium));
    // Width is 10 padding, a 10-pixel symbol, a 5-pixel gap, the text and 10 padding; height is
    // the text's plus 5 above and below.
    return {int(std::ceil(10 + 10 + 5 + metrics.horizontalAdvance(m_text) + 10)),
            int(std::ceil(metrics.height() + 10))};
}

void ExpirationBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The appearance is read at each paint, so the colours follow the current theme.
    const Appearance appearance = AppearanceManager::instance().current();
    QColor glassTint = tint(m_status, appearance);
    glassTint.setAlphaF(kTintOpacity);
    paintGlass(p, QRectF(rect()), Glass::regular().tinted(Color(glassTint)), GlassShape::Capsule, 0);
    const qreal mid = height() / 2.0;
    const QColor ink = color(m_status, appearance);
    // The symbol is centred vertically 10 pixels in; the text starts at 25 (10 + 10 + 5), as
    // sizeHint counts it.
    symbols::paint(p, symbol(), QRectF(10, mid - 5, 10, 10), ink);
    p.setPen(ink);
    p.setFont(fonts::system(11, QFont::Medium));
    p.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// ------------------------------------------------------------------------------------------ ExpirationEditRow

ExpirationEditRow::ExpirationEditRow(Clock clock, QWidget* parent)
    : QWidget(parent),
      m_clock(std::move(clock)),
      m_toggle(new GlassChipButton(this)),
      m_edit(new QDateEdit(this)),
      m_editSlot(nullptr)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Found by name in tests.
    m_toggle->setObjectName(QStringLiteral("expirationToggle"));
    m_edit->setObjectName(QStringLiteral("expirationDate"));
    m_edit->setAccessibleName(tr("Expiration date"));
    m_toggle->setMetrics(10, 26);
    m_toggle->setShape(GlassShape::RoundedRect, 8);
    m_toggle->setForeground(
        [this](bool) { return m_has ? Color::resolvedAccentText().resolve() : Color::tertiaryStyle().resolve(); });
    m_toggle->setGlass([this] {
        return m_has ? Glass::regular().tinted(Color::resolvedAccent(0.12)).makeInteractive()
                     : Glass::regular().makeInteractive();
    });
    m_edit->setCalendarPopup(true);
    // Days are shown in the default locale's short date format.
    m_edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_edit->setFont(fonts::system(11));
    row->addWidget(m_toggle);
    // Starts hidden; the transition slot shows it when an expiration is on.
    m_edit->hide();
    // The day editor grows in from the bell's side as it fades in, and leaves the same way.
    m_editSlot = new TransitionSlot(m_edit, Transition{0.8, Qt::AlignLeft | Qt::AlignVCenter, false, std::nullopt},
                                    kExpirationSpring, this);
    m_editSlot->setObjectName(QStringLiteral("expirationDateSlot"));
    m_editSlot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_editSlot);
    row->addStretch(1);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        // The toggle only animates with animations on and the row visible; otherwise refresh
        // changes things at once.
        const bool animate = animationsEnabled() && isVisible();
        if (animate) {
            m_toggle->beginLookChange(kExpirationSpring);
        }
        // The state flips before refresh so it shows the new state, and the signal carries it.
        m_has = !m_has;
        refresh(animate);
        Q_EMIT hasExpirationEdited(m_has);
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // Set around refresh's own setMinimumDate and setDate, so only a day picked by the user is
        // reported.
        if (m_setting) {
            return;
        }
        // The day changes; the time of day stays.
        const double offset = m_date - startOfDayOf(m_date);
        // A date at 15:30 keeps 15:30 on the chosen day: the offset from its own start of day is
        // added to the new day's start.
        m_date = startOfDay(day) + offset;
        Q_EMIT dateEdited(m_date);
    });
    refresh(false);
}

void ExpirationEditRow::setValues(bool hasExpiration, double date)
{
    m_has = hasExpiration;
    m_date = date;
    refresh(false);
}

void ExpirationEditRow::refresh(bool animate)
{
    m_toggle->setSymbol(m_has ? QStringLiteral("bell.fill") : QStringLiteral("bell"), 10);
    m_toggle->setText(m_has ? tr("Expires") : tr("Add expiration"));
    m_toggle->updateGeometry();
    m_toggle->update();
    m_setting = true;
    // The minimum is set before the date: a stored day before today is shown as it is, never clamped.
    const QDate day = localDate(m_date);
    m_edit->setMinimumDate(std::min(localDate(m_clock()), day));
    m_edit->setDate(day);
    m_setting = false;
    // Shows or hides the date editor, with the transition only when asked to animate.
    m_editSlot->setPresent(m_has, animate);
}

// ------------------------------------------------------------------------------------------ related

RelatedEntryRow::RelatedEntryRow(const JournalEntry& entry, QWidget* parent)
    : PaintedButton(parent),
      m_id(entry.id),
      m_title(entry.title),
      m_date(mediumDate(entry.date))
{
    // A row is 64 pixels tall: 14 of padding, a 36-pixel content column, and 14 more.
    setMaximumWidth(680);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
}

void RelatedEntryRow::setEntry(const JournalEntry& entry)
{
    m_id = entry.id;
    m_title = entry.title;
    m_date = mediumDate(entry.date);
    setAccessibleName(m_title);
    update();
}

QSize RelatedEntryRow::sizeHint() const
{
    return {680, 14 + 36 + 14};
}

void RelatedEntryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glass shows hover and pressed states through GlassState.
    paintGlass(p, QRectF(rect()), Glass::regular().makeInteractive(), GlassShape::RoundedRect, 14,
               GlassState{isHovered(), isDown()});
    p.setPen(Qt::NoPen);
    p.setBrush(Color::resolvedAccent(0.5).resolve());
    // A 2-pixel accent bar at half opacity runs the height of the 36-pixel content column.
    p.drawRoundedRect(QRectF(14, 14, 2, 36), 1, 1);
    const qreal textX = 14 + 2 + 12;
    const QFont titleFont = fonts::system(13, QFont::Medium);
    const QFont dateFont = fonts::system(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF dateMetrics(dateFont);
    const qreal block = titleMetrics.height() + 3 + dateMetrics.height();
    // Title, a 3-pixel gap and date form one block centred in the 36-pixel column; a block taller
    // than 36 starts above it.
    const qreal top = 14 + (36 - block) / 2;
    // The text keeps 14 pixels clear on the right; a title too long for that is elided.
    const qreal textWidth = width() - textX - 14;
    p.setFont(titleFont);
    p.setPen(Color::primaryStyle().resolve());
    p.drawText(QRectF(textX, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    p.setFont(dateFont);
    p.setPen(Color::secondaryStyle().resolve());
    p.drawText(QRectF(textX, top + titleMetrics.height() + 3, textWidth, dateMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_date);
}

RelatedEntriesView::RelatedEntriesView(JournalStore& store, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_rowBox(new QWidget(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The hairline is a 1-pixel label whose background, not its text, shows the border colour.
    auto* line = new ThemedLabel([] { return Color::vspBorder().resolve(); }, this);
    line->setFixedHeight(1);
    line->setMaximumWidth(680);
    line->setAutoFillBackground(true);
    column->addWidget(line);
    auto* heading = new ThemedLabel([] { return Color::tertiaryStyle().resolve(); }, this);
    heading->setText(tr("RELATED ENTRIES"));
    heading->setFont(fonts::tracked(fonts::system(10, QFont::DemiBold), 1.4));
    heading->setContentsMargins(0, 4, 0, 0);
    column->addWidget(heading);
    auto* rows = new QVBoxLayout(m_rowBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    column->addWidget(m_rowBox);
    // The hairline takes the border colour as its background.
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, line, [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, Color::vspBorder().resolve());
        line->setPalette(pal);
    });
    // Sets the colour for the current appearance; the connection above keeps it in step later.
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Color::vspBorder().resolve());
    line->setPalette(pal);
}

void RelatedEntriesView::setCurrentEntry(const JournalEntry& entry)
{
    const QList<JournalEntry> related = relatedEntries(m_store.entries(), entry);
    // As many rows as shown: each takes its new entry in place. Rows keep their size, so nothing around
    // them is laid out again (the body above included), which an entry switch or a move to Trash would
    // otherwise pay for. The row being clicked may be among them: it stays, and is not deleted under its
    // own click.
    if (related.size() == m_rows.size() && isHidden() == related.isEmpty()) {
        for (qsizetype i = 0; i < related.size(); ++i) {
            m_rows.at(i)->setEntry(related.at(i));
        }
        return;
    }
    // Out of sight while its rows change, and shown again once with all of them: a row added to a list
    // on screen is shown on its own later, and each such show lays every layout around it out again.
    hide();
    // The row being clicked may be among them: they go once its click has been handled.
    for (RelatedEntryRow* row : std::as_const(m_rows)) {
        // Hidden now and deleted from the event loop, so a row whose click led here still exists
        // when its click handler returns.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const JournalEntry& other : related) {
        auto* row = new RelatedEntryRow(other, m_rowBox);
        m_rowBox->layout()->addWidget(row);
        // The id is read from the row when clicked.
        connect(row, &QAbstractButton::clicked, this, [this, row] { m_store.setSelectedEntryID(row->entryID()); });
        m_rows.append(row);
    }
    // The whole section is hidden when no entry is related.
    setVisible(!related.isEmpty());
}

// ------------------------------------------------------------------------------------------ FocusOverlay

namespace {

/// "N words" in the quaternary style, whose number rolls up to the new one when it changes: the old
/// number rises and fades while the new one rises into its place.
class RollingCount final : public QWidget {
public:
    // The roll starts at 1, settled: no number moving.
    explicit RollingCount(QWidget* parent) : QWidget(parent), m_roll(new SpringValue(1.0, Spring{0.3, 1.0}, this))
    {
        setFont(fonts::monospaced(10));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(m_roll, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
        updateOnThemeChange(this);
    }
    void setCount(int count)
    {
        if (count == m_count) {
            return;
        }
        const bool roll = animationsEnabled() && isVisible();
        // The old count is kept so it can be drawn leaving while the new one arrives.
        m_previous = m_count;
        m_count = count;
        if (roll) {
            // The roll runs from 0 to 1; without animation, or when hidden, the new number simply
            // replaces the old one.
            m_roll->setValue(0.0);
            m_roll->animateTo(1.0);
        } else {
            m_roll->setValue(1.0);
        }
        updateGeometry();
        update();
    }
    bool isRolling() const { return m_roll->value() < 1.0; }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Wide enough for the text of the larger of the two counts, so neither number is clipped
        // mid-roll, plus 2 pixels.
        return {int(std::ceil(metrics.horizontalAdvance(text(std::max(m_count, m_previous))))) + 2,
                int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        QColor color = Color::tertiaryStyle().resolve().darker(110);
        const QFontMetricsF metrics(font());
        const QString number = QString::number(m_count);
        const QString words = QObject::tr(" words");
        const qreal t = std::clamp(m_roll->value(), 0.0, 1.0);
        const qreal h = height();
        p.setPen(color);
        // While rolling, the number column is as wide as the wider of both numbers, so " words"
        // does not jump during the roll.
        const qreal numberWidth = std::max(metrics.horizontalAdvance(number),
                                           t < 1.0 ? metrics.horizontalAdvance(QString::number(m_previous)) : 0.0);
        p.drawText(QRectF(numberWidth, 0, width(), h), Qt::AlignLeft | Qt::AlignVCenter, words);
        if (t < 1.0) {
            p.setOpacity(1.0 - t);
            // The old number rises by up to half the height as it fades; the new one rises from
            // half a height below into place as it fades in. At t = 0.5 both are at half opacity,
            // a quarter height off centre.
            p.drawText(QRectF(0, -t * h / 2, numberWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(m_previous));
            p.setOpacity(t);
        }
        p.drawText(QRectF(0, (1.0 - t) * h / 2, numberWidth, h), Qt::AlignRight | Qt::AlignVCenter, number);
    }

private:
    QString text(int count) const { return QString::number(count) + QObject::tr(" words"); }

    SpringValue* m_roll;
    int m_count = 0;
    int m_previous = 0;
};

/// The overlay's Done: a check mark and "Done" in the accent colour on accent-tinted glass.
GlassChipButton* makeDoneButton(QWidget* parent)
{
    auto* done = new GlassChipButton(parent);
    done->setText(QObject::tr("Done"));
    done->setSymbol(QStringLiteral("checkmark"), 10);
    done->setTextFont(fonts::system(11, QFont::Medium));
    done->setMetrics(14, 28);
    done->setShape(GlassShape::Capsule, 0);
    done->setForeground([](bool) { return Color::resolvedAccentText().resolve(); });
    done->setGlass([] { return Glass::regular().tinted(Color::resolvedAccent(0.18)).makeInteractive(); });
    return done;
}

} // namespace

FocusOverlay::FocusOverlay(QWidget* parent)
    : QWidget(parent),
      m_count(new RollingCount(this)),
      m_done(makeDoneButton(this)),
      m_exit(new GlassButton(this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    m_done->setObjectName(QStringLiteral("focusDone"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 0);
    row->addWidget(m_count);
    row->addStretch(1);
    // The cast holds because m_exit is always created as a GlassButton above.
    auto* exit = static_cast<GlassButton*>(m_exit);
    exit->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"), 11);
    exit->setShape(GlassShape::RoundedRect, 8);
    exit->setToolTip(tr("Exit focus mode"));
    exit->setAccessibleName(tr("Exit focus mode"));
    row->addWidget(m_done);
    row->addSpacing(6);
    row->addWidget(m_exit);
    // The overlay rests at 15 % opacity and comes up fully when hovered.
    m_opacity->setOpacity(0.15);
    setGraphicsEffect(m_opacity);
    connect(m_done, &QAbstractButton::clicked, this, &FocusOverlay::leaveRequested);
    connect(m_exit, &QAbstractButton::clicked, this, &FocusOverlay::leaveRequested);
    // The count is already 0, so this sets m_words without rolling.
    setWordCount(0);
}

void FocusOverlay::setWordCount(int words)
{
    m_words = words;
    static_cast<RollingCount*>(m_count)->setCount(words);
}

bool FocusOverlay::isCountRolling() const
{
    return static_cast<RollingCount*>(m_count)->isRolling();
}

double FocusOverlay::opacity() const
{
    return m_opacity->opacity();
}

void FocusOverlay::setHovered(bool hovered)
{
    const double target = hovered ? 1.0 : 0.15;
    // A running fade is stopped before another starts, so two never drive the opacity at once.
    if (m_fade) {
        m_fade->stop();
        m_fade->deleteLater();
        m_fade = nullptr;
    }
    if (!animationsEnabled()) {
        m_opacity->setOpacity(target);
        return;
    }
    m_fade = new QVariantAnimation(this);
    // Each fade starts from the current opacity, so a hover that reverses mid-fade turns back from
    // where it is.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(target);
    m_fade->setDuration(250);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_opacity->setOpacity(value.toDouble()); });
    m_fade->start();
}

// Reparents `content` into a new box with `top` and `bottom` padding, aligned left, and returns
// the box for the caller to add.
QWidget* padded(QWidget* parent, QWidget* content, int top, int bottom)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, bottom);
    layout->setSpacing(0);
    content->setParent(box);
    layout->addWidget(content, 0, Qt::AlignLeft);
    return box;
}

void setUpScroller(QScrollArea* scroll, QWidget* content)
{
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the area's width; neither scroll bar is ever shown.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The area is no Tab stop itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    vsp::keepFocusInView(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
}

// Opens a window-modal warning with `question` as its title and text and a destructive Move to
// Trash button; true only when that button was clicked, false on Cancel or closing the box.
bool confirmMoveToTrash(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Warning, question, question, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    // The informative text names a 30-day window for restoring.
    box.setInformativeText(QObject::tr("You can restore it from Trash within %1 days.").arg(30));
    QPushButton* trash = box.addButton(QObject::tr("Move to Trash"), QMessageBox::DestructiveRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    vsp::makeRoomForTitle(box);
    box.exec();
    return box.clickedButton() == trash;
}

bool isEditableTextField(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        // Line and text edits count only when not read-only; any plain text edit or spin box
        // counts regardless.
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

void clearBox(QWidget* box)
{
    // Takes items from the front until the layout is empty; widgets are hidden at once and deleted
    // from the event loop, and each item itself is deleted.
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace vsp::detail
