/*
 * Tests the AppSettings properties against a table with one row per stored setting: the default it
 * reads on a fresh start, its value after a write as other instances and the INI file see it, and
 * what a stored value of the wrong type reads as. Data functions feed that table to QTest through
 * addRowColumns, and spyAll watches every change signal, so a test can check that only the written
 * property announced. Further tests cover unchanged writes, empty values that remove their key,
 * batches that defer the file write, stale and held lock files, and unwritable files. They also
 * cover a child process that finds something other than a regular file where the settings file
 * belongs. init resets the user folders before each test, so no test sees another's file.
 */
#include "AppSettingsTest.h"

#include "common/TestSupport.h"

#include "Model/AppSettings.h"
#include "Model/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaProperty>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace {

/// One stored setting: its property, its key, its default, a value to write, the value a later launch
/// reads back from the INI file for it, and a stored value of the wrong type.
struct Row {
    // Name of the property on AppSettings; it also names the data row.
    const char* property;
    // Key in the file; for the three update properties it carries a prefix that the property name
    // lacks.
    QString key;
    // What the property reads when the key is absent or unusable.
    QVariant fallback;
    // Value written through the property's setter, or stored straight under the key for the
    // read-only updateFeed.
    QVariant written;
    // What a fresh QSettings returns for the key. Booleans and numbers come back as text, while
    // the lists and the map come back as the JSON bytes they were stored as.
    QVariant inFile;
    // A stored value of another type or form; reading it must give the fallback.
    QVariant wrongType;
};

// Fixed id used as the single pinned entry; its text, without braces, appears verbatim in the
// pinnedIDs row's expected file bytes.
const QUuid kPin = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));

// Built once, on the first call, as a function-local static and shared by every data function. Its
// order is the order of the data rows, and its size must equal the count of AppSettings' own
// properties.
const std::vector<Row>& rows()
{
    using L = QLatin1StringView;
    static const std::vector<Row> all = {
        {"defaultEntryType", L("defaultEntryType"), QStringLiteral("Journal"), QStringLiteral("Idea"),
         QStringLiteral("Idea"), 42},
        {"autoSaveDraft", L("autoSaveDraft"), true, false, QStringLiteral("false"), QStringLiteral("maybe")},
        {"showWordCount", L("showWordCount"), true, false, QStringLiteral("false"), 0.0},
        {"showMoodSelector", L("showMoodSelector"), true, false, QStringLiteral("false"), QStringLiteral("no")},
        {"userName", L("userName"), QString(), QStringLiteral("Ada \u00c5"), QStringLiteral("Ada \u00c5"), 7},
        {"journalName", L("journalName"), QStringLiteral("Vesperlog"), QStringLiteral("Night Book"),
         QStringLiteral("Night Book"), 42},
        {"appearanceMode", L("appearanceMode"), QStringLiteral("dark"), QStringLiteral("light"),
         QStringLiteral("light"), QStringList{QStringLiteral("light")}},
        {"readingFontSize", L("readingFontSize"), 15.0, 18.5, QStringLiteral("18.5"), true},
        {"writingFontSize", L("writingFontSize"), 15.0, 21.0, QStringLiteral("21"), QStringLiteral("large")},
        {"compactListView", L("compactListView"), false, true, QStringLiteral("true"), 1.0},
        {"showEntryPreviews", L("showEntryPreviews"), true, false, QStringLiteral("false"), 0.0},
        {"accentColorPreset", L("accentColorPreset"), QStringLiteral("yellow"), QStringLiteral("teal"),
         QStringLiteral("teal"), QByteArray("teal")},
        {"captureWeatherLocation", L("captureWeatherLocation"), true, false, QStringLiteral("false"),
         QStringLiteral("off")},
        {"autoBackup", L("autoBackup"), false, true, QStringLiteral("true"), QStringLiteral("yes")},
        {"hasCompletedOnboarding", L("hasCompletedOnboarding"), false, true, QStringLiteral("true"), 1},
        {"appLockEnabled", L("appLockEnabled"), false, true, QStringLiteral("true"), QStringLiteral("on")},
        {"lockOnBackground", L("lockOnBackground"), false, true, QStringLiteral("true"), 1.0},
        {"autoUpdates", L("autoUpdates"), true, false, QStringLiteral("false"), QStringLiteral("never")},
        {"dailyWordGoal", L("dailyWordGoal"), 0, 500, QStringLiteral("500"), QStringLiteral("many")},
        {"dailyReminderEnabled", L("dailyReminderEnabled"), false, true, QStringLiteral("true"), 2.5},
        {"dailyReminderHour", L("dailyReminderHour"), 20, 7, QStringLiteral("7"), 24},
        {"dailyReminderMinute", L("dailyReminderMinute"), 0, 45, QStringLiteral("45"), 60},
        {"sortOrder", L("sortOrder"), QStringLiteral("newest"), QStringLiteral("oldest"), QStringLiteral("oldest"),
         true},
        {"pinnedIDs", L("pinnedIDs"), QVariant::fromValue(QList<QUuid>()), QVariant::fromValue(QList<QUuid>{kPin}),
         QByteArray("[\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"]"), QByteArray("[\"not-a-uuid\"]")},
        {"tagColors", L("tagColors"), QVariant::fromValue(QHash<QString, QString>()),
         QVariant::fromValue(QHash<QString, QString>{{QStringLiteral("work"), QStringLiteral("#F87171")},
                                                     {QStringLiteral("art"), QStringLiteral("#60A5FA")}}),
         QByteArray(R"({"art":"#60A5FA","work":"#F87171"})"), QByteArray(R"({"a":1})")},
        {"totalSaveCount", L("totalSaveCount"), qint64(0), qint64(7), QStringLiteral("7"), QStringLiteral("lots")},
        {"draftTitle", L("draftTitle"), QString(), QStringLiteral(" Half a thought"), QStringLiteral(" Half a thought"),
         3},
        {"draftBody", L("draftBody"), QString(), QStringLiteral("line one\nline two"),
         QStringLiteral("line one\nline two"), QByteArray("body")},
        {"draftBodyRTF", L("draftBodyRTF"), QByteArray(), QByteArray("{\\rtf1 x}"), QByteArray("{\\rtf1 x}"),
         QStringLiteral("{\\rtf1 x}")},
        // One tag: the INI file would read a plain list of one text back as a text.
        {"draftTags", L("draftTags"), QStringList(), QStringList{QStringLiteral("work")}, QByteArray("[\"work\"]"),
         QByteArray("[1]")},
        {"draftType", L("draftType"), QString(), QStringLiteral("Note"), QStringLiteral("Note"), 1},
        {"updateChecked", L("vesperlog.updateChecked"), QDateTime(),
         QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC), QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC),
         QStringLiteral("2026-03-01")},
        {"updatePending", L("vesperlog.updatePending"), QString(), QStringLiteral("2.1.0"), QStringLiteral("2.1.0"),
         210},
        // Set by hand only: the row stores its value under the key directly.
        {"updateFeed", L("vesperlog.updateFeed"), QString(), QStringLiteral("https://example.org/feed.json"),
         QStringLiteral("https://example.org/feed.json"), QByteArray("https://example.org")},
        {"mainWindowGeometry", L("mainWindowGeometry"), QByteArray(), QByteArray("\x01\xd9\xd0\xcb\0\x03", 6),
         QByteArray("\x01\xd9\xd0\xcb\0\x03", 6), QStringLiteral("0,0,800,600")},
        {"composeWindowGeometry", L("composeWindowGeometry"), QByteArray(), QByteArray("\x01\xd9\xd0\xcb", 4),
         QByteArray("\x01\xd9\xd0\xcb", 4), 800},
    };
    return all;
}

// An unknown name gives index -1 and so an invalid QMetaProperty, which the first test catches
// with isValid.
QMetaProperty propertyOf(const char* name)
{
    const QMetaObject& meta = AppSettings::staticMetaObject;
    return meta.property(meta.indexOfProperty(name));
}

// Declares the six columns in Row's order and adds one data row per table row, named by its
// property; each of the three table-driven tests fetches only the columns it needs.
void addRowColumns()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("fallback");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("inFile");
    QTest::addColumn<QVariant>("wrongType");
    for (const Row& r : rows()) {
        // Column types must match the QFETCH types exactly, so the property goes in as a
        // QByteArray rather than a const char*.
        QTest::newRow(r.property) << QByteArray(r.property) << r.key << r.fallback << r.written << r.inFile
                                  << r.wrongType;
    }
}

/// One spy per property's change signal, by property name.
std::map<QByteArray, std::unique_ptr<QSignalSpy>> spyAll(AppSettings& settings)
{
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject& meta = AppSettings::staticMetaObject;
    // Starting at propertyOffset watches only the properties AppSettings declares itself, not
    // objectName, which it inherits from QObject.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        spies[meta.property(i).name()] = std::make_unique<QSignalSpy>(&settings, meta.property(i).notifySignal());
    }
    return spies;
}

// Reads the raw file rather than a QSettings over it, so only what has truly reached the disk is
// seen; a missing or unreadable file reads as empty bytes.
QByteArray fileBytes()
{
    QFile file(AppSettings::fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test thus starts without a settings file and with every property at its default.
void AppSettingsTest::init()
{
    vsp::test::resetUserFolders();
}

// Checks four things: the table covers exactly AppSettings' own properties, each one has a notify
// signal, only updateFeed is read-only, and no two share a signal. The set of signal indexes must
// be as large as the table.
void AppSettingsTest::everyProperty_isAStoredKeyWithItsOwnSignal()
{
    const QMetaObject& meta = AppSettings::staticMetaObject;
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), qsizetype(rows().size()));
    QSet<int> signalIndexes;
    for (const Row& r : rows()) {
        const QMetaProperty p = propertyOf(r.property);
        QVERIFY2(p.isValid() && p.hasNotifySignal(), r.property);
        QCOMPARE(p.isWritable(), QByteArray(r.property) != "updateFeed");
        signalIndexes.insert(p.notifySignalIndex());
    }
    QCOMPARE(signalIndexes.size(), qsizetype(rows().size()));
}

void AppSettingsTest::firstLaunch_readsTheDefault_andWritesNothing_data()
{
    addRowColumns();
}

void AppSettingsTest::firstLaunch_readsTheDefault_andWritesNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, fallback);
    AppSettings settings;

    // A fresh instance must read the table's default, and merely reading must not create the key
    // in the file.
    QCOMPARE(propertyOf(property).read(&settings), fallback);
    QSettings file(AppSettings::fileName(), QSettings::IniFormat);
    QVERIFY(!file.contains(key));
}

void AppSettingsTest::write_isSeenEverywhere_andReadBackFromTheFile_data()
{
    addRowColumns();
}

void AppSettingsTest::write_isSeenEverywhere_andReadBackFromTheFile()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, written);
    QFETCH(QVariant, inFile);
    const QMetaProperty p = propertyOf(property);
    // The reader never writes, so seeing the value and one change signal there shows that a write
    // reaches every live instance.
    AppSettings writer;
    AppSettings reader;
    const auto writerSpies = spyAll(writer);
    const auto readerSpies = spyAll(reader);

    // updateFeed has no setter, so its value goes straight into UserDefaults; the reader must
    // still see it and announce it.
    if (p.isWritable()) {
        QVERIFY(p.write(&writer, written));
    } else {
        UserDefaults::instance().setValue(key, written);
    }

    QCOMPARE(p.read(&reader), written);
    // Exactly one signal per instance, from the written property only. Both maps are built from
    // the same meta-object, so at() finds every name.
    for (const auto& [name, spy] : writerSpies) {
        QCOMPARE(spy->count(), name == property ? 1 : 0);
        QCOMPARE(readerSpies.at(name)->count(), name == property ? 1 : 0);
    }
    // What a later launch finds in the file, read back as such.
    const QVariant fromFile = QSettings(AppSettings::fileName(), QSettings::IniFormat).value(key);
    QCOMPARE(fromFile, inFile);
    // Clears everything, then puts back the value as the file gave it, as a later launch would
    // load it. The property must turn, for example, the text "18.5" back into 18.5, and the JSON
    // bytes back into the list.
    AppSettings::clearAll();
    UserDefaults::instance().setValue(key, fromFile);
    QCOMPARE(p.read(&reader), written);
}

void AppSettingsTest::wrongType_readsDefault_data()
{
    addRowColumns();
    // Values of the right type that no reader can use.
    const auto more = [](const char* name, const char* property, QString key, QVariant fallback, QVariant stored) {
        // written and inFile stay empty because wrongType_readsDefault fetches only the property,
        // key, fallback and wrongType columns.
        QTest::newRow(name) << QByteArray(property) << key << fallback << QVariant() << QVariant() << stored;
    };
    more("font size not finite", "readingFontSize", QStringLiteral("readingFontSize"), 15.0, qInf());
    more("font size as nan text", "writingFontSize", QStringLiteral("writingFontSize"), 15.0, QStringLiteral("nan"));
    // Text that parses as a number must still be in range: hour 25 is refused, just like the
    // table's 24 and minute 60.
    more("hour as text out of range", "dailyReminderHour", QStringLiteral("dailyReminderHour"), 20,
         QStringLiteral("25"));
    more("negative minute", "dailyReminderMinute", QStringLiteral("dailyReminderMinute"), 0, -1);
    more("negative count", "totalSaveCount", QStringLiteral("totalSaveCount"), qint64(0), -3);
    more("pins not a list", "pinnedIDs", QStringLiteral("pinnedIDs"), QVariant::fromValue(QList<QUuid>()),
         QByteArray("{}"));
    more("tags as text", "draftTags", QStringLiteral("draftTags"), QStringList(), QStringLiteral("work"));
    more("tags not JSON", "draftTags", QStringLiteral("draftTags"), QStringList(), QByteArray("not json"));
    more("tags not all texts", "draftTags", QStringLiteral("draftTags"), QStringList(), QByteArray("[1, \"a\"]"));
}

void AppSettingsTest::wrongType_readsDefault()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, fallback);
    QFETCH(QVariant, wrongType);
    // Stored before AppSettings exists and straight through UserDefaults, bypassing the setters,
    // so the property's reader alone must turn the bad value into the default.
    UserDefaults::instance().setValue(key, wrongType);
    AppSettings settings;

    QCOMPARE(propertyOf(property).read(&settings), fallback);
}

void AppSettingsTest::writeOfUnchangedValue_announcesNothing()
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const QString black = QStringLiteral("#000000");
    const QString white = QStringLiteral("#FFFFFF");
    AppSettings settings;
    settings.setWritingFontSize(17);
    settings.setTagColors({{b, black}, {a, white}});
    QSignalSpy sizeSpy(&settings, &AppSettings::writingFontSizeChanged);
    QSignalSpy colorSpy(&settings, &AppSettings::tagColorsChanged);

    settings.setWritingFontSize(17);
    // The same two pairs in another insertion order. QHash equality does not depend on order, so
    // this is no change and must not announce.
    settings.setTagColors({{a, white}, {b, black}});
    QCOMPARE(sizeSpy.count(), 0);
    QCOMPARE(colorSpy.count(), 0);

    // A real change to 16 gives one signal and reads back as the double 16.0.
    settings.setWritingFontSize(16);
    QCOMPARE(sizeSpy.count(), 1);
    QCOMPARE(settings.writingFontSize(), 16.0);
}

void AppSettingsTest::removingValues_data()
{
    // The values that stand for "none" remove their key rather than store an empty value.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("none");
    QTest::newRow("rich text") << QByteArray("draftBodyRTF") << QStringLiteral("draftBodyRTF")
                               << QVariant(QByteArray("{\\rtf1}")) << QVariant(QByteArray());
    QTest::newRow("check time") << QByteArray("updateChecked") << QStringLiteral("vesperlog.updateChecked")
                                << QVariant(QDateTime(QDate(2026, 6, 15), QTime(9, 30), Qt::UTC))
                                << QVariant(QDateTime());
    QTest::newRow("pending version") << QByteArray("updatePending") << QStringLiteral("vesperlog.updatePending")
                                     << QVariant(QStringLiteral("3.0")) << QVariant(QString());
}

void AppSettingsTest::removingValues()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, none);
    AppSettings settings;
    const QMetaProperty p = propertyOf(property);
    QVERIFY(p.write(&settings, value));
    // The spy is made after the first write, so it counts only the removal.
    QSignalSpy spy(&settings, p.notifySignal());

    // One signal, and the key must be gone both from UserDefaults and from a fresh QSettings over
    // the file.
    QVERIFY(p.write(&settings, none));

    QCOMPARE(spy.count(), 1);
    QVERIFY(!UserDefaults::instance().contains(key));
    QVERIFY(!QSettings(AppSettings::fileName(), QSettings::IniFormat).contains(key));
}

void AppSettingsTest::resolvedDefaultEntryType_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<JournalEntry::EntryType>("type");
    QTest::newRow("absent") << QVariant() << JournalEntry::EntryType::Journal;
    QTest::newRow("Note") << QVariant(QStringLiteral("Note")) << JournalEntry::EntryType::Note;
    QTest::newRow("Link") << QVariant(QStringLiteral("Link")) << JournalEntry::EntryType::Link;
    QTest::newRow("Idea") << QVariant(QStringLiteral("Idea")) << JournalEntry::EntryType::Idea;
    // Matching is case-sensitive: "idea" falls back to Journal, as do an unknown name and an
    // absent key.
    QTest::newRow("lower case") << QVariant(QStringLiteral("idea")) << JournalEntry::EntryType::Journal;
    QTest::newRow("unknown") << QVariant(QStringLiteral("Poem")) << JournalEntry::EntryType::Journal;
}

void AppSettingsTest::resolvedDefaultEntryType()
{
    QFETCH(QVariant, stored);
    QFETCH(JournalEntry::EntryType, type);
    AppSettings settings;
    // The absent row writes nothing and leaves the key as init left it.
    if (stored.isValid()) {
        settings.setDefaultEntryType(stored.toString());
    }

    QCOMPARE(settings.resolvedDefaultEntryType(), type);
}

void AppSettingsTest::writeAndRemove_reachTheFileAtOnce_withoutTheEventLoop()
{
    // A draft is kept while the application quits, when no event loop is left to write the file later.
    AppSettings settings;
    settings.setDraftBody(QStringLiteral("words kept on quit"));
    // No event loop turn comes between the write and the read, so the line must already be on
    // disk; the message shows the file if it is not.
    QVERIFY2(fileBytes().contains("draftBody=words kept on quit"), fileBytes().constData());

    // clearDraft must likewise drop draftBody from the disk at once.
    settings.clearDraft();
    QVERIFY2(!fileBytes().contains("draftBody"), fileBytes().constData());
}

void AppSettingsTest::batch_writesTheFileOnce_andAnnouncesAtOnce()
{
    AppSettings settings;
    settings.setUserName(QStringLiteral("Ada"));
    // The bytes after this ordinary write are the baseline that the batch must leave untouched
    // until it ends.
    const QByteArray before = fileBytes();
    QSignalSpy titleSpy(&settings, &AppSettings::draftTitleChanged);
    {
        // A Batch defers the file write to the end of the outermost batch, while signals and reads
        // stay immediate: draftTitle announces and reads back inside it.
        const AppSettings::Batch batch;
        settings.setDraftTitle(QStringLiteral("Title"));
        QCOMPARE(titleSpy.count(), 1);
        QCOMPARE(settings.draftTitle(), QStringLiteral("Title"));
        {
            const AppSettings::Batch inner;
            settings.setDraftBody(QStringLiteral("Body"));
            settings.setDraftBodyRTF(QByteArray("{\\rtf1 Body}"));
        }
        settings.setDraftTags({QStringLiteral("a"), QStringLiteral("b")});
        settings.setDraftType(QStringLiteral("Idea"));
        // Nothing reached the file yet, not even at the end of the inner batch.
        QCOMPARE(fileBytes(), before);
    }
    // After the outer batch ends, all five draft values and the earlier userName are in the file.
    // The RTF and tags lines are matched only up to their "=", since their stored form is not
    // spelled out here.
    const QByteArray after = fileBytes();
    for (const char* line :
         {"draftTitle=Title", "draftBody=Body", "draftBodyRTF=", "draftTags=", "draftType=Idea", "userName=Ada"}) {
        QVERIFY2(after.contains(line), line);
    }

    {
        // clearDraft inside a batch also waits for its end; afterwards no key containing "draft"
        // remains.
        const AppSettings::Batch batch;
        settings.clearDraft();
        QCOMPARE(fileBytes(), after);
    }
    QVERIFY2(!fileBytes().contains("draft"), fileBytes().constData());
}

void AppSettingsTest::emptyLockLeftByACrash_doesNotDelayAWrite()
{
    AppSettings settings;
    settings.setUserName(QStringLiteral("Ada"));
    // An empty lock file at the path QLockFile uses, naming no live process.
    const QString lockPath = AppSettings::fileName() + QStringLiteral(".lock");
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    QElapsedTimer timer;
    timer.start();
    settings.setJournalName(QStringLiteral("After the crash"));
    const qint64 elapsed = timer.elapsed();

    // The write must not wait out the stale lock: it finishes in under 2000 ms, writes the file,
    // and leaves no lock file behind.
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QVERIFY(fileBytes().contains("journalName=After the crash"));
    QVERIFY(!QFile::exists(lockPath));
}

void AppSettingsTest::lockHeldByALiveProcess_postponesTheWrite_andLosesNothing()
{
    AppSettings settings;
    settings.setUserName(QStringLiteral("Ada"));
    // This process stands for another copy of the app that is writing the file just now.
    auto held = std::make_unique<QLockFile>(AppSettings::fileName() + QStringLiteral(".lock"));
    // tryLock(0) takes the lock without waiting, so the settings' own attempt then finds it held.
    QVERIFY(held->tryLock(0));
    vsp::test::StdoutCapture out;

    QElapsedTimer timer;
    timer.start();
    settings.setJournalName(QStringLiteral("Held"));
    // The write must not block on the held lock: it returns in under 2000 ms, keeps the value in
    // memory, leaves the file without it, and prints exactly one failure line.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));

    QCOMPARE(settings.journalName(), QStringLiteral("Held"));
    QVERIFY(!fileBytes().contains("journalName"));
    QCOMPARE(out.lines().size(), 1);
    QVERIFY2(out.lines().first().startsWith(QStringLiteral("Vesperlog: settings save failed \u2014 ")),
             qPrintable(out.lines().first()));

    // Once the lock is released, the postponed journalName must reach the file on quit.
    held.reset();
    // What the application emits when it is about to end.
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    QVERIFY(fileBytes().contains("journalName=Held"));
    // Later writes work again and print nothing more, so the count stays at one line.
    settings.setUserName(QStringLiteral("Grace"));
    QVERIFY(fileBytes().contains("userName=Grace"));
    QCOMPARE(out.lines().size(), 1);
}

void AppSettingsTest::unwritableSettingsFile_printsOneLine_keepsTheValue_andRecovers_data()
{
    QTest::addColumn<bool>("fullDisk");
    // A folder where the file should be cannot be replaced, even by an all-powerful user.
    QTest::newRow("folder in the file's place") << false;
    QTest::newRow("full disk") << true;
}

void AppSettingsTest::unwritableSettingsFile_printsOneLine_keepsTheValue_andRecovers()
{
    QFETCH(bool, fullDisk);
    const QString path = AppSettings::fileName();
    const QString folder = QFileInfo(path).absolutePath();
    // Removed first so that, in the folder row, a folder can take the file's path.
    QFile::remove(path);
    std::unique_ptr<vsp::test::SmallDisk> disk;
    if (fullDisk) {
        // A small disk is mounted over the settings folder and filled until nothing is left free;
        // without the right to mount, the row is skipped.
        disk = std::make_unique<vsp::test::SmallDisk>(folder, 64);
        if (!disk->mounted()) {
            QSKIP("no right to mount a small disk here");
        }
        disk->fillLeaving(0);
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    // Removes the blocking folder even if a check fails; the full-disk row needs nothing here.
    const auto removeFolder = qScopeGuard([&] {
        if (!fullDisk) {
            QDir(path).removeRecursively();
        }
    });
    AppSettings settings;
    {
        // The capture is scoped so it counts only the failed write's output. There must be exactly
        // one line, and the value is still kept in memory.
        vsp::test::StdoutCapture out;
        settings.setUserName(QStringLiteral("Ada"));
        QCOMPARE(out.lines().size(), 1);
        QVERIFY2(out.lines().first().startsWith(QStringLiteral("Vesperlog: settings save failed \u2014 ")),
                 qPrintable(out.lines().first()));
    }
    QCOMPARE(settings.userName(), QStringLiteral("Ada"));

    // Frees space, or removes the blocking folder, so that the next write can succeed.
    if (fullDisk) {
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    } else {
        QVERIFY(QDir(path).removeRecursively());
    }
    vsp::test::StdoutCapture out;
    // Writing another property must also carry the earlier, unwritten userName to the file, and
    // print nothing.
    settings.setJournalName(QStringLiteral("Night Book"));

    QCOMPARE(out.lines(), QStringList());
    // Read the bytes: another QSettings object over the same path would share the unwritten values.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Split into lines so that whole key=value lines are matched.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY2(lines.contains("userName=Ada"), qPrintable(path));
    QVERIFY(lines.contains("journalName=Night Book"));
}

int AppSettingsTest::runChild()
{
    // Named by hand: asking the settings for their path would read the file before it is in place.
    const QString path = vsp::test::testHome() + QStringLiteral("/config/Vesperlog/Vesperlog.conf");
    // kind chooses what blocks the settings path; any value other than fifo or socket makes a
    // folder.
    const QByteArray kind = qgetenv(kChildVariable);
    QDir().mkpath(QFileInfo(path).path());
    bool made = false;
    if (kind == "fifo") {
        made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    } else if (kind == "socket") {
        made = vsp::test::makeSocketFile(path);
    } else {
        made = QDir().mkpath(path);
    }
    // Exit code 2 tells the parent the path could not be prepared; the parent accepts only 0.
    if (!made) {
        return 2;
    }
    // lstat records the path's inode and mode without following it, so the comparison below shows
    // the path was neither replaced nor changed.
    struct stat before { };
    ::lstat(QFile::encodeName(path).constData(), &before);
    AppSettings settings;
    // Prints the name read at start, the name after a write (kept though the file is not written),
    // and the refusal text, in the order the parent expects.
    std::printf("journal name: %s\n", qPrintable(settings.journalName()));
    settings.setJournalName(QStringLiteral("Night Book"));
    std::printf("journal name: %s\n", qPrintable(settings.journalName()));
    std::printf("refused: %s\n", qPrintable(AppSettings::fileRefusal()));
    struct stat after { };
    ::lstat(QFile::encodeName(path).constData(), &after);
    std::printf("left as it was: %s\n",
                after.st_ino == before.st_ino && after.st_mode == before.st_mode ? "yes" : "no");
    std::fflush(stdout);
    // Removes the child's test home so it leaves nothing behind.
    QDir(vsp::test::testHome()).removeRecursively();
    return 0;
}

void AppSettingsTest::settingsFileNotRegular_startsWithDefaults_withoutWaiting_data()
{
    QTest::addColumn<QByteArray>("kind");
    // Read as QSettings reads, a FIFO nobody writes to held the launch for ever, with no window.
    QTest::newRow("FIFO") << QByteArray("fifo");
    QTest::newRow("folder") << QByteArray("folder");
    QTest::newRow("socket") << QByteArray("socket");
}

void AppSettingsTest::settingsFileNotRegular_startsWithDefaults_withoutWaiting()
{
    QFETCH(QByteArray, kind);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Runs this test program again with the variable set, which makes it run runChild instead of
    // the tests.
    env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(kind));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // The child gets 30 seconds. A stuck child, for example one blocked on the FIFO, is killed and
    // reaped, so the check below fails instead of hanging.
    const bool ended = child.waitForFinished(30000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    // Stdout holds the lines compared below; stderr is added only to the failure message.
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(said + QString::fromUtf8(child.readAllStandardError())));
    const QString refusal =
        QStringLiteral("Vesperlog.conf is not a regular file; the settings start from their defaults and it is left "
                       "unchanged");
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    // Expected order: the load failure printed while the child's settings are built, the default
    // name, the name after the write, the refusal, and the unchanged path. The default is taken
    // from a fresh AppSettings in this process.
    QCOMPARE(lines, (QStringList{QStringLiteral("Vesperlog: settings load failed \u2014 ") + refusal,
                                 QStringLiteral("journal name: ") + AppSettings().journalName(),
                                 QStringLiteral("journal name: Night Book"), QStringLiteral("refused: ") + refusal,
                                 QStringLiteral("left as it was: yes")}));
}
