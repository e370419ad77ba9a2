#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the scratch file as every layout's file, so layouts made from their cache read it.
class FuzzManager : public HCModuleLayoutManaging {
public:
    std::string pathForLayout(const HCModuleLayout&) override { return input; }
    std::uint64_t compatibleAppLayoutVersion() override { return 6; }
    void moduleLayoutDidChange(HCModuleLayout&) override { }
    void moduleLayoutDidChangeName(HCModuleLayout&, const HCModuleLayoutDisplayName&) override { }

    std::string input;
    std::string output;
    std::string again;
};

FuzzManager& manager()
{
    static std::shared_ptr<FuzzManager> s_manager = [] {
        plat::setLogSink([](std::string_view) {});
        registerTesseraClasses();
        auto made = std::make_shared<FuzzManager>();
        char pattern[] = "/tmp/halcyon-layout-fuzz-XXXXXX";
        if (mkdtemp(pattern)) {
            // The scratch folder goes when the run ends.
            static const std::string s_folder = pattern;
            std::atexit([] { std::filesystem::remove_all(s_folder); });
            made->input = std::string(pattern) + "/Fuzz.moduleLayout";
            // Same file name, so the written layouts keep the input's name.
            const std::string written = std::string(pattern) + "/written";
            const std::string again = std::string(pattern) + "/again";
            if (mkdir(written.c_str(), 0700) == 0 && mkdir(again.c_str(), 0700) == 0) {
                made->output = written + "/Fuzz.moduleLayout";
                made->again = again + "/Fuzz.moduleLayout";
            }
        }
        HCModuleLayoutManaging::setProvider([made] { return made; });
        return made;
    }();
    return *s_manager;
}

} // namespace

// A layout file is read with and without migration, its modules are read into a module tree, and
// it goes through everything a manager does with a layout; what it writes reads back to a layout that writes the same
// bytes and has the same bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzManager& fuzz = manager();
    if (fuzz.again.empty() || !plat::writeFileAtomically(fuzz.input, plat::Data(data, data + size)))
        return 0;
    auto updater = HCModuleLayoutUpdater::create(6, 2,
        { { 4,
              [](plat::Dictionary& layout, plat::Error*) {
                  layout.erase("Bounds");
                  return true;
              } },
            { 6, [](plat::Dictionary& layout, plat::Error*) { return layout.count("Layouts") != 0; } } });
    (void)HCModuleLayout::createWithContentsOfFile(fuzz.input, false, updater, nullptr);

    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(fuzz.input);
    if (!layout)
        return 0;
    (void)layout->screenArrangementIsAcceptable();
    (void)layout->additionalLayoutInformationDictionary();
    if (plat::Ref<HCModuleLayout> cached = HCModuleLayout::createWithCache(layout->cache()))
        (void)cached->layoutArray();
    // The modules the layout describes are made as far as this process can (plain modules) and
    // written back from their tree.
    const plat::Array modules = layout->layoutArray();
    plat::Ref<HCViewModule> holder = HCViewModule::create();
    holder->configureSubmodules(&modules);
    (void)holder->submoduleLayoutArray();
    auto copy = std::static_pointer_cast<HCModuleLayout>(layout->clone());
    copy->setLayoutArray(plat::Array(copy->layoutArray()));
    if (!copy->writeToFile(fuzz.output))
        return 0;
    plat::Ref<HCModuleLayout> again = HCModuleLayout::createWithContentsOfFile(fuzz.output);
    if (!again || again->bounds() != copy->bounds() || !again->writeToFile(fuzz.again))
        __builtin_trap();
    if (plat::readFileContents(fuzz.output, HCModuleLayout::MaximumFileBytes)
        != plat::readFileContents(fuzz.again, HCModuleLayout::MaximumFileBytes))
        __builtin_trap();
    return 0;
}
