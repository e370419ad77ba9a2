// Windows and panels: titled windows with a framework toolbar in the light and the dark look, a
// HUD window with its blurred background and title-bar accessory, a translucent HUD over another
// window as the screen shows it, the dial and marquee layers, the frames of a window fading in,
// and the accessibility tree of the HUD window.
#include "DemoSections.h"
#include "Framework/Controls/HCCircularProgressIndicatorLayer.h"
#include "Framework/Controls/HCSelectionMarqueeLayer.h"
#include "Framework/Controls/HCToolbar.h"
#include "Framework/Controls/HCWindow.h"
#include "Framework/Controls/HCWindowAnimation.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextField.h"

#include <filesystem>
#include <fstream>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;
    namespace fs = std::filesystem;

    // Wider than its name: besides the title bar it carries the close, miniaturize and resize
    // bits. The windows of this section share it.
    constexpr std::uint64_t Titled = plat::WindowStyleMask::Titled | plat::WindowStyleMask::Closable
        | plat::WindowStyleMask::Miniaturizable | plat::WindowStyleMask::Resizable;

    // Colour bars, so a blur or a translucent window over them shows.
    class BarsView : public plat::View {
        PLAT_OBJECT(BarsView, plat::View)
    public:
        static Ref<BarsView> create(const plat::Rect& frame) { return plat::makeObject<BarsView>(frame); }
        void drawRect(const plat::Rect&) override
        {
            Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
            const double colours[][3] = { { 0.93, 0.35, 0.3 }, { 0.98, 0.76, 0.25 }, { 0.35, 0.75, 0.42 },
                { 0.25, 0.55, 0.9 }, { 0.6, 0.4, 0.85 }, { 0.95, 0.95, 0.95 } };
            // Six bars share the width equally, matching the six rows of the colour table; in the
            // 480-point viewer each is 80 wide.
            const double width = bounds().size.width / 6;
            for (int i = 0; i < 6; ++i) {
                context->setFillColor(*plat::Color::sRGB(colours[i][0], colours[i][1], colours[i][2]));
                context->fillRect(makeRect(i * width, 0, width, bounds().size.height));
            }
            // The dark stripes are painted after the bars so that they lie on top. In the
            // 320-point viewer they start at y 20 and repeat every 40 up to 300, eight in all,
            // giving a blur horizontal edges as well as vertical ones.
            context->setFillColor(*plat::Color::sRGB(0.1, 0.1, 0.1));
            for (double y = 20; y < bounds().size.height; y += 40)
                context->fillRect(makeRect(0, y, bounds().size.width, 6));
        }

    protected:
        using View::View;
    };
    PLAT_DEFINE_CLASS(BarsView)

    class ToolbarItems : public plat::Object, public plat::ToolbarDelegate {
        PLAT_OBJECT(ToolbarItems, plat::Object)
    public:
        static Ref<ToolbarItems> create() { return plat::makeObject<ToolbarItems>(); }
        // Builds a new item on each call, with the identifier doubling as its label, so the names
        // listed in toolbarDefaultItemIdentifiers are also the text shown. The image is a grey
        // 16-point square with a 4-point margin inside 24 by 24.
        Ref<plat::ToolbarItem> toolbarItemForItemIdentifier(
            plat::Toolbar&, const std::string& identifier, bool) override
        {
            Ref<HCToolbarItem> item = HCToolbarItem::create(identifier);
            item->setLabel(identifier);
            item->setImage(plat::Image::createByDrawing({ 24, 24 }, [](plat::GraphicsContext& context) {
                context.setFillColor(*plat::Color::sRGB(0.45, 0.47, 0.5));
                context.fillRect(makeRect(4, 4, 16, 16));
            }));
            return item;
        }
        std::vector<std::string> toolbarDefaultItemIdentifiers(plat::Toolbar&) override
        {
            return { "Import", "Share", std::string(plat::ToolbarItemIdentifier::FlexibleSpace), "Inspector" };
        }

    protected:
        ToolbarItems() = default;
    };
    PLAT_DEFINE_CLASS(ToolbarItems)

    void label(const Ref<plat::View>& parent, const plat::Rect& frame, std::string_view text, bool light)
    {
        Ref<plat::TextField> field = plat::TextField::create(frame);
        field->setEditable(false);
        field->setSelectable(false);
        field->setBezeled(false);
        field->setBordered(false);
        field->setDrawsBackground(false);
        field->setStringValue(text);
        field->setFont(plat::Font::systemFontOfSize(12));
        // Light text is for dark backgrounds; otherwise the field keeps its default text colour.
        if (light)
            field->setTextColor(plat::Color::sRGB(0.9, 0.9, 0.92));
        parent->addSubview(field);
    }

    // A failure is printed and returned, but the section ignores the result and goes on with its
    // next picture.
    bool snapshot(plat::Window& window, const fs::path& path)
    {
        plat::Error error;
        if (window.snapshot(path.string(), &error)) {
            print("  " + path.filename().string() + ": " + window.title());
            return true;
        }
        print("could not write " + path.string() + ": " + error.localizedDescription());
        return false;
    }

    // The part of the main screen's composite around `rect` (screen points, y up).
    Ref<plat::Bitmap> screenPart(plat::HeadlessDisplay& display, const plat::Rect& rect)
    {
        // Takes the picture of the whole screen, windows blended over each other, which a snapshot
        // of one window can't show.
        Ref<plat::Bitmap> screen = display.screenComposite(0);
        const plat::Rect whole = plat::Screen::mainScreen()->frame();
        Ref<plat::Bitmap> part = plat::Bitmap::create(std::size_t(rect.size.width), std::size_t(rect.size.height));
        Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(part);
        // The whole screen is drawn shifted by minus the origin of `rect`, and the edges of the
        // small bitmap cut off the rest. With an origin of (180, 180), the screen point (200, 200)
        // lands at (20, 20). Drawing at the screen's size in points gives one pixel per point,
        // whatever the size of the composite.
        context->drawImage(
            *screen->makeImage(), makeRect(-rect.origin.x, -rect.origin.y, whole.size.width, whole.size.height));
        return part;
    }

    Ref<HCWindow> toolbarWindow(const std::string& title, bool dark, const Ref<ToolbarItems>& items)
    {
        Ref<HCWindow> window = HCWindow::create(makeRect(120, 420, 520, 150), Titled);
        window->setTitle(title);
        // The framework's own look is the dark one; a host may give a window the light look.
        window->setAppearance(
            plat::Appearance::named(dark ? plat::Appearance::NameVibrantDark : plat::Appearance::NameLight));
        Ref<HCToolbar> toolbar = HCToolbar::create("demo.timeline");
        // The delegate is set before the toolbar joins the window, so it can already supply the
        // items when the window lays the toolbar out. The caller holds the delegate for the whole
        // section.
        toolbar->setDelegate(items);
        window->setToolbar(toolbar);
        label(window->contentView(), makeRect(20, 60, 480, 18),
            dark ? "The dark look: title, buttons and toolbar" : "The light look: title, buttons and toolbar", dark);
        return window;
    }

    // Both HUD windows come from here with the same frame, menu and labels, so their pictures
    // differ by the style and the title. The opacity of 0.5 is set for either style.
    Ref<HCWindow> hudWindow(std::int32_t style)
    {
        Ref<HCWindow> window = HCWindow::create(makeRect(260, 260, 360, 200), Titled);
        window->setTitle(style == 0 ? "Scopes" : "Scopes (translucent)");
        window->setUseHUDStyle(true);
        window->setBackgroundOpacity(0.5);
        window->setHUDStyle(style);
        Ref<plat::Menu> menu = plat::Menu::create("Scope");
        for (const char* title : { "Waveform", "Vectorscope", "Histogram" })
            menu->addItem(plat::MenuItem::create(title));
        window->setHUDMenu(menu);
        window->setDisplayInspectorButton(true);
        label(window->contentView(), makeRect(20, 150, 320, 18), "Luma 0.72   Chroma 0.31", true);
        label(window->contentView(), makeRect(20, 126, 320, 18), "Peak -3.1 dB", true);
        return window;
    }

    // A layer-backed view with the dial at 0.5 and a selection marquee.
    Ref<plat::View> layersView()
    {
        Ref<plat::View> host = plat::View::create(makeRect(0, 0, 360, 180));
        // The layer has to be asked for first, since the following lines use host->layer()
        // directly.
        host->setWantsLayer(true);
        host->layer()->setBackgroundColor(plat::Color::sRGB(0.16, 0.16, 0.17));
        Ref<HCCircularProgressIndicatorLayer> dial = HCCircularProgressIndicatorLayer::create();
        // The dial ends at x 156 and the marquee starts at 190, so the two stay apart inside the
        // 360-point host.
        dial->setFrame(makeRect(20, 20, 136, 136));
        dial->setFontSize(30);
        dial->valueTextLayer()->setForegroundColor(plat::Color::sRGB(1, 1, 1));
        dial->percentSignLayer()->setForegroundColor(plat::Color::sRGB(1, 1, 1));
        dial->setValue(0.5);
        host->layer()->addSublayer(dial);
        Ref<HCSelectionMarqueeLayer> marquee = HCSelectionMarqueeLayer::create();
        marquee->setFrame(makeRect(190, 50, 140, 80));
        host->layer()->addSublayer(marquee);
        return host;
    }

} // namespace

void windowsSection(const std::string& folderName)
{
    const fs::path folder = folderName;
    print("\n== Windows and panels (title bars, toolbar, HUD, layers, a fade-in, accessibility)");
    // Null when the window server is not the headless one. The pictures that need the screen's
    // composite, including the fade-in strip, are then skipped; the window snapshots and the
    // accessibility tree are still made.
    auto* display = dynamic_cast<plat::HeadlessDisplay*>(&plat::WindowServer::shared());

    Ref<ToolbarItems> items = ToolbarItems::create();
    for (bool dark : { false, true }) {
        Ref<HCWindow> window = toolbarWindow(dark ? "Timeline (dark)" : "Timeline", dark, items);
        window->makeKeyAndOrderFront(nullptr);
        snapshot(*window, folder / (dark ? "window-toolbar-dark.png" : "window-toolbar-light.png"));
        // Taken off the screen before the next one appears at the same place.
        window->orderOut(nullptr);
    }

    // A document behind the HUD windows, so their backgrounds have something to show.
    Ref<plat::Window> backdrop = plat::Window::create(makeRect(200, 200, 480, 320), Titled);
    backdrop->setTitle("Viewer");
    backdrop->setContentView(BarsView::create(makeRect(0, 0, 480, 320)));
    // Stays on screen until the end of the section, because the HUD pictures and the fade-in strip
    // are taken over it.
    backdrop->orderFront(nullptr);

    Ref<HCWindow> hud = hudWindow(0);
    hud->makeKeyAndOrderFront(nullptr);
    // Draws the viewer before the HUD is pictured, so its bars are there to be blurred.
    backdrop->display();
    snapshot(*hud, folder / "hud-style0.png");
    // Covers the viewer, which spans 200 to 680 across and 200 to 520 up, with a margin for the
    // surroundings. Both HUD styles use the same area, so their pictures can be compared side by
    // side.
    const plat::Rect around = makeRect(180, 180, 520, 380);
    plat::Error error;
    if (display) {
        if (screenPart(*display, around)->writePNG((folder / "hud-style0-screen.png").string(), &error))
            print("  hud-style0-screen.png: the blurred HUD over the viewer, as the screen shows it");
    }
    const std::string tree = plat::AccessibilityTreeDescription(hud);
    print("  the HUD window's accessibility tree (as hc-ax-dump prints it):");
    // Prints the tree line by line with an indent. For "a\nbc" the first pass prints "a" and moves
    // to 2; the second finds no newline, so substr runs to the end of the text and start becomes
    // the size, which ends the loop. A trailing newline adds no blank line, and an empty tree
    // prints nothing.
    for (std::size_t start = 0; start < tree.size();) {
        const std::size_t end = tree.find('\n', start);
        print("    " + tree.substr(start, end - start));
        start = end == std::string::npos ? tree.size() : end + 1;
    }
    // The file gets the tree without the indent. The stream is a temporary, so it is flushed and
    // closed at the end of this statement.
    std::ofstream(folder / "hud-accessibility.txt") << tree;
    hud->orderOut(nullptr);

    Ref<HCWindow> translucent = hudWindow(1);
    translucent->makeKeyAndOrderFront(nullptr);
    // This window has no snapshot of its own, so it is drawn explicitly before the composite is
    // read.
    translucent->display();
    if (display && screenPart(*display, around)->writePNG((folder / "hud-style1-screen.png").string(), &error))
        print("  hud-style1-screen.png: HUD style 1 at alpha 0.5 over the viewer");
    translucent->orderOut(nullptr);

    // The layers, in a window of their own.
    Ref<plat::Window> layers = plat::Window::create(makeRect(120, 120, 360, 180), Titled);
    layers->setTitle("Layers: the dial at 0.5 and a selection marquee");
    layers->setContentView(layersView());
    layers->orderFront(nullptr);
    snapshot(*layers, folder / "layers.png");
    layers->orderOut(nullptr);

    // A window fading in over the viewer, frame by frame, side by side.
    if (display) {
        Ref<HCWindow> fading = HCWindow::create(makeRect(300, 280, 200, 120), Titled);
        fading->setTitle("Fading in");
        label(fading->contentView(), makeRect(16, 50, 170, 18), "alpha follows the progress", false);
        // Nothing here orders the window to the front itself; showing it is left to the animation.
        Ref<HCWindowFadeAnimation> fade = HCWindowFadeAnimation::create(fading, false);
        // The window's 200 by 120 frame with 30 points of the viewer around it on each side.
        const plat::Rect frameArea = makeRect(270, 250, 260, 180);
        // Five cells of 260, one for each progress value in the loop below; adding a value there
        // means widening the strip.
        Ref<plat::Bitmap> strip = plat::Bitmap::create(5 * 260, 180);
        Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(strip);
        int i = 0;
        for (float p : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }) {
            // Progress is set by hand instead of starting the animation, so the five frames don't
            // depend on timing. The order matters: set the progress, draw the window, then read
            // the composite. The cells land at x 0, 260, 520, 780 and 1040.
            fade->setCurrentProgress(p);
            fading->display();
            context->drawImage(*screenPart(*display, frameArea)->makeImage(), makeRect(260.0 * i++, 0, 260, 180));
        }
        if (strip->writePNG((folder / "fade-in-filmstrip.png").string(), &error))
            print("  fade-in-filmstrip.png: a fade-in at progress 0, 0.25, 0.5, 0.75 and 1");
        fading->orderOut(nullptr);
    }
    backdrop->orderOut(nullptr);
}

} // namespace demo
