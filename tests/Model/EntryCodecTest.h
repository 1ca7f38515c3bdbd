/*
 * Declares a Qt Test class for the entry codec, whose tests are its private slots. Qt Test runs
 * every private slot as a test function, in the order declared. A slot whose name ends in _data
 * fills a table of rows for the slot with the same name minus that suffix, and the paired test
 * then runs once for each row. Slots without a _data partner run once.
 */
#pragma once

#include <QObject>

/* The Q_OBJECT macro and the private Q_SLOTS section are what let Qt Test find these functions by
   reflection; a test declared as a plain member function would never run. */
class EntryCodecTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodeInPieces_makesTheSameBytes_data();
    void encodeInPieces_makesTheSameBytes();
    void encodedJournal_afterChanges_copiesOnlyWhatStayed_data();
    void encodedJournal_afterChanges_copiesOnlyWhatStayed();
    void encodedJournal_fileWrittenIntoWhileCopied_isRefused();
    void decode_oldFileWithoutLaterKeys_usesDefaults();
    void decode_invalidEntry_failsWholeList_data();
    void decode_invalidEntry_failsWholeList();
    void decode_nullOptionals_areAbsent();
    void decode_unknownKeys_areDroppedOnWrite();
    void encode_absentOptionals_writeNoKeys();
    void encode_keysInFieldOrder_data();
    void encode_keysInFieldOrder();
    void encode_nonFiniteNumbers_areLeftOut();
    void roundTrip_keepsEveryField();
    void strings_roundTripAtEveryPosition_data();
    void strings_roundTripAtEveryPosition();
    void doubles_printShortestRoundTrip_data();
    void doubles_printShortestRoundTrip();
    void base64_strictReading_data();
    void base64_strictReading();
    void wordCount_data();
    void wordCount();
    void equality_coversEveryField();
    void optionalNumber_behavesAsStdOptional_data();
    void optionalNumber_behavesAsStdOptional();
    void optionalText_behavesAsStdOptional_data();
    void optionalText_behavesAsStdOptional();
    void entryType_rawValues();
    void trash_decodeRequiresBothKeys();
    void decode_leadingByteOrderMark_isIgnored();
    void decodeFromDevice_agreesWithWholeText_data();
    void decodeFromDevice_agreesWithWholeText();
    void decodeFromDevice_sharesEqualTagLists();
    void addDays_keepsTimeOfDayAndFraction_data();
    void addDays_keepsTimeOfDayAndFraction();
    void shortTimeFormat_keepsHoursAndMinutesOnly_data();
    void shortTimeFormat_keepsHoursAndMinutesOnly();
    void formatSkeleton_writesTheTimeQtShows_afterTheZoneChanges();
    void iso8601_roundTrip();
    void hostileInput_neverCrashes_data();
    void hostileInput_neverCrashes();
    void foldedText_givesBackTheText_data();
    void foldedText_givesBackTheText();
    void storedBytes_holdTheBytes_data();
    void storedBytes_holdTheBytes();
    void foldedSizeBound_holdsForEveryCodePoint();
};
