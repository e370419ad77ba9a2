// The memory ceiling of a document: what it may decode at once, and the answers beyond it. The
// ceilings are the tests' own, set a little below and at what each image needs.

#include "Framework/ImageUtils/HCPSDChannelImage.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/ImageUtils/HCPSDLayerRef.h"
#include "PSDTestSupport.h"

#include "Platform/Graphics/BitmapImage.h"

#include <functional>
#include <memory>

namespace {

using namespace psdtest;

// Both are 64-bit, the type of the ceilings they are multiplied into.
constexpr std::uint64_t KiB = 1 << 10;
constexpr std::uint64_t MiB = 1 << 20;
const Outcome OutOfMemory = threw(CStdException::kOutOfMemory);

// zip-bomb-layer.psd: a 2048 x 2048 layer with transparency and a composite like it, each
// channel a few kilobytes of zipped zeros: 4 MiB a plane, 16 MiB interleaved.
// layer-mask-huge.psd: a 2 x 2 layer with transparency whose user mask claims 2048 x 2048.

/// A layer's interleaved image, made through its stream.
bool layerImage(CPSDFile& reader, unsigned int index)
{
    // The unique_ptr deletes the image if making the stream throws. Once the stream exists,
    // release() gives the pointer up without deleting, so the image is still alive when
    // CreateCGImageRef runs.
    std::unique_ptr<CPSDLayerImage> image(reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(index));
    std::unique_ptr<CPSDChannelStream> stream(image->CreateChannelStream());
    image.release();
    return stream->CreateCGImageRef() != nullptr;
}

/// The mask image of one of a layer's channels.
bool layerMask(CPSDFile& reader, unsigned int index, unsigned int channel)
{
    std::unique_ptr<CPSDLayerImage> image(reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(index));
    std::unique_ptr<CPSDChannelStream> stream(image->CreateAlphaStream(channel));
    image.release();
    return stream->CreateCGImageRef() != nullptr;
}

TEST(PSDMemory, DecodingPastTheCeilingIsTheOutOfMemoryError)
{
    enum class Parse { Composite, Layers };
    struct Row {
        const char* what;
        const char* name;
        std::uint64_t ceiling;
        Parse parse;
        // Null in the Composite rows, which return from the lambda below before it would be
        // called. A Layers row must set it, since calling an empty std::function throws.
        std::function<bool(CPSDFile&)> make;
        Outcome expected;
    };
    // A ceiling is inclusive: four planes of 2048 * 2048 bytes are exactly 16 MiB and pass at 16
    // MiB, while one byte less refuses them. The layer image needs more than its 16 MiB
    // interleaved buffer but fits in 17 MiB, so its four planes are not all counted beside that
    // buffer, which would take 32 MiB. The mask takes 4 MiB twice, once for the plane and once for
    // its copy.
    const Row rows[] = {
        { "composite planes past the ceiling", "zip-bomb-layer.psd", 16 * MiB - 1, Parse::Composite, nullptr,
            OutOfMemory },
        { "composite planes at the ceiling", "zip-bomb-layer.psd", 16 * MiB, Parse::Composite, nullptr,
            answered(true) },
        { "layer image past the ceiling", "zip-bomb-layer.psd", 16 * MiB, Parse::Layers,
            [](CPSDFile& r) { return layerImage(r, 0); }, OutOfMemory },
        { "layer image under it", "zip-bomb-layer.psd", 17 * MiB, Parse::Layers,
            [](CPSDFile& r) { return layerImage(r, 0); }, answered(true) },
        { "mask and its copy past the ceiling", "layer-mask-huge.psd", 8 * MiB - 1, Parse::Layers,
            [](CPSDFile& r) { return layerMask(r, 0, 4); }, OutOfMemory },
        { "mask and its copy at the ceiling", "layer-mask-huge.psd", 8 * MiB, Parse::Layers,
            [](CPSDFile& r) { return layerMask(r, 0, 4); }, answered(true) },
        { "colour and transparency without the mask", "layer-mask-huge.psd", 64 * KiB, Parse::Layers,
            [](CPSDFile& r) { return layerImage(r, 0); }, answered(true) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenFile file(fixture(row.name));
        CPSDFile reader;
        // Set before loading, because Load already decodes the composite planes.
        reader.mMemoryCeiling = row.ceiling;
        Outcome outcome = run([&] {
            if (row.parse == Parse::Composite)
                return reader.Load(file.fd());
            // make runs inside run, so a throw while an image is decoded becomes an Outcome just
            // like one from parsing.
            return reader.LoadLayers(file.fd()) && row.make(reader);
        });
        EXPECT_EQ(describe(outcome), describe(row.expected));
    }
}

TEST(PSDMemory, TheDocumentAnswersNilPastItsCeilingAndStaysUsable)
{
    auto document = HCPSDImageRef::createWithPath(fixture("zip-bomb-layer.psd"));
    ASSERT_TRUE(document);
    // The cast comes before the shift: 2 << 30 is 2^31, one more than a 32-bit int holds.
    EXPECT_EQ(document->memoryCeiling(), std::uint64_t(2) << 30);
    document->setMemoryCeiling(8 * MiB);
    EXPECT_FALSE(document->createCGImageAtLayer(0));
    EXPECT_FALSE(document->createCompositeCGImage()) << "refused from the header, before decoding";
    // One channel is only 4 MiB, yet its mask is nil at 8 MiB, where a layer's mask of the same
    // size still fits.
    EXPECT_FALSE(document->createMaskFromCompositeAlphaChannel(1));
    EXPECT_EQ(document->numberOfLayers(), 1u);
    EXPECT_EQ(document->boundsAtLayer(0), (plat::Rect { { 0, 0 }, { 2048, 2048 } }));

    // The refusals above must leave no mark: the same three calls on the same document succeed
    // once the ceiling is higher.
    document->setMemoryCeiling(64 * MiB);
    auto layer = document->createCGImageAtLayer(0);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->width(), 2048u);
    EXPECT_TRUE(document->createCompositeCGImage());
    EXPECT_TRUE(document->createMaskFromCompositeAlphaChannel(1));
}

TEST(PSDMemory, LayerImagesDecodeOnlyTheChannelsTheyShow)
{
    auto document = HCPSDImageRef::createWithPath(fixture("layer-mask-huge.psd"));
    ASSERT_TRUE(document);
    document->setMemoryCeiling(64 * KiB);
    auto image = document->createCGImageAtLayer(0);
    ASSERT_TRUE(image) << "the mask's 4 MiB are not decoded for the colours";
    EXPECT_EQ(image->width(), 2u);
    auto mask = document->layerRefAtIndex(0)->layerMaskRef();
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->createCGImageMask());
    // The mask reference was taken under the low ceiling and is not fetched again, so it has to
    // follow the document's current ceiling and not the one in force when it was made.
    document->setMemoryCeiling(std::uint64_t(2) << 30);
    auto made = mask->createCGImageMask();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->width(), 2048u);
}

} // namespace
