#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "LockAndIntroductionTest.h"
#include "SettingsRulesTest.h"
#include "SettingsWindowTest.h"

#include <QApplication>

VESPERLOG_TEST_MAIN(viewfixtures::GuardedApplication, LockAndIntroductionTest, SettingsRulesTest, SettingsWindowTest)
