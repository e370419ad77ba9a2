// hc-swatches: renders the framework's colour catalogues and cursors to PNG sheets, so a person
// can look at the palette.
//
//   hc-swatches FOLDER

#include "Swatches.h"

#include "Framework/Core/HCCoreClasses.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: hc-swatches FOLDER\n", stderr);
        return 64;
    }
    registerCoreClasses();
    std::error_code ignored;
    std::filesystem::create_directories(argv[1], ignored);
    std::vector<std::string> written;
    plat::Error error;
    if (!swatches::writeSwatchSheets(argv[1], &written, &error)) {
        std::fprintf(stderr, "hc-swatches: %s\n", error.localizedDescription().c_str());
        return 1;
    }
    for (const std::string& path : written)
        std::printf("%s\n", path.c_str());
    return 0;
}
