// Key-equivalent dispatch through the command registry: from a key-down event to the command's
// action sent and its menu title flashed, in hosts of 500 and 5,000 commands shown in 20 menus.
// The goal is under 2 microseconds per key event, whatever the number of commands.
#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandsClasses.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/KeyboardKeyCodes.h"
#include "Platform/UI/Menu.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int MenuCount = 20;

// The target every command's action reaches.
class BenchTarget : public plat::Responder {
    PLAT_OBJECT(BenchTarget, plat::Responder)
public:
    static plat::Ref<BenchTarget> create() { return plat::makeObject<BenchTarget>(); }
    std::uint64_t performed = 0;

protected:
    BenchTarget()
    {
        staticClass().initializeOnce([] {
            staticClass().addAction(
                plat::Selector("benchAction:"), [](plat::Object& receiver, const plat::Ref<plat::Object>&) {
                    ++static_cast<BenchTarget&>(receiver).performed;
                    return plat::Ref<plat::Object>();
                });
        });
    }
};
PLAT_DEFINE_CLASS(BenchTarget)

// A host of `count` commands, each with its own shortcut, and a main menu of 20 menus showing them.
struct BenchHost {
    std::filesystem::path folder;
    plat::Ref<HCCommandsController> registry;
    plat::Ref<BenchTarget> target;

    explicit BenchHost(int count)
    {
        folder = std::filesystem::temp_directory_path() / ("halcyon-key-dispatch-" + std::to_string(count));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, (folder / "support").string());
        plat::Dictionary commands;
        plat::Dictionary shortcuts;
        for (int i = 0; i < count; ++i) {
            const std::string identifier = "Command" + std::to_string(i);
            commands[identifier] = plat::Dictionary { { "downSelector", "benchAction:" }, { "downTag", i } };
            // Letters with each of 16 modifier combinations first, then characters no key gives.
            const char16_t character
                = i < 26 * 16 ? static_cast<char16_t>(u'a' + i % 26) : static_cast<char16_t>(0x4E00 + i);
            const plat::ModifierFlags mask = i < 26 * 16 ? plat::ModifierFlags(i / 26) << 17 : 0;
            shortcuts[identifier] = plat::Dictionary { { "character", plat::fromUTF16(std::u16string(1, character)) },
                { "modifierMask", mask } };
        }
        write("Info.plist",
            plat::Dictionary { { "CFBundleIdentifier", "org.halcyon.bench-host" },
                { "CFBundleExecutable", "BenchHost" }, { "HCDefaultCommandSet", "Bench" } });
        write("NSQorCommands.plist", commands);
        write("Bench.commandset", shortcuts);
        plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(folder.string()));

        plat::Ref<plat::Menu> main = plat::Menu::create("Main");
        std::vector<plat::Ref<plat::Menu>> menus;
        for (int m = 0; m < MenuCount; ++m) {
            plat::Ref<plat::MenuItem> holder = plat::MenuItem::create("Menu " + std::to_string(m));
            menus.push_back(plat::Menu::create(holder->title()));
            holder->setSubmenu(menus.back());
            main->addItem(holder);
        }
        for (int i = 0; i < count; ++i) {
            plat::Ref<plat::MenuItem> item
                = plat::MenuItem::create("Command " + std::to_string(i), plat::Selector("benchAction:"));
            item->setTag(i);
            menus[static_cast<std::size_t>(i % MenuCount)]->addItem(item);
        }
        plat::Ref<plat::Application> app = plat::Application::shared();
        app->setMainMenu(main);
        target = BenchTarget::create();
        app->setDelegate(target);
        registerCommandsClasses();
        registry = HCCommandsController::sharedController();
        registry->_scanMainMenus();
    }
    ~BenchHost()
    {
        registry = nullptr;
        hccore::resetStateForTesting();
        plat::Application::shared()->setMainMenu(nullptr);
        std::filesystem::remove_all(folder);
    }
    void write(const std::string& name, const plat::Dictionary& contents) const
    {
        if (!plat::PropertyList::writeFile(
                (folder / name).string(), plat::Value(contents), plat::PropertyList::Format::Binary))
            std::abort();
    }
};

void BM_KeyEquivalentDispatch(benchmark::State& state)
{
    plat::Keyboard::setCurrentInputSource("us");
    BenchHost host(static_cast<int>(state.range(0)));
    // Command-S: the letter with the command modifier, a command the host maps and a menu shows.
    plat::Ref<plat::Event> event = plat::Event::keyEvent(plat::EventType::KeyDown, {}, plat::ModifierFlag::Command, 0,
        0, "s", "s", plat::KeyRepeat::No, plat::KeyCode::S);
    for (auto _ : state)
        benchmark::DoNotOptimize(host.registry->_handleKeyEquivalent(*event));
    if (host.target->performed != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the key did not reach its command");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyEquivalentDispatch)->Arg(500)->Arg(5000);

} // namespace

int main(int argc, char** argv)
{
    // The registry stores the active set in the user defaults: they go to a scratch folder.
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "halcyon-key-dispatch-config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(config);
    return 0;
}
