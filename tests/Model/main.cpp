/*
 * Runs the model test suite as one executable. The environment is isolated first, then a
 * QCoreApplication is made, and each listed test class is run through vsp::test::runTests. When
 * AppSettingsTest's child variable is set, the process instead plays that test's child and returns
 * its exit code.
 */
#include "common/TestSupport.h"

#include "AppSettingsTest.h"
#include "EntryCodecTest.h"
#include "EntryListTest.h"
#include "ExportImportTest.h"
#include "JournalStoreFilesTest.h"
#include "JournalStoreOperationsTest.h"
#include "JournalStoreQueriesTest.h"
#include "JournalStoreSaveTest.h"
#include "JournalStoreTrashTest.h"
#include "JournalStoreWatchTest.h"
#include "MoodStoreTest.h"
#include "NotificationCenterTest.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Called before QCoreApplication exists, so the isolated environment is already in place when
    // the application object is made.
    vsp::test::isolateEnvironment();
    QCoreApplication app(argc, argv);
    // Started again by AppSettingsTest: a process whose settings file is no regular file.
    if (qEnvironmentVariableIsSet(AppSettingsTest::kChildVariable)) {
        return AppSettingsTest::runChild();
    }
    return vsp::test::runTests(
        argc, argv,
        vsp::test::factoriesOf<EntryCodecTest, EntryListTest, JournalStoreFilesTest, JournalStoreOperationsTest,
                               JournalStoreQueriesTest, JournalStoreTrashTest, JournalStoreSaveTest,
                               JournalStoreWatchTest, AttachmentsTest, ExportImportTest, MoodStoreTest, AppSettingsTest,
                               NotificationCenterTest>());
}
