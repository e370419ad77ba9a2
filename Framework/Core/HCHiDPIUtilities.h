#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

// Nil-safe geometry between a view's points, its backing pixels, its layer, its window and the
// screen, and the scale factors of windows, screens and layers. A null object gives the zero
// point, size, rectangle or distance and changes nothing.

plat::Point HCViewConvertPointToBacking(const plat::Ref<plat::View>& view, plat::Point point);
plat::Point HCViewConvertPointFromBacking(const plat::Ref<plat::View>& view, plat::Point point);
plat::Size HCViewConvertSizeToBacking(const plat::Ref<plat::View>& view, plat::Size size);
plat::Size HCViewConvertSizeFromBacking(const plat::Ref<plat::View>& view, plat::Size size);
/// The width of the size (d, d) converted.
double HCViewConvertDistanceToBacking(const plat::Ref<plat::View>& view, double distance);
double HCViewConvertDistanceFromBacking(const plat::Ref<plat::View>& view, double distance);
plat::Rect HCViewConvertRectToBacking(const plat::Ref<plat::View>& view, const plat::Rect& rect);
plat::Rect HCViewConvertRectFromBacking(const plat::Ref<plat::View>& view, const plat::Rect& rect);
plat::Point HCViewConvertPointToLayer(const plat::Ref<plat::View>& view, plat::Point point);
plat::Point HCViewConvertPointFromLayer(const plat::Ref<plat::View>& view, plat::Point point);
plat::Size HCViewConvertSizeToLayer(const plat::Ref<plat::View>& view, plat::Size size);
plat::Size HCViewConvertSizeFromLayer(const plat::Ref<plat::View>& view, plat::Size size);
plat::Rect HCViewConvertRectToLayer(const plat::Ref<plat::View>& view, const plat::Rect& rect);
plat::Rect HCViewConvertRectFromLayer(const plat::Ref<plat::View>& view, const plat::Rect& rect);
plat::Rect HCViewBackingAlignedRect(
    const plat::Ref<plat::View>& view, const plat::Rect& rect, plat::AlignmentOptions options);

plat::Rect HCWindowConvertRectToScreen(const plat::Ref<plat::Window>& window, const plat::Rect& rect);
plat::Rect HCWindowConvertRectFromScreen(const plat::Ref<plat::Window>& window, const plat::Rect& rect);
plat::Rect HCWindowConvertRectToBacking(const plat::Ref<plat::Window>& window, const plat::Rect& rect);
plat::Rect HCWindowConvertRectFromBacking(const plat::Ref<plat::Window>& window, const plat::Rect& rect);
/// Through the zero-size rectangle at the point.
plat::Point HCWindowConvertPointToScreen(const plat::Ref<plat::Window>& window, plat::Point point);
plat::Point HCWindowConvertPointFromScreen(const plat::Ref<plat::Window>& window, plat::Point point);
plat::Rect HCWindowBackingAlignedRect(
    const plat::Ref<plat::Window>& window, const plat::Rect& rect, plat::AlignmentOptions options);
double HCWindowBackingScaleFactor(const plat::Ref<plat::Window>& window);
/// Sends `selector` to `observer` on the window's backing-properties notice (every window's, for a
/// null window); answers YES.
bool HCAddWindowDidChangeBackingPropertiesObserver(
    const plat::Ref<plat::Window>& window, const plat::Ref<plat::Object>& observer, plat::Selector selector);
/// Removes that registration; with a null window, the observer's registrations for every window.
void HCRemoveWindowDidChangeBackingPropertiesObserver(
    const plat::Ref<plat::Window>& window, const plat::Ref<plat::Object>& observer);

plat::Rect HCScreenConvertRectToBacking(const plat::Ref<plat::Screen>& screen, const plat::Rect& rect);
plat::Rect HCScreenConvertRectFromBacking(const plat::Ref<plat::Screen>& screen, const plat::Rect& rect);
plat::Rect HCScreenBackingAlignedRect(
    const plat::Ref<plat::Screen>& screen, const plat::Rect& rect, plat::AlignmentOptions options);
double HCScreenBackingScaleFactor(const plat::Ref<plat::Screen>& screen);

double HCLayerContentsScale(const plat::Ref<plat::Layer>& layer);
void HCLayerSetContentsScale(const plat::Ref<plat::Layer>& layer, double scale);
double HCLayerRasterizationScale(const plat::Ref<plat::Layer>& layer);
void HCLayerSetRasterizationScale(const plat::Ref<plat::Layer>& layer, double scale);
/// Sets the contents and rasterisation scales (with the sublayers, depth first, when recursive)
/// inside one transaction whose actions are disabled.
void HCLayerSyncWithScaleFactor(const plat::Ref<plat::Layer>& layer, double factor, bool recursive);
void HCLayerSyncWithWindowBackingScaleFactor(
    const plat::Ref<plat::Layer>& layer, const plat::Ref<plat::Window>& window, bool recursive);
void HCLayerSyncWithLayerContentsScaleFactor(
    const plat::Ref<plat::Layer>& layer, const plat::Ref<plat::Layer>& source, bool recursive);

bool HCViewWantsBestResolutionOpenGLSurface(const plat::Ref<plat::View>& view);
void HCViewSetWantsBestResolutionOpenGLSurface(const plat::Ref<plat::View>& view, bool wants);
/// Backing pixels measured from the view's bounds origin.
plat::Point HCViewConvertPointToOpenGL(const plat::Ref<plat::View>& view, plat::Point point);
plat::Point HCViewConvertPointFromOpenGL(const plat::Ref<plat::View>& view, plat::Point point);

/// The bundle's image of that name; null for a null bundle or a missing image.
plat::Ref<plat::Image> HCBundleImageForResource(const plat::Ref<plat::Bundle>& bundle, std::string_view name);
/// One shared dictionary: "NSImageHintCTM" → the identity transform (an `HCAffineTransformValue`).
const plat::Dictionary& HCImageSelectionPixelRectHints();

/// An affine transform as an object, for dictionaries of hints.
class HCAffineTransformValue : public plat::Object {
    PLAT_OBJECT(HCAffineTransformValue, plat::Object)
public:
    static plat::Ref<HCAffineTransformValue> create(const plat::AffineTransform& transform)
    {
        return plat::makeObject<HCAffineTransformValue>(transform);
    }
    const plat::AffineTransform& transform() const { return m_transform; }

protected:
    explicit HCAffineTransformValue(const plat::AffineTransform& transform)
        : m_transform(transform)
    {
    }

private:
    plat::AffineTransform m_transform;
};

/// A layer delegate that lets layers take their window's new backing scale by themselves.
class HCHiDPILayerDelegate : public plat::Object, public plat::LayerDelegate {
    PLAT_OBJECT(HCHiDPILayerDelegate, plat::Object)
public:
    /// Made once and kept for the life of the process.
    static const plat::Ref<HCHiDPILayerDelegate>& sharedInstance();
    /// YES, always.
    bool layerShouldInheritContentsScale(plat::Layer& layer, double newScale, plat::Window& window) override;

protected:
    HCHiDPILayerDelegate() = default;
};
