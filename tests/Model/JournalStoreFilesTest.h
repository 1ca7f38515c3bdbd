/*
 * Declares the Qt Test slots that check how a JournalStore starts from the files it finds, how it
 * writes its journal, trash and settings, and how it reacts when those files are damaged,
 * unreadable or cannot be written.
 */
#pragma once

#include <QObject>

/// The store's construction, its files and its settings keys.
class JournalStoreFilesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before every test slot, so each slot starts from whatever state it sets
    // up.
    void init();
    void firstLaunch_createsFolderAndWritesNothing();
    void temporaryFilesLeftByAKilledSave_areRemovedAtStart();
    void emptyArray_loadsWithoutCopy();
    void undecodableJournal_isCopiedAsideThenReplaced();
    void undecodableJournal_keepsOneCopyPerContent();
    void undecodableJournal_withoutCopy_isNeverOverwritten();
    // Each _data slot supplies rows to the slot of the same name without the suffix, and Qt Test
    // runs that slot once per row.
    void unreadableJournal_isNeverOverwritten_data();
    void unreadableJournal_isNeverOverwritten();
    void undecodableTrash_isCopiedAside();
    void trashThatCannotBeWritten_keepsDeletedEntryInJournal();
    void journalThatCannotBeWritten_keepsRestoredEntryInTrash();
    void sortOrder_fromSettings_data();
    void sortOrder_fromSettings();
    void sortOrder_followsSettingsChanges();
    void selection_isFirstEntryInFileOrder();
    void navigationState_startsFresh();
    void pinsAndTagColors_roundTripThroughSettings();
    void damagedSettingsValues_areIgnored();
    void settingsFile_livesInConfigFolder();
    void saveFailure_keepsChangeInMemory();
    void fileOrder_isKeptOnLoad();
    void damagedJournal_neverCrashesNorLosesFile();
    void privateFiles_loseGroupAndOtherBitsOnly_data();
    void privateFiles_loseGroupAndOtherBitsOnly();
    void ownFileLinkedToAUsersFile_leavesThatFileUntouched_data();
    void ownFileLinkedToAUsersFile_leavesThatFileUntouched();
};
