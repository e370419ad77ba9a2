#pragma once

/// The platform's system colours that the HCColor catalogue has no entry for: HCColor answers
/// them with the platform colour of that name in the current appearance's look, so callers ask
/// HCColor for every colour. Those the catalogue has (gridColor, separatorColor, …) it shadows.
// clang-format off
#define HC_SYSTEM_COLOR_NAMES(X) \
    X(blackColor) \
    X(whiteColor) \
    X(grayColor) \
    X(lightGrayColor) \
    X(darkGrayColor) \
    X(clearColor) \
    X(redColor) \
    X(greenColor) \
    X(blueColor) \
    X(yellowColor) \
    X(orangeColor) \
    X(purpleColor) \
    X(brownColor) \
    X(cyanColor) \
    X(magentaColor) \
    X(controlTextColor) \
    X(disabledControlTextColor) \
    X(textColor) \
    X(selectedControlColor) \
    X(selectedControlTextColor) \
    X(keyboardFocusIndicatorColor) \
    X(labelColor) \
    X(secondaryLabelColor) \
    X(tertiaryLabelColor) \
    X(quaternaryLabelColor) \
    X(scrollBarColor) \
    X(highlightColor) \
    X(shadowColor)
// clang-format on
