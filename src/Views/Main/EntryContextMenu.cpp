#include "Views/Main/EntryContextMenu.h"

#include "Model/JournalStore.h"
#include "Widgets/EntryActions.h"

#include <QMenu>

namespace EntryContextMenu {

QMenu* build(JournalStore& store, const JournalEntry& entry, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The labels follow the stored entry when it still exists: the row's copy may be a moment old. The
    // commands read it again when they run.
    const JournalEntry* stored = store.entry(entry.id);
    const JournalEntry& current = stored ? *stored : entry;
    const QUuid id = current.id;
    EntryActions& actions = EntryActions::of(store);
    using Command = EntryActions::Command;
    actions.add(menu, Command::TogglePin, id, store.pinnedIDs().contains(id));
    actions.add(menu, Command::ToggleFavorite, id, current.isFavorite);
    actions.add(menu, Command::ToggleArchive, id, current.isArchived);
    actions.add(menu, Command::Duplicate, id);
    menu->addSeparator();
    actions.add(menu, Command::CopyPlainText, id);
    actions.add(menu, Command::CopyMarkdown, id);
    menu->addSeparator();
    actions.add(menu, Command::MoveToTrash, id);
    return menu;
}

} // namespace EntryContextMenu
