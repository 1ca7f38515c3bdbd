/*
 * Runs DetailRulesTest, EditSessionTest and EntryDetailViewTest from one executable, under
 * viewfixtures::GuardedApplication.
 */
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "DetailRulesTest.h"
#include "EditSessionTest.h"
#include "EntryDetailViewTest.h"

#include <QApplication>

VESPERLOG_TEST_MAIN(viewfixtures::GuardedApplication, DetailRulesTest, EditSessionTest, EntryDetailViewTest)
