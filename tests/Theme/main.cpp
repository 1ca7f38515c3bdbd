/*
 * Hands the theme tests and viewfixtures::GuardedApplication to VESPERLOG_TEST_MAIN.
 */
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "ThemeTest.h"

#include <QApplication>

VESPERLOG_TEST_MAIN(viewfixtures::GuardedApplication, ThemeTest)
