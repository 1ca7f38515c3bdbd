/*
 * Builds the General tab of the settings window as a FormPage of sections, and wires each widget
 * both ways. Each widget starts from AppSettings, and user edits write back to AppSettings; the
 * sort order is also written to JournalStore. AppSettings' change signals push values back into
 * the widgets with their signals blocked, so a refresh never writes the same value again. The sort
 * picker also follows JournalStore's own sort flag, and reminder edits go on to
 * NotificationManager to ask for permission, schedule or remove the daily reminder. When
 * AppSettings reports a refusal to read its file, a notice section is added before all the others.
 */
#include "Settings/SettingsForm.h"
#include "Settings/SettingsTabs.h"

#include "Model/AppSettings.h"
#include "Model/Dates.h"
#include "Model/JournalEntry.h"
#include "Model/JournalStore.h"
#include "Model/NotificationManager.h"
#include "Settings/MoodEditorSection.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace vsp::settings;

namespace {

/// The daily word goal's stepper: 0-5000 in steps of 50, reading "250 words" or "Off".
class GoalStepper final : public QSpinBox {
public:
    explicit GoalStepper(QWidget* parent) : QSpinBox(parent)
    {
        setObjectName(QStringLiteral("wordGoal"));
        setRange(0, 5000);
        setSingleStep(50);
        // A typed goal is written once, when it is complete, not digit by digit.
        setKeyboardTracking(false);
        setMinimumWidth(120);
    }

protected:
    QString textFromValue(int value) const override { return GeneralSettingsTab::goalText(value); }
    // Keeps only the digits of the shown text, so "250 words" parses to 250. The "Off" text has no
    // digits, and toInt on an empty string gives 0, which is the off value.
    int valueFromText(const QString& text) const override
    {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit()) {
                digits.append(c);
            }
        }
        return digits.toInt();
    }
    // Empty text, the exact off text and anything starting with a digit are accepted; any other
    // text is Intermediate, so the user can keep editing instead of having the keystroke rejected.
    QValidator::State validate(QString& text, int&) const override
    {
        return text.isEmpty() || text == GeneralSettingsTab::goalText(0) || text.front().isDigit()
                   ? QValidator::Acceptable
                   : QValidator::Intermediate;
    }
};

/// A combo box of (shown text, stored value) items bound to a text property.
QComboBox* choice(const QList<std::pair<QString, QString>>& items, AppSettings& settings,
                  QString (AppSettings::*get)() const, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (const auto& [text, value] : items) {
        combo->addItem(text, value);
    }
    // The pointer-to-member reads the current stored value; findData gives -1 when no item carries
    // it, which the next line turns into item 0.
    const int index = combo->findData((settings.*get)());
    // A stored value no option has (another version's) shows the first option and stays stored.
    combo->setCurrentIndex(std::max(index, 0));
    return combo;
}

// Moves the combo to the item holding value with its signals blocked, so a sync run from a change
// signal cannot loop back into a write. An unknown value falls back to item 0, as in choice.
void syncChoice(QComboBox* combo, const QString& value)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(std::max(combo->findData(value), 0));
}

} // namespace

// Shared with GoalStepper's textFromValue and validate, so the shown text and what the stepper
// accepts agree. For example, 0 reads "Off" and 250 reads "250 words".
QString GeneralSettingsTab::goalText(int words)
{
    return words == 0 ? tr("Off") : tr("%1 words").arg(words);
}

QString GeneralSettingsTab::goalCaption(int words)
{
    return words == 0 ? tr("Set a target to see progress in the sidebar.")
                      : tr("You'll see a progress bar in the sidebar each day.");
}

GeneralSettingsTab::GeneralSettingsTab(JournalStore& store, AppSettings& settings, MoodStore& moods, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the page fill the tab edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new FormPage(this);
    layout->addWidget(page);

    // What the window shows are the defaults, not what the user chose: said where the choices are.
    if (const QString refusal = AppSettings::fileRefusal(); !refusal.isEmpty()) {
        QLabel* note = caption(
            tr("Your settings could not be read — %1. Changes made here last until Vesperlog quits.").arg(refusal),
            this, 12);
        note->setObjectName(QStringLiteral("settingsFileRefusal"));
        page->addSection(tr("Settings file"))->addRow(note);
    }
    buildEntriesSection(page);
    buildGoalSection(page);
    buildReminderSection(page);
    buildComposerSections(page);
    FormSection* moodSection = page->addSection(tr("Moods"));
    moodSection->addRow(new MoodEditorSection(moods, this));
    page->finish();
}

void GeneralSettingsTab::buildEntriesSection(FormPage* page)
{
    FormSection* entries = page->addSection(tr("Entries"));
    QList<std::pair<QString, QString>> types;
    for (const JournalEntry::EntryType type : allEntryTypes()) {
        // An entry type's raw value serves as both its shown text and its stored data.
        types.append({entryTypeRawValue(type), entryTypeRawValue(type)});
    }
    QComboBox* type = choice(types, m_settings, &AppSettings::defaultEntryType, this);
    type->setObjectName(QStringLiteral("entryTypePicker"));
    // activated fires only on a user's pick, not on setCurrentIndex, so syncChoice's programmatic
    // moves never reach this writer.
    connect(type, &QComboBox::activated, this,
            [this, type](int index) { m_settings.setDefaultEntryType(type->itemData(index).toString()); });
    connect(&m_settings, &AppSettings::defaultEntryTypeChanged, type,
            [this, type] { syncChoice(type, m_settings.defaultEntryType()); });
    entries->addLabelledRow(tr("Default entry type"), type);

    QComboBox* sort =
        choice({{tr("Newest first"), QStringLiteral("newest")}, {tr("Oldest first"), QStringLiteral("oldest")}},
               m_settings, &AppSettings::sortOrder, this);
    sort->setObjectName(QStringLiteral("sortOrderPicker"));
    connect(sort, &QComboBox::activated, this, [this, sort](int index) {
        const QString order = sort->itemData(index).toString();
        m_settings.setSortOrder(order);
        // The list re-sorts now, and the list header's arrow turns with it.
        m_store.setSortNewestFirst(order == QLatin1String("newest"));
    });
    // The list header's toggle changes the order too: show what the list shows.
    auto syncSort = [this, sort] {
        syncChoice(sort, m_store.sortNewestFirst() ? QStringLiteral("newest") : QStringLiteral("oldest"));
    };
    // One user pick can fire both of these signals; both map to the same item, so the picker lands
    // in one place. A toggle in the list header fires only the store's signal.
    connect(&m_store, &JournalStore::sortNewestFirstChanged, sort, syncSort);
    connect(&m_settings, &AppSettings::sortOrderChanged, sort,
            [this, sort] { syncChoice(sort, m_settings.sortOrder()); });
    entries->addLabelledRow(tr("Sort entries by"), sort);
}

void GeneralSettingsTab::buildGoalSection(FormPage* page)
{
    FormSection* goal = page->addSection(tr("Writing goal"));
    auto* stepper = new GoalStepper(this);
    // The stepper is filled before valueChanged is connected below, so setting the initial value
    // writes nothing back.
    stepper->setValue(m_settings.dailyWordGoal());
    goal->addLabelledRow(tr("Daily word goal"), stepper);
    QLabel* goalNote = caption(goalCaption(m_settings.dailyWordGoal()), this);
    goalNote->setObjectName(QStringLiteral("goalCaption"));
    goal->addRow(goalNote);
    connect(stepper, &QSpinBox::valueChanged, this, [this](int words) { m_settings.setDailyWordGoal(words); });
    // The caption is updated here rather than from the stepper, so it also follows goal changes
    // made elsewhere.
    connect(&m_settings, &AppSettings::dailyWordGoalChanged, this, [this, stepper, goalNote] {
        const int words = m_settings.dailyWordGoal();
        goalNote->setText(goalCaption(words));
        // Without the blocker, setValue would emit valueChanged and write the same goal to
        // AppSettings again.
        const QSignalBlocker block(stepper);
        stepper->setValue(words);
    });
}

void GeneralSettingsTab::buildReminderSection(FormPage* page)
{
    FormSection* reminder = page->addSection(tr("Daily reminder"));
    auto* remind = new QCheckBox(tr("Remind me to write daily"));
    remind->setObjectName(QStringLiteral("reminderToggle"));
    remind->setChecked(m_settings.dailyReminderEnabled());
    reminder->addRow(remind);
    auto* time = new QTimeEdit(this);
    time->setObjectName(QStringLiteral("reminderTime"));
    // The time field shows hours and minutes in the locale's short time format.
    time->setDisplayFormat(vsp::shortTimeFormat(QLocale()));
    time->setTime(QTime(m_settings.dailyReminderHour(), m_settings.dailyReminderMinute()));
    time->setKeyboardTracking(false);
    QWidget* timeRow = reminder->addLabelledRow(tr("Reminder time"), time);
    QLabel* reminderNote = caption(tr("You'll get a gentle nudge if you haven't opened Vesperlog yet."), this);
    reminder->addRow(reminderNote);
    // The time row and its note are visible only while the reminder is on. The checkbox and time
    // are set with their signals blocked, so a refresh neither calls reminderToggled nor
    // reschedules the reminder.
    auto syncReminder = [this, remind, time, timeRow, reminderNote] {
        const bool on = m_settings.dailyReminderEnabled();
        {
            const QSignalBlocker block(remind);
            remind->setChecked(on);
        }
        timeRow->setVisible(on);
        reminderNote->setVisible(on);
        const QSignalBlocker block(time);
        time->setTime(QTime(m_settings.dailyReminderHour(), m_settings.dailyReminderMinute()));
    };
    // Run once now, so the visibility matches the stored flag before any change signal arrives.
    syncReminder();
    connect(remind, &QCheckBox::toggled, this, &GeneralSettingsTab::reminderToggled);
    connect(time, &QTimeEdit::timeChanged, this, [this](QTime value) {
        {
            // Hour and minute are both written inside one AppSettings::Batch scope. That scope
            // closes at the inner brace, before reminderTimeEdited reads the two values back.
            const AppSettings::Batch oneWrite;
            m_settings.setDailyReminderHour(value.hour());
            m_settings.setDailyReminderMinute(value.minute());
        }
        reminderTimeEdited();
    });
    // Any of the three reminder signals refreshes all of the reminder widgets at once.
    for (auto signal : {&AppSettings::dailyReminderEnabledChanged, &AppSettings::dailyReminderHourChanged,
                        &AppSettings::dailyReminderMinuteChanged}) {
        connect(&m_settings, signal, this, syncReminder);
    }
}

void GeneralSettingsTab::buildComposerSections(FormPage* page)
{
    FormSection* composer = page->addSection(tr("Composer"));
    composer->addRow(bindCheckBox(new QCheckBox(tr("Auto-save draft")), m_settings, &AppSettings::autoSaveDraft,
                                  &AppSettings::setAutoSaveDraft, &AppSettings::autoSaveDraftChanged));
    composer->addRow(bindCheckBox(new QCheckBox(tr("Show word count")), m_settings, &AppSettings::showWordCount,
                                  &AppSettings::setShowWordCount, &AppSettings::showWordCountChanged));
    composer->addRow(bindCheckBox(new QCheckBox(tr("Show mood selector")), m_settings, &AppSettings::showMoodSelector,
                                  &AppSettings::setShowMoodSelector, &AppSettings::showMoodSelectorChanged));

    FormSection* context = page->addSection(tr("Context"));
    // In a Qt button label a single ampersand marks a mnemonic, so the doubled one shows a literal
    // ampersand.
    context->addRow(bindCheckBox(new QCheckBox(tr("Add weather && location to new entries")), m_settings,
                                 &AppSettings::captureWeatherLocation, &AppSettings::setCaptureWeatherLocation,
                                 &AppSettings::captureWeatherLocationChanged));
    context->addRow(caption(tr("When on, Vesperlog quietly notes the place and weather as you start an entry. It uses "
                               "your location and a weather service over the network — turn it off to keep entries "
                               "fully offline."),
                            this));
}

// Stores the flag first, so scheduling reads the stored hour and minute. Turning the reminder on
// asks for notification permission and schedules it; turning it off removes it.
void GeneralSettingsTab::reminderToggled(bool on)
{
    m_settings.setDailyReminderEnabled(on);
    if (on) {
        NotificationManager::requestPermission();
        NotificationManager::scheduleReminder(m_settings.dailyReminderHour(), m_settings.dailyReminderMinute());
    } else {
        NotificationManager::removeDailyReminder();
    }
}

void GeneralSettingsTab::reminderTimeEdited()
{
    // While the reminder is off the new time only waits for it to be switched on.
    if (m_settings.dailyReminderEnabled()) {
        NotificationManager::scheduleReminder(m_settings.dailyReminderHour(), m_settings.dailyReminderMinute());
    }
}
