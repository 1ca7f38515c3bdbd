#pragma once

#include <QObject>

/// The detail's edit session through its own API over a temporary journal: what a commit writes, what
/// cancel leaves behind, and which entry an edit lands in when another entry is shown.
class EditSessionTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void commit_writesOnceAndOnlyWhatChanged_data();
    void commit_writesOnceAndOnlyWhatChanged();
    void cancel_deletesAddedPhotos_keepsTheStoredEntry();
    void switchTo_commitsToTheEntryTheEditBelongsTo_data();
    void switchTo_commitsToTheEntryTheEditBelongsTo();
};
