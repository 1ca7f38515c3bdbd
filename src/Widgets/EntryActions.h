#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class JournalStore;
class QAction;
class QMenu;

/// The commands that act on one entry, for every menu that offers them: the detail's menu, an entry
/// row's context menu and the application's Entry menu. Each command's label, icon, shortcut and object
/// name are declared once, here (as KDE's standard actions are); a menu only chooses which commands it
/// shows and in what order, and binds each item to its command. A command names its entry by id and
/// reads it from the store when it runs, so a menu built a moment ago never acts on an old copy of the
/// entry, and it changes the journal only through the store's operation for it.
///
/// While the journal is locked every bound item is disabled and no command runs: this is the one place
/// that decides it.
class EntryActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryActions)

public:
    enum class Command {
        TogglePin,
        ToggleFavorite,
        ToggleArchive,
        Duplicate,
        CopyPlainText,
        CopyMarkdown,
        /// Moves the entry to the trash at once, without a question. Its look ("Delete Entry") is also
        /// that of the items that ask first.
        MoveToTrash,
    };
    /// The mark a toggling command turns over (pinned, favourite, archived) as the entry has it now, which
    /// its label and icon show ("Pin Entry" / "Unpin Entry"); nothing where a menu acts on whichever
    /// entry is selected ("Toggle Favorite"). Other commands look the same either way.
    using Mark = std::optional<bool>;
    /// The entry a bound item acts on, asked when it is triggered; nothing for none.
    using Target = std::function<std::optional<QUuid>()>;

    explicit EntryActions(JournalStore& store, QObject* parent = nullptr);

    /// The store's one action set, made on first use; it lives as long as the store.
    static EntryActions& of(JournalStore& store);

    /// Whether entry commands may run now: false while the journal is locked.
    bool enabled() const;

    /// Runs `command` on the stored entry `id`. Returns false, changing nothing, when the journal is
    /// locked or no entry has that id (any more).
    bool run(Command command, const QUuid& id);

    /// Makes `action` run `command` on the entry `id` when triggered, and follow the lock.
    void bind(QAction* action, Command command, const QUuid& id);
    /// The same for the entry `target` names when the action is triggered.
    void bind(QAction* action, Command command, Target target);
    /// Makes `action`, which acts on the journal in a way of its own, follow the lock; with `condition`,
    /// it is enabled only while that holds too.
    void guard(QAction* action, std::function<bool()> condition = {});

    /// The selected entry's id, for the commands that act on the selection.
    Target selection() const;

    /// `command`'s label for `mark`, as every menu shows it.
    static QString text(Command command, Mark mark = std::nullopt);
    /// `command`'s shortcut; empty for none.
    static QKeySequence shortcut(Command command);
    /// Adds an item for `command` to `menu`, in the command's one look: label and icon for `mark`,
    /// shortcut, and the object name ("duplicateEntry"). It runs nothing until it is bound or guarded.
    static QAction* addItem(QMenu* menu, Command command, Mark mark = std::nullopt);
    /// Adds `command`'s item to `menu`, bound to the entry `id`.
    QAction* add(QMenu* menu, Command command, const QUuid& id, Mark mark = std::nullopt);
    /// The same for the entry `target` names when the item is triggered.
    QAction* add(QMenu* menu, Command command, Target target, Mark mark = std::nullopt);

private:
    void refreshEnabled();

    JournalStore& m_store;
    struct Guarded {
        QPointer<QAction> action;
        std::function<bool()> condition;
    };
    QList<Guarded> m_guarded;
};
