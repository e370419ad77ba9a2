// hc-psd: prints a PSD document's header and layer tree, and exports its images as PNG files.
//
//   hc-psd DOCUMENT.psd [OUTPUT-FOLDER]
//
// With a folder, writes composite.png, layer-N-NAME.png for each layer that has pixels and
// layer-N-NAME-mask.png for each raster layer mask (N is the record index, bottom first).

#include "Framework/ImageUtils/HCCGImageRep.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/ImageUtils/HCPSDLayerRef.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The numbers are those of the colour mode field in the PSD header, where 5 and 6 are not
// assigned.
const char* modeName(unsigned int mode)
{
    switch (mode) {
    case 0:
        return "bitmap";
    case 1:
        return "greyscale";
    case 2:
        return "indexed";
    case 3:
        return "RGB";
    case 4:
        return "CMYK";
    case 7:
        return "multichannel";
    case 8:
        return "duotone";
    case 9:
        return "Lab";
    default:
        return "unknown";
    }
}

// Reads a four-character code from the highest byte down: 0x6E6F726D gives "norm". Bytes outside
// printable ASCII become '?', so a damaged code puts no control characters on the terminal.
std::string codeText(std::uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((code >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

std::string rectText(const plat::Rect& r)
{
    return "(" + plat::formatGeneral(r.origin.x) + ", " + plat::formatGeneral(r.origin.y) + ") "
        + plat::formatGeneral(r.size.width) + " x " + plat::formatGeneral(r.size.height);
}

/// A layer name as a piece of a file name: letters, digits, '-' and '_' only, at most 40 of them.
std::string fileNamePart(const std::string& name)
{
    std::string part;
    // Goes by bytes, not characters: "é" in UTF-8 becomes two underscores, and the limit of 40
    // counts bytes as well.
    for (unsigned char c : name) {
        if (part.size() >= 40)
            break;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        part += plain ? static_cast<char>(c) : '_';
    }
    // Only an empty name ends up here; one made of symbols alone becomes a row of underscores.
    return part.empty() ? "unnamed" : part;
}

// Writes images into one folder and counts the writes that fail, from which main takes its exit
// status. An empty folder path turns exporting off, so callers may call `write` without asking
// first.
class Exporter {
public:
    explicit Exporter(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }
    bool enabled() const { return !m_folder.empty(); }
    int failures() const { return m_failures; }

    /// Writes the image; answers the file name written, or empty.
    std::string write(const plat::Ref<plat::BitmapImage>& image, const std::string& name)
    {
        // Neither case is a failure: a layer without pixels simply has no file.
        if (!enabled() || !image)
            return {};
        std::filesystem::path file = m_folder / name;
        plat::Error error;
        if (!image->writePNG(file.string(), &error)) {
            std::fprintf(
                stderr, "hc-psd: could not write %s: %s\n", file.c_str(), error.localizedDescription().c_str());
            ++m_failures;
            return {};
        }
        return name;
    }

private:
    std::filesystem::path m_folder;
    int m_failures {};
};

// Null when there is no image or its best representation is of another class; `Exporter::write`
// takes null as nothing to write.
plat::Ref<plat::BitmapImage> bitmapOf(const plat::Ref<plat::Image>& image)
{
    auto rep = image ? plat::objectCast<HCCGImageRep>(image->bestRepresentation()) : nullptr;
    return rep ? rep->CGImage() : nullptr;
}

// Handles a single layer and does not descend into a group; main walks the tree and passes the
// depth.
void printLayer(const plat::Ref<HCPSDLayerBaseRef>& layer, std::size_t depth, Exporter& exporter)
{
    const std::string name = layer->name().value_or("");
    // Two spaces plus two for each level, so depth 3 is indented by 8. From 32 levels on it stays
    // at 66, which keeps the lines of a deeply nested document readable.
    const std::string indent(std::min<std::size_t>(depth, 32) * 2 + 2, ' ');
    std::printf("%s[%u] %s \"%s\" bounds %s opacity %s%% blend '%s'%s\n", indent.c_str(), layer->layerIndex(),
        layer->isLayerGroup() ? "group" : "layer", name.c_str(), rectText(layer->bounds()).c_str(),
        plat::formatFixed(layer->opacity() * 100, 0).c_str(), codeText(layer->blendMode()).c_str(),
        layer->visibility() ? "" : " hidden");
    // The index keeps layers with the same name from writing to the same file.
    const std::string base = "layer-" + std::to_string(layer->layerIndex()) + "-" + fileNamePart(name);
    if (auto mask = layer->layerMaskRef()) {
        // The mask is listed even when no file was written for it; only the arrow and file name
        // depend on that.
        std::string file = exporter.write(mask->createCGImageMask(), base + "-mask.png");
        std::printf("%s  layer mask %s%s%s%s\n", indent.c_str(), rectText(mask->bounds()).c_str(),
            mask->isEnabled() ? "" : " disabled", mask->isInvertedWhenBlending() ? " inverted" : "",
            file.empty() ? "" : (" -> " + file).c_str());
    }
    // Vector masks are described but not exported.
    if (auto outline = layer->vectorMaskRef()) {
        auto path = outline->bezierPath();
        std::printf("%s  vector mask with %zu path elements\n", indent.c_str(), path ? path->elementCount() : 0);
    }
    if (auto plain = plat::objectCast<HCPSDLayerRef>(layer)) {
        std::string file = exporter.write(bitmapOf(plain->createImage()), base + ".png");
        if (!file.empty())
            std::printf("%s  -> %s\n", indent.c_str(), file.c_str());
    }
}

} // namespace

// The exit statuses follow sysexits.h: 64 wrong usage, 66 no such file, 65 not readable as a PSD,
// 73 output folder not made, 74 an image not written.
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: hc-psd DOCUMENT.psd [OUTPUT-FOLDER]\n", stderr);
        return 64;
    }
    const std::string path = argv[1];
    std::error_code ec;
    // The error_code form does not throw. A folder given as the document ends here too, like a
    // missing file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "hc-psd: %s: no such file\n", path.c_str());
        return 66;
    }
    // Drops whatever is logged from here on, so that stdout and stderr carry only this tool's own
    // lines.
    plat::setLogSink([](std::string_view) {});
    plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(path);
    if (!document) {
        std::fprintf(stderr, "hc-psd: %s: not a PSD document this reader can read\n", path.c_str());
        return 65;
    }
    Exporter exporter(argc == 3 ? std::filesystem::path(argv[2]) : std::filesystem::path());
    if (exporter.enabled()) {
        // A folder that already exists is no error, and files of the same names in it are written
        // over.
        std::filesystem::create_directories(argv[2], ec);
        if (ec) {
            std::fprintf(stderr, "hc-psd: could not make the folder %s: %s\n", argv[2], ec.message().c_str());
            return 73;
        }
    }

    _HCPSDImageInfo info = document->imageInfo();
    std::printf("%s\n  %u x %u pixels, %s, %u bits per channel, %u channels%s\n", path.c_str(), info.width, info.height,
        modeName(info.colorMode), info.depth, info.channels, document->hasTransparency() ? ", transparency" : "");
    if (auto space = document->colorSpace())
        std::printf("  colour profile: %s\n", space->iccProfileDescription().c_str());
    std::string composite = exporter.write(document->createCompositeCGImage(), "composite.png");
    if (!composite.empty())
        std::printf("  composite -> %s\n", composite.c_str());

    std::printf("layers (top first):\n");
    // Depth-first without recursion: groups nest as deep as the file says.
    struct Entry {
        plat::Ref<HCPSDLayerBaseRef> layer;
        std::size_t depth;
    };
    // A stack whose back is printed next. Layers are stored bottom first, so the highest index has
    // to be at the back for the listing to run from the top.
    std::vector<Entry> pending;
    // The test comes before the decrement, so a document with no layers does not enter the loop
    // and the unsigned index is not used after wrapping.
    for (std::uint32_t i = document->numberOfLayers(); i-- > 0;)
        pending.push_back({ document->layerRefAtIndex(i), 0 });
    // Layers 0, 1 and 2 were pushed as 2, 1, 0; reversed, 2 is at the back and comes out first.
    std::reverse(pending.begin(), pending.end());
    if (pending.empty())
        std::printf("  none\n");
    while (!pending.empty()) {
        // Moved out of the vector, since pushing the group's children below may reallocate it.
        Entry entry = std::move(pending.back());
        pending.pop_back();
        // An index that gave no layer is skipped and the others are still listed.
        if (!entry.layer)
            continue;
        printLayer(entry.layer, entry.depth, exporter);
        // The children land on top of the stack, so a group's whole content is printed before the
        // layer below the group. Pushed from 0 upwards, they also come out top first.
        if (auto group = plat::objectCast<HCPSDLayerGroupRef>(entry.layer)) {
            for (std::uint32_t i = 0; i < group->numberOfLayers(); ++i)
                pending.push_back({ group->layerRefAtIndex(i), entry.depth + 1 });
        }
    }
    // A failed write does not cut the listing short; it shows only in this status.
    return exporter.failures() ? 74 : 0;
}
