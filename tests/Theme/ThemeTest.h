/*
 * Declares the QtTest suite for the theme layer: palette and accent colours, WCAG contrast,
 * appearance modes, spring animation, transition overlays, glass painting, painted buttons and
 * focus rings, cached text widths and symbol icons. QtTest runs each private slot as a test
 * function. A slot ending in "_data" fills the rows for the test of the same name without that
 * suffix. init and cleanupTestCase wrap those tests.
 */
#pragma once

#include <QObject>

/// The palette, accent presets, hex colours, appearance modes, springs and symbol icons.
class ThemeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and again before each data row, so every row
    // starts from the same state.
    void init();
    // Called once after the last test function has finished, not after each one.
    void cleanupTestCase();

    // Each "_data" slot only declares columns and rows; QtTest then runs the paired slot below it
    // once per row.
    void hexText_givesColour_data();
    void hexText_givesColour();
    void interfaceColours_resolvePerAppearance_data();
    void interfaceColours_resolvePerAppearance();
    void accent_followsStoredPreset_data();
    void accent_followsStoredPreset();
    void accent_keepsPresetOfItsMoment();
    void accentPresets_tableIsComplete();
    void contrastRatio_matchesWcag_data();
    void contrastRatio_matchesWcag();
    void textColours_readOnTheirBackgrounds_data();
    void textColours_readOnTheirBackgrounds();
    void accentPresets_readableInBothAppearances_data();
    void accentPresets_readableInBothAppearances();

    void appearanceMode_choosesAppearance_data();
    void appearanceMode_choosesAppearance();
    void appearanceChange_repaintsApplicationPalette();
    void themeColor_followsEveryChange_andLeavesOtherRolesInherited();

    void spring_settlesWithoutOvershoot();
    void springValue_withoutAnimations_jumps_data();
    void springValue_withoutAnimations_jumps();
    void springValue_turningBack_neverJumpsToTarget();
    void springValue_saysOnceWhenItArrives();
    void transitionOverlay_showsOldLook_thenPaintsProgressToNewLook();
    void transitionOverlay_coveringHostAtStart_hostPaintsOnceItMoves_data();
    void transitionOverlay_coveringHostAtStart_hostPaintsOnceItMoves();
    void transitionOverlay_endsWhenHostIsResized_data();
    void transitionOverlay_endsWhenHostIsResized();
    void fillInBands_samePixelsAsOneFill_data();
    void fillInBands_samePixelsAsOneFill();
    void glass_cachedPaint_matchesUncached_data();
    void glass_cachedPaint_matchesUncached();
    void glass_cachedPaint_followsAppearanceAndAccent();
    void glassButton_presenceScalesAndFades_data();
    void glassButton_presenceScalesAndFades();
    void paintedButtons_followPointerAndPress_data();
    void paintedButtons_followPointerAndPress();
    void paintedButtons_takeTabAndKeys_data();
    void paintedButtons_takeTabAndKeys();
    void focusRing_withNoRoomAround_isDrawnInside();
    void focusRing_handedBackByAClosingWindow_showsAgain();

    void keptTextWidths_followFontAndText_data();
    void keptTextWidths_followFontAndText();

    void symbols_mapToInstalledIcons_data();
    void symbols_mapToInstalledIcons();
    void symbols_unknownDrawNothing();
    void symbols_areTintedWithTheirColour();
    void symbols_withoutTheIconSet_drawTheirLetterAndSayOnce();
};
