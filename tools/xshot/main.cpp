// hc-xshot: writes what an X display's screen shows as a PNG file.
//
//     hc-xshot [--display NAME] [--screen N] OUTPUT.png
//
// The screen is one of the display's monitors (0, the primary one, by default), in its pixels.
#include "Platform/Display/X11/X11Display.h"
#include "Platform/Graphics/BitmapImage.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Returns the exit status for a bad command line, 2, so that main can return the call directly;
// failures after parsing exit with 1.
int usage()
{
    std::fprintf(stderr, "usage: hc-xshot [--display NAME] [--screen N] OUTPUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    plat::X11Display::Options options;
    std::size_t screen = 0;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The i + 1 test keeps ++i inside argv. A trailing --display with no value fails it,
        // matches no later branch because of its dash, and ends in usage().
        if (argument == "--display" && i + 1 < argc) {
            options.displayName = argv[++i];
        } else if (argument == "--screen" && i + 1 < argc) {
            const std::string_view number = argv[++i];
            auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), screen);
            // Both tests are needed: "1x" parses as 1 but leaves end at the x, while "", "-1" and
            // a number too big for size_t set ec.
            if (ec != std::errc {} || end != number.data() + number.size())
                return usage();
        } else if (!argument.empty() && argument[0] != '-' && output.empty()) {
            output = argument;
        } else {
            // Also reached by a second output name, since output is no longer empty, and by an
            // empty argument.
            return usage();
        }
    }
    if (output.empty())
        return usage();
    plat::Error error;
    std::shared_ptr<plat::X11Display> display = plat::X11Display::connect(options, &error);
    if (!display) {
        std::fprintf(stderr, "hc-xshot: %s\n", error.localizedDescription().c_str());
        return 1;
    }
    // A null result carries no error text, so the message names the screen number instead.
    plat::Ref<plat::Bitmap> pixels = display->screenComposite(screen);
    if (!pixels) {
        std::fprintf(stderr, "hc-xshot: the display has no screen %zu that can be read\n", screen);
        return 1;
    }
    if (!pixels->writePNG(output, &error)) {
        std::fprintf(stderr, "hc-xshot: %s\n", error.localizedDescription().c_str());
        return 1;
    }
    std::printf("%s: screen %zu of %s, %zu x %zu pixels\n", output.c_str(), screen, display->displayName().c_str(),
        pixels->width(), pixels->height());
    return 0;
}
