/*
 * Builds the entry detail's top bar: a type chip on the left and, after a stretch, the Edit/Done,
 * focus, favourite and more buttons. setEntry takes the shown entry and editing state, decides
 * whether the change should animate, stores both and calls refresh, which rewrites texts, symbols
 * and accessible names. The buttons' colour and glass are lambdas read at paint time from
 * m_editing and the spring-driven favourite level, so a repaint is enough to follow state and
 * theme. Clicks go to the owner's callbacks (edit, done, delete), to the store (focus mode, mood)
 * or to EntryActions; the more menu is rebuilt from the current entry on every click.
 */
#include "Views/Detail/DetailToolbar.h"

#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Fonts.h"
#include "Theme/Glass.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Palette.h"
#include "Widgets/EntryActions.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

using vsp::Color;

namespace {

/// The type chip: a dot and the type's stored value in capitals, in the type's colour, on glass tinted
/// with it at 10 %. It takes no clicks.
class TypeChip final : public QWidget {
public:
    explicit TypeChip(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The chip sits over the bar without catching presses, so clicks fall through to the
        // toolbar beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("accessibleRole", int(QAccessible::StaticText));
    }
    void setType(JournalEntry::EntryType type)
    {
        m_type = type;
        // Read as words: the capitals shown would be spelt out letter by letter.
        setAccessibleName(DetailToolbar::tr("Type: %1").arg(entryTypeRawValue(type)));
        updateGeometry();
        update();
    }
    QString text() const { return entryTypeRawValue(m_type).toUpper(); }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Width is 12 left padding, a 6-pixel dot, a 5-pixel gap, the text's advance and 12 right
        // padding; height is the text's height plus 5 above and below. A name 40 pixels wide gives
        // 75 by 10 plus the line height.
        return {int(std::ceil(12 + 6 + 5 + metrics.horizontalAdvance(text()) + 12)),
                int(std::ceil(metrics.height() + 10))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Journal falls back to the accent colour, which is why the constructor repaints the chip
        // when the accent changes.
        const QColor color = DetailToolbar::typeColor(m_type);
        QColor tint = color;
        tint.setAlphaF(0.1f);
        const vsp::Glass glass = vsp::Glass::regular().tinted(Color(tint));
        vsp::paintGlass(p, QRectF(rect()), glass, vsp::GlassShape::Capsule, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The dot sits 12 pixels in and is centred vertically; the text starts at 23 (12 + 6 + 5),
        // the same sum sizeHint uses.
        p.drawEllipse(QRectF(12, height() / 2.0 - 3, 6, 6));
        // The name in a shade of the type's colour that reads on its tinted glass, over the window or a
        // surface.
        p.setPen(vsp::inkOnGlass(vsp::inkOnGlass(color, glass, Color::vspBackground().resolve()), glass,
                                 Color::vspSurface().resolve()));
        p.setFont(font());
        p.drawText(QRectF(12 + 6 + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    JournalEntry::EntryType m_type = JournalEntry::EntryType::Journal;
};

/// Edit/Done and the favourite change their look with this spring.
constexpr vsp::Spring kToolbarSpring{0.25, 1.0};
/// The focus button switches focus mode with this spring.
constexpr vsp::Spring kFocusSpring{0.4, 1.0};

// Makes a 28-pixel square button with 8-pixel rounded corners; `size` is the symbol's size, not
// the button's.
vsp::GlassButton* makeIconButton(QWidget* parent, const QString& symbol, qreal size)
{
    auto* button = new vsp::GlassButton(parent);
    button->setSymbol(symbol, size);
    button->setShape(vsp::GlassShape::RoundedRect, 8);
    button->setSide(28);
    return button;
}

} // namespace

DetailToolbar::DetailToolbar(JournalStore& store, MoodStore& moodStore, std::function<void()> onEdit,
                             std::function<void()> onEditDone, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_moodStore(moodStore),
      m_onEdit(std::move(onEdit)),
      m_onEditDone(std::move(onEditDone)),
      m_onDelete(std::move(onDelete)),
      m_typeChip(new TypeChip(this)),
      m_edit(new GlassChipButton(this)),
      m_focus(makeIconButton(this, QStringLiteral("arrow.up.left.and.arrow.down.right"), 11)),
      m_favorite(makeIconButton(this, QStringLiteral("star"), 12)),
      m_more(makeIconButton(this, QStringLiteral("ellipsis"), 12)),
      m_favoriteLevel(new vsp::SpringValue(0.0, kToolbarSpring, this))
{
    setObjectName(QStringLiteral("detailToolbar"));
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_focus->setObjectName(QStringLiteral("focusButton"));
    auto* row = new QHBoxLayout(this);
    // 24 pixels on each side and 14 above and below frame the whole row; the buttons get their own
    // tighter 6-pixel group.
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(8);
    m_typeChip->setFont(vsp::fonts::tracked(vsp::fonts::system(10, QFont::DemiBold), 1));
    row->addWidget(m_typeChip);
    row->addStretch(1);
    auto* group = new QHBoxLayout;
    group->setSpacing(6);
    m_edit->setTextFont(vsp::fonts::system(11, QFont::Medium));
    m_edit->setMetrics(16, 28);
    m_edit->setShape(vsp::GlassShape::Capsule, 0);
    // Read at each paint, so Edit and Done swap colour as soon as m_editing changes and refresh
    // repaints.
    m_edit->setForeground([this](bool) { return m_editing ? doneTextColor() : Color::secondaryStyle().resolve(); });
    m_edit->setGlass([this] {
        return m_editing ? vsp::Glass::regular().tinted(Color::resolvedAccent(0.18)).makeInteractive()
                         : vsp::Glass::regular().makeInteractive();
    });
    m_focus->setToolTip(tr("Enter focus mode"));
    m_focus->setAccessibleName(tr("Enter focus mode"));
    // Colour and tint glide between the two looks with the favourite level; the star itself changes
    // at once.
    m_favorite->setSymbolColor([this] {
        // The star's colour is blended from the secondary style toward the full accent by the
        // spring's current level, 0 when not a favourite and 1 when it is.
        return vsp::mixed(Color::secondaryStyle().resolve(), Color::resolvedAccent(1.0).resolve(),
                          m_favoriteLevel->value());
    });
    m_favorite->setGlass([this] {
        // The level is clamped so the tint never runs below 0 or above 0.18 while the spring
        // settles; at exactly 0 the glass is plain rather than tinted with nothing.
        const qreal level = std::clamp(m_favoriteLevel->value(), 0.0, 1.0);
        return level <= 0 ? vsp::Glass::regular().makeInteractive()
                          : vsp::Glass::regular().tinted(Color::resolvedAccent(0.18 * level)).makeInteractive();
    });
    // Each step of the spring repaints the favourite button, which re-reads both lambdas above.
    connect(m_favoriteLevel, &vsp::SpringValue::valueChanged, m_favorite, qOverload<>(&QWidget::update));
    m_more->setAccessibleName(tr("More actions"));
    for (QWidget* w : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_focus), static_cast<QWidget*>(m_favorite),
                       static_cast<QWidget*>(m_more)}) {
        group->addWidget(w);
    }
    row->addLayout(group);

    connect(m_edit, &QAbstractButton::clicked, this, [this] {
        if (m_editing) {
            // Which callback runs depends on m_editing at click time, as set by the last setEntry.
            m_onEditDone();
        } else {
            m_onEdit();
        }
    });
    connect(m_focus, &QAbstractButton::clicked, this, [this] {
        // The spring is announced before the store flips focus mode, so receivers already hold it
        // when the mode changes.
        Q_EMIT focusModeToggling(kFocusSpring);
        m_store.setFocusMode(!m_store.focusMode());
    });
    connect(m_favorite, &QAbstractButton::clicked, this,
            [this] { EntryActions::of(m_store).run(EntryActions::Command::ToggleFavorite, m_entry.id); });
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildMenu(this);
        // A fresh menu is built per click from the entry as it is then, and deletes itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Opens 4 pixels below the more button's left edge.
        menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height() + 4)));
    });
    auto& appearance = AppearanceManager::instance();
    connect(&appearance, &AppearanceManager::accentChanged, this, [this] { m_typeChip->update(); });
    // Shows the default state (a Journal entry, not editing) until the first setEntry.
    refresh();
}

QColor DetailToolbar::doneTextColor()
{
    // Done is read on the accent tint of its glass, over the window or a surface.
    const QColor tint = Color::resolvedAccent(0.18).resolve();
    // The accent text colour is moved until it reads on the accent tint composited over both the
    // window background and a surface.
    return vsp::withContrast(
        Color::resolvedAccentText().resolve(),
        {vsp::composite(tint, Color::vspBackground().resolve()), vsp::composite(tint, Color::vspSurface().resolve())});
}

QColor DetailToolbar::typeColor(JournalEntry::EntryType type)
{
    switch (type) {
    case JournalEntry::EntryType::Note: return vsp::rgb(0x63B3ED);
    case JournalEntry::EntryType::Link: return vsp::rgb(0x9A75EA);
    case JournalEntry::EntryType::Idea: return vsp::rgb(0x48C78E);
    case JournalEntry::EntryType::Journal: break;
    }
    return Color::resolvedAccent(1.0).resolve();
}

void DetailToolbar::setEntry(const JournalEntry& entry, bool isEditing, bool animate)
{
    // Only the shown entry changing its state moves; another entry is simply shown as it is.
    const bool sameEntry = entry.id == m_entry.id;
    if (animate && sameEntry && isEditing != m_editing) {
        // Edit/Done only springs between looks when the same entry enters or leaves editing with
        // animation asked for.
        m_edit->beginLookChange(kToolbarSpring);
    }
    const double favorite = entry.isFavorite ? 1.0 : 0.0;
    // A favourite toggled on the shown entry animates while visible; otherwise the level snaps to
    // 0 or 1, unless the same entry is still mid-animation, which is left to finish. Switching
    // entries always snaps.
    if (sameEntry && entry.isFavorite != m_entry.isFavorite && isVisible()) {
        m_favoriteLevel->animateTo(favorite);
    } else if (!m_favoriteLevel->isMoving() || !sameEntry) {
        m_favoriteLevel->setValue(favorite);
    }
    m_entry = entry;
    m_editing = isEditing;
    refresh();
}

void DetailToolbar::focusEditButton()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

void DetailToolbar::refresh()
{
    // The cast holds because m_typeChip is always created as a TypeChip in the constructor.
    static_cast<TypeChip*>(m_typeChip)->setType(m_entry.type);
    m_edit->setText(m_editing ? tr("Done") : tr("Edit"));
    m_edit->updateGeometry();
    m_edit->update();
    // The star symbol follows the stored flag at once; only its colour and tint follow the spring.
    m_favorite->setSymbol(m_entry.isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star"), 12);
    const QString favoriteHelp = m_entry.isFavorite ? tr("Remove from favorites") : tr("Add to favorites");
    m_favorite->setToolTip(favoriteHelp);
    m_favorite->setAccessibleName(favoriteHelp);
    m_favorite->update();
}

QMenu* DetailToolbar::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("detailMoreMenu"));
    const JournalEntry& entry = m_entry;
    // The id is copied so the menu's actions keep it after m_entry changes to another entry.
    const QUuid id = entry.id;
    EntryActions& actions = EntryActions::of(m_store);
    using Command = EntryActions::Command;
    // The mood goes onto the entry as stored when it is chosen, not onto the copy the menu was built from.
    const auto setMood = [this, id](std::optional<QString> emoji) {
        // If the entry no longer exists when a mood is picked, nothing changes.
        if (const JournalEntry* stored = m_store.entry(id)) {
            JournalEntry changed = *stored;
            changed.mood = std::move(emoji);
            m_store.updateEntry(changed);
        }
    };
    QMenu* moods = menu->addMenu(tr("Set Mood"));
    for (const MoodItem& mood : m_moodStore.moods()) {
        QAction* action = moods->addAction(mood.emoji + QStringLiteral("  ") + mood.label);
        // The entry's mood is the checked one, for the eye and for a screen reader alike.
        action->setCheckable(true);
        // An entry without a mood matches no item, so none is checked.
        action->setChecked(entry.mood == mood.emoji);
        actions.guard(action);
        connect(action, &QAction::triggered, this, [setMood, emoji = mood.emoji] { setMood(emoji); });
    }
    moods->addSeparator();
    QAction* clear = moods->addAction(tr("Clear Mood"));
    // The predicate holds whether the entry had a mood when the menu was built.
    actions.guard(clear, [hasMood = entry.mood.has_value()] { return hasMood; });
    connect(clear, &QAction::triggered, this, [setMood] { setMood(std::nullopt); });
    menu->addSeparator();
    actions.add(menu, Command::CopyPlainText, id);
    actions.add(menu, Command::CopyMarkdown, id);
    menu->addSeparator();
    actions.add(menu, Command::Duplicate, id);
    menu->addSeparator();
    actions.add(menu, Command::ToggleArchive, id, entry.isArchived);
    // Deleting looks as everywhere but asks first, through the detail.
    QAction* remove = EntryActions::addItem(menu, Command::MoveToTrash);
    actions.guard(remove);
    connect(remove, &QAction::triggered, this, [this] { m_onDelete(); });
    return menu;
}
