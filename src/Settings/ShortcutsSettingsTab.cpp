/*
 * Fills the Shortcuts settings tab with a read-only list: a tracked caps header, then one row per
 * pair from shortcuts(), each row followed by a hairline. The key text sits in a fixed-width
 * monospaced column tinted with the accent text colour, and the description is beside it. Keys are
 * written in the desktop's native text. Two rows take both keys and label from EntryActions, so
 * they match the Entry menu.
 */
#include "Settings/SettingsForm.h"
#include "Settings/SettingsTabs.h"

#include "Theme/Fonts.h"
#include "Widgets/EntryActions.h"
#include "Widgets/Hairline.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QVBoxLayout>

using namespace vsp::settings;

namespace {

QString native(QKeyCombination keys)
{
    // NativeText follows the platform's conventions, so the same combination can read differently
    // on another desktop.
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

/// An entry command's shortcut and label, as the Entry menu shows them.
std::pair<QString, QString> entryCommand(EntryActions::Command command)
{
    // A command with no shortcut gives an empty key text, and its row still appears.
    return {EntryActions::shortcut(command).toString(QKeySequence::NativeText), EntryActions::text(command)};
}

} // namespace

// Each pair is keys, then description, and the list order is the order the rows are shown.
QList<std::pair<QString, QString>> ShortcutsSettingsTab::shortcuts()
{
    // The same combinations the menus bind, written the way this desktop writes them ("Ctrl+K").
    return {
        {native(Qt::CTRL | Qt::Key_K), tr("Toggle Search")},
        {native(Qt::CTRL | Qt::Key_E), tr("Edit Entry")},
        entryCommand(EntryActions::Command::MoveToTrash),
        entryCommand(EntryActions::Command::ToggleFavorite),
        {native(Qt::CTRL | Qt::Key_Return), tr("Save Entry (compose)")},
        {native(Qt::CTRL | Qt::Key_N), tr("New Entry")},
        {native(Qt::CTRL | Qt::Key_Comma), tr("Settings")},
        {native(Qt::CTRL | Qt::Key_W), tr("Close Window")},
    };
}

ShortcutsSettingsTab::ShortcutsSettingsTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    QLabel* header = plainLabel(QStringLiteral("KEYBOARD SHORTCUTS"), this);
    header->setFont(vsp::fonts::tracked(vsp::fonts::system(10, QFont::Medium), 1.5));
    tintText(header, &vsp::Color::vspFgSubtle);
    header->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(header);
    layout->addWidget(new vsp::Hairline(this));
    // Each row is built fresh from the static list, so adding a pair there is enough to show it.
    for (const auto& [keys, description] : shortcuts()) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 6, 0, 6);
        QLabel* keyLabel = plainLabel(keys, row);
        keyLabel->setObjectName(QStringLiteral("shortcutKeys"));
        keyLabel->setFont(vsp::fonts::monospaced(12));
        // Wide enough for "Ctrl+Backspace", which the other desktop writes as two symbols.
        keyLabel->setFixedWidth(128);
        tintText(keyLabel, [] { return vsp::Color::resolvedAccentText(); });
        rowLayout->addWidget(keyLabel);
        QLabel* text = plainLabel(description, row);
        text->setFont(vsp::fonts::system(13));
        tintText(text, &vsp::Color::vspForeground);
        rowLayout->addWidget(text);
        rowLayout->addStretch(1);
        layout->addWidget(row);
        layout->addWidget(new vsp::Hairline(this));
    }
    // The stretch keeps the rows packed at the top when the tab is taller than the list.
    layout->addStretch(1);
}
