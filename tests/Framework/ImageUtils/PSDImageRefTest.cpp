/*
 * Tests HCPSDImageRef from the outside: opening a PSD, walking its layer tree, and turning layers,
 * masks, gradients and the stored composite into images or values. A typical test opens a fixture
 * and compares what the document or a layer reference answers with numbers known from how the
 * fixture was made. Two kinds of index are in play: a position within one level of the tree, and
 * an absolute position among all records, which counts group folders and their end markers too. A
 * mask and a deeply nested file are built here byte by byte.
 */
#include "Framework/ImageUtils/HCCGImageRep.h"
#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/HCPSDGradientEvaluator.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/ImageUtils/HCPSDLayerRef.h"
#include "PSDTestSupport.h"

#include "Platform/Foundation/FileIO.h"

#include <cmath>

using namespace psdtest;

namespace {

// Opens a fixture as a document. The check is EXPECT_TRUE because googletest's fatal ASSERT macros
// need a function returning void; on failure the fixture name is reported and the null reference
// still goes back to the caller.
plat::Ref<HCPSDImageRef> open(const char* name)
{
    auto document = HCPSDImageRef::createWithPath(fixture(name));
    EXPECT_TRUE(document) << name;
    return document;
}

/// The generator's sample for byte x of row r of the layer channel at `index` with ID `id`.
unsigned char layerSample(int index, int id, int r, int x)
{
    // x counts bytes, not pixels, and the sum is cut to its low byte. For the mask channel -2 at
    // index 4, row 1, byte 0, it is 7 + 0 + 200 + 254 = 461, which wraps to 205.
    return (r * 7 + x * 3 + index * 50 + (id & 0xFF)) & 0xFF;
}

plat::Ref<plat::BitmapImage> bitmapOf(const plat::Ref<plat::Image>& image)
{
    auto rep = image ? plat::objectCast<HCCGImageRep>(image->bestRepresentation()) : nullptr;
    return rep ? rep->CGImage() : nullptr;
}

/// An 8-bit mask of the given rows ('#' 255, '.' 0), rows `rowBytes` apart.
plat::Ref<plat::Image> maskImage(HCPSDImageRef& document, const std::vector<std::string>& rows, std::size_t rowBytes)
{
    // The width comes from the first row, so rows must not be empty, and rowBytes must be at least
    // the longest row or the writes below would run into the next line.
    plat::BitmapFormat format;
    format.width = rows[0].size();
    format.height = rows.size();
    format.bitsPerComponent = 8;
    format.bitsPerPixel = 8;
    format.bytesPerRow = rowBytes;
    format.alphaInfo = plat::AlphaInfo::None;
    format.colorSpace = plat::ColorSpace::genericGray();
    auto data = std::make_shared<plat::Data>(rowBytes * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            (*data)[y * rowBytes + x] = rows[y][x] == '#' ? 255 : 0;
    return document.createImageFromRef(plat::BitmapImage::create(format, data));
}

::testing::AssertionResult metricsAre(
    const QSIMetrics& m, double left, double bottom, double right, double top, double width, double height)
{
    QSIMetrics expected { { left, bottom }, { right, top }, { width, height } };
    if (QSIEqualMetrics(m, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "metrics (" << m.leftBottomInsets.width << ", " << m.leftBottomInsets.height
                                         << ") (" << m.rightTopInsets.width << ", " << m.rightTopInsets.height << ") ("
                                         << m.middleSize.width << ", " << m.middleSize.height << ")";
}

// Appends the low 16 bits most significant byte first, the byte order of PSD files. Each
// conversion to char drops the higher bits, so 0x8000 becomes the bytes 80 00.
void put16(std::string& out, unsigned v)
{
    out += char(v >> 8), out += char(v);
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v >> 16), put16(out, v & 0xFFFF);
}

/// A document of nested groups: `depth` folders around one layer, plus a top layer.
std::string nestedDocument(unsigned int depth)
{
    // Builds one layer record with empty bounds and no channels, so no pixel data has to follow
    // the records. A non-zero divider type adds an lsct block: 3 marks the lower end of a group, 1
    // an open folder, and 0 leaves an ordinary layer. The record is 46 bytes without the block and
    // 62 with it.
    auto record = [](std::uint32_t dividerType) {
        std::string r;
        for (int i = 0; i < 4; ++i)
            put32(r, 0);
        put16(r, 0);
        r += "8BIMnorm";
        // Opacity 255, then clipping, flags and filler at zero. The explicit length is needed
        // because the string constructor would otherwise stop at the first zero byte.
        r += std::string("\xff\0\0\0", 4);
        std::string extra;
        put32(extra, 0);
        put32(extra, 0);
        extra += std::string(4, '\0');
        if (dividerType) {
            extra += "8BIMlsct";
            put32(extra, 4);
            put32(extra, dividerType);
        }
        put32(r, static_cast<std::uint32_t>(extra.size()));
        return r + extra;
    };
    std::string body;
    // The magnitude 32768 has no positive counterpart in a signed 16-bit field, so a reader must
    // widen the count before negating it.
    put16(body, 0x8000); // -32768: that many records, with transparency
    unsigned int count = 0;
    // Records are stored from the bottom of the stack upwards, so each group begins with its end
    // marker and finishes with its folder. With a depth of 16383 the markers take indices 0 to
    // 16382, the layer 16383, the folders 16384 to 32766, and the top layer 32767.
    for (unsigned int i = 0; i < depth; ++i, ++count)
        body += record(3);
    body += record(0), ++count;
    for (unsigned int i = 0; i < depth; ++i, ++count)
        body += record(1);
    body += record(0), ++count;
    // The count field above is a constant, so the document is consistent for a depth of 16383
    // only: 2 * 16383 + 2 = 32768.
    EXPECT_EQ(count, 32768u);
    std::string doc = "8BPS";
    put16(doc, 1);
    doc += std::string(6, '\0');
    put16(doc, 3);
    put32(doc, 2);
    put32(doc, 2);
    put16(doc, 8);
    put16(doc, 3);
    put32(doc, 0);
    put32(doc, 0);
    std::string layerInfo;
    put32(layerInfo, static_cast<std::uint32_t>(body.size()));
    layerInfo += body;
    // The section length counts the layer information with its own length field, plus the four
    // bytes of the empty global mask length written after it.
    put32(doc, static_cast<std::uint32_t>(layerInfo.size() + 4));
    doc += layerInfo;
    put32(doc, 0);
    put16(doc, 0);
    doc += std::string(12, '\x40');
    return doc;
}

} // namespace

TEST(PSDImageRef, ClassChecks)
{
    const std::string rgb = fixture("rgb8-zip.psd");
    const std::string notPSD = fixture("hostile-not-psd-10-bytes.psd");
    EXPECT_TRUE(HCPSDImageRef::isValidPSDResourceAtPath(rgb));
    EXPECT_FALSE(HCPSDImageRef::isValidPSDResourceAtPath(notPSD));
    EXPECT_FALSE(HCPSDImageRef::isValidPSDResourceAtPath("/nonexistent/file.psd"));
    // Starting at 99 tells an untouched count from a written one: the successful call must replace
    // it, and the refused one further down must leave it.
    std::uint32_t count = 99;
    EXPECT_TRUE(HCPSDImageRef::isValidPSDResourceAtPathWithLayerCount(fixture("images.psd"), &count));
    // Seven records against the four entries that the LayerTree test finds at the top level: the
    // group's two children and its end marker make up the difference.
    EXPECT_EQ(count, 7u);
    count = 99;
    EXPECT_FALSE(HCPSDImageRef::isValidPSDResourceAtPathWithLayerCountValidateLayers(rgb, &count, true));
    EXPECT_EQ(count, 99u);

    _HCPSDImageInfo info;
    ASSERT_TRUE(HCPSDImageRef::isValidPSDResourceAtPathWithImageInfo(rgb, &info));
    EXPECT_EQ(info.isDrawable, 1) << "the class check ignores the channel count";
    EXPECT_EQ(info.channels, 3);
    auto document = open("rgb8-zip.psd");
    EXPECT_EQ(document->imageInfo().isDrawable, 0) << "the instance wants four channels";
    EXPECT_EQ(open("images.psd")->imageInfo().isDrawable, 1);
    EXPECT_EQ(document->size(), (plat::Size { 5, 4 }));

    test::LogCapture log;
    log.expect("-[HCPSDImageRef initWithPath:] - WARNING - invalid or nonexistent file at " + notPSD
        + ". Image ref not created.");
    EXPECT_FALSE(HCPSDImageRef::createWithPath(notPSD));
}

TEST(PSDImageRef, LayerTree)
{
    auto document = open("images.psd");
    ASSERT_EQ(document->numberOfLayers(), 4u);
    EXPECT_EQ(document->layerNames(), (std::vector<std::string> { "Solid red", "Group", "Gradient", "Clear" }));
    // Indices here are positions within one level, so the whole group takes a single position in
    // the document, and its own position 0 is the record with absolute index 2.
    auto group = plat::objectCast<HCPSDLayerGroupRef>(document->layerRefAtIndex(1));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isLayerGroup());
    EXPECT_TRUE(group->isOpen());
    EXPECT_EQ(group->numberOfLayers(), 2u);
    EXPECT_EQ(group->layerNames(), (std::vector<std::string> { "Masked", "Vector" }));
    EXPECT_EQ(group->layerRefAtIndex(0)->layerIndex(), 2u);
    EXPECT_FALSE(group->layerRefAtIndex(2)) << "a position equal to the count";
    EXPECT_EQ(group->bounds(), (plat::Rect { { 0, 0 }, { 5, 3 } })) << "union of the children";

    // Position 4 equals the number of entries at the top level. Each query answers with its own
    // empty value, a null, false or a zero rectangle, rather than failing.
    EXPECT_FALSE(document->layerRefAtIndex(4));
    EXPECT_FALSE(document->visibilityAtLayer(4));
    EXPECT_EQ(document->boundsAtLayer(4), plat::Rect {});
    EXPECT_FALSE(document->createCGImageAtLayer(4));
    EXPECT_EQ(document->boundsAtLayer(3), (plat::Rect { { 3, 2 }, { 3, 2 } }));

    auto plain = open("rgb8-raw.psd");
    EXPECT_EQ(plain->numberOfLayers(), 0u);
    EXPECT_TRUE(plain->layerNames().empty());
    EXPECT_FALSE(plain->layerRefAtIndex(0));
}

TEST(PSDImageRef, DeeplyNestedGroupsStayFlat)
{
    test::TempDir dir;
    const std::string path = (dir.path() / "nested.psd").string();
    std::string bytes = nestedDocument(16383);
    ASSERT_TRUE(plat::writeFileAtomically(path, std::string_view(bytes)));
    auto document = HCPSDImageRef::createWithPath(path);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numberOfLayers(), 2u) << "the outer group and the top layer";
    auto group = plat::objectCast<HCPSDLayerGroupRef>(document->layerRefAtIndex(0));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->layerIndex(), 32766u);
    EXPECT_EQ(group->numberOfLayers(), 1u);
    EXPECT_EQ(group->bounds(), plat::Rect {}) << "every layer inside is empty";
    // The innermost group holds the one layer.
    auto inner = plat::objectCast<HCPSDLayerGroupRef>(HCPSDLayerGroupRef::createWithImageRef(document, 16384));
    EXPECT_EQ(inner->numberOfLayers(), 1u);
    EXPECT_EQ(inner->layerRefAtIndex(0)->layerIndex(), 16383u);

    // A host listing the tree asks every group for its children and its bounds; each group's
    // answer costs its own children, not everything nested inside it.
    unsigned int groups = 0;
    // Descends one child at a time. The cast gives null on the first entry that is not a group,
    // which ends the loop; the walk starts at folder 32766 and passes 16384 last, 16383 groups in
    // all. It is a loop, not a recursion, so the test's own stack stays flat at this depth.
    plat::Ref<HCPSDLayerBaseRef> entry = group;
    while (auto g = plat::objectCast<HCPSDLayerGroupRef>(entry)) {
        ++groups;
        ASSERT_EQ(g->numberOfLayers(), 1u) << "group " << g->layerIndex();
        EXPECT_EQ(g->bounds(), plat::Rect {});
        entry = g->layerRefAtIndex(0);
    }
    EXPECT_EQ(groups, 16383u);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->layerIndex(), 16383u) << "the one layer inside them all";
}

TEST(PSDImageRef, DeepDocumentsShowTheLayersOfTheirLr16Block)
{
    auto document = open("rgb16-lr16-layers.psd");
    ASSERT_EQ(document->numberOfLayers(), 2u);
    EXPECT_EQ(document->layerNames(), (std::vector<std::string> { "Deep RLE", "Deep zip" }));
    auto image = document->createCGImageAtLayer(0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitsPerComponent(), 16u);
    EXPECT_EQ(image->bitsPerPixel(), 64u) << "transparency and three colours";
    // The first pixel: transparency, red, green, blue, each the first two bytes of its channel.
    const plat::Data& bytes = *image->data();
    // Channel IDs run from -1 for transparency to 2 for blue, one below the channel's index. For
    // index 0 the two bytes are 255 and 258 & 0xFF = 2; for index 1, with ID 0, they are 50 and
    // 53.
    std::vector<std::uint8_t> expected;
    for (int index = 0; index < 4; ++index) {
        expected.push_back(layerSample(index, index - 1, 0, 0));
        expected.push_back(layerSample(index, index - 1, 0, 1));
    }
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), expected);
}

TEST(PSDImageRef, LayerReferencesAndMasks)
{
    auto document = open("images.psd");
    // Absolute indices count the red layer at 0 and the group's end marker at 1, so the group's
    // first child is 2.
    auto masked = document->_layerRefAtAbsoluteIndex(2);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->name(), "Masked");
    EXPECT_DOUBLE_EQ(masked->opacity(), 0.2);
    EXPECT_EQ(masked->blendMode(), PSDFourCC("mul "));
    EXPECT_TRUE(masked->visibility());
    EXPECT_TRUE(masked->hasLayerMask());
    EXPECT_FALSE(masked->hasVectorMask());
    EXPECT_FALSE(masked->vectorMaskRef());
    auto mask = masked->layerMaskRef();
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->isInvertedWhenBlending()) << "flags 0x04";
    EXPECT_FALSE(mask->isLinked());
    EXPECT_TRUE(mask->isEnabled());
    EXPECT_EQ(mask->bounds(), (plat::Rect { { 1, 0 }, { 2, 2 } }));
    EXPECT_FALSE(mask->bezierPath()) << "a layer mask has no outline";
    auto pixels = mask->createCGImageMask();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 2u);
    // The stride, not the width of 2, leads to the start of row 1. The mask is the fifth channel,
    // after transparency and three colours, and its ID is -2, which gives 205 here.
    EXPECT_EQ((*pixels->data())[pixels->bytesPerRow()], layerSample(4, -2, 1, 0));
    EXPECT_FALSE(masked->_createMaskFromAlphaChannel(1)) << "past the last mask channel";
    EXPECT_FALSE(masked->_createMaskFromAlphaChannel(-5)) << "before the first channel";

    auto vector = document->_layerRefAtAbsoluteIndex(3);
    EXPECT_FALSE(vector->visibility());
    EXPECT_TRUE(vector->hasVectorMask());
    EXPECT_FALSE(vector->hasLayerMask());
    EXPECT_FALSE(vector->layerMaskRef());
    auto outline = vector->vectorMaskRef();
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->createCGImageMask());
    auto path = outline->bezierPathAtScale(2.0);
    ASSERT_TRUE(path);
    CPSDPathResource* subpath = document->_psdLayerRecordAtAbsoluteIndex(3)->mVectorMaskData->GetSubpath(0);
    ASSERT_TRUE(subpath);
    ASSERT_EQ(path->elementCount(), 1u + subpath->mNumKnots) << "a move, then a curve per knot back to the start";
    PSDPoint anchor, before, after;
    ASSERT_TRUE(subpath->GetBezierKnot(1, anchor, before, after));
    // Element 0 moves to knot 0, so element 1 is the curve that arrives at knot 1. Its points are
    // the two control points and then the end point. Knot coordinates are fractions of the
    // document, so 6 by 4 at scale 2 gives factors of 12 and 8.
    const plat::PathElement& second = path->elementAtIndex(1);
    EXPECT_DOUBLE_EQ(second.points[2].x, anchor.x * 12) << "document width 6 at scale 2";
    EXPECT_DOUBLE_EQ(second.points[2].y, anchor.y * 8);
    EXPECT_DOUBLE_EQ(second.points[1].x, before.x * 12) << "the second control point precedes the anchor";
    EXPECT_EQ(path->elementAtIndex(path->elementCount() - 1).points[2], path->elementAtIndex(0).points[0]);
}

TEST(PSDImageRef, LayerAndCompositeImages)
{
    auto document = open("images.psd");
    bool zero = true;
    auto image = document->createImageAtLayer(0, &zero);
    ASSERT_TRUE(image);
    EXPECT_FALSE(zero);
    EXPECT_EQ(image->size(), (plat::Size { 6, 4 }));
    EXPECT_EQ(image->cacheMode(), plat::ImageCacheMode::Never);
    auto bitmap = bitmapOf(image);
    ASSERT_TRUE(bitmap);
    // Alpha is stored first, so opaque red begins 255, 255, 0.
    EXPECT_EQ((*bitmap->data())[0], 255);
    EXPECT_EQ((*bitmap->data())[1], 255);
    EXPECT_EQ((*bitmap->data())[2], 0);

    auto first = document->createCompositeImage();
    auto second = document->createCompositeImage();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second) << "each request parses again";
    EXPECT_EQ((*bitmapOf(second)->data())[0], 120) << "the transparency is the fourth plane";
    EXPECT_TRUE(document->createImageAtLayer(0)) << "and back to the layers";

    auto extra = open("images-extra-channels.psd");
    struct Row {
        const char* name;
        std::int64_t channel;
        int firstByte; // -1: no mask
    };
    static constexpr Row rows[] = {
        { "channel 0", 0, -1 },
        { "the last channel", 1, 160 },
        { "the one before it", 2, 120 },
        { "beyond the extra channels", 3, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto mask = bitmapOf(extra->createMaskFromCompositeAlphaChannel(row.channel));
        // The row's -1 doubles as the expectation that there is no mask, so the pointer is
        // compared with the sign before a pixel is read.
        ASSERT_EQ(bool(mask), row.firstByte >= 0);
        if (mask) {
            EXPECT_EQ((*mask->data())[0], row.firstByte);
        }
    }
}

TEST(PSDImageRef, OtherModesKeepTheirTreeButYieldNoImages)
{
    auto document = open("images-cmyk.psd");
    // Colour mode 4 is CMYK. Images are refused, but names and bounds come from the records and
    // need no pixels, so they must still answer.
    EXPECT_FALSE(document->createCompositeCGImage());
    EXPECT_FALSE(document->createImageAtLayer(0));
    EXPECT_EQ(document->layerNames(), std::vector<std::string> { "Ink" });
    EXPECT_EQ(document->boundsAtLayer(0), (plat::Rect { { 0, 0 }, { 3, 2 } }));
    EXPECT_EQ(document->imageInfo().colorMode, 4);
}

TEST(PSDImageRef, Metrics)
{
    auto document = open("images.psd");
    const std::vector<std::string> mask = {
        "......",
        "..###.",
        "..####",
        "......",
    };
    auto image = maskImage(*document, mask, 8);
    // The result follows the run of the first opaque row, 3 wide, although the next row is 4 wide.
    // Insets and middle add up to the rectangle: 2 + 3 + 1 = 6 across and 1 + 2 + 1 = 4 down.
    EXPECT_TRUE(metricsAre(document->metricsInMask(image, { { 0, 0 }, { 6, 4 } }), 2, 1, 1, 1, 3, 2));
    // Rows are counted from the top: starting at row 1 leaves no transparent row above and one
    // below, so top is 0 and bottom is 1. The five columns cut row 2's run to 3 as well.
    EXPECT_TRUE(metricsAre(document->metricsInMask(image, { { 0, 1 }, { 5, 3 } }), 2, 1, 0, 0, 3, 2))
        << "a run to the rectangle's right edge";
    struct Row {
        const char* name;
        plat::Rect rect;
    };
    // A refused rectangle gives -1 in all six numbers, a value no real inset can have. NaN needs a
    // row of its own because ordered comparisons with it are false, so a check written as x < 0
    // does not catch it.
    const Row refused[] = {
        { "beyond the bytes per row", { { 0, 0 }, { 9, 4 } } },
        { "beyond the height", { { 0, 0 }, { 6, 5 } } },
        { "negative origin", { { -1, 0 }, { 6, 4 } } },
        { "nothing opaque", { { 0, 3 }, { 6, 1 } } },
        { "not a number", { { NAN, 0 }, { 6, 4 } } },
        { "infinite", { { 0, 0 }, { INFINITY, 4 } } },
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(metricsAre(document->metricsInMask(image, row.rect), -1, -1, -1, -1, -1, -1));
    }
    EXPECT_TRUE(metricsAre(document->metricsInMask(nullptr, { { 0, 0 }, { 1, 1 } }), -1, -1, -1, -1, -1, -1));
    EXPECT_TRUE(metricsAre(
        document->metricsInMask(document->createImageAtLayer(0), { { 0, 0 }, { 1, 1 } }), -1, -1, -1, -1, -1, -1))
        << "not an 8-bit mask";
}

TEST(PSDImageRef, ResourcesAndSlices)
{
    auto tagged = open("images.psd");
    auto space = tagged->colorSpace();
    ASSERT_TRUE(space);
    EXPECT_EQ(space->numberOfComponents(), 3u);
    EXPECT_FALSE(open("rgb8-raw.psd")->colorSpace()) << "untagged";
    EXPECT_FALSE(open("resources-icc-only.psd")->colorSpace()) << "bytes that are no profile";
    auto resources = open("resources.psd");
    EXPECT_EQ(resources->metadataString(), "<x:xmpmeta xmlns:x=\"example:ns:meta/\">\n<rdf/>\n</x:xmpmeta>\n");
    EXPECT_TRUE(resources->hasQuickMask());
    // The missing metadata resource is reported on stderr, so the output is captured. googletest
    // allows one stderr capture at a time, which is why this one is ended before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tagged->metadataString());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("resID=1060"), std::string::npos);
    EXPECT_TRUE(tagged->hasTransparency());
    EXPECT_EQ(tagged->numberOfChannels(), 4u);

    EXPECT_EQ(tagged->numberOfSlices(), 2u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tagged->boundsForSlice(0), plat::Rect {});
    EXPECT_FALSE(tagged->createImageFromSlice(0, 0));
    bool zero = false;
    EXPECT_FALSE(tagged->createPatternColorFromSlice(1, 0, &zero));
    EXPECT_FALSE(tagged->createMaskFromSlice(0, 0));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("failed to locate resource with resID=1050"), std::string::npos);
}

TEST(PSDImageRef, FillSamples)
{
    auto document = open("images.psd");
    auto red = document->fillSampleAtLayer(0);
    ASSERT_TRUE(red);
    auto rgba = red->sRGBComponents();
    ASSERT_TRUE(rgba);
    EXPECT_NEAR((*rgba)[0], 1, 0.01);
    EXPECT_NEAR((*rgba)[1], 0, 0.01);
    EXPECT_NEAR((*rgba)[3], 1, 0.01);
    // Alpha is kept apart from the components, so a clear sample still lists three colour values,
    // all zero.
    auto clear = document->fillSampleAtLayer(3);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->alphaComponent(), 0);
    EXPECT_EQ(clear->components(), (std::vector<double> { 0, 0, 0 }));
    EXPECT_FALSE(document->fillSampleAtLayer(1)) << "a group has no image";
}

TEST(PSDImageRef, Gradients)
{
    auto plain = open("gradient.psd");
    auto fill = plain->gradientAtLayer(0);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->gradientStyle(), PSDFourCC("Lnr "));
    EXPECT_EQ(fill->drawingAngle(), 90);
    EXPECT_TRUE(fill->evaluator()->isDithered());
    auto overlay = plain->gradientAtLayer(1);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->gradientStyle(), PSDFourCC("Rdl "));
    // The stored overlay angle is 45 and its gradient is reversed, so the drawing angle is 45 -
    // 180 = -135.
    EXPECT_EQ(overlay->drawingAngle(), -135) << "reversed";
    auto overlayStop = plat::objectCast<HCPSDGradientColorStop>(overlay->evaluator()->colorStops()[0]);
    EXPECT_DOUBLE_EQ(overlayStop->gradientColor().alpha, 0.8) << "the effect's opacity";
    EXPECT_FALSE(plain->gradientAtLayer(2)) << "effects without an overlay";
    EXPECT_FALSE(plain->gradientAtLayer(3)) << "no colour stops";
    EXPECT_FALSE(open("images.psd")->gradientAtLayer(0));

    auto document = open("images-gradients.psd");
    // Must exist before gradientAtLayer runs, so that an assertion raised while a stop is made
    // with a location beyond 1 would be recorded.
    test::ScopedAssertionRecorder recorder;
    auto beyond = document->gradientAtLayer(0);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->evaluator()->colorStops().back()->location(), 1) << "clamped before the stop was made";
    EXPECT_TRUE(recorder.failures().empty());
    EXPECT_FALSE(document->gradientAtLayer(1)) << "no readable colour stop";

    auto edges = document->gradientAtLayer(2);
    ASSERT_TRUE(edges);
    HCPSDGradientStopList stops = edges->evaluator()->colorStops();
    ASSERT_EQ(stops.size(), 3u);
    auto start = plat::objectCast<HCPSDGradientDoubleColorStop>(stops[0]);
    // Stops that nearly coincide become one double stop, with the colour that arrives as lead-in
    // and the one that leaves as lead-out: here red up to 0 and green after it. The cast gives
    // null for a plain stop, so the assertion checks the kind as well.
    ASSERT_TRUE(start) << "0 and 0.01 make one edge";
    EXPECT_EQ(start->location(), 0);
    EXPECT_EQ(start->leadInColor().red, 1);
    EXPECT_EQ(start->leadOutColor().green, 1);
    EXPECT_DOUBLE_EQ(start->leadInColor().alpha, 128 / 255.0);
    auto middle = plat::objectCast<HCPSDGradientDoubleColorStop>(stops[1]);
    ASSERT_TRUE(middle);
    EXPECT_DOUBLE_EQ(middle->location(), 0.335);
    HCPSDGradientStopList opacities = edges->evaluator()->opacityStops();
    ASSERT_EQ(opacities.size(), 4u);
    auto half = plat::objectCast<HCPSDGradientDoubleOpacityStop>(opacities[1]);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->location(), 0.5);
    EXPECT_EQ(half->leadOutOpacity(), 0.5);
    EXPECT_FALSE(opacities[2]->isDoubleStop()) << "never merged into a double stop";
}

TEST(PSDImageRef, AnotherWritersPixelsComeBack)
{
    auto png = [](const char* name) {
        auto bytes = plat::readFileContents(test::fixturePath(std::string("png/") + name), 1 << 20);
        return bytes ? plat::BitmapImage::createWithPNGData(*bytes) : nullptr;
    };
    auto opaque = png("foreign-opaque.png");
    auto alpha = png("foreign-alpha.png");
    ASSERT_TRUE(opaque);
    ASSERT_TRUE(alpha);
    // Each PNG pixel is premultiplied A, R, G, B; each decoded PSD pixel is straight A, R, G, B (or R, G, B).
    auto same = [](const plat::BitmapImage& decoded, const plat::BitmapImage& source) -> ::testing::AssertionResult {
        if (decoded.width() != source.width() || decoded.height() != source.height())
            return ::testing::AssertionFailure() << "size " << decoded.width() << "x" << decoded.height();
        const bool hasAlpha = decoded.alphaInfo() == plat::AlphaInfo::First;
        const std::size_t step = hasAlpha ? 4 : 3;
        for (std::size_t y = 0; y < source.height(); ++y) {
            for (std::size_t x = 0; x < source.width(); ++x) {
                const std::uint8_t* d = decoded.data()->data() + y * decoded.bytesPerRow() + x * step;
                const std::uint8_t* s = source.data()->data() + y * source.bytesPerRow() + x * 4;
                int a = hasAlpha ? d[0] : 255;
                const std::uint8_t* rgb = hasAlpha ? d + 1 : d;
                if (a != s[0])
                    return ::testing::AssertionFailure()
                        << "alpha at " << x << "," << y << ": " << a << " vs " << int(s[0]);
                for (int c = 0; c < 3; ++c) {
                    // The straight colour is multiplied up rather than the PNG divided down,
                    // because division cannot recover what a low alpha lost. Adding 127 rounds to
                    // nearest: 200 at alpha 128 gives 25727 / 255 = 100. At alpha 0 the result is
                    // 0 whatever the colour, so hidden colours do not matter. One step of
                    // difference is left for another rounding rule.
                    int premultiplied = (rgb[c] * a + 127) / 255;
                    if (std::abs(premultiplied - s[1 + c]) > 1)
                        return ::testing::AssertionFailure() << "component " << c << " at " << x << "," << y << ": "
                                                             << premultiplied << " vs " << int(s[1 + c]);
                }
            }
        }
        return ::testing::AssertionSuccess();
    };
    for (const char* name : { "foreign-layers-rle.psd", "foreign-layers-zip.psd" }) {
        SCOPED_TRACE(name);
        auto document = open(name);
        ASSERT_TRUE(document);
        ASSERT_EQ(document->numberOfLayers(), 2u);
        auto bottom = document->createCGImageAtLayer(0);
        auto top = document->createCGImageAtLayer(1);
        auto composite = document->createCompositeCGImage();
        ASSERT_TRUE(bottom);
        ASSERT_TRUE(top);
        ASSERT_TRUE(composite);
        EXPECT_TRUE(same(*bottom, *opaque));
        EXPECT_TRUE(same(*top, *alpha));
        EXPECT_TRUE(same(*composite, *opaque));
    }
}

TEST(PSDImageRef, SublayerListsCopyWhatTheSetHolds)
{
    // The indices form a set, so they come out in ascending order, 2, 4, 9, whatever the order
    // given. The list is cut to the smaller of the count and the set's size: a count of 5 gives 3
    // entries, and a count of 2 gives 2 and 4.
    auto list = HCPSDSublayerInfo::createWithSublayerCount(5, { 9, 2, 4 });
    ASSERT_EQ(list->numberOfSublayers(), 3u) << "a count beyond the set";
    EXPECT_EQ(list->sublayerAtIndex(0), 2u);
    EXPECT_EQ(list->sublayerAtIndex(2), 9u);
    // Zero is also a possible sublayer index, so the flag is what tells a bad position from a real
    // answer.
    bool valid = true;
    EXPECT_EQ(list->sublayerAtIndex(3, &valid), 0u);
    EXPECT_FALSE(valid);
    EXPECT_EQ(HCPSDSublayerInfo::createWithSublayerCount(2, { 9, 2, 4 })->sublayerAtIndex(1), 4u);
    EXPECT_EQ(HCPSDSublayerInfo::createWithSublayerCount(0, { 1 })->numberOfSublayers(), 0u);
}
