/*
 * Tests the lower-level PSD reader: CPSDFile with its layer records and channel data, the row
 * decoders, and the descriptors behind gradients and effects. The usual path is to load a fixture
 * through Loaded, fetch a record or channel group by layer index, decode it, and compare the bytes
 * with the generator's formula. Several channel tests skip the file reader and feed small
 * hand-made streams straight to CPSDChannelData. Getters report success by their return value and
 * results through out-parameters, so tests often preset those with a sentinel to see whether they
 * were written.
 */
#include "PSDTestSupport.h"

#include "Framework/ImageUtils/HCPSDChannelImage.h"
#include "Framework/ImageUtils/HCPSDDescriptors.h"
#include "Platform/Graphics/BitmapImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace psdtest;

// Narrows UTF-16 for easy comparison: units below 0x80 are copied and every other unit becomes one
// '?', so a test that cares about the exact character has to look at the unit itself. A null
// pointer gives an empty string.
std::string utf8(const std::uint16_t* units)
{
    std::string out;
    for (; units && *units; ++units)
        out += *units < 0x80 ? char(*units) : '?';
    return out;
}

// A fixture and the reader loaded from it. The file is declared before the reader because members
// are built in that order and destroyed in reverse, so it is open for the load and outlives the
// reader. A failed load is reported, but the object still exists.
struct Loaded {
    OpenFile file;
    CPSDFile reader;
    explicit Loaded(const std::string& name)
        : file(fixture(name))
    {
        EXPECT_TRUE(reader.LoadLayers(file.fd())) << name;
    }
};

// Decodes one layer channel whole, as the layer images do.
std::vector<unsigned char> decode(CPSDChannelData& channel, unsigned short depth = 8)
{
    // RowBytes turns the depth into a byte count, so 16-bit rows are twice as long as mColumns.
    // The buffer starts as 0xEE so that bytes the decoder does not write can be recognised, and
    // the spare byte at the end gives a channel of zero rows a real address too; it is dropped
    // before returning.
    auto rowBytes = static_cast<unsigned int>(channel.RowBytes(depth));
    std::vector<unsigned char> out(std::size_t(rowBytes) * channel.mRows + 1, 0xEE);
    EXPECT_TRUE(channel.UnpackImage(out.data(), depth, rowBytes, channel.mRows, 0, 0));
    out.pop_back();
    return out;
}

// The generator's layer samples: (row * 7 + byte * 3 + index * 50 + (id & 0xFF)) & 0xFF.
std::vector<unsigned char> expectedChannel(unsigned int rows, unsigned int rowBytes, unsigned int index, int id)
{
    // Columns are bytes, not pixels, and the sum is cut to its low byte. For index 1 and ID 0, row
    // 2 starts at 14 + 0 + 50 + 0 = 64.
    std::vector<unsigned char> out;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned int c = 0; c < rowBytes; ++c)
            out.push_back(static_cast<unsigned char>(r * 7 + c * 3 + index * 50 + (id & 0xFF)));
    return out;
}

TEST(PSDLayers, RecordsKeepGeometryBlendingAndNames)
{
    Loaded doc("rgb8-rle-layers.psd");
    CPSDFile& reader = doc.reader;
    ASSERT_EQ(reader.GetLayerCount(), 2u);
    EXPECT_TRUE(reader.mHasTransparency);

    _RECT bounds;
    ASSERT_TRUE(reader.GetLayerBounds(1, bounds));
    EXPECT_EQ(bounds.left, -2) << "a layer partly outside keeps its negative left";
    EXPECT_EQ(bounds.top, 1);
    EXPECT_EQ(bounds.right, 3);
    EXPECT_EQ(bounds.bottom, 4);

    unsigned char flag = 9, opacity = 0;
    unsigned int blend = 0;
    EXPECT_TRUE(reader.GetLayerIsVisible(0, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(reader.GetLayerIsVisible(1, flag));
    EXPECT_FALSE(flag) << "flags bit 1 hides";
    EXPECT_TRUE(reader.GetLayerOpacity(1, opacity));
    EXPECT_EQ(opacity, 128);
    EXPECT_TRUE(reader.GetLayerFillOpacity(0, opacity));
    EXPECT_EQ(opacity, 255) << "no iOpa";
    EXPECT_TRUE(reader.GetLayerFillOpacity(1, opacity));
    EXPECT_EQ(opacity, 128);
    EXPECT_TRUE(reader.GetLayerBlendMode(0, blend));
    EXPECT_EQ(blend, PSDFourCC("norm"));

    // An index equal to the count: every getter answers false and leaves its out-parameter.
    blend = 42;
    EXPECT_FALSE(reader.GetLayerBlendMode(2, blend));
    EXPECT_EQ(blend, 42u);
    EXPECT_FALSE(reader.GetLayerBounds(2, bounds));
    EXPECT_FALSE(reader.GetLayerIsSectionDivider(2, flag));
    EXPECT_EQ(reader.GetLayerRecord(2), nullptr);

    CPSDLayerRecord* record = reader.GetLayerRecord(1);
    char name[32];
    EXPECT_TRUE(record->GetLayerName(name, sizeof name));
    EXPECT_STREQ(name, "Partly outside");
    // The name has 14 characters and the size includes the terminator, so 14 is refused and 15 is
    // enough. A refusal still empties the buffer, which is why it is filled with junk first.
    std::strcpy(name, "junk");
    EXPECT_FALSE(record->GetLayerName(name, 14)) << "no room for the terminator";
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(record->GetLayerName(name, 15));
    unsigned int bytes = 0;
    const std::uint16_t* unicode = record->GetUnicodeLayerName(&bytes, 1);
    // The helper shows the last letter as '?', so the unit at index 15 is checked by itself. The
    // byte count leaves out the terminator: 16 units of 2 bytes are 32.
    EXPECT_EQ(utf8(unicode), "Partly outside ?");
    EXPECT_EQ(unicode[15], 0xE9);
    EXPECT_EQ(bytes, 32u);
    EXPECT_TRUE(record->GetTransparencyMask());
    EXPECT_EQ(record->GetTotalChannelDataSize(),
        record->mChannelLengthInfo[0].mLength + record->mChannelLengthInfo[1].mLength
            + record->mChannelLengthInfo[2].mLength + record->mChannelLengthInfo[3].mLength);
}

TEST(PSDLayers, ChannelsDecodeInEveryCompression)
{
    struct ChannelRow {
        const char* name;
        unsigned int layer;
        unsigned short depth;
    };
    static constexpr ChannelRow channels[] = {
        { "rgb8-rle-layers.psd", 0, 8 },
        { "rgb8-rle-layers.psd", 1, 8 },
        { "rgb8-zip.psd", 0, 8 },
        { "rgb8-zip-prediction.psd", 0, 8 },
        { "rgb16-raw.psd", 0, 16 },
        { "rgb16-zip.psd", 0, 16 },
        { "rgb16-zip-prediction.psd", 0, 16 },
        { "cmyk8-masked.psd", 0, 8 },
        { "cmyk8-masked.psd", 1, 8 },
    };
    for (const ChannelRow& row : channels) {
        SCOPED_TRACE(std::string(row.name) + " layer " + std::to_string(row.layer));
        Loaded doc(row.name);
        CPSDLayerChannelGroup* group = doc.reader.GetLayerChannelGroup(row.layer);
        ASSERT_NE(group, nullptr);
        CPSDLayerRecord* record = doc.reader.GetLayerRecord(row.layer);
        for (unsigned int i = 0; i < group->mChannelCount; ++i) {
            CPSDChannelData& channel = group->mChannels[i];
            int id = record->mChannelLengthInfo[i].mChannelID;
            auto rowBytes = static_cast<unsigned int>(channel.RowBytes(row.depth));
            EXPECT_EQ(decode(channel, row.depth), expectedChannel(channel.mRows, rowBytes, i, id)) << "channel " << i;
        }
    }
}

TEST(PSDLayers, MaskChannelsTakeTheMaskRectangles)
{
    Loaded doc("cmyk8-masked.psd");
    CPSDLayerChannelGroup* one = doc.reader.GetLayerChannelGroup(0);
    // The mask channels follow the colour channels, and their size comes from the mask rectangles
    // in the record, not from the layer's bounds.
    EXPECT_EQ(one->mChannels[4].mRows, 2u) << "-2 takes the mask rectangle";
    EXPECT_EQ(doc.reader.GetLayerRecord(0)->mLayerMaskData.GetMaskCount(), 1u);
    CPSDLayerChannelGroup* two = doc.reader.GetLayerChannelGroup(1);
    EXPECT_EQ(two->mChannels[4].mRows, 2u);
    EXPECT_EQ(two->mChannels[5].mRows, 3u) << "-3 takes the real rectangle";
    EXPECT_EQ(two->mChannels[5].mColumns, 3u);
    EXPECT_EQ(doc.reader.GetLayerRecord(1)->mLayerMaskData.GetMaskCount(), 2u);
    EXPECT_EQ(doc.reader.GetLayerRecord(1)->mLayerMaskData.mRealUserMaskBackground, 255);
}

TEST(PSDLayers, ForeignWriterLayersDecodeAlikeInZipAndRunLength)
{
    Loaded zip("imagemagick-zip.psd");
    Loaded rle("imagemagick-zip-as-rle.psd");
    ASSERT_EQ(zip.reader.GetLayerCount(), rle.reader.GetLayerCount());
    ASSERT_GT(zip.reader.GetLayerCount(), 0u);
    for (unsigned int l = 0; l < zip.reader.GetLayerCount(); ++l) {
        CPSDLayerChannelGroup* a = zip.reader.GetLayerChannelGroup(l);
        CPSDLayerChannelGroup* b = rle.reader.GetLayerChannelGroup(l);
        ASSERT_EQ(a->mChannelCount, b->mChannelCount);
        for (unsigned int c = 0; c < a->mChannelCount; ++c) {
            SCOPED_TRACE("layer " + std::to_string(l) + " channel " + std::to_string(c));
            // Compression 1 is run-length, so this makes sure the two files really go through
            // different decoders before their pixels are compared.
            EXPECT_NE(a->mChannels[c].mCompression, 1);
            EXPECT_EQ(decode(a->mChannels[c]), decode(b->mChannels[c]));
        }
    }
    Loaded gray("imagemagick-gray-layers.psd");
    EXPECT_EQ(gray.reader.GetLayerCount(), 2u);
}

TEST(PSDLayers, GroupsAndSectionDividers)
{
    Loaded doc("gray8-grouped.psd");
    CPSDFile& reader = doc.reader;
    struct DividerRow {
        unsigned int layer;
        bool isDivider;
        unsigned int type;
    };
    // Types 3 and 1 are the end marker and the open folder around record 1. Record 3 has an lsct
    // block of type 0, so the getter says it is no divider although the record's own
    // mIsSectionDivider is set.
    static constexpr DividerRow dividers[] = { { 0, true, 3 }, { 1, false, 0 }, { 2, true, 1 }, { 3, false, 0 } };
    for (const DividerRow& row : dividers) {
        SCOPED_TRACE(row.layer);
        unsigned char isDivider = 7;
        unsigned int type = 7;
        EXPECT_TRUE(reader.GetLayerIsSectionDivider(row.layer, isDivider));
        EXPECT_EQ(bool(isDivider), row.isDivider);
        EXPECT_TRUE(reader.GetLayerSectionDividerType(row.layer, type));
        EXPECT_EQ(type, row.type);
    }
    unsigned int blend = 0;
    EXPECT_TRUE(reader.GetLayerBlendMode(2, blend));
    EXPECT_EQ(blend, PSDFourCC("pass")) << "lsct of length 12 replaces the blend mode";
    EXPECT_TRUE(reader.GetLayerRecord(3)->mIsSectionDivider) << "type 0 still marks the record";
}

TEST(PSDLayers, SectionDividerLengthsAndTheBlocksAfterThem)
{
    Loaded doc("lsct-lengths.psd");
    CPSDLayerRecord* record = doc.reader.GetLayerRecord(0);
    // The record holds more than one lsct block and the later values stay. Each block must be left
    // by its declared length: a 4-byte block has no blend mode to read, and reading one would put
    // the following blocks out of step.
    EXPECT_EQ(record->mSectionDividerType, 2u) << "the second lsct, of length 16";
    EXPECT_EQ(record->mBlendModeKey, PSDFourCC("mul "));
    EXPECT_EQ(record->mFillOpacity, 77) << "the block after a 4-byte lsct is read in step";
}

TEST(PSDLayers, TheBlockScanStopsEarlyOnceEverythingIsFound)
{
    Loaded doc("early-stop.psd");
    EXPECT_EQ(doc.reader.GetLayerRecord(0)->mVectorMaskData, nullptr);
    EXPECT_NE(doc.reader.GetLayerRecord(0)->mObjectEffects, nullptr);
    EXPECT_NE(doc.reader.GetLayerRecord(1)->mVectorMaskData, nullptr);
}

TEST(PSDLayers, BlendingRangesAndOddMaskSizes)
{
    Loaded doc("blending-ranges.psd");
    // Both records must step over the ranges by the length the file gives. Layer 1 ends up without
    // an array, but its name, which is stored after the ranges, still reads correctly.
    CPSDLayerBlendingRanges& ranges = doc.reader.GetLayerRecord(0)->mBlendingRanges;
    EXPECT_EQ(ranges.ChannelRangeCount(), 5u);
    EXPECT_EQ(ranges.mChannelRanges[4].mDestinationRange, 11u);
    EXPECT_EQ(doc.reader.GetLayerRecord(1)->mBlendingRanges.mChannelRanges, nullptr);
    char name[32];
    EXPECT_TRUE(doc.reader.GetLayerRecord(1)->GetLayerName(name, sizeof name));
    EXPECT_STREQ(name, "Short ranges");

    Loaded odd("hostile-mask-size-28.psd");
    CPSDLayerRecord* record = odd.reader.GetLayerRecord(0);
    EXPECT_EQ(record->mLayerMaskData.GetMaskCount(), 0u);
    EXPECT_TRUE(record->GetLayerName(name, sizeof name));
    EXPECT_STREQ(name, "After odd mask") << "read after the mask data's own end";
    EXPECT_EQ(utf8(record->GetUnicodeLayerName(nullptr, 0)), "Right place");
}

TEST(PSDLayers, PascalNamesTakeWholeWordsOfTheRecord)
{
    Loaded doc("layer-names.psd");
    ASSERT_EQ(doc.reader.GetLayerCount(), 5u);
    static constexpr const char* names[] = { "", "A", "ABC", "ABCD", "" };
    // A Pascal name takes one length byte plus its characters, padded to a multiple of four:
    // lengths 0, 1 and 3 all fill 4 bytes, while length 4 needs 5 and fills 8. A wrong padding
    // would misplace everything after the name. An empty name answers false and clears the buffer.
    for (unsigned int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        char name[8] = "junk";
        EXPECT_EQ(doc.reader.GetLayerRecord(l)->GetLayerName(name, sizeof name), names[l][0] != 0);
        EXPECT_STREQ(name, names[l]) << "every record is read in step";
    }
    unsigned int bytes = 0;
    // The default name is built from the index plus one, so index 4 gives "Layer 5", which is 7
    // units or 14 bytes.
    EXPECT_EQ(utf8(doc.reader.GetLayerRecord(4)->GetUnicodeLayerName(&bytes, 4)), "Layer 5");
    EXPECT_EQ(bytes, 14u);
}

TEST(PSDLayers, EmptyLayersAndDefaultNames)
{
    Loaded doc("empty-layer.psd");
    for (unsigned int l = 0; l < 2; ++l) {
        CPSDChannelData& channel = doc.reader.GetLayerChannelGroup(l)->mChannels[0];
        EXPECT_EQ(channel.mRows, 0u);
        // The destination claims one row but the channel has none, so the sentinel must survive
        // and the call still counts as success.
        unsigned char sentinel = 0x55;
        EXPECT_TRUE(channel.UnpackImage(&sentinel, 8, 1, 1, 0, 0)) << "zero rows decode nothing";
        EXPECT_EQ(sentinel, 0x55);
        EXPECT_TRUE(channel.IsEmpty());
    }
    EXPECT_EQ(doc.reader.GetLayerRecord(0)->GetUnicodeLayerName(nullptr, 0), nullptr) << "no luni";

    // The default name is stored in the object by the first call, so the second call's index 9 no
    // longer matters. A null return, as just above, means instead that the record has no name
    // block at all.
    CPSDUnicodeLayerName empty;
    unsigned int bytes = 0;
    EXPECT_EQ(utf8(empty.GetUnicodeLayerName(&bytes, 4)), "Layer 5");
    EXPECT_EQ(bytes, 14u);
    EXPECT_EQ(utf8(empty.GetUnicodeLayerName(&bytes, 9)), "Layer 5") << "a filled name is left alone";
}

TEST(PSDLayers, TheLastOutputOfAZipStreamIsKept)
{
    Loaded doc("zip-large-solid.psd");
    // A 40000-byte plane of one value compresses to very little input, so zlib can have taken in
    // all of it while output is still waiting. Decoding has to go on until the stream is finished,
    // not until the input runs out.
    CPSDChannelData& channel = doc.reader.GetLayerChannelGroup(0)->mChannels[0];
    std::vector<unsigned char> out = decode(channel);
    ASSERT_EQ(out.size(), 40000u);
    EXPECT_EQ(out, std::vector<unsigned char>(40000, 0x42));
    EXPECT_FALSE(channel.IsEmpty());
}

TEST(PSDLayers, TruncatedZipAnswersFalseAndKeepsWhatItWrote)
{
    Loaded doc("hostile-zip-truncated.psd");
    CPSDChannelData& channel = doc.reader.GetLayerChannelGroup(0)->mChannels[0];
    // The buffer fits 4 rows of 10 bytes. A zip stream that breaks off answers false, whereas a
    // run-length row that decodes short, as in the next test, still answers true.
    std::vector<unsigned char> out(40, 0xEE);
    EXPECT_FALSE(channel.UnpackImage(out.data(), 8, 10, 4, 0, 0));
}

TEST(PSDLayers, RunLengthLiteralsAreClampedToTheirRow)
{
    Loaded doc("hostile-packbits-layer-literal.psd");
    CPSDChannelData& channel = doc.reader.GetLayerChannelGroup(0)->mChannels[0];
    std::vector<unsigned char> out = decode(channel);
    // Each of the two rows has one byte to give. The 0xEE left by decode marks the rest as
    // unwritten, so the first row has not swallowed the start of the second.
    EXPECT_EQ(out, (std::vector<unsigned char> { 1, 0xEE, 0xEE, 0xEE, 9, 0xEE, 0xEE, 0xEE }))
        << "a literal run that claims more than its row stops at the row's bytes";
}

TEST(PSDLayers, DeepDocumentsKeepTheirLayersInAnLr16Block)
{
    // The layer information is empty; the records and their channel data follow the global
    // layer mask information in an "Lr16" block, behind a block of another key.
    Loaded doc("rgb16-lr16-layers.psd");
    ASSERT_EQ(doc.reader.GetLayerCount(), 2u);
    EXPECT_TRUE(doc.reader.mHasTransparency) << "the block's count is negative";
    _RECT bounds {};
    ASSERT_TRUE(doc.reader.GetLayerBounds(1, bounds));
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.top, 1);
    EXPECT_EQ(bounds.right, 3);
    EXPECT_EQ(bounds.bottom, 2);
    EXPECT_EQ(utf8(doc.reader.GetLayerRecord(0)->GetUnicodeLayerName(nullptr, 0)), "Deep RLE");
    EXPECT_STREQ(doc.reader.GetLayerRecord(1)->mLayerName, "Deep zip");
    for (unsigned int l = 0; l < 2; ++l) {
        CPSDLayerRecord* record = doc.reader.GetLayerRecord(l);
        CPSDLayerChannelGroup* group = doc.reader.GetLayerChannelGroup(l);
        ASSERT_TRUE(group);
        for (unsigned int c = 0; c < group->mChannelCount; ++c) {
            SCOPED_TRACE(testing::Message() << "layer " << l << " channel " << c);
            CPSDChannelData& channel = group->mChannels[c];
            EXPECT_EQ(decode(channel, 16),
                expectedChannel(channel.mRows, channel.mColumns * 2, c, record->mChannelLengthInfo[c].mChannelID));
        }
    }
}

// ---- Row decoding ------------------------------------------------------------------------------

TEST(PSDChannelData, RunLengthRowsThatDecodeShortWriteOnlyWhatTheyDecode)
{
    // Rows of 20 bytes: a literal of three followed by no-op headers, a repeat run of four, and
    // no-op headers alone.
    Loaded doc("rgb8-rle-short-rows.psd");
    CPSDChannelData& channel = doc.reader.GetLayerChannelGroup(0)->mChannels[0];
    // Three rows of 20 bytes, all filler to begin with. Row 0 gets 41 42 43, row 1 starts at
    // offset 20 and gets 11 four times, and row 2 stays untouched.
    std::vector<unsigned char> expected(60, 0xEE);
    expected[0] = 0x41, expected[1] = 0x42, expected[2] = 0x43;
    std::fill(expected.begin() + 20, expected.begin() + 24, 0x11);
    EXPECT_EQ(decode(channel), expected);

    // In the layer's image the bytes the rows do not give are zero.
    std::unique_ptr<CPSDChannelStream> stream(
        doc.reader.mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(0)->CreateChannelStream());
    plat::Ref<plat::BitmapImage> image = stream->CreateCGImageRef();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->bitsPerPixel(), 24u);
    std::vector<unsigned char> red;
    // At 24 bits per pixel with red first, pixel i has its red at i * 3. The loop runs across row
    // ends, so it also requires rows of exactly 60 bytes, with no padding.
    for (std::size_t i = 0; i < 60; ++i)
        red.push_back((*image->data())[i * 3]);
    std::replace(expected.begin(), expected.end(), static_cast<unsigned char>(0xEE), static_cast<unsigned char>(0));
    EXPECT_EQ(red, expected);
}

TEST(PSDChannelData, RunLengthRowsWriteOnlyTheirWindow)
{
    // Header 0x02 copies the next 3 bytes; 0xFD is -3 as a signed byte and repeats the next byte 4
    // times. The row therefore decodes to the 7 bytes 41 42 43 00 00 00 00.
    static const unsigned char row[] = { 0x02, 0x41, 0x42, 0x43, 0xFD, 0x00 };
    CPSDChannelData channel;
    channel.mCompression = 1;
    unsigned char out[8] = {};
    channel.UnpackRowBits(row, sizeof row, out, 7, 0);
    EXPECT_EQ(
        std::vector<unsigned char>(out, out + 8), (std::vector<unsigned char> { 0x41, 0x42, 0x43, 0, 0, 0, 0, 0 }));

    // Now the window is 3 bytes long after skipping 2, which lands on the last literal byte and
    // the first two of the repeat. The fourth 9 shows where writing has to stop.
    unsigned char window[4] = { 9, 9, 9, 9 };
    channel.UnpackRowBits(row, sizeof row, window, 3, 2);
    EXPECT_EQ(std::vector<unsigned char>(window, window + 4), (std::vector<unsigned char> { 0x43, 0, 0, 9 }));
    EXPECT_FALSE(channel.IsEmpty()) << "a literal run was met";

    // 0xFE repeats 3 times and 0xFD 4 times, which together fill the 7 bytes; 0x80 stands between
    // them as a no-op. mEmpty is set by hand because the literal run above left it clear, and
    // repeats of zero must not clear it.
    static const unsigned char zeros[] = { 0xFE, 0x00, 0x80, 0xFD, 0x00 };
    channel.mEmpty = 1;
    unsigned char z[7];
    channel.UnpackRowBits(zeros, sizeof zeros, z, 7, 0);
    EXPECT_TRUE(channel.IsEmpty()) << "repeat runs of zero, and a skipped 0x80";

    static const unsigned char shortRepeat[] = { 0xFD };
    unsigned char untouched[2] = { 5, 5 };
    channel.UnpackRowBits(shortRepeat, sizeof shortRepeat, untouched, 2, 0);
    EXPECT_EQ(untouched[0], 5) << "a repeat run without its byte writes nothing";
}

TEST(PSDChannelData, ZipWithPredictionWindows)
{
    // Prediction stores each byte as the difference from the one before, so 10, 1, 1, 1 stands for
    // 10, 11, 12, 13.
    static const unsigned char stored[] = { 10, 1, 1, 1 };
    unsigned char compressed[64];
    uLongf size = sizeof compressed;
    ASSERT_EQ(compress(compressed, &size, stored, sizeof stored), Z_OK);
    test::TempDir dir;
    // The two-byte compression field comes first, a big-endian 3 for zip with prediction. Its
    // length is given explicitly because it contains a zero byte.
    std::string bytes = std::string("\0\3", 2) + std::string(reinterpret_cast<char*>(compressed), size);
    OpenFile file(dir.write("c.bin", bytes));
    CPSDChannelData channel;
    ASSERT_TRUE(channel.Load(file.fd(), static_cast<unsigned int>(bytes.size()), 1, 4));
    unsigned char whole[4];
    EXPECT_TRUE(channel.UnpackImage(whole, 8, 4, 1, 0, 0));
    EXPECT_EQ(std::vector<unsigned char>(whole, whole + 4), (std::vector<unsigned char> { 10, 11, 12, 13 }));
    unsigned char window[2];
    // The window starts at column 2, but the sums have to run from column 0; beginning at the
    // window would give 1 and 2 instead of 12 and 13.
    EXPECT_TRUE(channel.UnpackImageInPosition(window, 8, 2, 1, 2, 0, 2, 1, 0, 0));
    EXPECT_EQ(std::vector<unsigned char>(window, window + 2), (std::vector<unsigned char> { 12, 13 }));
}

TEST(PSDChannelData, StoredSizesMustAddUp)
{
    test::TempDir dir;
    // A stored length covers the two-byte compression field, so 2 means no data at all and is
    // accepted even for the unknown value 7. The same file read with length 10 has 8 bytes that no
    // known compression explains, and is refused.
    OpenFile seven(dir.write("7.bin", std::string("\0\7", 2) + std::string(8, 'x')));
    CPSDChannelData a;
    EXPECT_TRUE(a.Load(seven.fd(), 2, 1, 1)) << "compression 7 of length 2 loads empty";
    EXPECT_EQ(a.mData, nullptr);
    ::lseek(seven.fd(), 0, SEEK_SET);
    CPSDChannelData b;
    EXPECT_FALSE(b.Load(seven.fd(), 10, 1, 1));
    unsigned char out = 3;
    EXPECT_TRUE(a.UnpackImage(&out, 8, 1, 1, 0, 0));
    EXPECT_EQ(out, 3) << "an unknown compression leaves the destination alone";

    CPSDChannelData c;
    EXPECT_FALSE(c.Load(seven.fd(), 1, 1, 1)) << "below the compression field";
}

TEST(PSDChannelData, RawWindowsAreCutToSourceAndDestination)
{
    test::TempDir dir;
    OpenFile file(dir.write("raw.bin", std::string("\0\0", 2) + "abcdefgh"));
    CPSDChannelData channel;
    ASSERT_TRUE(channel.Load(file.fd(), 10, 2, 4));
    std::vector<unsigned char> dest(6, '.');
    // A window wider than the source row and the destination, placed at byte 1 of row 1.
    EXPECT_TRUE(channel.UnpackImageInPosition(dest.data(), 8, 3, 2, 1, 1, 100, 100, 1, 1));
    // The destination has 2 rows of 3 bytes. From byte 1 of source row 1, efgh, the bytes f, g and
    // h are left, but the destination has room for two from its own byte 1, so f and g land at
    // offsets 4 and 5.
    EXPECT_EQ(std::string(dest.begin(), dest.end()), "....fg");
    EXPECT_FALSE(channel.IsEmpty());
    // Nothing to copy is a success, and it also sets the channel back to empty, so IsEmpty
    // describes the last window and not the whole channel.
    EXPECT_TRUE(channel.UnpackImageInPosition(dest.data(), 8, 3, 2, 0, 0, 3, 2, 5, 0)) << "destX past the row";
    EXPECT_TRUE(channel.IsEmpty()) << "a window of zero rows";
}

// ---- Descriptors -------------------------------------------------------------------------------

TEST(PSDDescriptors, GradientFillGetters)
{
    Loaded doc("gradient.psd");
    CPSDFile& reader = doc.reader;
    unsigned int style = 0, count = 0;
    double value = -1;
    unsigned char flag = 7;
    EXPECT_TRUE(reader.GetLayerGradientStyle(0, style));
    EXPECT_EQ(style, PSDFourCC("Lnr "));
    EXPECT_TRUE(reader.GetLayerGradientAngle(0, value));
    EXPECT_EQ(value, 90.0);
    EXPECT_TRUE(reader.GetLayerGradientSmoothing(0, value));
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(reader.GetLayerGradientColorStopCount(0, count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(reader.GetLayerGradientOpacityStopCount(0, count));
    EXPECT_EQ(count, 2u);
    double color[4], location, midpoint, opacity;
    EXPECT_TRUE(reader.GetLayerGradientColorStopAtIndex(0, 2, color, location, midpoint));
    EXPECT_EQ(color[2], 255.0);
    EXPECT_EQ(color[3], 1.0);
    EXPECT_EQ(location, 1.0) << "4096";
    EXPECT_EQ(midpoint, 0.5);
    EXPECT_TRUE(reader.GetLayerGradientColorStopAtIndex(0, 1, color, location, midpoint));
    EXPECT_EQ(color[1], 128.0);
    // Stop locations are stored in 4096ths and rounded to whole percent: 1000 / 4096 = 0.2441
    // becomes 0.24, and 4096 gives exactly 1.
    EXPECT_EQ(location, 0.24) << "1000";
    EXPECT_EQ(midpoint, 0.25);
    EXPECT_TRUE(reader.GetLayerGradientColorStopAtIndex(0, 0x10000, color, location, midpoint))
        << "the low 16 bits of the stop index";
    EXPECT_EQ(location, 0.0);
    EXPECT_FALSE(reader.GetLayerGradientColorStopAtIndex(0, 3, color, location, midpoint)) << "beyond the list";
    EXPECT_TRUE(reader.GetLayerGradientOpacityStopAtIndex(0, 1, opacity, location, midpoint));
    EXPECT_EQ(opacity, 100.0) << "99.6 rounds to 100";
    EXPECT_TRUE(reader.GetLayerGradientIsReversed(0, flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(reader.GetLayerGradientIsDithered(0, flag));
    EXPECT_TRUE(flag);

    CPSDGradientFillInfo* fill = reader.GetLayerRecord(0)->mGradientFill;
    EXPECT_EQ(fill->mVersion, 16u);
    EXPECT_EQ(fill->GetScale(), 1.5);
    EXPECT_EQ(fill->GetType(), 0u);
    EXPECT_TRUE(fill->GetIsAlignedWithLayer());
    double h = 0, v = 0;
    fill->GetOffset(&h, &v);
    EXPECT_EQ(h, 10.0);
    EXPECT_EQ(v, -5.0);
    EXPECT_EQ(utf8(fill->GetName()->mUnicodeLayerName), "Red, Blue");
    EXPECT_FALSE(fill->GetColorStopAtIndex(0, color, nullptr, &midpoint)) << "a null pointer";

    // Layers without a fill answer false and leave the out-parameters.
    style = 5;
    EXPECT_FALSE(reader.GetLayerGradientStyle(1, style));
    EXPECT_EQ(style, 5u);
    EXPECT_FALSE(reader.GetLayerGradientAngle(9, value));

    // A "Grad" without items counts no stops and does not fail the load.
    EXPECT_TRUE(reader.GetLayerGradientColorStopCount(3, count));
    // An empty gradient still answers true, because the fill exists, and its smoothing reads as 1.
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reader.GetLayerGradientSmoothing(3, value));
    EXPECT_EQ(value, 1.0);
}

TEST(PSDDescriptors, SmoothnessRoundsHalvesAwayFromZero)
{
    // Smoothness is kept in 4096ths and rounded to a whole number: 2048 is 0.5 and goes up to 1,
    // while 1024 is 0.25 and goes down to 0. Rounding halves to even would give 0 in both cases.
    Loaded doc("gradient-smoothness.psd");
    double value = -1;
    EXPECT_TRUE(doc.reader.GetLayerGradientSmoothing(0, value));
    EXPECT_EQ(value, 1.0) << "2048";
    EXPECT_TRUE(doc.reader.GetLayerGradientSmoothing(1, value));
    EXPECT_EQ(value, 0.0) << "1024";
}

TEST(PSDDescriptors, GradientOverlayGetters)
{
    Loaded doc("gradient.psd");
    CPSDFile& reader = doc.reader;
    unsigned int style = 0;
    double value = 0;
    unsigned char flag = 0;
    EXPECT_TRUE(reader.GetLayerEffectGradientStyle(1, style));
    EXPECT_EQ(style, PSDFourCC("Rdl "));
    EXPECT_TRUE(reader.GetLayerEffectGradientAngle(1, value));
    EXPECT_EQ(value, 45.0);
    EXPECT_TRUE(reader.GetLayerEffectGradientIsReversed(1, flag));
    EXPECT_TRUE(flag);
    unsigned int count = 0;
    EXPECT_TRUE(reader.GetLayerEffectGradientColorStopCount(1, count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(reader.GetLayerEffectOpacity(1, value));
    EXPECT_EQ(value, 80.0);

    CPSDObjectEffectsLayerInfo* effects = reader.GetLayerRecord(1)->mObjectEffects;
    EXPECT_EQ(effects->GetMasterScale(), 2.0);
    EXPECT_TRUE(effects->GetMasterEffectsSwitch());
    EXPECT_TRUE(effects->GetIsEnabledForEffect(PSDFourCC("GrFl")));
    EXPECT_EQ(effects->GetBlendModeForEffect(PSDFourCC("GrFl")), 0x70746C4Du) << "'Mltp' with 'M' least significant";
    EXPECT_EQ(effects->GetOpacityForEffect(PSDFourCC("GrFl")), 80.0);
    // The comparison stops after the eight bytes of "masterFX", so a longer key with the same
    // start matches. "master" differs at its seventh byte, the terminator, and finds nothing.
    EXPECT_NE(effects->GetItemForKeyString(reinterpret_cast<const unsigned char*>("masterFXSwitchOther")), nullptr)
        << "eight bytes are compared";
    EXPECT_EQ(effects->GetItemForKeyString(reinterpret_cast<const unsigned char*>("master")), nullptr);

    EXPECT_FALSE(reader.GetLayerEffectGradientStyle(0, style)) << "no effects";
    EXPECT_FALSE(reader.GetLayerEffectGradientStyle(2, style)) << "effects without an overlay";
    EXPECT_FALSE(reader.GetLayerGradientStyle(1, style)) << "effects are not a fill";
}

TEST(PSDDescriptors, UnknownTypesStopTheDescriptorAndWrongTypesAreAbsent)
{
    testing::internal::CaptureStderr();
    Loaded unknown("hostile-descriptor-unknown-type.psd");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "in keyed item Error parsing gradient fill info: This OSType cannot be parsed.\n");
    CPSDLayerRecord* record = unknown.reader.GetLayerRecord(0);
    CPSDGradientFillInfo* fill = record->mGradientFill;
    ASSERT_NE(fill, nullptr);
    // An item of unknown type has no length to skip by, so the descriptor ends there with 2 items,
    // the angle and the unknown one. The block's own length still leads to the next block, which
    // is why the layer name is found.
    EXPECT_EQ(fill->GetAngle(), 30.0);
    EXPECT_FALSE(fill->GetIsReversed()) << "items after the unknown one are not read";
    EXPECT_EQ(fill->mItemCount, 2u);
    EXPECT_EQ(utf8(record->GetUnicodeLayerName(nullptr, 0)), "After") << "the next block is read in step";
    FILE* sink = std::tmpfile();
    fill->Dump(sink);
    // C requires a repositioning call between writing a stream and reading it back. The string is
    // then cut to the bytes that fread delivered.
    std::rewind(sink);
    std::string dumped(4096, '\0');
    dumped.resize(std::fread(dumped.data(), 1, dumped.size(), sink));
    std::fclose(sink);
    EXPECT_NE(dumped.find("{ GradientFillInfo: version=16\n\t{ Gradient:\n"), std::string::npos);

    Loaded wrong("hostile-descriptor-wrong-types.psd");
    CPSDFile& reader = wrong.reader;
    unsigned int count = 9, style = 9;
    double value = 9;
    // Wrongly typed items inside a fill count as absent: the getters answer true and write 0,
    // which the presets of 9 make visible. Asking for a particular stop, or for an overlay that is
    // no descriptor, answers false instead.
    EXPECT_TRUE(reader.GetLayerGradientColorStopCount(0, count));
    EXPECT_EQ(count, 0u) << "a \"Grad\" that is no descriptor";
    EXPECT_TRUE(reader.GetLayerGradientStyle(0, style));
    EXPECT_EQ(style, 0u);
    EXPECT_TRUE(reader.GetLayerGradientAngle(0, value));
    EXPECT_EQ(value, 0.0);
    double color[4], location, midpoint;
    EXPECT_FALSE(reader.GetLayerGradientColorStopAtIndex(0, 0, color, location, midpoint));
    EXPECT_FALSE(reader.GetLayerEffectGradientStyle(0, style)) << "a \"GrFl\" that is no descriptor";
    EXPECT_FALSE(reader.GetLayerEffectOpacity(0, value));
}

TEST(PSDDescriptors, DumpsNameUnknownValues)
{
    testing::internal::CaptureStderr();
    Loaded doc("hostile-descriptor-unknown-type.psd");
    testing::internal::GetCapturedStderr();
    FILE* sink = std::tmpfile();
    // The qualified name picks the base class's Dump instead of the one in CPSDGradientFillInfo,
    // so the text begins with the descriptor and has no fill heading.
    doc.reader.GetLayerRecord(0)->mGradientFill->CPSDActionDescriptor::Dump(sink, 0);
    std::rewind(sink);
    std::string dumped(4096, '\0');
    dumped.resize(std::fread(dumped.data(), 1, dumped.size(), sink));
    std::fclose(sink);
    EXPECT_EQ(dumped,
        "Descriptor { Name = Layer 1, ClassID = 'null', Number of Items = 2:\n"
        "\t\tKey: 'Angl', \tUnit Float { Units = '#Ang', Double value = 30.000000 }\n"
        "\t\tKey: 'Wxyz', \tUnknown Key. Data could not be parsed.\n"
        "}\n");
}

TEST(PSDReader, DumpsEveryFixtureWithoutFault)
{
    testing::internal::CaptureStderr();
    for (const char* name : { "rgb8-rle-layers.psd", "gradient.psd", "cmyk8-masked.psd", "gray8-grouped.psd",
             "resources.psd", "early-stop.psd" }) {
        SCOPED_TRACE(name);
        Loaded doc(name);
        FILE* sink = std::tmpfile();
        doc.reader.Dump(sink);
        // The text itself is not compared; a position above zero shows that the dump ran to its
        // end and wrote something.
        EXPECT_GT(std::ftell(sink), 0);
        std::fclose(sink);
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
