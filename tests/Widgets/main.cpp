/*
 * Test entry point that passes GuardedApplication and the EntryActions, RowPainter and TagChip
 * test classes to VESPERLOG_TEST_MAIN.
 */
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "EntryActionsTest.h"
#include "RowPainterTest.h"
#include "TagChipTest.h"

#include <QApplication>

VESPERLOG_TEST_MAIN(viewfixtures::GuardedApplication, EntryActionsTest, RowPainterTest, TagChipTest)
