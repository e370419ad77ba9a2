#pragma once

/// The 53 names of the THQColor catalogue, in alphabetical order: each is the name of a class
/// accessor and the key of its entry in the catalogue's property list "THQColor.plist". This list is
/// the only place the names are written: the accessors, the resource generator (tools/colour-
/// catalogues) and the completeness test are all made from it. `X(name)` once per name.
// clang-format off
#define THQ_COLOR_NAMES(X) \
    X(accessoryItemAudioUnSelectedColor) \
    X(accessoryItemAVUnSelectedColor) \
    X(accessoryItemSecondarySelectedColor) \
    X(accessoryItemSelectedColor) \
    X(audioOnlyClipBackgroundColor) \
    X(audioOnlyHighlightedClipBackgroundColor) \
    X(audioOnlySplitBackgroundColor) \
    X(avClipBackgroundColor) \
    X(avClipHighlightedClipBackgroundColor) \
    X(avSplitBackgroundColor) \
    X(backgroundMusicDividerColor) \
    X(disabledAudioBackgroundColor) \
    X(disabledClipColor) \
    X(edgeAllowedColor) \
    X(edgeNotAllowedColor) \
    X(filmstripDividerBackgroundColor) \
    X(generatorClipBackgroundColor) \
    X(generatorHightlightedClipBackgroundColor) \
    X(guideLineColor) \
    X(itemRulerTickColor) \
    X(itemTextColor) \
    X(multiangleEditorMonitoringAngleTextColor) \
    X(multiangleEditorMonitoringAngleTextEngraveColor) \
    X(rowDividerColor) \
    X(secondaryStorylineBaseColor) \
    X(selectedItemTextColor) \
    X(selectionMarqueeColor) \
    X(selectionMarqueeDisabledColor) \
    X(simpleModeAllowedEdgeDrag) \
    X(simpleModeDisallowedEdgeDrag) \
    X(simpleModePrecisionEditorDividerBarColor) \
    X(simpleSelectionFavoriteBackground) \
    X(simpleSelectionFavoriteStroke) \
    X(simpleSelectionLayerEditBackground) \
    X(simpleSelectionLayerEditStroke) \
    X(simpleSelectionLayerEmphasized) \
    X(simpleSelectionLayerNormal) \
    X(simpleSelectionLayerRejectBackground) \
    X(simpleSelectionLayerRejectStroke) \
    X(slimAudioClipBorderColor) \
    X(slimAVClipBorderColor) \
    X(slimContainerClipBorderColor) \
    X(slimGapClipBorderColor) \
    X(slimGeneratorClipBorderColor) \
    X(slimTitleClipBorderColor) \
    X(slimTransitionlipBorderColor) \
    X(timelineBackgroundColor) \
    X(timelineBackgroundDisabledColor) \
    X(timelineGuidelineSnappingHeavyColor) \
    X(timelineGuidelineSnappingLightColor) \
    X(titleClipBackgroundColor) \
    X(titleHightlightedClipBackgroundColor) \
    X(unknownClipTypeColor)
// clang-format on
