// Workspace layout files: a layout is written, read back, checked against the screens and
// migrated; a picture shows its windows on the screens.
#include "DemoSections.h"
#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using demo::print;

// The demo stands in for the layout manager: it stamps layout version 5.
class DemoLayoutManager : public HCModuleLayoutManaging {
public:
    // The demo always passes full paths to the read and write calls, so this manager has no path
    // to offer.
    std::string pathForLayout(const HCModuleLayout&) override { return {}; }
    std::uint64_t compatibleAppLayoutVersion() override { return version; }
    void moduleLayoutDidChange(HCModuleLayout& layout) override
    {
        print("  the manager hears that \"" + layout.displayName()->stringValue() + "\" changed");
    }
    void moduleLayoutDidChangeName(HCModuleLayout&, const HCModuleLayoutDisplayName&) override { }

    // Left public because layoutFiles raises it between steps; the provider hands out this same
    // object, so the framework sees the new number.
    std::uint64_t version { 5 };
};

plat::Dictionary window(const std::string& identifier, const plat::Rect& frame, int screen, plat::Array submodules = {})
{
    // The frame is stored as text, which collectFrames parses back. The Submodules entry is
    // present even when empty, and nested windows have the same shape as outer ones, which makes a
    // recursive walk possible.
    return { { "Class", "HCWindowModule" }, { "Identifier", identifier },
        { "Content", plat::Dictionary { { "WindowClass", "HCWindow" } } },
        { "Geometry", plat::Dictionary { { "Frame", plat::stringFromRect(frame) }, { "WindowScreen", screen } } },
        { "Submodules", std::move(submodules) } };
}

// A 1440 x 900 screen with a 1920 x 1080 one to its right.
std::vector<plat::ScreenConfiguration> twoScreens()
{
    // The second screen starts as a copy, so settings other than its frames match the first. Its
    // origin at x 1440 puts it against the first screen's right edge, and its visible frame is the
    // full frame.
    plat::ScreenConfiguration first = plat::HeadlessDisplay::defaultScreen();
    plat::ScreenConfiguration second = first;
    second.frame = second.visibleFrame = plat::makeRect(1440, 0, 1920, 1080);
    return { first, second };
}

// Every window frame of a module array, nested ones included.
void collectFrames(const plat::Array& modules, std::vector<plat::Rect>& frames)
{
    for (const plat::Value& module : modules) {
        // A frame that cannot be parsed is left out, but the modules nested below it are still
        // visited.
        if (std::optional<plat::Rect> frame = plat::rectFromString(module["Geometry"]["Frame"].stringValue()))
            frames.push_back(*frame);
        // Parents are added before their children, so a nested window is later painted over its
        // parent. No offset is added: a nested frame is taken in the same coordinates as its
        // parent.
        collectFrames(module["Submodules"].arrayValue(), frames);
    }
}

// Screens in grey, each window in a colour of its own, the layout's bounds dashed in orange, at a
// fifth of their size.
bool drawArrangement(HCModuleLayout& layout, const std::vector<plat::ScreenConfiguration>& screens,
    const std::string& path, plat::Error* error)
{
    constexpr double scale = 0.2;
    constexpr double margin = 20;
    // The picture covers the union of the layout and the screens, so a window hanging off a screen
    // is still drawn. For the demo layout that is 3360 x 1180 from (0, -100), which gives a bitmap
    // of 712 x 276.
    plat::Rect all = layout.bounds();
    for (const plat::ScreenConfiguration& screen : screens)
        all = plat::unionRect(all, screen.frame);
    auto bitmap = plat::Bitmap::create(static_cast<std::size_t>(all.size.width * scale + 2 * margin),
        static_cast<std::size_t>(all.size.height * scale + 2 * margin));
    auto context = plat::GraphicsContext::create(bitmap);
    context->setFillColor(*plat::Color::sRGB(0.1, 0.1, 0.1));
    context->fillRect(
        plat::makeRect(0, 0, static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())));
    // The last transform applies to a point first: move the origin to zero, then scale, then add
    // the margin in unscaled pixels. The corner (200, -100) becomes (200, 0), then (40, 0), then
    // (60, 20). Another order would scale the margin too.
    context->translate(margin, margin);
    context->scale(scale, scale);
    context->translate(-all.origin.x, -all.origin.y);
    for (const plat::ScreenConfiguration& screen : screens) {
        context->setFillColor(*plat::Color::sRGB(0.3, 0.3, 0.3));
        context->fillRect(screen.frame);
        context->setStrokeColor(*plat::Color::sRGB(0.55, 0.55, 0.55));
        // Line widths are in screen units and shrink with the scale, so 10 comes out as 2 pixels.
        context->frameRect(screen.frame, 10);
    }
    std::vector<plat::Rect> frames;
    collectFrames(layout.layoutArray(), frames);
    const double colours[][3] = { { 0.25, 0.5, 0.95 }, { 0.3, 0.8, 0.4 }, { 0.75, 0.4, 0.9 } };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Three colours are used in turn; a fourth window would get the first again.
        const double* c = colours[i % 3];
        // The inset of 30, or 6 pixels, keeps a window that fills its screen from hiding the
        // screen's edge. The translucent fill lets overlapping windows show through.
        const plat::Rect inside = plat::insetRect(frames[i], 30, 30);
        context->setFillColor(*plat::Color::sRGB(c[0], c[1], c[2], 0.35));
        context->fillRect(inside);
        context->setStrokeColor(*plat::Color::sRGB(c[0], c[1], c[2]));
        context->frameRect(inside, 12);
    }
    context->setStrokeColor(*plat::Color::sRGB(1.0, 0.6, 0.1));
    // A dash of 40 and a gap of 25 become 8 and 5 pixels. The bounds are drawn last so that no
    // window covers them.
    context->setLineDash({ 40, 25 });
    context->setLineWidth(10);
    context->strokeRect(layout.bounds());
    return bitmap->writePNG(path, error);
}

} // namespace

void demo::layoutFiles(const std::string& folder)
{
    auto manager = std::make_shared<DemoLayoutManager>();
    // The provider captures the shared pointer, so it and this function work with one manager.
    HCModuleLayoutManaging::Provider previous = HCModuleLayoutManaging::setProvider([manager] { return manager; });
    auto display = plat::HeadlessDisplay::create();
    std::shared_ptr<plat::WindowServer> previousServer = plat::WindowServer::setShared(display);

    print("Layout names never hold a path separator: \"Edit/Audio\" is kept as \""
        + HCModuleLayoutDisplayName::create("Edit/Audio")->stringValue() + "\".");
    print("A layout of two windows, one with a window nested in it:");
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::create(*HCModuleLayoutDisplayName::create("Dual Screen"));
    // Floating starts at y -100, below Main, so the bounds reach down to -100 only if nested
    // windows are counted. That makes them 3360 wide, 1440 + 1920, and 1180 high, 1080 + 100.
    layout->setLayoutArray({
        window(
            "Main", plat::makeRect(0, 0, 1440, 900), 0, { window("Floating", plat::makeRect(200, -100, 640, 400), 0) }),
        window("Second", plat::makeRect(1440, 0, 1920, 1080), 1),
    });
    print("  name \"" + layout->displayName()->stringValue() + "\", bounds of its windows "
        + plat::stringFromRect(layout->bounds()) + " (the nested window counts)");

    // The display name serves as the file name. It holds no path separator, so it cannot point
    // into another folder.
    const std::string path = folder + "/Layouts/" + layout->displayName()->stringValue() + ".moduleLayout";
    plat::Error error;
    if (!layout->writeToFile(path, &error)) {
        print("could not write the layout: " + error.localizedDescription());
        return;
    }
    print("  written to " + path + " (the folder made first, the file replaced atomically)");

    // From here the checks and the picture use the object read from the file, so they also test
    // what was written.
    plat::Ref<HCModuleLayout> read = HCModuleLayout::createWithContentsOfFile(path);
    print(plat::format("read back: %@", read));
    print(std::string("  on one screen:   ") + (read->screenArrangementIsAcceptable() ? "fits" : "does not fit"));
    // Only the screens change between the two checks; the layout object stays the same.
    display->setScreens(twoScreens());
    print(std::string("  on two screens:  ") + (read->screenArrangementIsAcceptable() ? "fits" : "does not fit"));

    const std::string picture = folder + "/layout-screens.png";
    // The screens are passed in explicitly, so the picture does not depend on what the display
    // currently reports.
    if (drawArrangement(*read, twoScreens(), picture, &error))
        print("  its windows on two screens drawn to " + picture);
    else
        print("could not draw the arrangement: " + error.localizedDescription());

    print("A host of layout version 6 reads the file of version 5 and migrates it:");
    manager->version = 6;
    // The step listed under 6 edits the root dictionary in place and returns true to report
    // success.
    auto updater = HCModuleLayoutUpdater::create(6, 4, { { 6, [](plat::Dictionary& root, plat::Error*) {
                                                              root["Migrated By Demo"] = true;
                                                              return true;
                                                          } } });
    plat::Ref<HCModuleLayout> migrated = HCModuleLayout::createWithContentsOfFile(path, updater, &error);
    // The order matters: the pointer is tested before it is used, and the file is rewritten only
    // if reading it really brought an update.
    if (migrated && migrated->wasUpdatedOnInit() && migrated->writeToFile(path, &error)) {
        print(plat::format("  now at version %llu; the version 5 file is kept as %@.bak",
            static_cast<unsigned long long>(migrated->appLayoutVersion()), path));
    } else {
        print("  the migration failed: " + error.localizedDescription());
    }
    manager->version = 7;
    // This relies on the step before, which left the file at version 6, above the 5 given here. A
    // null result is the expected one, and its reason is printed; a layout that did load would
    // print nothing.
    auto tooNew = HCModuleLayoutUpdater::create(5, 4, { { 5, [](plat::Dictionary&, plat::Error*) { return true; } } });
    if (!HCModuleLayout::createWithContentsOfFile(path, tooNew, &error))
        print("  a host of version 5 refuses it: " + error.localizedFailureReason());

    plat::WindowServer::setShared(previousServer);
    HCModuleLayoutManaging::setProvider(std::move(previous));
}
