// hc-colour-catalogues: writes the framework's colour property lists (HCColor, VQColor, THQColor)
// from the catalogues' name lists, and a Markdown page of every colour for people.
//
//   hc-colour-catalogues RESOURCES_DIR DOC.md
//
// The values follow one professional dark palette: each name's words choose a role (text, fill,
// edge, shadow, …), a hue for meanings (selection blue, warning amber, error red, audio green,
// video blue, …) and a state (rollover, pressed, disabled, inactive, HUD, gradient end).

#include "Framework/Core/HCColorNames.h"
#include "Framework/Core/THQColorNames.h"
#include "Framework/Core/VQColorNames.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/NumberText.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Shade {
    double r, g, b, a;
};

Shade grey(double v, double a = 1)
{
    return { v, v, v, a };
}

Shade mix(Shade x, Shade y, double f)
{
    return { x.r + (y.r - x.r) * f, x.g + (y.g - x.g) * f, x.b + (y.b - x.b) * f, x.a + (y.a - x.a) * f };
}

Shade lighter(Shade c, double amount)
{
    return { c.r + amount, c.g + amount, c.b + amount, c.a };
}

constexpr Shade Accent { 52, 120, 214, 1 };
constexpr Shade Error { 214, 64, 52, 1 };
constexpr Shade Warning { 232, 178, 44, 1 };
constexpr Shade Good { 86, 190, 92, 1 };
constexpr Shade Audio { 54, 150, 110, 1 };
constexpr Shade Video { 70, 110, 180, 1 };
constexpr Shade Title { 150, 96, 180, 1 };
constexpr Shade Generator { 170, 120, 60, 1 };

class Words {
public:
    explicit Words(std::string_view name)
    {
        for (char c : name)
            m_lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    bool has(std::initializer_list<std::string_view> words) const
    {
        return std::any_of(
            words.begin(), words.end(), [&](std::string_view w) { return m_lower.find(w) != std::string::npos; });
    }
    /// Where the first of the words starts; npos when none is there.
    std::size_t find(std::initializer_list<std::string_view> words) const
    {
        std::size_t first = std::string::npos;
        for (std::string_view w : words)
            first = std::min(first, m_lower.find(w));
        return first;
    }

private:
    std::string m_lower;
};

Shade palette(std::string_view name)
{
    Words w(name);
    bool isText = w.has({ "text", "label", "fontcolor", "glyph", "credt", "caption" })
        && !w.has({ "textbackground", "textured" });
    bool isShadow = w.has({ "shadow" });
    bool isEdge = w.has({ "separator", "divider", "seam", "border", "edge", "outline", "stroke", "frame", "grid",
        "bevel", "rim", "dimple" });
    bool isTick = w.has({ "tick", "hash", "guideline", "baseline", "marker" });
    bool isFill = w.has({ "background", "fill", "well", "bar", "pane", "window", "panel", "menu", "header", "track",
        "list", "row", "bucket", "strip", "tile", "token", "clip", "pill", "backing", "cell" });

    Shade c = grey(70);
    if (w.has({ "tooltippanel" })) {
        c = { 250, 245, 205, 1 };
    } else if (w.has({ "engrave" })) {
        c = grey(0, 0.55);
    } else if (isShadow) {
        c = grey(0, w.has({ "inner" }) ? 0.35 : 0.5);
    } else if (isText) {
        c = grey(w.has({ "secondary", "sub", "inactive", "nonscrubbing" }) ? 160 : 222);
        if (w.has({ "tooltiptext" }))
            c = grey(20);
        if (w.has({ "selected", "pressed", "scrubbing" }))
            c = grey(255);
        if (w.has({ "disabled" }))
            c.a = 0.45;
    } else if (isEdge) {
        c = grey(22);
        if (w.has({ "inner", "top", "light", "highlight", "rollover" }))
            c = grey(82);
    } else if (isTick) {
        c = grey(120);
        if (w.has({ "major" }))
            c = grey(150);
    } else if (isFill) {
        c = grey(46);
        if (w.has({ "dark" }))
            c = grey(32);
        if (w.has({ "light" }))
            c = grey(62);
    }

    // Meanings colour everything but shadows; texts take them lightened, so they read on dark fills.
    bool tinted = !isShadow && !w.has({ "engrave", "tooltip" });
    auto tint = [&](Shade hue) { c = isText ? mix(hue, grey(255), 0.25) : Shade { hue.r, hue.g, hue.b, c.a }; };
    if (tinted) {
        if (w.has({ "blackcolor" }))
            c = grey(12, c.a);
        else if (w.has({ "whitecolor" }))
            c = grey(240, c.a);
        else if (w.has({ "graycolor", "greycolor" }))
            c = grey(128, c.a);
        else if (w.has({ "critical", "error", "clipping", "peak", "notallowed", "disallowed", "reject", "decreased",
                     "overload", "redcolor" }))
            tint(Error);
        else if (w.has({ "warning", "yellow" }))
            tint(Warning);
        else if (w.has({ "increased", "allowed", "favorite", "levelindicatornormal", "green" }))
            tint(Good);
        else if (w.has({ "audio" }) && !w.has({ "avclip", "avsplit", "itemav", "slimav", "video" }))
            tint(Audio);
        else if (w.has({ "video", "avclip", "avsplit", "itemav", "slimav", "blue" }) && !isText)
            tint(Video);
        else if (w.has({ "titleclip", "titlehightlighted" }))
            tint(Title);
        else if (w.has({ "generator" }))
            tint(Generator);
        else if (w.has({ "selected", "selection", "focus", "accent", "emphasized", "marquee", "activekey",
                     "highlightcolor", "progress", "puck", "target" })
            && !isText)
            tint(Accent);
    }

    // States.
    if (w.has({ "highlighted", "hightlighted" }) && !isText)
        c = lighter(c, 22);
    if (w.has({ "rollover", "hover" }))
        c = lighter(c, 18);
    if (w.has({ "pressed" }) && !isText)
        c = lighter(c, -14);
    if (w.has({ "disabled" }) && !isText)
        c = mix(c, grey(50, c.a), 0.5);
    if (w.has({ "inactive", "nonkey" }) && !isText)
        c = mix(c, grey(60, c.a), 0.5);
    if (w.has({ "hud" }) && !isText && !isShadow) {
        c = { c.r * 0.7, c.g * 0.7, c.b * 0.7, isFill ? 0.92 : c.a };
    }
    if (w.has({ "gradientstart", "gradienttop", "gradientlight", "brightcolor", "top", "start" }) && !isEdge)
        c = lighter(c, 10);
    if (w.has({ "gradientend", "gradientbottom", "gradientdark", "darkcolor", "bottom", "end" }) && !isEdge)
        c = lighter(c, -10);
    if (w.has({ "ghost", "overlay", "spotlight" }))
        c.a = std::min(c.a, 0.45);
    if (w.has({ "offline" }))
        c = mix(c, grey(90), 0.7);
    if (w.has({ "glow" }))
        c.a = std::min(c.a, 0.4);

    // Names that say their grey ("backgroundGrey22") get it.
    if (std::size_t at = w.find({ "grey", "gray" }); at != std::string::npos) {
        std::string_view rest = name.substr(at + 4);
        if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())))
            c = grey(std::atoi(std::string(rest).c_str()), c.a);
    }

    auto clamp = [](double v) { return std::clamp(std::round(v), 0.0, 255.0); };
    return { clamp(c.r), clamp(c.g), clamp(c.b), std::round(std::clamp(c.a, 0.0, 1.0) * 100) / 100 };
}

#define NAME_TEXT(name) std::string_view(#name),
const std::vector<std::string_view> hcNames { HC_COLOR_NAMES(NAME_TEXT) };
const std::vector<std::string_view> vqNames { VQ_COLOR_NAMES(NAME_TEXT) };
const std::vector<std::string_view> thqNames { THQ_COLOR_NAMES(NAME_TEXT) };
#undef NAME_TEXT

bool writeCatalogue(
    const std::string& folder, const char* catalogue, const std::vector<std::string_view>& names, std::string& doc)
{
    plat::Dictionary root;
    doc += std::string("\n## ") + catalogue + " (" + std::to_string(names.size()) + " colours)\n\n";
    doc += "| name | red | green | blue | alpha | sRGB |\n|---|---|---|---|---|---|\n";
    for (std::string_view name : names) {
        Shade s = palette(name);
        root.emplace(std::string(name),
            plat::Dictionary { { "red", static_cast<int>(s.r) }, { "green", static_cast<int>(s.g) },
                { "blue", static_cast<int>(s.b) }, { "alpha", s.a } });
        char hex[16];
        std::snprintf(
            hex, sizeof hex, "#%02X%02X%02X", static_cast<int>(s.r), static_cast<int>(s.g), static_cast<int>(s.b));
        char row[256];
        std::snprintf(row, sizeof row, "| `%.*s` | %d | %d | %d | %s | %s |\n", static_cast<int>(name.size()),
            name.data(), static_cast<int>(s.r), static_cast<int>(s.g), static_cast<int>(s.b),
            plat::formatFixed(s.a, 2).c_str(), hex);
        doc += row;
    }
    plat::Error error;
    std::string path = folder + "/" + catalogue + ".plist";
    if (!plat::PropertyList::writeFile(path, plat::Value(std::move(root)), plat::PropertyList::Format::XML, &error)) {
        std::fprintf(stderr, "hc-colour-catalogues: %s: %s\n", path.c_str(), error.localizedDescription().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: hc-colour-catalogues RESOURCES_DIR DOC.md\n", stderr);
        return 64;
    }
    std::string doc
        = "# Colour catalogues\n\nThe framework's named colours, written by `tools/colour-catalogues` from the "
          "catalogues' name lists (`Framework/Core/*ColorNames.h`); do not edit by hand. Components are sRGB, "
          "0 to 255; alpha 0 to 1.\n";
    if (!writeCatalogue(argv[1], "HCColor", hcNames, doc) || !writeCatalogue(argv[1], "VQColor", vqNames, doc)
        || !writeCatalogue(argv[1], "THQColor", thqNames, doc))
        return 1;
    plat::Error error;
    if (!plat::writeFileAtomically(argv[2], plat::Data(doc.begin(), doc.end()), &error)) {
        std::fprintf(stderr, "hc-colour-catalogues: %s: %s\n", argv[2], error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
