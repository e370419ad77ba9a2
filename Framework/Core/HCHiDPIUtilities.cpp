/*
 * Offers free functions over views, windows, screens and layers for work at different backing
 * scales, each accepting a null receiver. Most forward one call and answer zero, false or null
 * when there is nothing to ask. The layer sync functions meet in HCLayerSyncWithScaleFactor, which
 * writes one scale to a layer and, on request, to the tree below it. The OpenGL pair is built on
 * the backing conversions, shifted so that the view's bounds origin becomes zero.
 */
#include "Framework/Core/HCHiDPIUtilities.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Transaction.h"

using namespace plat;

PLAT_DEFINE_CLASS(HCAffineTransformValue)
PLAT_DEFINE_CLASS(HCHiDPILayerDelegate)

Point HCViewConvertPointToBacking(const Ref<View>& view, Point point)
{
    // A null view gives the zero point and not the point passed in, so a caller cannot tell it
    // from a real (0, 0). The conversions below follow the same rule.
    return view ? view->convertPointToBacking(point) : Point {};
}

Point HCViewConvertPointFromBacking(const Ref<View>& view, Point point)
{
    return view ? view->convertPointFromBacking(point) : Point {};
}

Size HCViewConvertSizeToBacking(const Ref<View>& view, Size size)
{
    return view ? view->convertSizeToBacking(size) : Size {};
}

Size HCViewConvertSizeFromBacking(const Ref<View>& view, Size size)
{
    return view ? view->convertSizeFromBacking(size) : Size {};
}

double HCViewConvertDistanceToBacking(const Ref<View>& view, double distance)
{
    // A distance travels as a square size and the width is read back: at a backing scale of 2, a
    // distance of 10 gives 20.
    return view ? view->convertSizeToBacking({ distance, distance }).width : 0;
}

double HCViewConvertDistanceFromBacking(const Ref<View>& view, double distance)
{
    return view ? view->convertSizeFromBacking({ distance, distance }).width : 0;
}

Rect HCViewConvertRectToBacking(const Ref<View>& view, const Rect& rect)
{
    return view ? view->convertRectToBacking(rect) : Rect {};
}

Rect HCViewConvertRectFromBacking(const Ref<View>& view, const Rect& rect)
{
    return view ? view->convertRectFromBacking(rect) : Rect {};
}

Point HCViewConvertPointToLayer(const Ref<View>& view, Point point)
{
    return view ? view->convertPointToLayer(point) : Point {};
}

Point HCViewConvertPointFromLayer(const Ref<View>& view, Point point)
{
    return view ? view->convertPointFromLayer(point) : Point {};
}

Size HCViewConvertSizeToLayer(const Ref<View>& view, Size size)
{
    return view ? view->convertSizeToLayer(size) : Size {};
}

Size HCViewConvertSizeFromLayer(const Ref<View>& view, Size size)
{
    return view ? view->convertSizeFromLayer(size) : Size {};
}

Rect HCViewConvertRectToLayer(const Ref<View>& view, const Rect& rect)
{
    return view ? view->convertRectToLayer(rect) : Rect {};
}

Rect HCViewConvertRectFromLayer(const Ref<View>& view, const Rect& rect)
{
    return view ? view->convertRectFromLayer(rect) : Rect {};
}

Rect HCViewBackingAlignedRect(const Ref<View>& view, const Rect& rect, AlignmentOptions options)
{
    return view ? view->backingAlignedRect(rect, options) : Rect {};
}

Rect HCWindowConvertRectToScreen(const Ref<Window>& window, const Rect& rect)
{
    return window ? window->convertRectToScreen(rect) : Rect {};
}

Rect HCWindowConvertRectFromScreen(const Ref<Window>& window, const Rect& rect)
{
    return window ? window->convertRectFromScreen(rect) : Rect {};
}

Rect HCWindowConvertRectToBacking(const Ref<Window>& window, const Rect& rect)
{
    return window ? window->convertRectToBacking(rect) : Rect {};
}

Rect HCWindowConvertRectFromBacking(const Ref<Window>& window, const Rect& rect)
{
    return window ? window->convertRectFromBacking(rect) : Rect {};
}

Point HCWindowConvertPointToScreen(const Ref<Window>& window, Point point)
{
    // The point travels as the origin of an empty rectangle. For a window whose origin is at (100,
    // 50) on the screen, (10, 20) becomes (110, 70).
    return window ? window->convertRectToScreen({ point, {} }).origin : Point {};
}

Point HCWindowConvertPointFromScreen(const Ref<Window>& window, Point point)
{
    return window ? window->convertRectFromScreen({ point, {} }).origin : Point {};
}

Rect HCWindowBackingAlignedRect(const Ref<Window>& window, const Rect& rect, AlignmentOptions options)
{
    return window ? window->backingAlignedRect(rect, options) : Rect {};
}

double HCWindowBackingScaleFactor(const Ref<Window>& window)
{
    // Zero stands for no window. It is no usable scale, so check for it before dividing by the
    // result or passing it to a layer.
    return window ? window->backingScaleFactor() : 0;
}

bool HCAddWindowDidChangeBackingPropertiesObserver(
    const Ref<Window>& window, const Ref<Object>& observer, Selector selector)
{
    if (observer && selector) {
        // The centre keeps the registration until the observer is removed or goes away.
        NotificationCenter::defaultCenter()
            ->addObserver(observer, selector, WindowDidChangeBackingPropertiesNotification, window)
            .release();
    }
    return true;
}

void HCRemoveWindowDidChangeBackingPropertiesObserver(const Ref<Window>& window, const Ref<Object>& observer)
{
    // The observer is dereferenced for the call, so null has to stop here. Pass the window given
    // when adding, since the removal names both the notification and the window.
    if (observer)
        NotificationCenter::defaultCenter()->removeObserver(
            *observer, WindowDidChangeBackingPropertiesNotification, window);
}

Rect HCScreenConvertRectToBacking(const Ref<Screen>& screen, const Rect& rect)
{
    return screen ? screen->convertRectToBacking(rect) : Rect {};
}

Rect HCScreenConvertRectFromBacking(const Ref<Screen>& screen, const Rect& rect)
{
    return screen ? screen->convertRectFromBacking(rect) : Rect {};
}

Rect HCScreenBackingAlignedRect(const Ref<Screen>& screen, const Rect& rect, AlignmentOptions options)
{
    return screen ? screen->backingAlignedRect(rect, options) : Rect {};
}

double HCScreenBackingScaleFactor(const Ref<Screen>& screen)
{
    return screen ? screen->backingScaleFactor() : 0;
}

double HCLayerContentsScale(const Ref<Layer>& layer)
{
    return layer ? layer->contentsScale() : 0;
}

void HCLayerSetContentsScale(const Ref<Layer>& layer, double scale)
{
    // Sets this one layer only; the sync functions below also reach sublayers and the
    // rasterization scale.
    if (layer)
        layer->setContentsScale(scale);
}

double HCLayerRasterizationScale(const Ref<Layer>& layer)
{
    return layer ? layer->rasterizationScale() : 0;
}

void HCLayerSetRasterizationScale(const Ref<Layer>& layer, double scale)
{
    if (layer)
        layer->setRasterizationScale(scale);
}

namespace {

// Sets both scales on the layer, then walks down depth first when asked to. The recursion goes as
// deep as the layer tree.
void syncInner(Layer& layer, double factor, bool recursive)
{
    layer.setContentsScale(factor);
    layer.setRasterizationScale(factor);
    if (!recursive)
        return;
    // Loops over a copy that holds its own references, so a change to the sublayer list during the
    // walk neither breaks the iteration nor frees a layer still to be visited.
    for (const Ref<Layer>& sub : std::vector<Ref<Layer>>(layer.sublayers()))
        syncInner(*sub, factor, recursive);
}

} // namespace

void HCLayerSyncWithScaleFactor(const Ref<Layer>& layer, double factor, bool recursive)
{
    if (!layer)
        return;
    // One transaction spans the whole walk. It is opened here and not in syncInner, which would
    // nest another for each layer.
    ScopedTransaction transaction(true);
    syncInner(*layer, factor, recursive);
}

void HCLayerSyncWithWindowBackingScaleFactor(const Ref<Layer>& layer, const Ref<Window>& window, bool recursive)
{
    // A null window has to end here: a scale of 0 from HCWindowBackingScaleFactor would otherwise
    // be written to the layers.
    if (!layer || !window)
        return;
    HCLayerSyncWithScaleFactor(layer, window->backingScaleFactor(), recursive);
}

void HCLayerSyncWithLayerContentsScaleFactor(const Ref<Layer>& layer, const Ref<Layer>& source, bool recursive)
{
    if (!layer || !source)
        return;
    // The scale is read once and passed by value before any layer is written, so source may itself
    // be part of the tree being changed.
    HCLayerSyncWithScaleFactor(layer, source->contentsScale(), recursive);
}

bool HCViewWantsBestResolutionOpenGLSurface(const Ref<View>& view)
{
    return view && view->wantsBestResolutionOpenGLSurface();
}

void HCViewSetWantsBestResolutionOpenGLSurface(const Ref<View>& view, bool wants)
{
    if (view)
        view->setWantsBestResolutionOpenGLSurface(wants);
}

Point HCViewConvertPointToOpenGL(const Ref<View>& view, Point point)
{
    if (!view)
        return {};
    const Point converted = view->convertPointToBacking(point);
    // Subtracting the converted bounds origin makes the result relative to the view's corner. At
    // scale 2 with bounds origin (10, 0), the point (15, 5) converts to (30, 10), the origin to
    // (20, 0), and the result is (10, 10).
    const Point origin = view->convertPointToBacking(view->bounds().origin);
    return { converted.x - origin.x, converted.y - origin.y };
}

Point HCViewConvertPointFromOpenGL(const Ref<View>& view, Point point)
{
    if (!view)
        return {};
    const Point origin = view->convertPointToBacking(view->bounds().origin);
    // Undoes the shift before converting back: (10, 10) plus the origin (20, 0) is (30, 10), which
    // at scale 2 returns (15, 5).
    return view->convertPointFromBacking({ point.x + origin.x, point.y + origin.y });
}

Ref<Image> HCBundleImageForResource(const Ref<Bundle>& bundle, std::string_view name)
{
    return bundle ? Image::imageForResource(*bundle, name) : nullptr;
}

const Dictionary& HCImageSelectionPixelRectHints()
{
    // Built on the first call and then shared by reference for the life of the process, so callers
    // get the same dictionary and transform object each time.
    static const Dictionary s_hints { { "NSImageHintCTM", Value(Ref<Object>(HCAffineTransformValue::create({}))) } };
    return s_hints;
}

const Ref<HCHiDPILayerDelegate>& HCHiDPILayerDelegate::sharedInstance()
{
    static const Ref<HCHiDPILayerDelegate> s_shared = makeObject<HCHiDPILayerDelegate>();
    return s_shared;
}

bool HCHiDPILayerDelegate::layerShouldInheritContentsScale(Layer&, double, Window&)
{
    // Agrees whatever the layer, scale or window, so nothing depends on the instance and the
    // shared one can serve many layers.
    return true;
}
