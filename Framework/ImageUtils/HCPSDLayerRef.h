#pragma once

#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Platform/Graphics/BezierPath.h"

/// A handle on one layer record of a document. It holds no data of the file: every answer is
/// asked of the document (which it keeps alive), so it follows the document's re-parses.
class HCPSDLayerBaseRef : public plat::Object {
    PLAT_OBJECT(HCPSDLayerBaseRef, plat::Object)
public:
    const plat::Ref<HCPSDImageRef>& _psdImageRef() const { return m_document; }
    std::uint32_t layerIndex() const { return m_index; }
    CPSDLayerRecord* _psdLayerRecord() const;

    std::optional<std::string> name() const;
    /// Document pixels, y down from the top edge.
    virtual plat::Rect bounds() const;
    bool visibility() const;
    /// 0…1.
    double opacity() const;
    /// The blend key as a four-character code ('norm').
    std::uint32_t blendMode() const;
    virtual bool isLayerGroup() const { return false; }
    bool hasVectorMask() const;
    /// False for a single mask beside a vector mask (the mask data then describes that one).
    bool hasLayerMask() const;
    plat::Ref<class HCPSDLayerMaskRef> layerMaskRef() const;
    plat::Ref<class HCPSDLayerMaskRef> vectorMaskRef() const;
    /// Mask channel `position` (0 the first after the transparency and colour channels) as an 8-bit mask.
    plat::Ref<plat::BitmapImage> _createMaskFromAlphaChannel(std::int64_t position) const;

protected:
    HCPSDLayerBaseRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index);

private:
    plat::Ref<HCPSDImageRef> m_document;
    std::uint32_t m_index {};
};

/// An ordinary layer; makes its images.
class HCPSDLayerRef : public HCPSDLayerBaseRef {
    PLAT_OBJECT(HCPSDLayerRef, HCPSDLayerBaseRef)
public:
    static plat::Ref<HCPSDLayerRef> createWithImageRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index);

    plat::Ref<plat::BitmapImage> createCGImage() const;
    plat::Ref<plat::Image> createImage() const { return createImageIsZeroSizeImage(nullptr); }
    plat::Ref<plat::Image> createImageIsZeroSizeImage(bool* isZeroSizeImage) const;
    plat::Ref<plat::Image> createImageFromSlice(std::uint32_t slice, bool* isEmptyImage = nullptr) const;
    plat::Ref<plat::Color> createPatternColorFromSlice(std::uint32_t slice, bool* isZeroSizeImage = nullptr) const;
    plat::Ref<plat::Image> createMaskFromSlice(std::uint32_t slice) const;
    plat::Ref<plat::Color> fillSample() const;
    plat::Ref<HCPSDGradient> gradient() const;

protected:
    using HCPSDLayerBaseRef::HCPSDLayerBaseRef;
};

/// A group (a section-divider record) and its children.
class HCPSDLayerGroupRef : public HCPSDLayerBaseRef {
    PLAT_OBJECT(HCPSDLayerGroupRef, HCPSDLayerBaseRef)
public:
    static plat::Ref<HCPSDLayerGroupRef> createWithImageRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index);

    bool isLayerGroup() const override { return true; }
    /// An open folder (divider type 1).
    bool isOpen() const;
    std::uint32_t numberOfLayers() const { return m_sublayers ? m_sublayers->numberOfSublayers() : 0; }
    std::vector<std::string> layerNames() const;
    plat::Ref<HCPSDLayerBaseRef> layerRefAtIndex(std::uint32_t position) const;
    /// The union of the children's rectangles, nested groups included; zero without children.
    plat::Rect bounds() const override;

protected:
    HCPSDLayerGroupRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index);

private:
    plat::Ref<HCPSDSublayerInfo> m_sublayers;
};

/// The raster layer mask or the vector mask of a layer.
class HCPSDLayerMaskRef : public plat::Object {
    PLAT_OBJECT(HCPSDLayerMaskRef, plat::Object)
public:
    static plat::Ref<HCPSDLayerMaskRef> createLayerMaskWithLayerRef(plat::Ref<const HCPSDLayerBaseRef> layer);
    static plat::Ref<HCPSDLayerMaskRef> createVectorMaskWithLayerRef(plat::Ref<const HCPSDLayerBaseRef> layer);

    const plat::Ref<const HCPSDLayerBaseRef>& layerRef() const { return m_layer; }
    bool isVectorMask() const { return m_isVectorMask; }
    /// Bits 0, 1 (clear) and 2 of the layer's mask flags.
    bool isLinked() const;
    bool isEnabled() const;
    bool isInvertedWhenBlending() const;
    plat::Rect bounds() const;
    plat::Ref<plat::BezierPath> bezierPath() const { return bezierPathAtScale(1.0); }
    /// The vector mask's outline in document pixels times `scale`, y down; null for a layer mask.
    plat::Ref<plat::BezierPath> bezierPathAtScale(double scale) const;
    plat::Ref<plat::BitmapImage> createCGImageMask() const;

protected:
    HCPSDLayerMaskRef(plat::Ref<const HCPSDLayerBaseRef> layer, bool isVectorMask);

private:
    plat::Ref<const HCPSDLayerBaseRef> m_layer;
    bool m_isVectorMask {};
};
