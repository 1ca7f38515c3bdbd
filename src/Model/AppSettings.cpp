/*
 * Typed getters and setters over the shared UserDefaults store, one pair per Key, with kKeys as
 * the single table that gives each Key its stored name and the Qt property it announces. Reads
 * fall back to a default (integers also to a range), writes go through write(), which skips a
 * value equal to the stored one, and several setters remove their key for an empty or invalid
 * value instead of storing it. Every valueChanged from the store reaches announce(), which finds
 * the property's notify signal in a hash built once from the meta-object and emits it, so a change
 * made through the store elsewhere is announced too. Batch brackets a group of changes between
 * beginBatch and endBatch.
 */
#include "Model/AppSettings.h"

#include "Model/EntryCodec.h"
#include "Model/UserDefaults.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Each Key is an index into kKeys (keyName reads kKeys[key]), so the order here must match that
// table; KeyCount only counts the keys.
enum Key {
    DefaultEntryType,
    AutoSaveDraft,
    ShowWordCount,
    ShowMoodSelector,
    UserName,
    JournalName,
    AppearanceMode,
    ReadingFontSize,
    WritingFontSize,
    CompactListView,
    ShowEntryPreviews,
    AccentColorPreset,
    CaptureWeatherLocation,
    AutoBackup,
    HasCompletedOnboarding,
    AppLockEnabled,
    LockOnBackground,
    AutoUpdates,
    DailyWordGoal,
    DailyReminderEnabled,
    DailyReminderHour,
    DailyReminderMinute,
    SortOrder,
    PinnedIDs,
    TagColors,
    TotalSaveCount,
    DraftTitle,
    DraftBody,
    DraftBodyRTF,
    DraftTags,
    DraftType,
    UpdateChecked,
    UpdatePending,
    UpdateFeed,
    MainWindowGeometry,
    ComposeWindowGeometry,
    KeyCount
};

// The key is repeated so the compile-time check below can prove each line sits at its own index.
struct KeyInfo {
    Key key;
    /// The name in the settings file.
    std::string_view name;
    /// The property announced when the key changes.
    std::string_view property;
};

/// Every setting with its stored name: the one list the readers, the writers and the announcements take
/// their keys from. The names are what existing settings files hold, so they never change. The checks
/// below stop the build when a Key has no line here, or a line stands out of order, so no setting can
/// read its neighbour's key.
constexpr KeyInfo kKeys[] = {
    {DefaultEntryType, "defaultEntryType", "defaultEntryType"},
    {AutoSaveDraft, "autoSaveDraft", "autoSaveDraft"},
    {ShowWordCount, "showWordCount", "showWordCount"},
    {ShowMoodSelector, "showMoodSelector", "showMoodSelector"},
    {UserName, "userName", "userName"},
    {JournalName, "journalName", "journalName"},
    {AppearanceMode, "appearanceMode", "appearanceMode"},
    {ReadingFontSize, "readingFontSize", "readingFontSize"},
    {WritingFontSize, "writingFontSize", "writingFontSize"},
    {CompactListView, "compactListView", "compactListView"},
    {ShowEntryPreviews, "showEntryPreviews", "showEntryPreviews"},
    {AccentColorPreset, "accentColorPreset", "accentColorPreset"},
    {CaptureWeatherLocation, "captureWeatherLocation", "captureWeatherLocation"},
    {AutoBackup, "autoBackup", "autoBackup"},
    {HasCompletedOnboarding, "hasCompletedOnboarding", "hasCompletedOnboarding"},
    {AppLockEnabled, "appLockEnabled", "appLockEnabled"},
    {LockOnBackground, "lockOnBackground", "lockOnBackground"},
    {AutoUpdates, "autoUpdates", "autoUpdates"},
    {DailyWordGoal, "dailyWordGoal", "dailyWordGoal"},
    {DailyReminderEnabled, "dailyReminderEnabled", "dailyReminderEnabled"},
    {DailyReminderHour, "dailyReminderHour", "dailyReminderHour"},
    {DailyReminderMinute, "dailyReminderMinute", "dailyReminderMinute"},
    {SortOrder, "sortOrder", "sortOrder"},
    {PinnedIDs, "pinnedIDs", "pinnedIDs"},
    {TagColors, "tagColors", "tagColors"},
    {TotalSaveCount, "totalSaveCount", "totalSaveCount"},
    {DraftTitle, "draftTitle", "draftTitle"},
    {DraftBody, "draftBody", "draftBody"},
    {DraftBodyRTF, "draftBodyRTF", "draftBodyRTF"},
    {DraftTags, "draftTags", "draftTags"},
    {DraftType, "draftType", "draftType"},
    {UpdateChecked, "vesperlog.updateChecked", "updateChecked"},
    {UpdatePending, "vesperlog.updatePending", "updatePending"},
    {UpdateFeed, "vesperlog.updateFeed", "updateFeed"},
    {MainWindowGeometry, "mainWindowGeometry", "mainWindowGeometry"},
    {ComposeWindowGeometry, "composeWindowGeometry", "composeWindowGeometry"},
};

// This checks the count only; keysInOrderAndDistinct checks the positions.
static_assert(std::size(kKeys) == KeyCount, "a Key has no line in kKeys");

// Run at compile time: each line's key must equal its index, its name and property must be
// non-empty, and no two lines may share a stored name or a property.
constexpr bool keysInOrderAndDistinct()
{
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        if (kKeys[i].key != Key(i) || kKeys[i].name.empty() || kKeys[i].property.empty()) {
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (kKeys[j].name == kKeys[i].name || kKeys[j].property == kKeys[i].property) {
                return false;
            }
        }
    }
    return true;
}
static_assert(keysInOrderAndDistinct(), "kKeys lists each Key once, in enum order, with its own name and property");

// No bounds check: `key` must be a real Key, below KeyCount. The stored name can differ from the
// property, as with the update keys' prefixed names.
QString keyName(Key key)
{
    const std::string_view name = kKeys[key].name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

UserDefaults& defaults()
{
    return UserDefaults::instance();
}

QString readString(Key key, const QString& fallback = {})
{
    return defaults().string(keyName(key), fallback);
}

bool readBool(Key key, bool fallback)
{
    return defaults().boolean(keyName(key), fallback);
}

double readDouble(Key key, double fallback)
{
    return defaults().number(keyName(key), fallback);
}

/// The stored whole number when it lies in [low, high], else the fallback.
qint64 readInteger(Key key, qint64 fallback, qint64 low, qint64 high)
{
    // Example: a stored hour of 25 with the range 0 to 23 reads as the fallback, 20.
    const qint64 value = defaults().integer(keyName(key), fallback);
    return value >= low && value <= high ? value : fallback;
}

QByteArray readData(Key key)
{
    // A missing key, or one that holds no data, reads as empty bytes.
    return defaults().data(keyName(key)).value_or(QByteArray());
}

// Writes only a real change, so an unchanged value announces nothing.
void write(Key key, const QVariant& value)
{
    // The type is compared as well as the value, so a missing key is always written, and the same
    // number held as another type is rewritten in the new one.
    const QVariant stored = defaults().value(keyName(key));
    if (stored.isValid() && stored.typeId() == value.typeId() && stored == value) {
        return;
    }
    defaults().setValue(keyName(key), value);
}

void remove(Key key)
{
    defaults().remove(keyName(key));
}

/// Key name → index of the property's change signal, for the announcements.
const QHash<QString, int>& notifySignals()
{
    // Built once, on first use, keyed by stored name since that is what valueChanged carries; in
    // debug builds it asserts that each listed property has a notify signal.
    static const QHash<QString, int> signalIndexes = [] {
        QHash<QString, int> indexes;
        const QMetaObject& meta = AppSettings::staticMetaObject;
        for (const KeyInfo& info : kKeys) {
            const QMetaProperty property =
                meta.property(meta.indexOfProperty(QByteArray(info.property.data(), qsizetype(info.property.size()))));
            Q_ASSERT(property.hasNotifySignal());
            indexes.insert(keyName(info.key), property.notifySignalIndex());
        }
        return indexes;
    }();
    return signalIndexes;
}

} // namespace

// The store stays in one batch from this constructor until the destructor ends it, so the object's
// lifetime is the batch.
AppSettings::Batch::Batch()
{
    defaults().beginBatch();
}

AppSettings::Batch::~Batch()
{
    defaults().endBatch();
}

AppSettings::AppSettings(QObject* parent) : QObject(parent)
{
    // Every change to the store, made here or through UserDefaults directly, reaches announce().
    connect(&defaults(), &UserDefaults::valueChanged, this, &AppSettings::announce);
}

AppSettings::~AppSettings() = default;

AppSettings& AppSettings::instance()
{
    // Made on the heap and never deleted, so it stays usable while other statics are destroyed.
    static AppSettings* settings = new AppSettings;
    return *settings;
}

QString AppSettings::fileName()
{
    return defaults().fileName();
}

QString AppSettings::fileRefusal()
{
    return defaults().loadRefusal();
}

void AppSettings::clearAll()
{
    defaults().clearAll();
}

void AppSettings::announce(const QString& key)
{
    // A key that is not in kKeys finds nothing and announces nothing.
    const auto it = notifySignals().constFind(key);
    if (it != notifySignals().cend()) {
        // Emits the notify signal at once, inside the delivery of valueChanged.
        metaObject()->method(*it).invoke(this, Qt::DirectConnection);
    }
}

QString AppSettings::defaultEntryType() const
{
    return readString(DefaultEntryType, QStringLiteral("Journal"));
}
void AppSettings::setDefaultEntryType(const QString& value)
{
    write(DefaultEntryType, value);
}

JournalEntry::EntryType AppSettings::resolvedDefaultEntryType() const
{
    // A stored type name that does not decode reads as Journal.
    return entryTypeFromRawValue(defaultEntryType()).value_or(JournalEntry::EntryType::Journal);
}

bool AppSettings::autoSaveDraft() const
{
    return readBool(AutoSaveDraft, true);
}
void AppSettings::setAutoSaveDraft(bool value)
{
    write(AutoSaveDraft, value);
}
bool AppSettings::showWordCount() const
{
    return readBool(ShowWordCount, true);
}
void AppSettings::setShowWordCount(bool value)
{
    write(ShowWordCount, value);
}
bool AppSettings::showMoodSelector() const
{
    return readBool(ShowMoodSelector, true);
}
void AppSettings::setShowMoodSelector(bool value)
{
    write(ShowMoodSelector, value);
}
QString AppSettings::userName() const
{
    return readString(UserName);
}
void AppSettings::setUserName(const QString& value)
{
    write(UserName, value);
}
QString AppSettings::journalName() const
{
    return readString(JournalName, QStringLiteral("Vesperlog"));
}
void AppSettings::setJournalName(const QString& value)
{
    write(JournalName, value);
}
QString AppSettings::appearanceMode() const
{
    return readString(AppearanceMode, QStringLiteral("dark"));
}
void AppSettings::setAppearanceMode(const QString& value)
{
    write(AppearanceMode, value);
}
double AppSettings::readingFontSize() const
{
    return readDouble(ReadingFontSize, 15.0);
}
void AppSettings::setReadingFontSize(double points)
{
    write(ReadingFontSize, points);
}
double AppSettings::writingFontSize() const
{
    return readDouble(WritingFontSize, 15.0);
}
void AppSettings::setWritingFontSize(double points)
{
    write(WritingFontSize, points);
}
bool AppSettings::compactListView() const
{
    return readBool(CompactListView, false);
}
void AppSettings::setCompactListView(bool value)
{
    write(CompactListView, value);
}
bool AppSettings::showEntryPreviews() const
{
    return readBool(ShowEntryPreviews, true);
}
void AppSettings::setShowEntryPreviews(bool value)
{
    write(ShowEntryPreviews, value);
}
QString AppSettings::accentColorPreset() const
{
    return readString(AccentColorPreset, QStringLiteral("yellow"));
}
void AppSettings::setAccentColorPreset(const QString& value)
{
    write(AccentColorPreset, value);
}
bool AppSettings::captureWeatherLocation() const
{
    return readBool(CaptureWeatherLocation, true);
}
void AppSettings::setCaptureWeatherLocation(bool value)
{
    write(CaptureWeatherLocation, value);
}

bool AppSettings::autoBackup() const
{
    return readBool(AutoBackup, false);
}
void AppSettings::setAutoBackup(bool value)
{
    write(AutoBackup, value);
}
bool AppSettings::hasCompletedOnboarding() const
{
    return readBool(HasCompletedOnboarding, false);
}
void AppSettings::setHasCompletedOnboarding(bool value)
{
    write(HasCompletedOnboarding, value);
}
bool AppSettings::appLockEnabled() const
{
    return readBool(AppLockEnabled, false);
}
void AppSettings::setAppLockEnabled(bool value)
{
    write(AppLockEnabled, value);
}
bool AppSettings::lockOnBackground() const
{
    return readBool(LockOnBackground, false);
}
void AppSettings::setLockOnBackground(bool value)
{
    write(LockOnBackground, value);
}
bool AppSettings::autoUpdates() const
{
    return readBool(AutoUpdates, true);
}
void AppSettings::setAutoUpdates(bool value)
{
    write(AutoUpdates, value);
}

int AppSettings::dailyWordGoal() const
{
    // The range is all of int, so only a stored number beyond int falls back to 0; a negative goal
    // is returned as it is.
    return int(readInteger(DailyWordGoal, 0, INT_MIN, INT_MAX));
}
void AppSettings::setDailyWordGoal(int words)
{
    write(DailyWordGoal, words);
}
bool AppSettings::dailyReminderEnabled() const
{
    return readBool(DailyReminderEnabled, false);
}
void AppSettings::setDailyReminderEnabled(bool value)
{
    write(DailyReminderEnabled, value);
}
int AppSettings::dailyReminderHour() const
{
    return int(readInteger(DailyReminderHour, 20, 0, 23));
}
void AppSettings::setDailyReminderHour(int hour)
{
    write(DailyReminderHour, hour);
}
int AppSettings::dailyReminderMinute() const
{
    return int(readInteger(DailyReminderMinute, 0, 0, 59));
}
void AppSettings::setDailyReminderMinute(int minute)
{
    write(DailyReminderMinute, minute);
}

QString AppSettings::sortOrder() const
{
    return readString(SortOrder, QStringLiteral("newest"));
}
void AppSettings::setSortOrder(const QString& value)
{
    write(SortOrder, value);
}

QList<QUuid> AppSettings::pinnedIDs() const
{
    // Bytes that do not decode give no pins rather than a partial list.
    return vsp::decodeUuidArray(readData(PinnedIDs)).value_or(QList<QUuid>());
}

void AppSettings::setPinnedIDs(const QList<QUuid>& ids)
{
    write(PinnedIDs, vsp::encodeUuidArray(ids));
}

QHash<QString, QString> AppSettings::tagColors() const
{
    QHash<QString, QString> colors;
    // Undecodable bytes give no colours; where a tag repeats, its last colour wins.
    if (const auto pairs = vsp::decodeStringMap(readData(TagColors))) {
        for (const auto& [tag, color] : *pairs) {
            colors.insert(tag, color);
        }
    }
    return colors;
}

void AppSettings::setTagColors(const QHash<QString, QString>& colors)
{
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(colors.size());
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        pairs.append({it.key(), it.value()});
    }
    // In tag order, so the same colours always store the same bytes and a rewrite of them is no change.
    std::sort(pairs.begin(), pairs.end());
    write(TagColors, vsp::encodeStringMap(pairs));
}

qint64 AppSettings::totalSaveCount() const
{
    // A negative stored count reads as 0.
    return readInteger(TotalSaveCount, 0, 0, INT64_MAX);
}
void AppSettings::setTotalSaveCount(qint64 count)
{
    write(TotalSaveCount, count);
}

QString AppSettings::draftTitle() const
{
    return readString(DraftTitle);
}
void AppSettings::setDraftTitle(const QString& value)
{
    write(DraftTitle, value);
}
QString AppSettings::draftBody() const
{
    return readString(DraftBody);
}
void AppSettings::setDraftBody(const QString& value)
{
    write(DraftBody, value);
}
QByteArray AppSettings::draftBodyRTF() const
{
    return readData(DraftBodyRTF);
}

void AppSettings::setDraftBodyRTF(const QByteArray& rtf)
{
    // Empty bytes remove the key; a missing key reads back as empty, so the getter returns the
    // same either way.
    if (rtf.isEmpty()) {
        remove(DraftBodyRTF);
    } else {
        write(DraftBodyRTF, rtf);
    }
}

QStringList AppSettings::draftTags() const
{
    // Takes a string list stored as one, or the compact JSON array that setDraftTags writes.
    // Anything else, JSON that does not parse, a non-array or any item that is not a string, gives
    // no tags at all rather than a partial list.
    const QVariant value = defaults().value(keyName(DraftTags));
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    if (value.typeId() != QMetaType::QByteArray) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return {};
    }
    QStringList tags;
    for (const QJsonValue& item : document.array()) {
        if (!item.isString()) {
            return {};
        }
        tags.append(item.toString());
    }
    return tags;
}

void AppSettings::setDraftTags(const QStringList& tags)
{
    // Stored as compact JSON bytes, which draftTags parses back.
    write(DraftTags, QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact));
}

QString AppSettings::draftType() const
{
    return readString(DraftType);
}
void AppSettings::setDraftType(const QString& value)
{
    write(DraftType, value);
}

void AppSettings::clearDraft()
{
    // The five removals go to the store as one batch, which ends when `batch` goes out of scope.
    const Batch batch;
    for (const Key key : {DraftTitle, DraftBody, DraftBodyRTF, DraftTags, DraftType}) {
        remove(key);
    }
}

QDateTime AppSettings::updateChecked() const
{
    const QVariant value = defaults().value(keyName(UpdateChecked));
    // A value of any other type reads as an invalid date.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

void AppSettings::setUpdateChecked(const QDateTime& moment)
{
    // An invalid moment removes the key, and the getter then returns an invalid date again.
    if (moment.isValid()) {
        write(UpdateChecked, moment);
    } else {
        remove(UpdateChecked);
    }
}

QString AppSettings::updatePending() const
{
    return readString(UpdatePending);
}

void AppSettings::setUpdatePending(const QString& version)
{
    // An empty version removes the key, so the getter returns an empty string again.
    if (version.isEmpty()) {
        remove(UpdatePending);
    } else {
        write(UpdatePending, version);
    }
}

QString AppSettings::updateFeed() const
{
    return readString(UpdateFeed);
}

QByteArray AppSettings::mainWindowGeometry() const
{
    // Empty when no geometry has been saved yet.
    return readData(MainWindowGeometry);
}
void AppSettings::setMainWindowGeometry(const QByteArray& geometry)
{
    write(MainWindowGeometry, geometry);
}
QByteArray AppSettings::composeWindowGeometry() const
{
    return readData(ComposeWindowGeometry);
}
void AppSettings::setComposeWindowGeometry(const QByteArray& geometry)
{
    write(ComposeWindowGeometry, geometry);
}
