/*
 * Runs PSD fixtures, and small files built on the spot, through CPSDFile and checks what loading
 * answers: true, false or a thrown read error. A table first gives the answers of three loading
 * operations for each listed fixture. The later tests then look into what a load leaves in the
 * reader: header values, composite planes, the palette, image resources and path records. Expected
 * pixels come from a formula that the fixtures' generator also follows, so planes can be compared
 * byte by byte. Planes detached from a reader belong to the test, which releases them with free.
 */
#include "PSDTestSupport.h"

#include "Framework/ImageUtils/HCPSDDescriptors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace psdtest;

constexpr long ReadError = CStdException::kReadError;

enum class Op { Load, LoadLayers, LoadResources };

Outcome perform(const std::string& name, Op op)
{
    // File and reader are new on each call, so an operation sees nothing that an earlier one left
    // behind.
    OpenFile file(fixture(name));
    CPSDFile reader;
    return run([&] {
        switch (op) {
        case Op::Load:
            return reader.Load(file.fd());
        case Op::LoadLayers:
            return reader.LoadLayers(file.fd());
        case Op::LoadResources:
            return reader.LoadResources(file.fd());
        }
        // Not reached for the three enumerators; it gives the lambda an answer on the path after
        // the switch.
        return false;
    });
}

// Every fixture, well-formed and hostile, with the answer of each loading operation. Hostile
// files end in the reader's failure channel or, where the bytes allow a right reading, in it.
struct Row {
    const char* name;
    Outcome load;
    Outcome layers;
    Outcome resources;
};

const Outcome T = answered(true);
// Refused without an exception. This is a different answer from E, and a caller of the reader has
// to be ready for both.
const Outcome F = answered(false);
const Outcome E = threw(ReadError);

// The answers stand in the order Load, LoadLayers, LoadResources, and a failure shows only in the
// operations it stops. E, T, T is damage in the composite, which Load alone decodes. E, E, T is
// bad data inside the layer section, which LoadResources does not reach. T, F, T is a layer
// section that LoadLayers gives up on while Load still answers true, as with
// hostile-layer-count-huge.psd.
const Row rows[] = {
    // Well-formed documents of every kind.
    { "rgb8-raw.psd", T, T, T },
    { "rgb8-rle-layers.psd", T, T, T },
    { "rgb8-zip.psd", T, T, T },
    { "rgb8-zip-prediction.psd", T, T, T },
    { "rgb16-raw.psd", T, T, T },
    { "rgb16-zip.psd", T, T, T },
    { "rgb16-zip-prediction.psd", T, T, T },
    { "gray8-grouped.psd", T, T, T },
    { "gray1-bitmap.psd", T, T, T },
    { "cmyk8-masked.psd", T, T, T },
    { "indexed-palette.psd", T, T, T },
    { "gradient.psd", T, T, T },
    { "resources.psd", T, T, T },
    { "resources-untagged.psd", T, T, T },
    { "rgb8-compression5.psd", T, T, T },
    { "empty-layer.psd", T, T, T },
    { "zip-large-solid.psd", T, T, T },
    { "lsct-lengths.psd", T, T, T },
    { "early-stop.psd", T, T, T },
    { "blending-ranges.psd", T, T, T },
    { "resources-icc-only.psd", T, T, T },
    { "rgb8-palette-data.psd", T, T, T },
    { "indexed-767.psd", T, T, T },
    { "layer-names.psd", T, T, T },
    { "gradient-smoothness.psd", T, T, T },
    { "imagemagick-rgb-rle.psd", T, T, T },
    { "imagemagick-gray-layers.psd", T, T, T },
    { "imagemagick-cmyk.psd", T, T, T },
    { "rgb16-lr16-layers.psd", T, T, T },
    { "rgb8-rle-short-rows.psd", T, T, T },
    { "resources-short-items.psd", T, T, T },
    { "zip-bomb-layer.psd", T, T, T },
    { "layer-mask-huge.psd", T, T, T },
    // Header and frame.
    { "hostile-header-10-bytes.psd", E, E, E },
    { "hostile-not-psd-10-bytes.psd", F, F, F },
    { "hostile-version-2.psd", F, F, F },
    { "hostile-no-image-data.psd", E, T, T },
    { "hostile-composite-truncated.psd", E, T, T },
    { "hostile-canvas-huge.psd", E, T, T },
    // Positions and block loops.
    { "hostile-block-length-loop.psd", T, T, T },
    { "hostile-resource-overrun.psd", E, E, E },
    { "hostile-resource-bad-signature.psd", E, E, E },
    // ICC, XMP and slices.
    { "hostile-icc-huge.psd", E, E, E },
    { "hostile-xmp-no-linefeed.psd", T, T, T },
    { "hostile-slices-resource.psd", T, T, T },
    // Counts bounded by their data.
    { "hostile-luni-huge-count.psd", E, E, T },
    { "hostile-vmsk-short.psd", T, T, T },
    { "hostile-vmsk-knots.psd", T, T, T },
    { "hostile-vmsk-bad-selector.psd", E, E, T },
    { "hostile-layer-count-huge.psd", T, F, T },
    { "hostile-layer-info-overrun.psd", T, F, T },
    { "hostile-record-extra-overrun.psd", T, F, T },
    // Channel data.
    { "hostile-channel-length-1.psd", T, F, T },
    { "hostile-channel-negative-rect.psd", T, F, T },
    { "hostile-channel-rle-rows.psd", T, F, T },
    { "hostile-channel-length-beyond-file.psd", T, F, T },
    { "hostile-packbits-composite-overrun.psd", E, T, T },
    { "hostile-packbits-layer-literal.psd", T, T, T },
    { "hostile-zip-truncated.psd", E, T, T },
    { "hostile-raw-claims-rect.psd", T, F, T },
    { "hostile-rle-claims-rect.psd", T, F, T },
    { "hostile-lr16-overrun.psd", T, F, T },
    // Descriptors.
    { "hostile-descriptor-deep.psd", E, E, T },
    { "hostile-descriptor-huge-count.psd", E, E, T },
    { "hostile-descriptor-nested-counts.psd", E, E, T },
    { "hostile-descriptor-key-overrun.psd", E, E, T },
    { "hostile-descriptor-unknown-type.psd", T, T, T },
    { "hostile-descriptor-wrong-types.psd", T, T, T },
    // Mask data of an unexpected size.
    { "hostile-mask-size-28.psd", T, T, T },
    // Inputs the fuzzer found.
    { "fuzz-crash-1.psd", T, F, T },
    { "fuzz-crash-2.psd", T, F, T },
    { "fuzz-crash-3.psd", T, F, T },
};

TEST(PSDReader, EveryFixtureEndsInItsAnswer)
{
    // Hostile files make the reader write messages, and the capture keeps them out of the test
    // log. Nothing inside the loop may start a capture of its own, since gtest aborts on a second
    // one.
    testing::internal::CaptureStderr();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Whatever loaded, or half loaded, dumps without fault.
            OpenFile file(fixture(row.name));
            // The result of LoadLayers is dropped on purpose: Dump has to cope with a reader in
            // whatever state a refusal or a throw leaves it. Its text goes to /dev/null, because
            // only its return matters here.
            CPSDFile reader;
            (void)run([&] { return reader.LoadLayers(file.fd()); });
            FILE* sink = std::fopen("/dev/null", "w");
            reader.Dump(sink);
            std::fclose(sink);
        }
        EXPECT_EQ(describe(perform(row.name, Op::Load)), describe(row.load)) << "Load";
        EXPECT_EQ(describe(perform(row.name, Op::LoadLayers)), describe(row.layers)) << "LoadLayers";
        EXPECT_EQ(describe(perform(row.name, Op::LoadResources)), describe(row.resources)) << "LoadResources";
    }
    testing::internal::GetCapturedStderr();
}

// ---- Header ------------------------------------------------------------------------------------

std::string header(
    std::uint16_t channels, std::uint32_t height, std::uint32_t width, std::uint16_t depth, std::uint16_t mode)
{
    // Builds the 26 bytes of a PSD header: signature 4, version 2, zeros 6, channels 2, height 4,
    // width 4, depth 2, mode 2. Numbers go in high byte first, whatever the byte order of the
    // host: a width of 30001 is 0x7531 and becomes 00 00 75 31.
    std::string h = "8BPS";
    auto put16 = [&](std::uint16_t v) { h += char(v >> 8), h += char(v & 0xFF); };
    auto put32 = [&](std::uint32_t v) { put16(std::uint16_t(v >> 16)), put16(std::uint16_t(v)); };
    put16(1);
    h += std::string(6, '\0');
    put16(channels);
    put32(height);
    put32(width);
    put16(depth);
    put16(mode);
    return h;
}

TEST(PSDReader, HeaderValuesOutsideTheTableAreRefused)
{
    struct HeaderRow {
        const char* name;
        std::uint16_t channels;
        std::uint32_t height, width;
        std::uint16_t depth, mode;
        bool valid;
    };
    // Each refused row alters one field of the same header, 3 channels, 10 x 10, depth 8, mode 3,
    // so that field alone causes the refusal. The limits are inclusive: 24 channels and 30000 on a
    // side pass, 25 and 30001 do not.
    static constexpr HeaderRow headers[] = {
        { "channels 0", 0, 10, 10, 8, 3, false },
        { "channels 25", 25, 10, 10, 8, 3, false },
        { "height 0", 3, 0, 10, 8, 3, false },
        { "width 30001", 3, 10, 30001, 8, 3, false },
        { "depth 2", 3, 10, 10, 2, 3, false },
        { "depth 4", 3, 10, 10, 4, 3, false },
        { "depth 32", 3, 10, 10, 32, 3, false },
        { "mode 0", 3, 10, 10, 8, 0, false },
        { "mode 5", 3, 10, 10, 8, 5, false },
        { "mode 6", 3, 10, 10, 8, 6, false },
        { "mode 10", 3, 10, 10, 8, 10, false },
        { "largest", 24, 30000, 30000, 1, 9, true },
        { "duotone 16", 1, 1, 1, 16, 8, true },
    };
    test::TempDir dir;
    for (const HeaderRow& row : headers) {
        SCOPED_TRACE(row.name);
        // The file ends right after the header, so ValidateFormat has to decide from these 26
        // bytes alone.
        OpenFile file(dir.write("h.psd", header(row.channels, row.height, row.width, row.depth, row.mode)));
        CPSDFile reader;
        EXPECT_EQ(reader.ValidateFormat(file.fd()), row.valid);
    }
    // Version 2 stops after the six bytes of signature and version.
    OpenFile file(fixture("hostile-version-2.psd"));
    CPSDFile reader;
    EXPECT_FALSE(reader.Load(file.fd()));
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 6);
}

TEST(PSDReader, GetImageInfoReadsTheHeaderAndRestoresThePosition)
{
    OpenFile file(fixture("rgb8-rle-layers.psd"));
    CPSDFile reader;
    ::lseek(file.fd(), 17, SEEK_SET);
    // Offset 17 lies inside the 26-byte header, so a true answer means that the header is read
    // from the start of the file and not from where the descriptor stands. All five outputs may be
    // null.
    EXPECT_TRUE(reader.GetImageInfo(file.fd(), nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 17);
    unsigned int height = 0, width = 0;
    unsigned short depth = 0, mode = 0, channels = 0;
    EXPECT_TRUE(reader.GetImageInfo(file.fd(), &height, &width, &depth, &mode, &channels));
    EXPECT_EQ(height, 5u);
    EXPECT_EQ(width, 6u);
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 17);

    OpenFile bad(fixture("hostile-not-psd-10-bytes.psd"));
    EXPECT_FALSE(reader.GetImageInfo(bad.fd(), &height, nullptr, nullptr, nullptr, nullptr));
}

// ---- Composite ---------------------------------------------------------------------------------

// The composite planes the generator writes (rows packed at the channel row size): sample (c * 40 + row * 5 + x) &
// 0xFF.
std::vector<unsigned char> expectedPlane(unsigned int channel, unsigned int rows, unsigned int rowBytes)
{
    std::vector<unsigned char> plane;
    // The cast keeps the sum modulo 256. Channel 1, row 2, x 3 gives 40 + 10 + 3 = 53. Rows start
    // 5 apart whatever rowBytes is, so neighbouring rows share values when they are longer than 5
    // bytes: x 5 of row 0 equals x 0 of row 1.
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned int x = 0; x < rowBytes; ++x)
            plane.push_back(static_cast<unsigned char>(channel * 40 + r * 5 + x));
    return plane;
}

struct Planes {
    std::unique_ptr<CPSDFile> reader = std::make_unique<CPSDFile>();
    unsigned char** planes {};
    ~Planes()
    {
        if (!planes)
            return;
        // The destructor's body runs before the members are destroyed, so the reader can still say
        // how many planes there are. planes stays null when loadComposite stops early, and then
        // there is nothing to free.
        for (unsigned int c = 0; c < reader->mHeader.mChannels; ++c)
            std::free(planes[c]);
        std::free(planes);
    }
};

void loadComposite(const std::string& name, Planes& out)
{
    OpenFile file(fixture(name));
    // The ASSERT macros return from the enclosing function, which is why this one is void and
    // fills a parameter. A failure ends only this function and the caller goes on, so a caller
    // that must not use null planes has to check them itself.
    ASSERT_TRUE(out.reader->Load(file.fd()));
    ASSERT_TRUE(out.reader->HasCompositeImage());
    out.planes = out.reader->DetachImageData();
    // The reader must have let go of the planes, or they would have two owners, the reader and
    // out.
    ASSERT_FALSE(out.reader->HasCompositeImage());
}

// A plane holds rows x planar row size bytes; the rows are packed at the channel row size.
::testing::AssertionResult planeIs(const unsigned char* plane, unsigned int rows, unsigned int rowBytes, unsigned int,
    const std::vector<unsigned char>& expected)
{
    // The unnamed parameter, the planar row size, takes no part in the comparison. With rows of 5
    // bytes and a planar size of 8, row 1 starts at byte 5 and not at byte 8. For 4 such rows only
    // the first 20 of the plane's 32 bytes are compared; the rest is left unchecked. Comparing row
    // by row lets the failure name the first row that differs.
    for (unsigned int r = 0; r < rows; ++r) {
        if (std::memcmp(plane + r * rowBytes, expected.data() + r * rowBytes, rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << r << " differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(PSDReader, CompositesDecodeAlikeInEveryCompression)
{
    struct CompositeRow {
        const char* name;
        unsigned int rows, rowBytes, planarRow, channels;
    };
    // planarRow is rowBytes rounded up to a multiple of four: 5 and 6 become 8, 2 and 3 become 4,
    // and 4 stays. The two sizes differ in most rows, so a mix-up of ChannelRowBytes and
    // PlanarRowBytes shows.
    static constexpr CompositeRow composites[] = {
        { "rgb8-raw.psd", 3, 4, 4, 3 },
        { "rgb8-zip.psd", 4, 5, 8, 3 },
        { "rgb8-zip-prediction.psd", 4, 5, 8, 3 },
        { "gray8-grouped.psd", 4, 4, 4, 1 },
        { "cmyk8-masked.psd", 4, 4, 4, 4 },
        { "gray1-bitmap.psd", 2, 2, 4, 1 },
        { "indexed-palette.psd", 2, 3, 4, 1 },
        { "rgb16-raw.psd", 2, 6, 8, 3 },
        { "rgb16-zip.psd", 2, 6, 8, 3 },
    };
    for (const CompositeRow& row : composites) {
        SCOPED_TRACE(row.name);
        Planes loaded;
        loadComposite(row.name, loaded);
        ASSERT_NE(loaded.planes, nullptr);
        EXPECT_EQ(loaded.reader->ChannelRowBytes(), row.rowBytes);
        EXPECT_EQ(loaded.reader->PlanarRowBytes(), row.planarRow);
        // These documents carry no transparency, so plane c is the file's channel c.
        for (unsigned int c = 0; c < row.channels; ++c)
            EXPECT_TRUE(planeIs(
                loaded.planes[c], row.rows, row.rowBytes, row.planarRow, expectedPlane(c, row.rows, row.rowBytes)))
                << "channel " << c;
    }
}

TEST(PSDReader, SixteenBitPredictionIsUndoneOnBigEndianSamples)
{
    Planes raw, predicted;
    loadComposite("rgb16-raw.psd", raw);
    loadComposite("rgb16-zip-prediction.psd", predicted);
    // Prediction stores differences between 16-bit samples, so undoing it byte by byte would lose
    // the carry from the low byte to the high one: 0x00FF plus 1 must give 0x0100. The comparison
    // covers 2 rows of 8 planar bytes, which takes in the 12 bytes of samples and the 4 after
    // them.
    for (unsigned int c = 0; c < 3; ++c)
        EXPECT_EQ(std::memcmp(raw.planes[c], predicted.planes[c], 2 * 8), 0) << "channel " << c;
}

TEST(PSDReader, TransparencyComesFirstInAnRGBComposite)
{
    Planes loaded;
    loadComposite("rgb8-rle-layers.psd", loaded);
    EXPECT_TRUE(loaded.reader->mHasTransparency) << "a negative layer count";
    // The file stores transparency last, as channel 3, and the reader moves it to the front, which
    // pushes each colour one plane back. So planes[0] starts with 3 * 40 = 120, planes[1] with 0
    // and planes[3] with 80. Code that indexes planes by file channel would read the wrong one
    // here.
    auto alpha = expectedPlane(3, 5, 6);
    EXPECT_TRUE(planeIs(loaded.planes[0], 5, 6, 8, alpha));
    EXPECT_TRUE(planeIs(loaded.planes[1], 5, 6, 8, expectedPlane(0, 5, 6)));
    EXPECT_TRUE(planeIs(loaded.planes[3], 5, 6, 8, expectedPlane(2, 5, 6)));
}

TEST(PSDReader, CompositeLoadsReadLayerRecordsOnlyAtEightBits)
{
    OpenFile deep(fixture("rgb16-raw.psd"));
    CPSDFile deepReader;
    ASSERT_TRUE(deepReader.Load(deep.fd()));
    EXPECT_EQ(deepReader.GetLayerCount(), 0u) << "16-bit documents never parse layer records here";
    EXPECT_FALSE(deepReader.mHasTransparency) << "RGB with three channels";

    OpenFile layered(fixture("rgb8-rle-layers.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.Load(layered.fd()));
    // Load gives the layer count and records but no channel group. Code that needs layer pixels
    // has to go through LoadLayers instead.
    EXPECT_EQ(reader.GetLayerCount(), 2u);
    EXPECT_EQ(reader.GetLayerChannelGroup(0), nullptr) << "records without channel data";
}

TEST(PSDReader, UnknownCompositeCompressionGivesZeroPlanes)
{
    Planes loaded;
    loadComposite("rgb8-compression5.psd", loaded);
    // A compression the reader does not know is no error: the load answers true, and the planes
    // are there but hold zeros, not leftover memory.
    for (unsigned int c = 0; c < 3; ++c)
        EXPECT_EQ(std::vector<unsigned char>(loaded.planes[c], loaded.planes[c] + 8), std::vector<unsigned char>(8, 0));
}

TEST(PSDReader, IndexedDocumentsKeepTheirPalette)
{
    OpenFile file(fixture("indexed-palette.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.Load(file.fd()));
    ASSERT_NE(reader.mPalette, nullptr);
    EXPECT_EQ(reader.mPalette[5], 5);
    // The palette is stored by colour, not by entry: all 256 reds come before the greens, so the
    // green of entry 5 is at 256 + 5.
    EXPECT_EQ(reader.mPalette[256 + 5], 250);
    EXPECT_TRUE(reader.CreateBitmap(0, 0, 0, 0));
    ASSERT_NE(reader.mBitmap, nullptr);
    // Bottom row first; pixel (0, 1) has index 5: blue 10, green 250, red 5.
    EXPECT_EQ(reader.mBitmap[0], 10);
    // Index 5 is what the plane formula gives for channel 0 at row 1, x 0: 0 * 40 + 1 * 5 + 0. The
    // palette's entry is written out as blue, green, red, the reverse of its order in the palette.
    EXPECT_EQ(reader.mBitmap[1], 250);
    EXPECT_EQ(reader.mBitmap[2], 5);

    OpenFile rgb(fixture("rgb8-raw.psd"));
    CPSDFile plain;
    ASSERT_TRUE(plain.Load(rgb.fd()));
    EXPECT_EQ(plain.mPalette, nullptr);
    EXPECT_TRUE(plain.ValidateIsDrawable());

    for (const char* name : { "rgb8-palette-data.psd", "indexed-767.psd" }) {
        SCOPED_TRACE(name);
        OpenFile other(fixture(name));
        CPSDFile skipped;
        // Colour data that gives no palette does not fail the load. Its length must still be
        // stepped over exactly, or the resource section would be read from the wrong offset.
        ASSERT_TRUE(skipped.Load(other.fd()));
        EXPECT_EQ(skipped.mPalette, nullptr) << "skipped, and the sections after it read in step";
        EXPECT_EQ(skipped.mColorModeData.mData, nullptr);
    }
}

TEST(PSDReader, LoadPSDAnswersPlanesOrNull)
{
    unsigned char** planes = LoadPSD(fixture("rgb8-raw.psd").c_str(), 1);
    ASSERT_NE(planes, nullptr);
    EXPECT_TRUE(planeIs(planes[2], 3, 4, 4, expectedPlane(2, 3, 4)));
    // The caller owns both the planes and the array that points to them. The planes go first,
    // because the array holds the only pointers to them.
    for (int c = 0; c < 3; ++c)
        std::free(planes[c]);
    std::free(planes);

    testing::internal::CaptureStderr();
    // One capture spans this call and the next, so the file that lacks its image data has to be as
    // silent as the one with the invalid header.
    EXPECT_EQ(LoadPSD(fixture("hostile-no-image-data.psd").c_str(), 1), nullptr);
    EXPECT_EQ(LoadPSD(fixture("hostile-version-2.psd").c_str(), 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an invalid header writes nothing";

    std::string missing = fixture("missing.psd");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadPSD(missing.c_str(), 0), nullptr);
    // The reason is built with strerror, not written out, because its wording depends on the
    // platform.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Failed to open file: " + missing + " [" + std::strerror(ENOENT) + "]\n");

    EXPECT_EQ(LoadPSDLayer(fixture("rgb8-rle-layers.psd").c_str(), 0, 1), nullptr);
    EXPECT_EQ(LoadPSDLayer(fixture("hostile-descriptor-deep.psd").c_str(), 3, 1), nullptr);
}

// ---- Resources ---------------------------------------------------------------------------------

TEST(PSDReader, ResourcesAnswerQuickMaskProfileAndMetadata)
{
    OpenFile file(fixture("resources.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadResources(file.fd()));
    EXPECT_TRUE(reader.GetQuickMask());
    EXPECT_TRUE(reader.IsTaggedWithICCProfile()) << "1041 holds 0";
    CPSDICCProfileResourceItem* profile = reader.GetICCProfile();
    ASSERT_EQ(profile->GetProfileSize(), 64u);
    EXPECT_EQ(profile->GetProfile()[63], 63);

    char* text = nullptr;
    unsigned int length = 0;
    // The text ends with the line feed after the closing tag. It has 59 characters, while the
    // resource, as the dump test shows, has 68 bytes, so the length must come from the text and
    // not from the resource. The buffer is the caller's to free.
    ASSERT_TRUE(reader.GetXMPMetadataString(&text, &length));
    EXPECT_STREQ(text, "<x:xmpmeta xmlns:x=\"example:ns:meta/\">\n<rdf/>\n</x:xmpmeta>\n");
    EXPECT_EQ(length, std::strlen(text));
    std::free(text);
    EXPECT_FALSE(reader.GetXMPMetadataString(nullptr, &length));

    // Names of 1, 2, 200 and 255 characters each take their padded room.
    std::vector<std::string> names;
    std::vector<std::uint32_t> sizes;
    // The blocks form a list in file order. A name is stored after a length byte and padded to an
    // even total: 1 character takes 2 bytes, 2 take 4, 200 take 202 and 255 take 256. A wrong
    // total would put the next block's signature out of place, so the sixth block is reached only
    // if each earlier one was measured right.
    for (CPSDImageResourceBlock* b = reader.mImageResources.mFirstBlock; b; b = b->mNext) {
        names.push_back(b->mName);
        sizes.push_back(b->mItem->mSize);
    }
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[1], "A");
    EXPECT_EQ(names[3], "AB");
    EXPECT_EQ(names[4], std::string(200, 'x'));
    EXPECT_EQ(names[5], std::string(255, 'X'));
    EXPECT_EQ(sizes[5], 6u) << "a data size of 5 is padded to 6";

    EXPECT_EQ(reader.GetSliceCount(), 0u) << "a slices resource gets a skip item";
    testing::internal::CaptureStderr();
    // The count answers 0 quietly, but a lookup writes a message and throws, so a caller should
    // ask for the count first.
    EXPECT_THROW(reader.LookupSliceWithNumber(0), CStdException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "CPSDImageResources::LookupResourceWithResID() failed to locate resource with resID=1050\n");
}

TEST(PSDReader, DumpsHeaderAndResourcesAsText)
{
    OpenFile file(fixture("resources.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadLayers(file.fd()));
    FILE* sink = std::tmpfile();
    reader.Dump(sink);
    // A stream opened for update needs a reposition between writing and reading; this one also
    // goes back to the start of the text.
    std::rewind(sink);
    std::string dumped(4096, '\0');
    // At most 4096 bytes are read back, and the string shrinks to what arrived. A longer dump
    // would be cut off and fail the comparison.
    dumped.resize(std::fread(dumped.data(), 1, dumped.size(), sink));
    std::fclose(sink);
    EXPECT_EQ(dumped,
        "{ PSDFile: \n"
        "Header: { 2x2 8 bps, 3 channels, mode = 3 }\n"
        "{ Quick Mask Info: channelID=0, initiallyEmpty=YES \t[ 4 ] bytes }\n"
        "{ ICC Profile: 1039 \t[ 64 ] bytes }\n"
        "{ Untagged: NO }\n"
        "{ Resource: XMP Metadata: \t[ 68 ] bytes }\n"
        "{ Resource: 1050 \t[ 10 ] bytes }\n"
        "{ Resource: 1005 \t[ 6 ] bytes }\n"
        "{ MiscellaneousInfo: [0 bytes]\n"
        "{ LayerAndMaskInfo: 0 layers [0 bytes]\n"
        "}}\n");
}

TEST(PSDReader, UntaggedProfilesAndOlderMetadataTags)
{
    OpenFile file(fixture("resources-untagged.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadResources(file.fd()));
    EXPECT_FALSE(reader.IsTaggedWithICCProfile()) << "1041 holds 1";
    EXPECT_FALSE(reader.GetQuickMask());
    char* text = nullptr;
    unsigned int length = 0;
    // The older closing tag, x:xapmeta, has to end the text just as x:xmpmeta does.
    ASSERT_TRUE(reader.GetXMPMetadataString(&text, &length));
    EXPECT_STREQ(text, "<x:xapmeta xmlns:x=\"example:ns:meta/\">\n<rdf/>\n</x:xapmeta>\n");
    std::free(text);

    OpenFile plainFile(fixture("rgb8-raw.psd"));
    CPSDFile plain;
    ASSERT_TRUE(plain.LoadResources(plainFile.fd()));
    testing::internal::CaptureStderr();
    // A resource that is absent throws; it does not come back as null or false.
    // GetXMPMetadataString answers false for a null text pointer, so its callers have to handle
    // both. The two messages are expected in the order of these calls.
    EXPECT_THROW(plain.GetICCProfile(), CStdException);
    EXPECT_THROW(plain.GetXMPMetadataString(&text, &length), CStdException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "CPSDImageResources::LookupResourceWithResID() failed to locate resource with resID=1039\n"
        "CPSDImageResources::LookupResourceWithResID() failed to locate resource with resID=1060\n");
}

TEST(PSDReader, ResourceItemsTooShortForTheirFieldsArePassedOver)
{
    OpenFile file(fixture("resources-short-items.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadResources(file.fd()));
    EXPECT_TRUE(reader.GetQuickMask()) << "the block is there";
    // The cast checks that a block too short for its fields still gets an item of its own type,
    // with the fields left at their defaults, and not a generic one.
    auto* quickMask = dynamic_cast<CPSDQuickMaskResourceItem*>(reader.mImageResources.LookupResourceWithResID(1022));
    ASSERT_TRUE(quickMask);
    EXPECT_EQ(quickMask->mChannelID, 0) << "nothing read from 2 bytes";
    EXPECT_FALSE(reader.IsTaggedWithICCProfile()) << "an untagged resource without its byte keeps the flag at 1";
    // The short items are stepped over by their declared size, so reading is back in step for this
    // profile.
    EXPECT_EQ(reader.GetICCProfile()->GetProfileSize(), 64u) << "the resource after them";
}

TEST(PSDReader, AProfileAloneTagsTheDocument)
{
    OpenFile file(fixture("resources-icc-only.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadResources(file.fd()));
    EXPECT_TRUE(reader.IsTaggedWithICCProfile());
}

TEST(PSDReader, MetadataWithoutALineFeedEndsAtTheClosingTag)
{
    OpenFile file(fixture("hostile-xmp-no-linefeed.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadResources(file.fd()));
    char* text = nullptr;
    unsigned int length = 0;
    ASSERT_TRUE(reader.GetXMPMetadataString(&text, &length));
    // The text stops right at the closing tag, and no line feed is added to it.
    EXPECT_STREQ(text, "<x:xmpmeta a=\"1\"></x:xmpmeta>");
    std::free(text);
}

TEST(PSDReader, BadBlocksAreReadErrorsWithTheirMessage)
{
    testing::internal::CaptureStderr();
    // The message is compared whole, so the signature has to be printed as eight hex digits in
    // file order.
    EXPECT_EQ(describe(perform("hostile-resource-bad-signature.psd", Op::LoadResources)), describe(E));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "CPSDImageResourceBlock::Load(): encountered unrecognized image resource block of type 0x41424344\n");
}

// ---- Paths -------------------------------------------------------------------------------------

TEST(PSDReader, VectorMaskRecordsStayInStep)
{
    OpenFile file(fixture("cmyk8-masked.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadLayers(file.fd()));
    CPSDVectorMaskData* mask = reader.GetLayerRecord(0)->mVectorMaskData;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->mVersion, 3u);
    EXPECT_EQ(mask->mFlags, 1u);
    ASSERT_EQ(mask->mNumSubpaths, 1);
    CPSDPathResource* subpath = mask->GetSubpath(0);
    ASSERT_NE(subpath, nullptr);
    EXPECT_EQ(subpath->mNumKnots, 3);
    // An index equal to the count answers null, so a caller can walk subpaths until null.
    EXPECT_EQ(mask->GetSubpath(1), nullptr);
    PSDPoint anchor, before, after;
    // Coordinates are signed fixed-point numbers with 24 fraction bits: 2^23 / 2^24 is 0.5, and
    // 2^24 would be 1.0. Index 2 is the last of three knots, so its right values also show that
    // the records before it were read at their full size.
    ASSERT_TRUE(subpath->GetBezierKnot(2, anchor, before, after));
    EXPECT_DOUBLE_EQ(before.y, 0.5) << "2^23 is one half";
    EXPECT_DOUBLE_EQ(before.x, -0.5) << "-2^23 is minus one half";
    EXPECT_DOUBLE_EQ(anchor.y, 2.0 / 16.0);
    EXPECT_DOUBLE_EQ(anchor.x, 0.25);
    EXPECT_DOUBLE_EQ(after.x, 1.0);
    EXPECT_FALSE(subpath->GetBezierKnot(3, anchor, before, after));
}

TEST(PSDReader, OnlyFilledKnotsAreWalked)
{
    OpenFile file(fixture("hostile-vmsk-knots.psd"));
    CPSDFile reader;
    ASSERT_TRUE(reader.LoadLayers(file.fd()));
    CPSDVectorMaskData* mask = reader.GetLayerRecord(0)->mVectorMaskData;
    ASSERT_NE(mask, nullptr);
    CPSDPathResource* subpath = mask->GetSubpath(0);
    ASSERT_NE(subpath, nullptr);
    // mNumKnots is what the length record claims, mFilledKnots is how many knot records followed
    // it. GetBezierKnot has to go by the second: index 2 is below 65535 but was never filled.
    EXPECT_EQ(subpath->mNumKnots, 65535);
    EXPECT_EQ(subpath->mFilledKnots, 2) << "the knot before the length record belongs to no subpath";
    PSDPoint a, b, c;
    EXPECT_FALSE(subpath->GetBezierKnot(2, a, b, c));

    OpenFile shortFile(fixture("hostile-vmsk-short.psd"));
    CPSDFile shortReader;
    ASSERT_TRUE(shortReader.LoadLayers(shortFile.fd()));
    // Mask data too short to read leaves the record without a mask, and the layers still load.
    EXPECT_EQ(shortReader.GetLayerRecord(0)->mVectorMaskData, nullptr);
}

TEST(PSDReader, MoreThan65535SubpathsIsAReadError)
{
    std::string records;
    // Each record is 26 bytes, 4 here and 22 of padding. The explicit length is needed, because a
    // string built from the literal alone would stop at its first zero and be empty. 65536 records
    // are one more than a 16-bit count can hold; such a count would wrap to 0.
    for (int i = 0; i < 65536; ++i)
        records += std::string("\0\0\0\0", 4) + std::string(22, '\0');
    test::TempDir dir;
    OpenFile file(dir.write("paths.bin", records));
    // The item reads as many bytes as it is told it has, so the size passed must match the file.
    CPSDPathsResourceItem paths(static_cast<std::uint32_t>(records.size()));
    EXPECT_EQ(describe(run([&] { return paths.Load(file.fd()); })), describe(E));

    // Dropping the first 26 bytes removes one whole record. That leaves 65535 subpaths, the
    // largest number accepted, and shows that the limit itself still loads.
    OpenFile fewer(dir.write("fewer.bin", records.substr(26)));
    CPSDPathsResourceItem most(static_cast<std::uint32_t>(records.size() - 26));
    EXPECT_TRUE(most.Load(fewer.fd()));
    EXPECT_EQ(most.mNumSubpaths, 65535);
}

TEST(PSDReader, KnotArraysNeverOutgrowTheirRecords)
{
    // A thousand subpaths that each claim 65535 knots, then a thousand knots.
    std::string records;
    // Selector 0 opens a subpath and the two 0xFF bytes claim 65535 knots; selector 1 in the
    // second loop is a knot. Room for each claim would mean 65,535,000 knots, from only 2000 * 26
    // = 52,000 bytes of records.
    for (int i = 0; i < 1000; ++i)
        records += std::string("\0\0\xff\xff", 4) + std::string(22, '\0');
    for (int i = 0; i < 1000; ++i)
        records += std::string("\0\1", 2) + std::string(24, '\0');
    test::TempDir dir;
    OpenFile file(dir.write("knots.bin", records));
    CPSDPathsResourceItem paths(static_cast<std::uint32_t>(records.size()));
    ASSERT_TRUE(paths.Load(file.fd()));
    ASSERT_NE(paths.GetSubpath(0), nullptr);
    // The next length record follows at once, so this subpath gets no knots and no room for them,
    // while its claim is kept as read. Code that walks knots must not trust mNumKnots as the
    // array's size.
    EXPECT_EQ(paths.GetSubpath(0)->mKnotCapacity, 0);
    EXPECT_EQ(paths.GetSubpath(0)->mNumKnots, 65535);
    // Knots belong to the latest length record, so all thousand land in the last subpath, whose
    // array has to grow as they arrive.
    EXPECT_EQ(paths.GetSubpath(999)->mFilledKnots, 1000);
}

} // namespace
