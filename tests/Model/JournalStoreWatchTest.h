#pragma once

#include <QObject>

/// The journal files changed by another program while a store holds them: read again when nothing is
/// unsaved, kept beside the store's own journal otherwise, and never confused with the store's writes.
class JournalStoreWatchTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void outsideChange_nothingUnsaved_isReadAgain_data();
    void outsideChange_nothingUnsaved_isReadAgain();
    void outsideChange_withUnsavedChange_keepsBoth_data();
    void outsideChange_withUnsavedChange_keepsBoth();
    void keptBoth_theUsersChoiceLosesNeither_data();
    void keptBoth_theUsersChoiceLosesNeither();
    void trashChangedOutside_isReadAgain_orKeptBeside_data();
    void trashChangedOutside_isReadAgain_orKeptBeside();
    void damagedOutsideFile_keepsTheStoresJournalBeside();
    void ownWrites_areNeverTakenForOutsideChanges();
};
