/*
 * Declares the QtTest class for the application object; QtTest runs each private slot as a test
 * function in declaration order, apart from the special init slots, and runs every test that has a
 * matching _data slot once per row of that slot's table.
 */
#pragma once

#include <QObject>

/// The application object: its long-lived objects and flags, the application-wide reactions, the menu
/// commands with their shortcuts, and the compose and quick-capture windows.
class AppTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test function.
    void initTestCase();
    // Runs before every test function and before each data row of one, so each run starts alike.
    void init();

    void firstLaunch_usesDefaultsAndWritesNothing();
    // Only fills the row table; QtTest calls it before the test of the same name and gives that
    // test one row per run, reported under the row's name.
    void leftOverRecording_isSavedOrRemovedAndTold_data();
    void leftOverRecording_isSavedOrRemovedAndTold();
    void exportImport_runOncePerRequest_withMainWindowClosed_data();
    void exportImport_runOncePerRequest_withMainWindowClosed();
    void exportImport_doNothingWhileLocked_data();
    void exportImport_doNothingWhileLocked();
    void quit_backsUpOnlyWhenAsked_data();
    void quit_backsUpOnlyWhenAsked();
    void quitWithUnsavedChanges_asksFirst_data();
    void quitWithUnsavedChanges_asksFirst();
    // Without a _data slot, this test runs once.
    void secondCopyOnSameJournal_handsOverOrQuitsUntouched();
    void secondCopy_withHungFirst_saysSoAndTouchesNothing();
    void resignActive_locksOnlyWithBothFlags_data();
    void resignActive_locksOnlyWithBothFlags();
    void leavingForOwnWindow_locksOnlyWhenStillAway_data();
    void leavingForOwnWindow_locksOnlyWhenStillAway();
    void shortcutsUnderTheCover_reachNothing();
    void expirationReminderUnderTheLock_isConcealed_andOpensItsEntryAfterTheUnlock();
    void updateRequest_showsOneSheet_andDismissesOnClose();
    void quietUpdateCheck_followsAutoUpdates_data();
    void quietUpdateCheck_followsAutoUpdates();

    void entryMenu_whileLocked_isDisabledAndChangesNothing();
    void entryCommands_actOnSelectedEntry();
    void entryMenus_actByIdThroughTheStore();
    void entryMenus_showACommandAlike_data();
    void entryMenus_showACommandAlike();
    void shortcuts_reachTheirCommands();
    void accessKeys_areUniqueInTheMenuBarAndEachWindow();
    void deleteCommand_deletesOnlyAfterConfirmation();
    void editCommand_startsAndSavesEditing();
    void outsideChangeWhileEditing_keepsTheTypedWordsBeside();
    void composeWindow_isSingleAndBounded();
    void composeWindow_firstOpensCentredOverTheMainWindow();
    void newEntry_fromShortcutToSavedSelectedRow();
    void quickCapture_fromFileMenu_addsEntry();

    // As with every _data pair here, a failing row is reported alone while the other rows still
    // run.
    void composePlacement_rememberedOntoAVisibleScreen_data();
    void composePlacement_rememberedOntoAVisibleScreen();
    void windows_fitAScaledScreen_data();
    void windows_fitAScaledScreen();
    void appWideShortcuts_workFromNewEntryWindow();
    void closeWindow_closesTheFocusedWindowOnly();
    void quit_whileIntroductionIsOpen_stillQuits();
    void quitForUpdate_savesTheDetailsEditsAndTheDraftFirst();
    void sessionEnd_keepsEditsAndBothDrafts_withoutAsking();
    void selectedRowDate_readableOnEveryAccent_data();
    void selectedRowDate_readableOnEveryAccent();
    void appearanceSwitch_recoloursEveryWindowAtOnce_data();
    void appearanceSwitch_recoloursEveryWindowAtOnce();
    void textsAndControls_readOnTheirRealGrounds_data();
    void textsAndControls_readOnTheirRealGrounds();
    void systemAppearance_followsDesktopSchemeLive();
};
