// hc-pane-layout: lays out a pane tree from a property list and prints the pane frames and seams.
//
//   hc-pane-layout [--size WxH] [--limits LIMITS.plist] TREE.plist

#include "PaneLayoutReport.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

int usage()
{
    std::fputs("usage: hc-pane-layout [--size WxH] [--limits LIMITS.plist] TREE.plist\n", stderr);
    return 64;
}

// Prints the reason when the file cannot be read, so the caller only chooses the exit status.
std::optional<plat::Value> readList(const std::string& path)
{
    plat::Error error;
    auto value = plat::PropertyList::readFile(path, nullptr, &error);
    if (!value)
        std::fprintf(stderr, "hc-pane-layout: %s: %s\n", path.c_str(), error.localizedDescription().c_str());
    return value;
}

// Splits at the first 'x' and wants both halves to be numbers from 0 to 1e7: "800x600" passes,
// "800", "800x" and "-1x5" do not. An empty half needs its own test, because `strtod` then stops
// at the terminator just as it does after a full number. `!(width >= 0)` also refuses NaN, and the
// upper limit refuses infinity.
std::optional<plat::Size> parseSize(std::string_view text)
{
    auto x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    std::string w(text.substr(0, x)), h(text.substr(x + 1));
    char* end = nullptr;
    double width = std::strtod(w.c_str(), &end);
    if (w.empty() || *end)
        return std::nullopt;
    double height = std::strtod(h.c_str(), &end);
    if (h.empty() || *end || !(width >= 0) || !(height >= 0) || width > 1e7 || height > 1e7)
        return std::nullopt;
    return plat::Size { width, height };
}

} // namespace

int main(int argc, char** argv)
{
    plat::Size size { 800, 600 };
    std::string limitsPath, treePath;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            auto parsed = parseSize(argv[++i]);
            if (!parsed)
                return usage();
            size = *parsed;
        } else if (arg == "--limits" && i + 1 < argc) {
            limitsPath = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && treePath.empty()) {
            // Only one tree is taken; a second plain argument falls through to usage, as does an
            // option without its value.
            treePath = arg;
        } else {
            return usage();
        }
    }
    if (treePath.empty())
        return usage();

    auto tree = readList(treePath);
    // The statuses follow sysexits.h: 66 for an input that cannot be read, 65 for one that was
    // read but holds no usable tree.
    if (!tree)
        return 66;
    // With no limits file the dictionary is empty and the modules keep their defaults.
    plat::Value limits = plat::Dictionary {};
    if (!limitsPath.empty()) {
        auto read = readList(limitsPath);
        if (!read)
            return 66;
        limits = *read;
    }
    std::string error;
    auto report = paneLayoutReport(*tree, limits, size, &error);
    if (!report) {
        std::fprintf(stderr, "hc-pane-layout: %s: %s\n", treePath.c_str(), error.c_str());
        return 65;
    }
    std::fputs(report->c_str(), stdout);
    return 0;
}
