// The demo host: a small application that shows what the framework does so far.
#include "DemoSections.h"
#include "Framework/Core/HCCoreClasses.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Media/MediaTime.h"
#include "Platform/UI/Window.h"
#include "swatches/Swatches.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

void demo::print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

namespace {

using demo::print;

// A view that fills itself with one colour.
class SwatchView : public plat::View {
    PLAT_OBJECT(SwatchView, plat::View)
public:
    static plat::Ref<SwatchView> create(const plat::Rect& frame, plat::Ref<plat::Color> color)
    {
        return plat::makeObject<SwatchView>(frame, std::move(color));
    }
    void drawRect(const plat::Rect&) override
    {
        auto context = plat::GraphicsContext::current();
        context->setFillColor(*m_color);
        context->fillRect(bounds());
    }

protected:
    SwatchView(const plat::Rect& frame, plat::Ref<plat::Color> color)
        : View(frame)
        , m_color(std::move(color))
    {
    }

private:
    plat::Ref<plat::Color> m_color;
};

PLAT_DEFINE_CLASS(SwatchView)

} // namespace

int main(int argc, char** argv)
{
    plat::ProcessInfo::processInfo()->setArguments({ argv, argv + argc });
    // A host names its own bundle at start-up; the demo's sits beside its sources.
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(HALCYON_DEMO_BUNDLE));
    auto host = plat::Bundle::mainBundle();
    auto framework = plat::Bundle::frameworkBundle();

    print("== Bundles");
    print(plat::format("host:      %@ %@ (%@)", host->objectForInfoDictionaryKey("CFBundleName"),
        host->objectForInfoDictionaryKey("CFBundleShortVersionString"), host->bundleIdentifier()));
    if (framework)
        print(plat::format("framework: %@ %@ at %@", framework->bundleIdentifier(),
            framework->objectForInfoDictionaryKey("CFBundleShortVersionString"), framework->bundlePath()));
    print("localizations: " + [&] {
        std::string list;
        for (auto& l : host->localizations())
            list += (list.empty() ? "" : ", ") + l;
        return list;
    }());
    print(host->localizedStringForKey("greeting", "", ""));
    print("(in French) " + host->localizedStringForKey("greeting", "", "", "fr"));

    print("\n== Property lists");
    auto folder = std::filesystem::temp_directory_path() / "halcyon-demo";
    std::filesystem::create_directories(folder);
    auto path = (folder / "workspace.plist").string();
    plat::Value layout(plat::Dictionary {
        { "Name", "Editing" },
        { "Version", 3 },
        { "Panes",
            plat::Array { plat::Dictionary { { "identifier", "viewer" }, { "proportion", 0.6 } },
                plat::Dictionary { { "identifier", "timeline" }, { "proportion", 0.4 } } } },
    });
    plat::Error error;
    if (!plat::PropertyList::writeFile(path, layout, plat::PropertyList::Format::Binary, &error)) {
        print("could not write: " + error.localizedDescription());
        return 1;
    }
    auto readBack = plat::PropertyList::readFile(path, nullptr, &error);
    print("wrote and read back " + path + ":");
    print("  " + (readBack ? readBack->description() : error.localizedDescription()));

    print("\n== User defaults (try: scripts/demo -Greeting Hello)");
    auto arguments = plat::ProcessInfo::processInfo()->arguments();
    arguments.erase(arguments.begin());
    auto defaults = plat::UserDefaults::create(host->bundleIdentifier(), folder.string(), arguments);
    defaults->registerDefaults({ { "Greeting", "(no greeting given)" } });
    print("Greeting = " + defaults->stringForKey("Greeting").value_or(""));

    print("\n== Media time");
    auto quarter = plat::MediaTime::make(1, 4);
    auto converted = plat::convertScale(quarter, 48);
    print(plat::format(host->localizedStringForKey("timecode", "", "").c_str(), plat::description(converted)));
    print(plat::format("48/48 %@ 1920/1920",
        plat::compare(plat::MediaTime::make(48, 48), plat::MediaTime::make(1920, 1920)) == 0 ? "equals"
                                                                                             : "differs from"));

    print("\n== Timecode (29.97 drop frame: labels 00 and 01 are skipped at each minute but every tenth)");
    registerTimecodeClasses();
    auto timecode = HCVideoTimecode::createWithTime(plat::MediaTime::zero(), HCSMPTETimecodeMode_2997Drop);
    for (std::uint64_t frames : { 1799u, 1800u, 17982u, 17983u }) {
        timecode->setVideoFrames(frames);
        std::int64_t h = 0, m = 0, sec = 0, f = 0;
        timecode->getSMPTEHours(&h, &m, &sec, &f, nullptr, nullptr);
        print(plat::format("frame %6llu  %02lld:%02lld:%02lld;%02lld", static_cast<unsigned long long>(frames),
            static_cast<long long>(h), static_cast<long long>(m), static_cast<long long>(sec),
            static_cast<long long>(f)));
    }

    print("\n== Colour catalogues and cursors (swatch sheets a person can look at)");
    registerCoreClasses();
    std::vector<std::string> sheets;
    if (!swatches::writeSwatchSheets(folder.string(), &sheets, &error)) {
        print("could not draw the swatches: " + error.localizedDescription());
        return 1;
    }
    for (auto& sheet : sheets)
        print("wrote " + sheet);
    print("\n== Windows (headless display)");
    auto window = plat::Window::create(plat::makeRect(200, 200, 320, 180), plat::WindowStyleMask::Titled);
    window->setTitle("Viewer");
    window->contentView()->addSubview(
        SwatchView::create(plat::makeRect(20, 20, 180, 100), plat::Color::sRGB(0.85, 0.2, 0.2)));
    window->contentView()->addSubview(
        SwatchView::create(plat::makeRect(120, 60, 180, 100), plat::Color::sRGB(0.2, 0.45, 0.85)));
    window->orderFront(nullptr);
    auto snapshot = (folder / "window.png").string();
    if (window->snapshot(snapshot, &error))
        print("snapshot of \"" + window->title() + "\" written to " + snapshot);
    else
        print("could not write the snapshot: " + error.localizedDescription());
    window->orderOut(nullptr);

    print("\n== Coach tips (the set that fits the workspace; the framework draws no tips)");
    demo::coachTips();
    print("\n== Workspace layout files");
    demo::layoutFiles(folder.string());
    demo::textSection(folder.string());
    const char* screenshot = std::getenv("HALCYON_DEMO_SCREENSHOT");
    demo::onScreen(screenshot ? screenshot : "");
    return 0;
}
