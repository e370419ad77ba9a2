#pragma once

#include "Framework/Core/QSIMetrics.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CPSDFile;
class CPSDLayerRecord;
class HCPSDGradient;
class HCPSDLayerBaseRef;

/// What a document's header says.
struct _HCPSDImageInfo {
    std::uint32_t width {};
    std::uint32_t height {};
    /// 1 greyscale, 2 indexed, 3 RGB, 4 CMYK, 7 multichannel, 8 duotone, 9 Lab.
    std::uint16_t colorMode {};
    std::uint16_t depth {};
    std::uint16_t channels {};
    std::int32_t isDrawable {};
};

/// An immutable list of absolute record indexes, ascending (bottom to top).
class HCPSDSublayerInfo : public plat::Object {
    PLAT_OBJECT(HCPSDSublayerInfo, plat::Object)
public:
    /// The first `count` indexes of the set (at most as many as it holds).
    static plat::Ref<HCPSDSublayerInfo> createWithSublayerCount(
        std::uint32_t count, const std::set<std::uint32_t>& indexes);
    std::uint32_t numberOfSublayers() const { return static_cast<std::uint32_t>(m_indexes.size()); }
    /// The index at `position`; 0 and `*isValid` false past the end.
    std::uint32_t sublayerAtIndex(std::uint32_t position, bool* isValid = nullptr) const;

protected:
    explicit HCPSDSublayerInfo(std::vector<std::uint32_t> indexes)
        : m_indexes(std::move(indexes))
    {
    }

private:
    std::vector<std::uint32_t> m_indexes;
};

/// One layered PSD document, read through the reader facade. The file is opened for each parse
/// and closed again; one parse is kept, with the layers or with the composite, and redone when a
/// call needs the other kind. Every reader failure becomes the call's neutral answer (null, 0,
/// false, a zero rectangle). Layer arguments are positions in the root list, bottom first;
/// "absolute" indexes are record indexes of the file.
class HCPSDImageRef : public plat::Object {
    PLAT_OBJECT(HCPSDImageRef, plat::Object)
public:
    ~HCPSDImageRef() override;

    /// The header is valid.
    static bool isValidPSDResourceAtPath(const std::string& path);
    /// A whole parse with layers succeeds; stores the record count.
    static bool isValidPSDResourceAtPathWithLayerCount(const std::string& path, std::uint32_t* count);
    /// Always false; nothing is read.
    static bool isValidPSDResourceAtPathWithLayerCountValidateLayers(
        const std::string& path, std::uint32_t* count, bool validateLayers);
    /// Fills `info` from the header; drawable means RGB at 8 bits.
    static bool isValidPSDResourceAtPathWithImageInfo(const std::string& path, _HCPSDImageInfo* info);

    /// Null, after a logged warning, when the file is not a readable PSD document.
    static plat::Ref<HCPSDImageRef> createWithPath(const std::string& path);

    const std::string& path() const { return m_path; }
    plat::Size size();
    /// From the header; drawable means RGB, 8 bits and 4 channels.
    _HCPSDImageInfo imageInfo();
    std::uint32_t numberOfLayers();
    std::vector<std::string> layerNames();
    plat::Ref<HCPSDLayerBaseRef> layerRefAtIndex(std::uint32_t layer);
    bool visibilityAtLayer(std::uint32_t layer);
    plat::Rect boundsAtLayer(std::uint32_t layer);
    plat::Ref<plat::BitmapImage> createCGImageAtLayer(std::uint32_t layer);
    /// `*isZeroSizeImage` is set only when an image is answered.
    plat::Ref<plat::Image> createImageAtLayer(std::uint32_t layer, bool* isZeroSizeImage = nullptr);
    plat::Ref<plat::Image> createImageFromSlice(std::uint32_t slice, std::uint32_t layer, bool* isEmptyImage = nullptr);
    plat::Ref<plat::Color> createPatternColorFromSlice(
        std::uint32_t slice, std::uint32_t layer, bool* isZeroSizeImage = nullptr);
    plat::Ref<plat::Image> createMaskFromSlice(std::uint32_t slice, std::uint32_t layer);
    plat::Ref<plat::BitmapImage> createCompositeCGImage();
    plat::Ref<plat::Image> createCompositeImage();
    /// Extra channel n (from 1) of the composite as an 8-bit mask: 1 is the last channel.
    plat::Ref<plat::Image> createMaskFromCompositeAlphaChannel(std::int64_t channel);
    /// Insets of the first opaque run of an 8-bit mask inside `rect` (pixels, y from the top);
    /// all -1 when the mask or the rectangle does not allow the scan or nothing is opaque.
    QSIMetrics metricsInMask(const plat::Ref<plat::Image>& mask, const plat::Rect& rect);
    QSIMetrics metricsInAlphaChannel(std::int64_t channel, const plat::Rect& rect);
    plat::Rect boundsForSlice(std::uint32_t slice);
    /// Never less than 2.
    std::uint32_t numberOfSlices();
    std::uint32_t numberOfChannels();
    bool hasTransparency();
    bool hasQuickMask();
    /// The embedded profile's space; null when untagged or when the profile does not fit the mode.
    plat::Ref<plat::ColorSpace> colorSpace();
    /// The XMP packet; nullopt without an XMP resource or when the packet is not UTF-8.
    std::optional<std::string> metadataString();
    plat::Ref<plat::Color> fillSampleAtLayer(std::uint32_t layer);
    plat::Ref<HCPSDGradient> gradientAtLayer(std::uint32_t layer);
    /// An image holding an `HCCGImageRep` of `image`, never cached; null without an image.
    plat::Ref<plat::Image> createImageFromRef(plat::Ref<plat::BitmapImage> image);

    /// The most decoded memory the document takes at once: a layer's or the composite's planes
    /// with the image made from them (what is read from the file comes on top). Images that would
    /// pass it are not made (null); 2 GiB unless set.
    std::uint64_t memoryCeiling() const { return m_memoryCeiling; }
    void setMemoryCeiling(std::uint64_t bytes);

    /// The parse with layers, or with the composite; null when parsing fails.
    CPSDFile* psdFile();
    CPSDFile* psdFileForComposite();
    bool openImageFile();
    bool loadPSDFileWithLayers(bool withLayers);

    // Absolute-index operations, for the layer references.
    CPSDLayerRecord* _psdLayerRecordAtAbsoluteIndex(std::uint32_t index);
    plat::Ref<HCPSDLayerBaseRef> _layerRefAtAbsoluteIndex(std::uint32_t index);
    std::optional<std::string> _nameAtAbsoluteIndex(std::uint32_t index);
    /// Nullopt without a parse; an empty list without `list`.
    std::optional<std::vector<std::string>> _namesOfSublayers(const HCPSDSublayerInfo* list);
    plat::Rect _boundsAtAbsoluteIndex(std::uint32_t index);
    bool _visibilityAtAbsoluteIndex(std::uint32_t index);
    double _opacityAtAbsoluteIndex(std::uint32_t index);
    std::uint32_t _blendModeAtAbsluteIndex(std::uint32_t index);
    plat::Ref<plat::BitmapImage> _createCGImageAtAbsoluteIndex(std::uint32_t index);
    plat::Ref<plat::Image> _createImageAtAbsoluteIndex(std::uint32_t index, bool* isZeroSizeImage);
    plat::Ref<plat::Image> _createImageFromSlice(std::uint32_t slice, std::uint32_t index, bool* isEmptyImage);
    plat::Ref<plat::Color> _createPatternColorFromSlice(
        std::uint32_t slice, std::uint32_t index, bool* isZeroSizeImage);
    plat::Ref<plat::Image> _createMaskFromSlice(std::uint32_t slice, std::uint32_t index);
    /// The children of the group at `index`, or the root list; null when there are none.
    plat::Ref<HCPSDSublayerInfo> _generateSublayerInfoAtAbsoluteIndex(std::uint32_t index, bool atRoot);
    /// The union of the rectangles of every layer inside the group at `index`, nested groups included.
    plat::Rect _unionOfBoundsInsideGroupAtAbsoluteIndex(std::uint32_t index);
    plat::Ref<plat::Color> _fillSampleAtAbsoluteIndex(std::uint32_t index);
    plat::Ref<HCPSDGradient> _gradientAtAbsoluteIndex(std::uint32_t index);
    plat::Ref<HCPSDSublayerInfo> _layerInfo();
    void _logInvalidAbsoluteIndex(std::uint32_t index, CPSDFile* reader);

    /// Bundle identifiers of hosts whose slice images are tagged generic RGB for one resource
    /// (an old host's workaround); none by default.
    static void setCompatibilityBundleIdentifiers(std::vector<std::string> identifiers);

protected:
    explicit HCPSDImageRef(std::string path);

private:
    CPSDFile* _psdFileWithLayers(bool withLayers);
    std::optional<std::uint32_t> _absoluteIndexOfRootLayer(std::uint32_t layer);
    bool _treatDividerAsLayer() const { return false; }
    bool _shouldWorkaround4760782();
    enum class SliceProduct { Image, PatternColor, Mask };
    plat::Ref<plat::BitmapImage> sliceImage(
        std::uint32_t slice, std::uint32_t index, SliceProduct product, bool* flag, bool& answered);
    void closeFile();
    enum class CompositeProduct { Image, Mask };
    /// Whether the composite's planes and the image or mask made from them fit under the memory
    /// ceiling, judged from the header before anything is decoded.
    bool compositeFits(CompositeProduct product);
    /// For each group's top record of the parse with layers, the record that closes it (the
    /// layer count when none does).
    const std::vector<std::uint32_t>& groupBottoms(CPSDFile& reader);
    /// Calls `visit(record, kind)` for each child of the list that starts below `start`, top first.
    template <typename Visit> void forEachChild(CPSDFile& reader, std::uint32_t start, Visit&& visit);

    std::string m_path;
    std::uint64_t m_memoryCeiling;
    bool m_parsedForLayers {};
    plat::Ref<HCPSDSublayerInfo> m_rootLayers;
    int m_file { -1 };
    std::unique_ptr<CPSDFile> m_reader;
    // Of the parse with layers, made on first need: see `groupBottoms`, and the union of the
    // rectangles inside each group (none when no layer is inside).
    std::vector<std::uint32_t> m_groupBottoms;
    std::vector<std::optional<plat::Rect>> m_groupContentBounds;
};
