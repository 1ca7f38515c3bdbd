/*
 * Declares the QtTest class for the entry detail view. QtTest runs every private slot as a test
 * function except init and cleanup, which it calls before and after each one. A slot whose name
 * ends in _data never runs alone: it fills a table with QTest::addColumn and QTest::newRow, and
 * the slot of the same name without the suffix then runs once per row, reading it with QFETCH. The
 * class is final and holds no fields, so tests share nothing through it and each sets up its own
 * state.
 */
#pragma once

#include <QObject>

/// The entry detail driven end to end over a temporary journal: every trigger of the edit cycle, focus
/// mode, deletion, copying, tags, related entries, expiration and attachments, each checked in
/// entries.json.
class EntryDetailViewTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so each one starts from the
    // state it sets up here.
    void init();
    // QtTest calls this after every test function and row, including ones where a QVERIFY or
    // QCOMPARE failed and returned early from the test.
    void cleanup();

    // Declared right before the test it feeds, though QtTest pairs the two by name alone; renaming
    // one without the other leaves the test without its table.
    void typing_writesNothing_untilCommitted_data();
    void typing_writesNothing_untilCommitted();
    // QtTest runs the functions in declaration order, so any state a test leaves behind can only
    // reach the tests declared after it.
    void focusModeOn_whileEditing_keepsWhatIsTyped();
    void focusModeOn_whenReading_editsInTheFocusLayout();
    void focusModeRead_columnSitsInTheMiddle();
    void commit_takesPendingTag_andTrims();
    void delete_asksFirst_andEditingTheDeletedEntryWritesNothing();
    void deleteQuestion_titleBarHoldsItsWholeTitle();
    void copies_useTheStoredEntry();
    void tagEditor_suggestsStoredTags_data();
    void tagEditor_suggestsStoredTags();
    void relatedEntries_clickSelects();
    void entrySwitch_showsItsChipsAndRelatedRowsAtOnce();
    void relatedEntries_followTagChanges_data();
    void relatedEntries_followTagChanges();
    void expirationBadge_followsTheClockAcrossMidnight();
    void expirationBadge_readsInBothAppearances_data();
    void expirationBadge_readsInBothAppearances();
    void doneText_readsOnItsGlass();
    void pastExpiration_isKeptAsStored();
    void anotherEntryWhileEditingInFocus_loadsItsDocument();
    void transcriptAfterEditingEnded_reachesTheStoredEntry();
    void recordingThatCannotBeStored_isKeptAndNamed();
    void removedPhoto_isDeletedOnlyOnCommit_data();
    void removedPhoto_isDeletedOnlyOnCommit();
    void photoClicked_opensLightbox_escapeClosesIt_data();
    void photoClicked_opensLightbox_escapeClosesIt();
    void photoAddedToADeletedEntry_isRemoved();
    void addImages_refusedFile_isExplainedOnScreen_data();
    void addImages_refusedFile_isExplainedOnScreen();
    void photosAddedWhileEditing_sectionComesInPicturingThemAsTheyArrive();
    void editPhotos_fitTheWindow_withoutAnEmptyBandAbove();
    void readPhoto_afterLeavingEditingWithAColdCache_keepsItsHeight_data();
    void readPhoto_afterLeavingEditingWithAColdCache_keepsItsHeight();
    void hugeBody_firstPaintLaysOutItsStart_laterTheWholeHeight();
    void tallBody_scrolledToTheEnd_showsItsLastLine();
    void narrowWindow_readPage_prefersItsHeightAtTheWidthItHas();
    void narrowWindow_keepsTheBodyInView_data();
    void narrowWindow_keepsTheBodyInView();
    void oneParagraphGiant_readsAndEditsAsStored();
    void longBody_scrolledToTheEnd_staysThereWhileItIsLaidOut();
    void storedTab_drawsAsAGap_data();
    void storedTab_drawsAsAGap();
    void imageDrop_onlyWhileEditing_onlyReadableImages();
    void ctrlBackspaceInATextField_deletesAWord_notTheEntry();
    void ctrlEInATextField_whileEditing_savesTheEdits_data();
    void ctrlEInATextField_whileEditing_savesTheEdits();
    void editLayout_tabLeavesBodyForAttachments_ctrlTabTypesTab();
    void readPage_givesItsTextToAScreenReader_data();
    void readPage_givesItsTextToAScreenReader();
    void click_takesTheKeysToTheFieldClicked_data();
    void click_takesTheKeysToTheFieldClicked();
    void windowClosing_andTeardown_commit();
    void readLayout_showsPiecesOfTheStoredEntry();
    void unchangedEdit_leavesTheJournalFileAlone();
    void leavingAnUntouchedEdit_neverRewritesTheEntry_data();
    void leavingAnUntouchedEdit_neverRewritesTheEntry();
    void focusModeUnderTheLock_neitherEditsNorWrites();
    void keysWhileReading_neverReachTheEditor();
    void doneByKeyboard_givesTheKeyboardToEdit_data();
    void doneByKeyboard_givesTheKeyboardToEdit();
    void editUnderMotion_savesAtOnce_keepsTypedText_data();
    void editUnderMotion_savesAtOnce_keepsTypedText();
    void focusModeUnderMotion_partsMoveWithTheirOwnSprings_data();
    void focusModeUnderMotion_partsMoveWithTheirOwnSprings();
    void floatingBar_sitsAboveTheSelection_elseWhereItsLayoutSays_data();
    void floatingBar_sitsAboveTheSelection_elseWhereItsLayoutSays();
    void floatingBar_columnScalesItsWayOut_focusTakesItAtOnce_data();
    void floatingBar_columnScalesItsWayOut_focusTakesItAtOnce();
    void picturedLook_pieceComesDownFromTheTopEdge_data();
    void picturedLook_pieceComesDownFromTheTopEdge();
    void picturedLookShown_copiesTheFrameWithoutPainting_data();
    void picturedLookShown_copiesTheFrameWithoutPainting();
    void picturedLookShown_keptBuffer_neverOverwritesAHeldLook();
    void tagRemovedUnderMotion_restOfTheFlowTakesItsPlace();
    void expirationUnderMotion_dayEditorEndsShownThenGone_data();
    void expirationUnderMotion_dayEditorEndsShownThenGone();
};
