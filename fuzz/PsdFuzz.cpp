/*
 * Runs each input through three routes into the PSD code: a composite load, a layer load, and the
 * path functions with the document objects on top. The bytes sit in an in-memory file whose
 * descriptor serves the routes in turn, so its offset is rewound before each read through it. The
 * first two routes each use a fresh CPSDFile and catch CStdException, so a refusal in one still
 * lets the next run. Size limits along the way keep claimed dimensions from becoming huge buffers.
 */
#include "Framework/ImageUtils/HCPSDDescriptors.h"
#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/HCPSDGradientEvaluator.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/ImageUtils/HCPSDLayerRef.h"
#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Decodes every channel of every layer, as the layer images do, within a bounded buffer.
void decodeLayers(CPSDFile& reader)
{
    for (unsigned int l = 0; l < reader.GetLayerCount(); ++l) {
        CPSDLayerChannelGroup* group = reader.GetLayerChannelGroup(l);
        if (!group)
            continue;
        for (unsigned int c = 0; c < group->mChannelCount; ++c) {
            CPSDChannelData& channel = group->mChannels[c];
            std::uint64_t rowBytes = channel.RowBytes(reader.mHeader.mDepth);
            // The row limit is 65536 bytes and the buffer limit 8 MiB: 65536 bytes by 128 rows is
            // decoded, 129 rows is skipped. The product is formed in 64 bits, and a zero row is
            // skipped before it can give an empty buffer.
            if (rowBytes == 0 || rowBytes > 1u << 16 || rowBytes * channel.mRows > (8u << 20))
                continue;
            std::vector<unsigned char> out(rowBytes * channel.mRows);
            (void)channel.UnpackImage(
                out.data(), reader.mHeader.mDepth, static_cast<unsigned int>(rowBytes), channel.mRows, 0, 0);
            // For rowBytes of 100 the call below gets 50 and 51, together one more than the row
            // holds.
            unsigned int half = static_cast<unsigned int>(rowBytes / 2);
            (void)channel.UnpackImageInPosition(out.data(), reader.mHeader.mDepth, static_cast<unsigned int>(rowBytes),
                channel.mRows, half, channel.mRows / 2, half + 1, channel.mRows, 1, 1);
        }
        unsigned int unused = 0;
        // Scratch space for answers nobody reads, so the calls below can share its elements.
        double values[4];
        unsigned char flag;
        (void)reader.GetLayerGradientColorStopCount(l, unused);
        (void)reader.GetLayerGradientColorStopAtIndex(l, 0, values, values[0], values[1]);
        (void)reader.GetLayerGradientOpacityStopAtIndex(l, 1, values[0], values[1], values[2]);
        (void)reader.GetLayerEffectGradientColorStopAtIndex(l, 0, values, values[0], values[1]);
        (void)reader.GetLayerEffectOpacity(l, values[0]);
        (void)reader.GetLayerGradientIsReversed(l, flag);
        if (CPSDLayerRecord* record = reader.GetLayerRecord(l)) {
            (void)record->GetUnicodeLayerName(&unused, l);
            if (record->mVectorMaskData) {
                for (unsigned short s = 0; s < record->mVectorMaskData->mNumSubpaths; ++s) {
                    if (CPSDPathResource* subpath = record->mVectorMaskData->GetSubpath(s)) {
                        PSDPoint a, b, e;
                        for (unsigned short k = 0; k < subpath->mFilledKnots; ++k)
                            (void)subpath->GetBezierKnot(k, a, b, e);
                    }
                }
            }
        }
    }
}

// Layers larger than this are only asked for their answers, not their pixels, so that a claimed
// size does not become a fuzzing memory limit.
constexpr double kMaxFuzzedPixels = 1 << 20;
// Shared by the composite reader and the document object, so both routes meet the same 2 MiB
// limit.
constexpr std::uint64_t kMemoryCeiling = 2u << 20;

// Queries one layer and, for a group, its children. The mask and image calls depend on the claimed
// bounds being small enough, while names, opacity and outlines are asked for at whatever size.
void exploreLayer(HCPSDImageRef& document, const plat::Ref<HCPSDLayerBaseRef>& layer, int depth)
{
    if (!layer)
        return;
    (void)layer->name();
    plat::Rect bounds = layer->bounds();
    (void)layer->opacity();
    (void)layer->blendMode();
    if (auto mask = layer->layerMaskRef()) {
        (void)mask->bounds();
        (void)mask->isEnabled();
        // The mask and its layer must both be small, as either one's claimed size could be the
        // large one.
        if (mask->bounds().size.width * mask->bounds().size.height <= kMaxFuzzedPixels
            && bounds.size.width * bounds.size.height <= kMaxFuzzedPixels)
            (void)mask->createCGImageMask();
    }
    if (auto outline = layer->vectorMaskRef())
        (void)outline->bezierPathAtScale(0.5);
    if (auto group = plat::objectCast<HCPSDLayerGroupRef>(layer)) {
        (void)group->isOpen();
        (void)group->layerNames();
        // Nesting is cut by depth and breadth: layers of the document start at 0, so a group at
        // depth 4 still gives its names but its children are not visited. At most 16 children of a
        // group are followed.
        if (depth < 4) {
            for (std::uint32_t i = 0; i < group->numberOfLayers() && i < 16; ++i)
                exploreLayer(document, group->layerRefAtIndex(i), depth + 1);
        }
        return;
    }
    auto plain = plat::objectCast<HCPSDLayerRef>(layer);
    if (!plain)
        return;
    if (auto gradient = plain->gradient()) {
        auto evaluator = gradient->evaluator();
        // The first and last locations lie outside the 0 to 1 range, to reach the handling beyond
        // the end stops.
        for (double t : { -0.5, 0.0, 0.3, 1.0, 2.0 })
            (void)evaluator->_smoothedGradientColorAtLocation(t);
        if (evaluator->hasEdgePixel())
            evaluator->customizeForDistance(10);
    }
    if (bounds.size.width * bounds.size.height <= kMaxFuzzedPixels) {
        (void)plain->createImage();
        (void)plain->fillSample();
    }
}

// The object interface over the file's path.
void exploreDocument(const std::string& path)
{
    plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(path);
    if (!document)
        return;
    // A ceiling below what the larger images take, so that refusing them is explored too.
    document->setMemoryCeiling(kMemoryCeiling);
    _HCPSDImageInfo info = document->imageInfo();
    (void)document->layerNames();
    (void)document->colorSpace();
    (void)document->metadataString();
    (void)document->hasQuickMask();
    for (std::uint32_t i = 0; i < document->numberOfLayers() && i < 32; ++i)
        exploreLayer(*document, document->layerRefAtIndex(i), 0);
    // Converting to double before multiplying keeps large claimed sizes from overflowing; 1024 by
    // 1024 is exactly the limit and still gets its image.
    if (double(info.width) * info.height <= kMaxFuzzedPixels) {
        (void)document->createCompositeImage();
        auto mask = document->createMaskFromCompositeAlphaChannel(1);
        (void)document->metricsInMask(mask, { { 0, 0 }, { double(info.width), double(info.height) } });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int fd = memfd_create("psd", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    // An empty input leaves the file empty without a write. A short write counts as failure, since
    // the readers would see a truncated input.
    if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    // Opened once and kept for the whole process, as both Dump calls write to it in every run that
    // reaches them.
    static FILE* sink = std::fopen("/dev/null", "w");
    // The document object logs the files it refuses; fuzzing does not need the lines.
    static const bool quiet = [] {
        plat::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;

    // The composite.
    ::lseek(fd, 0, SEEK_SET);
    try {
        CPSDFile reader;
        // Set before Load so that the ceiling already holds while the file is read.
        reader.mMemoryCeiling = kMemoryCeiling;
        if (reader.Load(fd)) {
            char* text = nullptr;
            unsigned int length = 0;
            (void)reader.IsTaggedWithICCProfile();
            (void)reader.GetSliceCount();
            // The text is asked for only when resource 1060 is present, and the caller must free
            // it.
            if (reader.mImageResources.ContainsResourceWithResID(1060) && reader.GetXMPMetadataString(&text, &length))
                std::free(text);
            // Widening first keeps the product from wrapping. The limit is 262144 pixels, such as
            // 512 by 512.
            if (std::uint64_t(reader.mWidth) * reader.mHeight <= (1u << 18))
                reader.CreateBitmap(0, 0, 0, 0);
            reader.Dump(sink);
        }
    } catch (CStdException&) {
    }

    // The layers with their channel data.
    ::lseek(fd, 0, SEEK_SET);
    try {
        CPSDFile reader;
        if (reader.LoadLayers(fd))
            decodeLayers(reader);
        // Dump runs even when LoadLayers answers false, so a partly filled reader is printed too.
        reader.Dump(sink);
    } catch (CStdException&) {
    }

    // The entry points through the file's path.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (unsigned char** planes = LoadPSD(path.c_str(), 1)) {
        unsigned short channels = 0;
        // LoadPSD gives no plane count, so a second reader takes the channel count from the same
        // bytes. Each plane is freed before the array that holds them.
        CPSDFile info;
        ::lseek(fd, 0, SEEK_SET);
        (void)info.GetImageInfo(fd, nullptr, nullptr, nullptr, nullptr, &channels);
        for (unsigned int c = 0; c < channels; ++c)
            std::free(planes[c]);
        std::free(planes);
    }
    (void)LoadPSDLayer(path.c_str(), 0, 0);
    exploreDocument(path);
    ::close(fd);
    return 0;
}
