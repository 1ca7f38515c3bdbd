/*
 * Declares the Qt Test object for the main window's root view; each private slot is one test
 * function or the data table feeding one.
 */
#pragma once

#include <QObject>

/// The main window's root: columns, focus mode, the lock cover, the introduction and the empty detail.
class ContentViewTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before every test function and cleanup after it, so every test starts
    // from the state init sets up, whichever test ran before.
    void init();
    void cleanup();

    void focusMode_needsASelectedEntry();
    void lock_coversAndDisablesEverything();
    void lockedWindow_showsAssistiveTechnologyOnlyTheCover();
    void lock_closesTheWindowsThatShowTheJournal();
    // Qt Test runs returnOnTheCover_pressesUnlock once for each row this slot adds, and the test
    // reads the row's columns with QFETCH.
    void returnOnTheCover_pressesUnlock_data();
    void returnOnTheCover_pressesUnlock();
    void firstShow_locksAtOnce_introductionWaitsForTheUnlock();
    void lock_clearsThePrimarySelection_keepsTheClipboard();
    void lockedJournal_sendsNoAccessibilityEventFromUnderTheCover();
    void entryList_givesItsRowsToAssistiveTechnology();
    void entryList_announcesTheRowTheKeysMoveTo();
    void lockedJournal_noInterfaceKeptOrLookedUpReadsIt();
    void emptyDetail_textsDependOnJournal();
    void emptyDetail_atRestAtStart_growsInOnlyWhenReplacingAnEntry();
    void detail_followsSelection();
    // Pairs with the slot below it in the same way: each data row is one run of the test.
    void detailWarmUp_readiesTheTopRowsAndShowsNothing_data();
    void detailWarmUp_readiesTheTopRowsAndShowsNothing();
    void sidebar_hidesAndReturns();
    void accentChange_closesSearch_keepsSidebarState();
    void focusMode_movesColumnsAway_thenEndsWithThemHidden();
    void focusModeToggledMidway_continuesFromTheFrameShown();
    void showSidebar_movesSidebarIn();
    void columnChanges_withoutAnimations_landAtOnce();
    void columnMotionWhileLocked_neverShowsOverTheCover();
    void lockedAgainWhileCoverFades_staysOpaque();
    // Supplies the rows for unlock_fadesOnlyAfterACheck, which runs once per row.
    void unlock_fadesOnlyAfterACheck_data();
    void unlock_fadesOnlyAfterACheck();
    void newDay_sidebarAndCalendarFollow();
};
