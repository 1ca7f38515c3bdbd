#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "LockAndIntroductionTest.h"
#include "SettingsRulesTest.h"
#include "SettingsWindowTest.h"

#include <QApplication>

int main(int argc, char** argv)
{
    vsp::test::isolateEnvironment();
    viewfixtures::GuardedApplication app(argc, argv);
    // Started again by SettingsWindowTest: a process whose settings file is a FIFO.
    if (qEnvironmentVariableIsSet(SettingsWindowTest::kChildVariable)) {
        return SettingsWindowTest::runChild();
    }
    return vsp::test::runTests(
        argc, argv, vsp::test::factoriesOf<LockAndIntroductionTest, SettingsRulesTest, SettingsWindowTest>());
}
