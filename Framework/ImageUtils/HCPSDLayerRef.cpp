/*
 * Answers questions about one layer by passing its absolute index to the HCPSDImageRef it holds.
 * Ordinary layers and groups share that base handle, and a group adds a child list taken at
 * construction. A mask holds its layer, which in turn holds the document, so keeping a mask is
 * enough to keep both alive. A missing document or record yields null, zero, false or an empty
 * value. Mask bitmaps are read through the document's CPSDFile, while vector outlines are built
 * here from the record's path knots.
 */
#include "Framework/ImageUtils/HCPSDLayerRef.h"

#include "Framework/ImageUtils/HCPSDChannelImage.h"
#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/HCStdException.h"

PLAT_DEFINE_CLASS(HCPSDLayerBaseRef)
PLAT_DEFINE_CLASS(HCPSDLayerRef)
PLAT_DEFINE_CLASS(HCPSDLayerGroupRef)
PLAT_DEFINE_CLASS(HCPSDLayerMaskRef)

namespace {

// Builds a rectangle from edges as origin plus size. The subtraction is done in 64 bits because
// two 32-bit edges can lie further apart than 32 bits hold: left -1 and right 2147483647 give a
// width of 2147483648. Reversed edges are not swapped and give a negative size.
plat::Rect rectFrom(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    return { { double(left), double(top) },
        { double(std::int64_t(right) - left), double(std::int64_t(bottom) - top) } };
}

} // namespace

// MARK: - Base

HCPSDLayerBaseRef::HCPSDLayerBaseRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index)
    : m_document(std::move(document))
    , m_index(index)
{
}

// Looks the record up again on each call, so the raw pointer is meant for immediate use; after a
// re-parse, ask again instead of keeping it.
CPSDLayerRecord* HCPSDLayerBaseRef::_psdLayerRecord() const
{
    return m_document ? m_document->_psdLayerRecordAtAbsoluteIndex(m_index) : nullptr;
}

std::optional<std::string> HCPSDLayerBaseRef::name() const
{
    return m_document ? m_document->_nameAtAbsoluteIndex(m_index) : std::nullopt;
}

plat::Rect HCPSDLayerBaseRef::bounds() const
{
    return m_document ? m_document->_boundsAtAbsoluteIndex(m_index) : plat::Rect {};
}
bool HCPSDLayerBaseRef::visibility() const
{
    // Without a document a layer counts as hidden, which matches the zero opacity and empty bounds
    // the neighbouring getters give.
    return m_document && m_document->_visibilityAtAbsoluteIndex(m_index);
}
double HCPSDLayerBaseRef::opacity() const
{
    return m_document ? m_document->_opacityAtAbsoluteIndex(m_index) : 0.0;
}
std::uint32_t HCPSDLayerBaseRef::blendMode() const
{
    return m_document ? m_document->_blendModeAtAbsluteIndex(m_index) : 0;
}

bool HCPSDLayerBaseRef::hasVectorMask() const
{
    CPSDLayerRecord* record = _psdLayerRecord();
    return record && record->mVectorMaskData;
}

bool HCPSDLayerBaseRef::hasLayerMask() const
{
    CPSDLayerRecord* record = _psdLayerRecord();
    if (!record)
        return false;
    // The mask data can describe the vector mask instead of a raster one. One mask beside vector
    // data is therefore not a layer mask, one mask alone is, and two masks mean a raster mask
    // exists whether or not there is vector data.
    unsigned int masks = record->mLayerMaskData.GetMaskCount();
    if (masks == 1 && record->mVectorMaskData)
        return false;
    return masks == 1 || masks == 2;
}

// Makes a new mask object on each call. The mask refers back to this layer, but the layer keeps no
// reference to the mask, so no ownership cycle arises.
plat::Ref<HCPSDLayerMaskRef> HCPSDLayerBaseRef::layerMaskRef() const
{
    return hasLayerMask() ? HCPSDLayerMaskRef::createLayerMaskWithLayerRef(selfAs<HCPSDLayerBaseRef>()) : nullptr;
}

plat::Ref<HCPSDLayerMaskRef> HCPSDLayerBaseRef::vectorMaskRef() const
{
    return hasVectorMask() ? HCPSDLayerMaskRef::createVectorMaskWithLayerRef(selfAs<HCPSDLayerBaseRef>()) : nullptr;
}

plat::Ref<plat::BitmapImage> HCPSDLayerBaseRef::_createMaskFromAlphaChannel(std::int64_t position) const
{
    CPSDFile* reader = m_document ? m_document->psdFile() : nullptr;
    CPSDLayerRecord* record = reader ? reader->GetLayerRecord(m_index) : nullptr;
    if (!record)
        return nullptr;
    // The header's mode value serves as the number of colour channels to pass over, plus one if
    // the record has a transparency channel. In mode 3 with transparency, position 0 gives 3 + 0 +
    // 1 = 4, so the record needs at least five channels. The sum is signed 64-bit so that a
    // negative position is caught by the range check below and not wrapped by the later cast.
    const std::int64_t p = std::int64_t(reader->mHeader.mMode) + position + (record->GetTransparencyMask() ? 1 : 0);
    if (p < 0 || p >= record->mChannelCount)
        return nullptr;
    try {
        // Null here means the layer's channel data was not read, which is different from the
        // channel being out of range.
        std::unique_ptr<CPSDLayerImage> image(reader->mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(m_index));
        if (!image)
            return nullptr;
        std::unique_ptr<CPSDChannelStream> stream(image->CreateAlphaStream(static_cast<unsigned int>(p)));
        if (!stream)
            return nullptr;
        // The unique_ptr gives up the image only once a stream exists. On the null return above,
        // or if making the stream throws, it still deletes the image.
        image.release();
        return stream->CreateCGImageRef();
    } catch (CStdException&) {
        // A reader exception ends here as a null mask, so callers need only one failure check.
        // Other exception types pass through.
        return nullptr;
    }
}

// MARK: - Layers

plat::Ref<HCPSDLayerRef> HCPSDLayerRef::createWithImageRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index)
{
    return plat::makeObject<HCPSDLayerRef>(std::move(document), index);
}

plat::Ref<plat::BitmapImage> HCPSDLayerRef::createCGImage() const
{
    return _psdImageRef() ? _psdImageRef()->_createCGImageAtAbsoluteIndex(layerIndex()) : nullptr;
}

// With no document the flag is not written, so it keeps whatever value the caller gave it.
plat::Ref<plat::Image> HCPSDLayerRef::createImageIsZeroSizeImage(bool* isZeroSizeImage) const
{
    return _psdImageRef() ? _psdImageRef()->_createImageAtAbsoluteIndex(layerIndex(), isZeroSizeImage) : nullptr;
}

plat::Ref<plat::Image> HCPSDLayerRef::createImageFromSlice(std::uint32_t slice, bool* isEmptyImage) const
{
    return _psdImageRef() ? _psdImageRef()->_createImageFromSlice(slice, layerIndex(), isEmptyImage) : nullptr;
}

plat::Ref<plat::Color> HCPSDLayerRef::createPatternColorFromSlice(std::uint32_t slice, bool* isZeroSizeImage) const
{
    return _psdImageRef() ? _psdImageRef()->_createPatternColorFromSlice(slice, layerIndex(), isZeroSizeImage)
                          : nullptr;
}

plat::Ref<plat::Image> HCPSDLayerRef::createMaskFromSlice(std::uint32_t slice) const
{
    return _psdImageRef() ? _psdImageRef()->_createMaskFromSlice(slice, layerIndex()) : nullptr;
}

plat::Ref<plat::Color> HCPSDLayerRef::fillSample() const
{
    return _psdImageRef() ? _psdImageRef()->_fillSampleAtAbsoluteIndex(layerIndex()) : nullptr;
}

plat::Ref<HCPSDGradient> HCPSDLayerRef::gradient() const
{
    return _psdImageRef() ? _psdImageRef()->_gradientAtAbsoluteIndex(layerIndex()) : nullptr;
}

// MARK: - Groups

HCPSDLayerGroupRef::HCPSDLayerGroupRef(plat::Ref<HCPSDImageRef> document, std::uint32_t index)
    : HCPSDLayerBaseRef(std::move(document), index)
{
    // The parameter has already been moved into the base, so the document must be reached through
    // _psdImageRef() here. The list fetched now is the one the child count, names and lookups use
    // later.
    if (_psdImageRef())
        m_sublayers = _psdImageRef()->_generateSublayerInfoAtAbsoluteIndex(index, false);
}

plat::Ref<HCPSDLayerGroupRef> HCPSDLayerGroupRef::createWithImageRef(
    plat::Ref<HCPSDImageRef> document, std::uint32_t index)
{
    return plat::makeObject<HCPSDLayerGroupRef>(std::move(document), index);
}

bool HCPSDLayerGroupRef::isOpen() const
{
    CPSDFile* reader = _psdImageRef() ? _psdImageRef()->psdFile() : nullptr;
    unsigned int type = 0;
    return reader && reader->GetLayerSectionDividerType(layerIndex(), type) && type == 1;
}

std::vector<std::string> HCPSDLayerGroupRef::layerNames() const
{
    if (!_psdImageRef())
        return {};
    return _psdImageRef()->_namesOfSublayers(m_sublayers.get()).value_or(std::vector<std::string> {});
}

// Turns a position among the group's children into an absolute layer index before asking the
// document. Index 0 can be a real layer, so `valid` and not the index tells whether the lookup
// worked; it stays false when there is no child list.
plat::Ref<HCPSDLayerBaseRef> HCPSDLayerGroupRef::layerRefAtIndex(std::uint32_t position) const
{
    bool valid = false;
    std::uint32_t index = m_sublayers ? m_sublayers->sublayerAtIndex(position, &valid) : 0;
    return valid && _psdImageRef() ? _psdImageRef()->_layerRefAtAbsoluteIndex(index) : nullptr;
}

plat::Rect HCPSDLayerGroupRef::bounds() const
{
    // Walks the records under the group once instead of recursing through nested groups.
    if (!m_sublayers || !_psdImageRef())
        return {};
    return _psdImageRef()->_unionOfBoundsInsideGroupAtAbsoluteIndex(layerIndex());
}

// MARK: - Masks

HCPSDLayerMaskRef::HCPSDLayerMaskRef(plat::Ref<const HCPSDLayerBaseRef> layer, bool isVectorMask)
    : m_layer(std::move(layer))
    , m_isVectorMask(isVectorMask)
{
}

plat::Ref<HCPSDLayerMaskRef> HCPSDLayerMaskRef::createLayerMaskWithLayerRef(plat::Ref<const HCPSDLayerBaseRef> layer)
{
    return plat::makeObject<HCPSDLayerMaskRef>(std::move(layer), false);
}

plat::Ref<HCPSDLayerMaskRef> HCPSDLayerMaskRef::createVectorMaskWithLayerRef(plat::Ref<const HCPSDLayerBaseRef> layer)
{
    return plat::makeObject<HCPSDLayerMaskRef>(std::move(layer), true);
}

bool HCPSDLayerMaskRef::isLinked() const
{
    CPSDLayerRecord* record = m_layer ? m_layer->_psdLayerRecord() : nullptr;
    return record && (record->mLayerMaskData.mFlags & 0x01);
}

bool HCPSDLayerMaskRef::isEnabled() const
{
    CPSDLayerRecord* record = m_layer ? m_layer->_psdLayerRecord() : nullptr;
    // The bit means disabled, hence the negation. A missing record also answers false, so false
    // alone does not prove the bit is set.
    return record && !(record->mLayerMaskData.mFlags & 0x02);
}

bool HCPSDLayerMaskRef::isInvertedWhenBlending() const
{
    CPSDLayerRecord* record = m_layer ? m_layer->_psdLayerRecord() : nullptr;
    return record && (record->mLayerMaskData.mFlags & 0x04);
}

plat::Rect HCPSDLayerMaskRef::bounds() const
{
    CPSDLayerRecord* record = m_layer ? m_layer->_psdLayerRecord() : nullptr;
    if (!record)
        return {};
    const CPSDLayerMaskData& mask = record->mLayerMaskData;
    // With two masks the raster mask has its own "real" rectangle and the first one belongs to the
    // vector mask. With a single mask only the first rectangle applies, whichever kind this is.
    if (mask.GetMaskCount() == 2 && !m_isVectorMask)
        return rectFrom(mask.mRealLeft, mask.mRealTop, mask.mRealRight, mask.mRealBottom);
    return rectFrom(mask.mLeft, mask.mTop, mask.mRight, mask.mBottom);
}

// Distinguishes two empty cases: null for a layer mask or a missing layer, but an empty path when
// the vector data is absent.
plat::Ref<plat::BezierPath> HCPSDLayerMaskRef::bezierPathAtScale(double scale) const
{
    if (!m_isVectorMask || !m_layer)
        return nullptr;
    plat::Ref<plat::BezierPath> outline = plat::BezierPath::create();
    CPSDLayerRecord* record = m_layer->_psdLayerRecord();
    if (!record || !record->mVectorMaskData)
        return outline;
    // The document is not checked for null because a record can only have come through it. Knot
    // coordinates are fractions of the document size: at 200 x 100 pixels and scale 2, the point
    // (0.5, 0.5) lands on (200, 100).
    const plat::Size size = m_layer->_psdImageRef()->size();
    const double sx = size.width * scale, sy = size.height * scale;
    auto scaled = [&](PSDPoint p) { return plat::Point { p.x * sx, p.y * sy }; };
    CPSDVectorMaskData& paths = *record->mVectorMaskData;
    for (std::uint16_t i = 0; i < paths.mNumSubpaths; ++i) {
        CPSDPathResource* subpath = paths.GetSubpath(i);
        if (!subpath)
            continue;
        const std::uint16_t m = subpath->mNumKnots;
        plat::Ref<plat::BezierPath> piece = plat::BezierPath::create();
        PSDPoint previousLeaving {};
        bool complete = m > 0;
        // Runs one step past the last knot and returns to knot 0 to close the outline: three knots
        // give a move to 0, then curves to 1, 2 and 0. The counter is 32-bit because a 16-bit one
        // could never exceed a knot count of 65535.
        for (std::uint32_t k = 0; k <= m && complete; ++k) {
            PSDPoint anchor, before, after;
            if (!subpath->GetBezierKnot(static_cast<std::uint16_t>(k == m ? 0 : k), anchor, before, after)) {
                complete = false;
                break;
            }
            if (k == 0)
                piece->moveTo(scaled(anchor));
            else
                piece->curveTo(scaled(anchor), scaled(previousLeaving), scaled(before));
            // Each curve needs the control point leaving the previous knot and the one arriving at
            // the current knot, so the leaving point is carried into the next step.
            previousLeaving = after;
        }
        // The subpath is gathered in its own piece so that one unreadable knot drops that subpath
        // whole, without leaving a fragment in the outline.
        if (complete)
            outline->appendPath(*piece);
    }
    return outline;
}

plat::Ref<plat::BitmapImage> HCPSDLayerMaskRef::createCGImageMask() const
{
    if (m_isVectorMask || !m_layer)
        return nullptr;
    // Beside a vector mask, the raster mask is taken from the second mask channel, position 1;
    // alone, it is the first, position 0.
    return m_layer->_createMaskFromAlphaChannel(m_layer->hasVectorMask() ? 1 : 0);
}
