/*
 * Turns entry commands into menu items and runs them on a JournalStore. The kLooks table gives
 * each command its label, icon and shortcut, and a compile-time check keeps it in Command's order.
 * Each store gets one EntryActions, kept as its child and found by object name. An action is bound
 * to a command and a target: a fixed id, or a function such as the store's selection that is asked
 * when the action fires. Guarded actions are enabled only while the store is unlocked and their
 * condition holds, and are re-checked whenever the lock changes.
 */
#include "Widgets/EntryActions.h"

#include "Model/EntryText.h"
#include "Model/JournalStore.h"
#include "Theme/Palette.h"
#include "Theme/SymbolIcons.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include <iterator>
#include <string_view>

namespace {

using Command = EntryActions::Command;

// A combination of 0 makes an empty QKeySequence, so the item gets no shortcut.
constexpr QKeyCombination kNoKeys = QKeyCombination::fromCombined(0);

/// How one command shows in every menu.
struct Look {
    // Must equal the entry's index, since every lookup indexes kLooks by size_t(command).
    Command command;
    /// The item's object name.
    const char* name;
    /// The label; for a toggling command, the label while the entry's mark is off.
    const char* text;
    /// A toggling command's label while the mark is on; nullptr for other commands.
    const char* textOn;
    /// A toggling command's label where the mark is not known; nullptr: `text`.
    const char* textEither;
    // The icon name handed to vsp::symbols::icon.
    const char16_t* symbol;
    /// A toggling command's icon while the mark is on.
    const char16_t* symbolOn;
    QKeyCombination keys;
    /// Removes the entry: its icon is red.
    bool destructive;
};

/// Every command's look, in Command's order: the one place a label, icon or shortcut is written.
constexpr Look kLooks[] = {
    {Command::TogglePin, "togglePin", QT_TRANSLATE_NOOP("EntryActions", "Pin Entry"),
     QT_TRANSLATE_NOOP("EntryActions", "Unpin Entry"), nullptr, u"pin", u"pin.slash", kNoKeys, false},
    {Command::ToggleFavorite, "toggleFavorite", QT_TRANSLATE_NOOP("EntryActions", "Add to Favorites"),
     QT_TRANSLATE_NOOP("EntryActions", "Remove from Favorites"), QT_TRANSLATE_NOOP("EntryActions", "Toggle Favorite"),
     u"star", u"star.slash", Qt::CTRL | Qt::SHIFT | Qt::Key_F, false},
    {Command::ToggleArchive, "toggleArchive", QT_TRANSLATE_NOOP("EntryActions", "Archive"),
     QT_TRANSLATE_NOOP("EntryActions", "Unarchive"), nullptr, u"archivebox", u"tray.and.arrow.up", kNoKeys, false},
    {Command::Duplicate, "duplicateEntry", QT_TRANSLATE_NOOP("EntryActions", "Duplicate Entry"), nullptr, nullptr,
     u"doc.on.doc", nullptr, Qt::CTRL | Qt::SHIFT | Qt::Key_D, false},
    {Command::CopyPlainText, "copyPlainText", QT_TRANSLATE_NOOP("EntryActions", "Copy as Plain Text"), nullptr, nullptr,
     u"doc.on.clipboard", nullptr, Qt::CTRL | Qt::SHIFT | Qt::Key_C, false},
    {Command::CopyMarkdown, "copyMarkdown", QT_TRANSLATE_NOOP("EntryActions", "Copy as Markdown"), nullptr, nullptr,
     u"doc.text", nullptr, kNoKeys, false},
    // The Delete key of the other desktop's keyboards is Backspace here.
    {Command::MoveToTrash, "deleteEntry", QT_TRANSLATE_NOOP("EntryActions", "Delete Entry"), nullptr, nullptr, u"trash",
     nullptr, Qt::CTRL | Qt::Key_Backspace, true},
};

// Example: with seven commands MoveToTrash is 6, so the table must hold exactly 7 looks. Each look
// needs a name, a text and a symbol, and a toggling label comes with a toggling icon.
constexpr bool looksInOrderAndComplete()
{
    // MoveToTrash is the last command.
    if (std::size(kLooks) != size_t(Command::MoveToTrash) + 1) {
        return false;
    }
    for (size_t i = 0; i < std::size(kLooks); ++i) {
        const Look& look = kLooks[i];
        if (look.command != Command(i) || !look.name || !look.text || !look.symbol
            || (look.textOn == nullptr) != (look.symbolOn == nullptr)) {
            return false;
        }
        // Compares each name with every earlier one, so two items sharing an object name fail the
        // build.
        for (size_t j = 0; j < i; ++j) {
            if (std::string_view(kLooks[j].name) == look.name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(looksInOrderAndComplete(), "kLooks declares each Command once, in enum order, with its own name");

void copyToClipboard(const QString& text)
{
    // A fresh mime data object holds the one text and nothing else that was on the clipboard before.
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

EntryActions::EntryActions(JournalStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    setObjectName(QStringLiteral("entryActions"));
    connect(&store, &JournalStore::isLockedChanged, this, &EntryActions::refreshEnabled);
}

EntryActions& EntryActions::of(JournalStore& store)
{
    // Searches direct children only. The new instance below is parented to the store, so the store
    // owns it and the next call finds it.
    if (auto* actions = store.findChild<EntryActions*>(QStringLiteral("entryActions"), Qt::FindDirectChildrenOnly)) {
        return *actions;
    }
    return *new EntryActions(store, &store);
}

bool EntryActions::enabled() const
{
    return !m_store.isLocked();
}

bool EntryActions::run(Command command, const QUuid& id)
{
    const JournalEntry* stored = m_store.entry(id);
    // Nothing runs while the journal is locked or when the id names no entry; false tells the
    // caller so.
    if (!enabled() || !stored) {
        return false;
    }
    // A copy: the operations below change or remove the stored entry.
    const JournalEntry entry = *stored;
    // True means the command was handed on, not that the store's operation changed anything.
    switch (command) {
    case Command::TogglePin: m_store.togglePin(entry); break;
    case Command::ToggleFavorite: m_store.toggleFavorite(entry); break;
    case Command::ToggleArchive: m_store.toggleArchive(entry); break;
    case Command::Duplicate: m_store.duplicateEntry(entry); break;
    case Command::CopyPlainText: copyToClipboard(vsp::entryPlainText(entry)); break;
    case Command::CopyMarkdown: copyToClipboard(vsp::entryMarkdown(entry)); break;
    case Command::MoveToTrash: m_store.deleteEntry(entry); break;
    }
    return true;
}

void EntryActions::bind(QAction* action, Command command, const QUuid& id)
{
    bind(action, command, [id]() -> std::optional<QUuid> { return id; });
}

void EntryActions::bind(QAction* action, Command command, Target target)
{
    guard(action);
    // The target is asked only when the action fires, so a selection target acts on whatever entry
    // is selected at the click. A target giving no id does nothing.
    connect(action, &QAction::triggered, this, [this, command, target = std::move(target)] {
        if (const std::optional<QUuid> id = target()) {
            run(command, *id);
        }
    });
}

void EntryActions::guard(QAction* action, std::function<bool()> condition)
{
    // Refreshing at once gives the new action the right enabled state before any lock change
    // arrives.
    m_guarded.append({action, std::move(condition)});
    refreshEnabled();
}

EntryActions::Target EntryActions::selection() const
{
    // Captures this and reads the selected id at each call; the returned target must not outlive
    // this object.
    return [this] { return m_store.selectedEntryID(); };
}

QString EntryActions::text(Command command, Mark mark)
{
    const Look& look = kLooks[size_t(command)];
    // Example: TogglePin with the mark known to be on gives "Unpin Entry". With the mark unknown
    // it gives "Pin Entry", while ToggleFavorite gives "Toggle Favorite". Commands that do not
    // toggle ignore the mark.
    if (look.textOn && mark) {
        return tr(*mark ? look.textOn : look.text);
    }
    return tr(look.textEither ? look.textEither : look.text);
}

QKeySequence EntryActions::shortcut(Command command)
{
    return QKeySequence(kLooks[size_t(command)].keys);
}

QAction* EntryActions::addItem(QMenu* menu, Command command, Mark mark)
{
    const Look& look = kLooks[size_t(command)];
    // Destructive items are red; the others take the primary colour as resolved when the item is
    // added.
    const QColor color = look.destructive ? QColor(0xFF, 0x45, 0x3A) : vsp::Color::primaryStyle().resolve();
    // The "on" icon is shown only when the mark is known and set; an unknown mark shows the plain
    // icon.
    const bool on = look.symbolOn && mark.value_or(false);
    QAction* action =
        menu->addAction(vsp::symbols::icon(QStringView(on ? look.symbolOn : look.symbol), color), text(command, mark));
    action->setObjectName(QString::fromLatin1(look.name));
    action->setShortcut(shortcut(command));
    return action;
}

QAction* EntryActions::add(QMenu* menu, Command command, const QUuid& id, Mark mark)
{
    QAction* action = addItem(menu, command, mark);
    bind(action, command, id);
    return action;
}

QAction* EntryActions::add(QMenu* menu, Command command, Target target, Mark mark)
{
    QAction* action = addItem(menu, command, mark);
    bind(action, command, std::move(target));
    return action;
}

void EntryActions::refreshEnabled()
{
    // Entries whose action pointer tests null are dropped before the rest are updated.
    m_guarded.removeIf([](const Guarded& g) { return !g.action; });
    for (const Guarded& g : std::as_const(m_guarded)) {
        // Conditions are asked only here, that is when the lock changes or an action is guarded.
        // An action without a condition follows the lock alone.
        g.action->setEnabled(enabled() && (!g.condition || g.condition()));
    }
}
