#pragma once

/// The framework's named cursors: `X(accessor, "CursorName", HCExportedConstant)`. The cursor name
/// is at once the image resource and the key of the cursor property lists. This table is the only
/// place the names are written: the accessors, the constants and the image generator
/// (tools/cursor-images) are all made from it.
// clang-format off
#define HC_CURSOR_NAMES(X) \
    X(arrowCursor, "ArrowCursor", HCArrowCursor) \
    X(zoomCursor, "ZoomCursor", HCZoomCursor) \
    X(zoomInCursor, "ZoomInCursor", HCZoomInCursor) \
    X(zoomOutCursor, "ZoomOutCursor", HCZoomOutCursor) \
    X(crosshairCursor, "CrosshairCursor", HCCrosshairCursor) \
    X(IBeamCursor, "IBeamCursor", HCIBeamCursor) \
    X(eyedropperCursor, "EyedropperCursor", HCEyedropperCursor) \
    X(pointerCursor, "PointerCursor", HCPointerCursor) \
    X(openHandCursor, "HandCursor", HCHandCursor) \
    X(closedHandCursor, "ClosedHandCursor", HCClosedHandCursor) \
    X(resizeLeftCursor, "ResizeLeftCursor", HCResizeLeftCursor) \
    X(resizeRightCursor, "ResizeRightCursor", HCResizeRightCursor) \
    X(resizeLeftRightCursor, "ResizeLeftRightCursor", HCResizeLeftRightCursor) \
    X(resizeUpDownCursor, "ResizeUpDownCursor", HCResizeUpDownCursor) \
    X(resizeTopLeftCursor, "ResizeTopLeftCursor", HCResizeTopLeftCursor) \
    X(resizeTopRightCursor, "ResizeTopRightCursor", HCResizeTopRightCursor) \
    X(horizontalDividerCursor, "HorizontalDividerCursor", HCHorizontalDividerCursor) \
    X(verticalDividerCursor, "VerticalDividerCursor", HCVerticalDividerCursor) \
    X(rotateTopLeftCursor, "RotateTopLeftCursor", HCRotateTopLeftCursor) \
    X(rotateTopRightCursor, "RotateTopRightCursor", HCRotateTopRightCursor) \
    X(rotateBottomLeftCursor, "RotateBottomLeftCursor", HCRotateBottomLeftCursor) \
    X(rotateBottomRightCursor, "RotateBottomRightCursor", HCRotateBottomRightCursor) \
    X(scrubberCursor, "ScrubberCursor", HCScrubberCursor) \
    X(scrubberDragCursor, "ScrubberDragCursor", HCScrubberDragCursor) \
    X(scrubberVertDragCursor, "ScrubberVertDragCursor", HCScrubberVertDragCursor)
// clang-format on
