/*
 * Collects the editor test classes from the included headers and passes them, with
 * viewfixtures::GuardedApplication, to the VESPERLOG_TEST_MAIN macro that forms the program's
 * entry point.
 */
#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "ComposeMotionTest.h"
#include "ComposeRulesTest.h"
#include "ComposeViewTest.h"
#include "ComposeWidgetsTest.h"
#include "EditorWidgetTest.h"
#include "FormattingCommandsTest.h"
#include "ParagraphCommandsTest.h"
#include "RtfCodecTest.h"

#include <QApplication>

VESPERLOG_TEST_MAIN(viewfixtures::GuardedApplication, RtfCodecTest, FormattingCommandsTest, ParagraphCommandsTest,
                    EditorWidgetTest, ComposeRulesTest, ComposeWidgetsTest, ComposeViewTest, ComposeMotionTest)
