/*
 * Declares a Qt Test class whose private slots QTest runs one by one as test cases for an RTF
 * reader, writer and tokenizer, including bad input and LibreOffice output.
 */
#pragma once

#include <QObject>

class RtfCodecTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_keepsTextAndAttributes();
    void roundTrip_writesSameBytesAgain();
    /* By Qt Test convention, each slot ending in _data builds a data table, and QTest then runs
       the slot of the same name without the suffix once per row. */
    void roundTrip_everyUnicodeCharacter_data();
    void roundTrip_everyUnicodeCharacter();
    void roundTrip_keepsEveryLineSpacing_data();
    void roundTrip_keepsEveryLineSpacing();
    void writer_escapesSpecialCharactersAndFontNames();
    void writer_emptyDocument_isValidRtf();
    void reader_cocoaDialect_readsListsColoursAndEscapes();
    void reader_backgroundOne_offOnlyInCocoaDialect_data();
    void reader_backgroundOne_offOnlyInCocoaDialect();
    void reader_officeDialect_skipsWhatItDoesNotKnow();
    void reader_codePagesAndFontCharsets_data();
    void reader_codePagesAndFontCharsets();
    void tokenizer_cutsInputIntoTokens_data();
    void tokenizer_cutsInputIntoTokens();
    void reader_badInput_data();
    void reader_badInput();
    void reader_clampsNumbers();
    void reader_mutatedDocuments_neverCrashOrCorrupt();
    void libreOffice_opensOurRtfWithTheSameFormatting();
};
