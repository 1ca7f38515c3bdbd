/*
 * Isolates the environment and prepares media before the guarded application is built, then runs
 * the media test classes; when the first argument is the warm-up child's flag, it runs only that
 * report and returns its exit code.
 */
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "ImagesTest.h"
#include "MediaTest.h"
#include "VoiceNoteTest.h"
#include "WeatherCaptureTest.h"

#include "Media/MediaEnvironment.h"

#include <QApplication>

int main(int argc, char** argv)
{
    vsp::test::isolateEnvironment();
    vsp::prepareMediaEnvironment();
    viewfixtures::GuardedApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], VoiceNoteTest::kWarmUpChildArgument) == 0) {
        return VoiceNoteTest::reportWarmUpLibraries();
    }
    return vsp::test::runTests(argc, argv,
                               vsp::test::factoriesOf<MediaTest, ImagesTest, WeatherCaptureTest, VoiceNoteTest>());
}
