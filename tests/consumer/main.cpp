// A host built against the installed framework with the README's commands, shared and static: it
// opens a window on the headless display, draws a timecode in it, snapshots it and reads a PSD
// document. Arguments: the snapshot to write, the PSD document to read.
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <cstdio>

// A view that shows a timecode as the timecode formatter writes it.
class TimecodeView : public plat::View {
    PLAT_OBJECT(TimecodeView, plat::View)
public:
    static plat::Ref<TimecodeView> create(const plat::Rect& frame) { return plat::makeObject<TimecodeView>(frame); }
    void drawRect(const plat::Rect&) override
    {
        plat::AttributedString(m_formatter->stringForObjectValue(timecode)).drawAtPoint({ 10, 10 });
    }
    plat::Value timecode;

protected:
    using View::View;
    plat::Ref<HCTimecodeFormatter> m_formatter = HCTimecodeFormatter::create();
};
PLAT_DEFINE_CLASS(TimecodeView)

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: consumer SNAPSHOT.png DOCUMENT.psd\n");
        return 2;
    }
    // The first host: the application on the headless display, a window, a timecode, a snapshot.
    plat::WindowServer::setShared(plat::HeadlessDisplay::create());
    plat::Ref<plat::Application> app = plat::Application::shared();
    registerTimecodeClasses();
    auto window = plat::Window::create(plat::makeRect(100, 100, 240, 60), plat::WindowStyleMask::Titled);
    window->setTitle("Timecode");
    auto view = TimecodeView::create(window->contentView()->bounds());
    view->timecode = HCVideoTimecode::createWithTime(plat::MediaTime::make(3723, 1), HCSMPTETimecodeMode_25);
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront(nullptr);
    plat::Error error;
    if (!window->snapshot(argv[1], &error)) {
        std::fprintf(stderr, "consumer: %s\n", error.localizedDescription().c_str());
        return 1;
    }
    window->orderOut(nullptr);

    auto document = HCPSDImageRef::createWithPath(argv[2]);
    auto composite = document ? document->createCompositeCGImage() : nullptr;
    if (!composite) {
        std::fprintf(stderr, "consumer: %s is not read\n", argv[2]);
        return 1;
    }
    std::printf("consumer: snapshot of \"%s\" written; %s has %u layers\n", window->title().c_str(), argv[2],
        document->numberOfLayers());
    return 0;
}
