/*
 * Runs the main-view and entry-list test classes in one executable, under the fixtures'
 * GuardedApplication.
 */
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "ContentViewTest.h"
#include "EntryListModelTest.h"
#include "EntryListMotionTest.h"
#include "EntryListViewTest.h"
#include "EntryRowTest.h"
#include "JournalBannerTest.h"
#include "KeyboardAccessTest.h"

#include <QApplication>

VESPERLOG_TEST_MAIN(viewfixtures::GuardedApplication, EntryRowTest, EntryListModelTest, EntryListMotionTest,
                    EntryListViewTest, ContentViewTest, JournalBannerTest, KeyboardAccessTest)
