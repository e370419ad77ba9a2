/*
 * Parses fixture documents and checks the bitmaps built from their layers, masks, composites and
 * slices. The route is the same nearly throughout: a CPSDFile yields an image object, the image
 * makes a channel stream, and the stream interleaves the planes into a bitmap or hands out rows
 * through the psd callbacks. Once an image has made its stream, the stream looks after it, so
 * tests free an image themselves only when no stream came of it. Expected pixel values come from
 * the formula the fixtures were generated with, so a wrong plane, row or column shows up as a
 * wrong number.
 */
#include "Framework/ImageUtils/HCPSDChannelImage.h"
#include "PSDTestSupport.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/ColorSpace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace psdtest;

namespace {

// The members' order matters: file is built before reader and destroyed after it, so the
// descriptor outlives the reader that was loaded from it. Tests must check ok before they use the
// reader.
struct Parsed {
    explicit Parsed(const char* name, bool layers = true)
        : file(fixture(name))
    {
        // LoadLayers is for tests of layer images, Load for tests of the composite; a parse with
        // layers holds no composite planes, as BitmapsNeedPlanesToRead checks.
        ok = layers ? reader.LoadLayers(file.fd()) : reader.Load(file.fd());
    }
    OpenFile file;
    CPSDFile reader;
    bool ok {};
};

/// The generator's sample for byte x of row r of the channel at `index` with ID `id`.
unsigned char layerSample(int index, int id, int r, int x)
{
    // The sum wraps at 256, and an ID of -1 counts as 255. Channel 0 with ID -1 at row 1, byte 2
    // gives 7 + 6 + 0 + 255 = 268, stored as 12.
    return (r * 7 + x * 3 + index * 50 + (id & 0xFF)) & 0xFF;
}

// Takes over the stream and destroys it on return, so the bitmap must stand on its own. A null
// stream and a stream that refuses to make an image both come out as null.
plat::Ref<plat::BitmapImage> imageOf(std::unique_ptr<CPSDChannelStream> stream)
{
    return stream ? stream->CreateCGImageRef() : nullptr;
}

plat::Ref<plat::BitmapImage> layerImage(CPSDFile& reader, unsigned int index)
{
    CPSDLayerImage* image = reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(index);
    // The image is not deleted here because the stream takes it over. An index past the last layer
    // gives a null image, which is passed on as a null result.
    return image ? imageOf(std::unique_ptr<CPSDChannelStream>(image->CreateChannelStream())) : nullptr;
}

/// Planes for a composite of `channels` planes of `bytes` bytes each, every byte `first + plane`.
unsigned char** makePlanes(unsigned int channels, std::size_t bytes, unsigned char first)
{
    // The table and the planes come from calloc and malloc, so whoever takes them over has to
    // release them with free, not delete. The tests pass them to CPSDCompositeImage and never free
    // them. With first = 10 and three channels the planes are filled with 10, 11 and 12.
    auto** planes = static_cast<unsigned char**>(std::calloc(channels, sizeof(unsigned char*)));
    for (unsigned int c = 0; c < channels; ++c) {
        planes[c] = static_cast<unsigned char*>(std::malloc(bytes));
        std::memset(planes[c], first + c, bytes);
    }
    return planes;
}

// The defaults describe the common case of these tests, eight bits per channel in mode 3, which is
// RGB in the PSD format.
void setHeader(CPSDHeader& h, unsigned int width, unsigned int height, unsigned int channels, unsigned int depth = 8,
    unsigned int mode = 3)
{
    h.mWidth = width;
    h.mHeight = height;
    h.mChannels = static_cast<std::uint16_t>(channels);
    h.mDepth = static_cast<std::uint16_t>(depth);
    h.mMode = static_cast<std::uint16_t>(mode);
}

std::vector<std::uint8_t> readAll(const std::string& path)
{
    auto bytes = plat::readFileContents(path, 1 << 20);
    // A failed read becomes an empty vector, so callers assert that the result is not empty before
    // they rely on it.
    return bytes ? *bytes : std::vector<std::uint8_t> {};
}

} // namespace

TEST(PSDChannelImage, LayerPixelSizesFollowTransparencyNotExtraChannels)
{
    Parsed doc("images.psd");
    ASSERT_TRUE(doc.ok);
    struct Row {
        const char* name;
        unsigned int layer;
        std::size_t bitsPerPixel;
        plat::AlphaInfo alpha;
        std::size_t width, height;
    };
    // The pixel size is the number of colour and transparency channels times 8: four give 32 bits,
    // three give 24. Layer 2 has a fifth channel, its mask, and still comes to 32.
    static constexpr Row rows[] = {
        { "transparency and three colours", 0, 32, plat::AlphaInfo::First, 6, 4 },
        { "a mask channel does not count", 2, 32, plat::AlphaInfo::First, 4, 2 },
        { "no transparency channel", 3, 24, plat::AlphaInfo::None, 2, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto image = layerImage(doc.reader, row.layer);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bitsPerPixel(), row.bitsPerPixel);
        EXPECT_EQ(image->alphaInfo(), row.alpha);
        EXPECT_EQ(image->width(), row.width);
        EXPECT_EQ(image->height(), row.height);
        EXPECT_EQ(image->bitsPerComponent(), 8u);
    }
    // Asks the image itself as well as its bitmap. The mask is channel 4, after transparency and
    // three colours, and it measures 2 x 2 although the layer is 4 x 2, so sizes have to be looked
    // up per channel.
    CPSDLayerImage* masked = doc.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(2);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->GetComponentChannels(), 4u);
    EXPECT_EQ(masked->mBitsPerPixel, 32);
    EXPECT_EQ(masked->GetChannelImageWidth(4), 2u) << "the mask channel has the mask rectangle";
    EXPECT_EQ(masked->GetChannelImageHeight(4), 2u);
    // No stream was made from this image, so nothing else will free it.
    delete masked;
}

TEST(PSDChannelImage, LayerPixelsInterleaveAlphaFirst)
{
    Parsed doc("images.psd");
    auto image = layerImage(doc.reader, 2);
    ASSERT_TRUE(image);
    const plat::Data& px = *image->data();
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << r);
            // Rows are stepped by bytesPerRow and not by width times 4, since a bitmap row may be
            // padded. For the first pixel the four expected bytes are 255, 50, 101 and 152:
            // transparency, red, green, blue.
            const std::uint8_t* p = px.data() + r * image->bytesPerRow() + x * 4;
            EXPECT_EQ(p[0], layerSample(0, -1, r, x));
            EXPECT_EQ(p[1], layerSample(1, 0, r, x));
            EXPECT_EQ(p[2], layerSample(2, 1, r, x));
            EXPECT_EQ(p[3], layerSample(3, 2, r, x));
        }
    }
    // Either kind of space is accepted, so the test does not depend on how the platform presents
    // the document's profile.
    EXPECT_TRUE(image->colorSpace()->isEqual(*plat::ColorSpace::sRGB()) || image->colorSpace()->isICCBased())
        << image->colorSpace()->description();
}

TEST(PSDChannelImage, PlanesArePickedByChannelID)
{
    Parsed doc("images.psd");
    // The record belongs to the reader, and the edits below change it in place. Each later
    // layerImage call therefore sees the relabelled IDs, while the stored samples stay as they
    // were.
    CPSDLayerRecord* record = doc.reader.GetLayerRecord(3);
    ASSERT_TRUE(record);
    // Blue relabelled as a mask: no plane is blue, so there is no image.
    record->mChannelLengthInfo[2].mChannelID = -2;
    EXPECT_FALSE(layerImage(doc.reader, 3));
    // Colours listed in another order are still put in their places.
    record->mChannelLengthInfo[0].mChannelID = 2;
    record->mChannelLengthInfo[2].mChannelID = 0;
    auto image = layerImage(doc.reader, 3);
    ASSERT_TRUE(image);
    // The expected value uses the ID the sample was generated with, not the new label: channel 2
    // with ID 2 starts at 100 + 2 = 102. This layer has no transparency, so byte 0 of a pixel is
    // red and byte 2 is blue.
    EXPECT_EQ((*image->data())[0], layerSample(2, 2, 0, 0)) << "red comes from the buffer with ID 0";
    EXPECT_EQ((*image->data())[2], layerSample(0, 0, 0, 0));
}

TEST(PSDChannelImage, CompositeDepthsAndTransparency)
{
    Parsed deep("images-rgb16.psd", false);
    ASSERT_TRUE(deep.ok);
    // GetCompositeImage gives the planes away together with the image, so it works once per parse
    // and the caller owns what it returns.
    std::unique_ptr<CPSDCompositeImage> composite(deep.reader.GetCompositeImage());
    ASSERT_TRUE(composite);
    EXPECT_FALSE(deep.reader.HasCompositeImage()) << "the planes were taken";
    EXPECT_EQ(composite->GetComponentChannels(), 4u);
    // release() is needed because the stream takes over the image; leaving it in the unique_ptr
    // would free it twice.
    auto image = imageOf(std::unique_ptr<CPSDChannelStream>(composite.release()->CreateChannelStream()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitsPerComponent(), 16u);
    EXPECT_EQ(image->bitsPerPixel(), 64u);
    EXPECT_EQ(image->alphaInfo(), plat::AlphaInfo::First);
    // Composite plane c holds byte (c x 40 + r x 5 + x); the transparency is the file's fourth.
    const std::uint8_t* p = image->data()->data();
    // A pixel is four components of two bytes, transparency first. Plane 3 starts with 3 x 40 =
    // 120 and 121, red from plane 0 with 0 and 1, and blue from plane 2 sits at offset 6 with 80.
    // The two bytes of a sample keep their order from the plane.
    EXPECT_EQ(p[0], 120);
    EXPECT_EQ(p[1], 121);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 1);
    EXPECT_EQ(p[6], 80);

    struct Row {
        const char* name;
        unsigned int channels;
        unsigned char transparency;
        std::size_t bitsPerPixel;
    };
    // Alpha needs both a fourth channel and the flag. Six channels with the flag still give 4 x 8
    // = 32 bits, because planes past the fourth are left out of the pixel.
    static constexpr Row rows[] = {
        { "three channels never have alpha", 3, 1, 24 },
        { "four channels with the flag", 4, 1, 32 },
        { "four channels without the flag", 4, 0, 24 },
        { "extra channels do not widen the pixel", 6, 1, 32 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPSDHeader h;
        setHeader(h, 2, 2, row.channels);
        // Four bytes per plane are enough for 2 x 2 pixels at eight bits. The profile size is 0
        // and its pointer null, which is the untagged case checked below.
        auto* made = new CPSDCompositeImage(h, makePlanes(row.channels, 4, 10), row.transparency, 0, nullptr);
        auto bitmap = imageOf(std::unique_ptr<CPSDChannelStream>(made->CreateChannelStream()));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->bitsPerPixel(), row.bitsPerPixel);
        EXPECT_TRUE(bitmap->colorSpace()->isEqual(*plat::ColorSpace::genericRGB())) << "untagged is generic RGB";
    }
}

TEST(PSDChannelImage, OnlyRGBYieldsImages)
{
    for (const char* name : { "images-cmyk.psd", "gray8-grouped.psd" }) {
        SCOPED_TRACE(name);
        Parsed doc(name);
        ASSERT_TRUE(doc.ok);
        // The remainder picks layer 1 where there is one and falls back to layer 0 in a document
        // with a single layer, since 1 % 1 is 0. It relies on the document having at least one
        // layer.
        EXPECT_FALSE(layerImage(doc.reader, 1 % doc.reader.GetLayerCount()));
        // The layer image itself is still created for a document that is not RGB; the refusal
        // comes later, on the way from the image to the bitmap.
        CPSDLayerImage* image = doc.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(0);
        ASSERT_TRUE(image);
        EXPECT_FALSE(imageOf(std::unique_ptr<CPSDChannelStream>(image->CreateAlphaStream(0))));
    }
    Parsed doc("images.psd");
    // Valid indexes end at the count minus one, so the count itself is the first to be refused.
    EXPECT_EQ(doc.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(doc.reader.GetLayerCount()), nullptr);
}

TEST(PSDChannelImage, MaskStreamsCheckTheirChannel)
{
    Parsed doc("images.psd");
    CPSDLayerImage* image = doc.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(2);
    ASSERT_TRUE(image);
    // The layer has channels 0 to 4. A refused call returns null and leaves the image with the
    // caller, which is why the same image can be used again for channel 4.
    EXPECT_EQ(image->CreateAlphaStream(5), nullptr) << "one past the last channel";
    EXPECT_EQ(image->CreateAlphaStream(0xFFFFFFFFu), nullptr);
    auto mask = imageOf(std::unique_ptr<CPSDChannelStream>(image->CreateAlphaStream(4)));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), 2u);
    EXPECT_EQ(mask->height(), 2u);
    EXPECT_EQ(mask->bitsPerPixel(), 8u);
    // Row 1, column 1 of the mask: 7 + 3 + 4 x 50 + 254 = 464, which wraps to 208.
    EXPECT_EQ((*mask->data())[mask->bytesPerRow() + 1], layerSample(4, -2, 1, 1));

    Parsed three("images.psd");
    CPSDLayerImage* plain = three.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(3);
    // Layer 3 has only three channels. Channel 0 exists, so a stream is made, and the refusal
    // comes from the stream when it is asked for an image.
    std::unique_ptr<CPSDChannelStream> stream(plain->CreateAlphaStream(0));
    EXPECT_FALSE(stream->CreateCGImageRef()) << "masks need four channels";
}

TEST(PSDChannelImage, SliceGeometry)
{
    Parsed doc("images.psd");
    // Record and group are references into the reader, so doc has to outlive the slices built from
    // them.
    CPSDLayerRecord& record = *doc.reader.GetLayerRecord(2); // rows 1-3, columns 1-5
    CPSDLayerChannelGroup& group = *doc.reader.GetLayerChannelGroup(2);
    {
        // The rectangle lists top, left, bottom, right: 14 - 10 gives 4 rows and 13 - 10 gives 3
        // columns. It does not touch the layer, yet a bitmap of the slice's size still comes back,
        // with zero in every byte including alpha.
        PSDRect slice { 10, 10, 14, 13 };
        auto* image = new CPSDLayerSliceImage(record, group, slice, 3, 8, 0, nullptr);
        auto bitmap = imageOf(std::unique_ptr<CPSDChannelStream>(image->CreateChannelStream()));
        ASSERT_TRUE(bitmap) << "a slice beside the layer";
        EXPECT_EQ(bitmap->width(), 3u);
        EXPECT_EQ(bitmap->height(), 4u);
        for (std::uint8_t b : *bitmap->data())
            ASSERT_EQ(b, 0);
    }
    {
        // The left edge is 10 columns outside the document. The width is 5 + 10 = 15, and with
        // left moved to 0 an image column equals a document column. The layer covers columns 1 to
        // 4, so column 1 holds its first red sample, 50, while columns 0 and 14 stay empty.
        PSDRect slice { 1, -10, 3, 5 };
        auto* image = new CPSDLayerSliceImage(record, group, slice, 3, 8, 0, nullptr);
        EXPECT_EQ(slice.left, 0) << "a negative left is written back as 0";
        auto bitmap = imageOf(std::unique_ptr<CPSDChannelStream>(image->CreateChannelStream()));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width(), 15u) << "the width is taken before the left moves";
        const std::uint8_t* p = bitmap->data()->data();
        EXPECT_EQ(p[0], 0) << "document column 0 is outside the layer";
        EXPECT_EQ(p[4 * 1 + 1], layerSample(1, 0, 0, 0)) << "the layer's first column lands in image column 1";
        EXPECT_EQ(p[4 * 14], 0);
    }
}

TEST(PSDChannelImage, SequentialCallbacks)
{
    CPSDHeader h;
    setHeader(h, 3, 4, 3);
    // Three pixels of three bytes make a row of 9 bytes, and four rows make 36. The planes hold 1,
    // 2 and 3, so a pixel reads 1, 2, 3.
    auto* stream = new CPSDMeshedARGBStream(new CPSDCompositeImage(h, makePlanes(3, 12, 1), 0, 0, nullptr));
    ASSERT_EQ(stream->mOutputRowBytes, 9u);
    std::vector<unsigned char> buffer(36);
    testing::internal::CaptureStderr();
    // The callbacks work in whole rows: 22 and 5 are not multiples of 9, so both calls answer 0
    // and write the message. It has no line break, so the two copies are expected back to back.
    EXPECT_EQ(psdGetBytes(stream, buffer.data(), 22), 0u) << "two and a half rows";
    EXPECT_EQ(psdSkipBytes(stream, 5), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "ERROR (CPSDMeshedARGBStream): count is not a multiple of bytesPerRow."
        "ERROR (CPSDMeshedARGBStream): count is not a multiple of bytesPerRow.");
    EXPECT_EQ(psdGetBytes(stream, buffer.data(), 18), 18u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 2);
    EXPECT_EQ(buffer[2], 3);
    // Two rows have been read and two remain, but ten are skipped. The row counter stops at 4, the
    // height, and the next read gets nothing until a rewind.
    EXPECT_EQ(psdSkipBytes(stream, 90), 90) << "past the end still answers the count";
    EXPECT_EQ(stream->mCurrentRow, 4u);
    EXPECT_EQ(psdGetBytes(stream, buffer.data(), 9), 0u);
    psdRewind(stream);
    EXPECT_EQ(psdGetBytes(stream, buffer.data(), 36), 36u);
    // The stream was created with new and is given up through the release callback, so there is no
    // delete here.
    psdRelease(stream);
}

TEST(PSDChannelImage, LayerRowsComeAlikeAfterSkipsAndRewinds)
{
    // A layer's stream decodes its rows as they are asked for; skipped rows are decoded and let
    // go, a rewind starts the channels again.
    for (const char* name : { "rgb8-rle-layers.psd", "rgb8-zip.psd", "rgb8-zip-prediction.psd", "rgb16-zip.psd" }) {
        SCOPED_TRACE(name);
        Parsed doc(name);
        ASSERT_TRUE(doc.ok);
        // The reference comes from a separate stream read in one go. Its bytes are copied out to
        // be compared with what the second stream delivers piece by piece.
        plat::Ref<plat::BitmapImage> whole = layerImage(doc.reader, 0);
        ASSERT_TRUE(whole);
        const std::size_t rowBytes = whole->bytesPerRow();
        const std::vector<std::uint8_t> expected(whole->data()->begin(), whole->data()->end());

        std::unique_ptr<CPSDChannelStream> made(
            doc.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(0)->CreateChannelStream());
        // The unique_ptr keeps ownership, so this pointer is only for the callbacks and must not
        // go to psdRelease.
        auto* stream = static_cast<CPSDMeshedARGBStream*>(made.get());
        std::vector<std::uint8_t> row(rowBytes);
        // Row 0 is skipped and row 1 read, so the comparison starts one row into the reference. If
        // skipping did not advance the decoder, row 0 would come back here.
        ASSERT_EQ(psdSkipBytes(stream, static_cast<long>(rowBytes)), static_cast<long>(rowBytes));
        ASSERT_EQ(psdGetBytes(stream, row.data(), rowBytes), rowBytes);
        EXPECT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + rowBytes)) << "the row after a skip";
        psdRewind(stream);
        std::vector<std::uint8_t> again(expected.size());
        ASSERT_EQ(psdGetBytes(stream, again.data(), again.size()), again.size());
        EXPECT_EQ(again, expected) << "every row after a rewind";
    }
}

TEST(PSDChannelImage, ColourSpacesFromProfiles)
{
    auto srgb = readAll(test::fixturePath("icc/srgb.icc"));
    auto gray = readAll(test::fixturePath("icc/gray-gamma22.icc"));
    ASSERT_FALSE(srgb.empty());
    ASSERT_FALSE(gray.empty());
    // Builds a 1 x 1 RGB composite around a private copy of the profile and returns the space its
    // stream reports. The size is passed separately so that a test can claim fewer bytes than the
    // profile has.
    auto spaceFor = [](const std::vector<std::uint8_t>& profile, unsigned int size) {
        CPSDHeader h;
        setHeader(h, 1, 1, 3);
        std::vector<std::uint8_t> copy = profile;
        auto* image = new CPSDCompositeImage(h, makePlanes(3, 4, 0), 0, size, copy.data());
        CPSDMeshedARGBStream stream(image);
        plat::Ref<plat::ColorSpace> space = stream.GetColorSpace();
        // The parse's bytes go away; the space keeps its own.
        std::fill(copy.begin(), copy.end(), 0);
        // Reading the description after the bytes were cleared makes the space use its profile,
        // which would go wrong if it still pointed into the copy.
        if (space)
            (void)space->iccProfileDescription();
        return space;
    };
    plat::Ref<plat::ColorSpace> rgb = spaceFor(srgb, static_cast<unsigned int>(srgb.size()));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->numberOfComponents(), 3u);
    // The bytes are compared only when the space reports itself as ICC-based, so a platform
    // answering with another kind of space still passes.
    if (rgb->isICCBased()) {
        EXPECT_EQ(rgb->iccProfileData(), srgb) << "the space holds a copy of the bytes";
    }
    EXPECT_FALSE(spaceFor(gray, static_cast<unsigned int>(gray.size()))) << "a grey profile in an RGB document";
    // An ICC header alone takes 128 bytes, so 40 cannot hold a profile. With a size of 0 the
    // stream also reports no space.
    EXPECT_FALSE(spaceFor(srgb, 40)) << "cut-off bytes";
    EXPECT_FALSE(spaceFor(srgb, 0));
}

TEST(PSDChannelImage, BitmapsNeedPlanesToRead)
{
    Parsed layers("images.psd");
    EXPECT_FALSE(layers.reader.CreateBitmap(0, 0, 0, 0)) << "a parse with layers holds no composite planes";
    Parsed composite("images.psd", false);
    // Holding the composite in a unique_ptr keeps the planes away from the reader during the
    // checks and frees them at the end, since no stream takes them over.
    std::unique_ptr<CPSDCompositeImage> taken(composite.reader.GetCompositeImage());
    ASSERT_TRUE(taken);
    EXPECT_FALSE(composite.reader.CreateBitmap(0, 0, 0, 0)) << "the planes were taken";
    EXPECT_EQ(composite.reader.GetCompositeImage(), nullptr);
}
