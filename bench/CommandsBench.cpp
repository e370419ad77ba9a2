/*
 * Times two keyboard translations over key codes 0 to 127 under a French input source, and
 * look-ups in a generated command set. The set goes through a temporary property list file, which
 * is written and loaded before the timed loop starts.
 */
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCKeyMap.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/Keyboard.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The on-screen keyboard asks for every key's character and title on each modifier change.
void BM_CharacterForEveryKeyCode(benchmark::State& state)
{
    plat::Keyboard::setCurrentInputSource("fr");
    for (auto _ : state) {
        for (std::uint16_t keyCode = 0; keyCode < 128; ++keyCode)
            benchmark::DoNotOptimize(_characterForKeyCodeUsingKeyboardID(keyCode, 0));
    }
    // Counts each key as an item, so the reported rate is per key and not per sweep of 128.
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_CharacterForEveryKeyCode);

void BM_KeyEquivalentForEveryKeyCode(benchmark::State& state)
{
    plat::Keyboard::setCurrentInputSource("fr");
    for (auto _ : state) {
        for (std::uint16_t keyCode = 0; keyCode < 128; ++keyCode)
            benchmark::DoNotOptimize(_keyEquivalentForKeyCodeUsingKeyboardID(keyCode, 0x100000, 41, false, false));
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_KeyEquivalentForEveryKeyCode);

// Key dispatch: one look-up per key press in a set of a thousand commands.
void BM_CommandSetLookup(benchmark::State& state)
{
    plat::Dictionary root;
    for (int i = 0; i < 1000; ++i) {
        char16_t character = static_cast<char16_t>(u'a' + i % 26);
        // The letter changes with every command and the mask after every 26, so command 27 is "b"
        // with mask 1 << 17. There are 26 * 16 = 416 distinct pairs; command 416 repeats the pair
        // of command 0.
        plat::ModifierFlags mask = plat::ModifierFlags(i / 26 % 16) << 17;
        root["Command" + std::to_string(i)]
            = plat::Dictionary { { "character", std::string(1, char(character)) }, { "modifierMask", mask } };
    }
    std::string path = (std::filesystem::temp_directory_path() / "halcyon-bench.commandset").string();
    if (!plat::PropertyList::writeFile(path, plat::Value(root), plat::PropertyList::Format::Binary)) {
        state.SkipWithError("cannot write the command set");
        return;
    }
    auto set = HCCommandSet::create(path);
    // Loaded here so that the first timed look-up does not pay for reading the file.
    set->_loadCommandSetIfNecessary();
    std::size_t i = 0;
    for (auto _ : state) {
        char16_t character = static_cast<char16_t>(u'a' + i % 26);
        // With no registry installed the entry is found and no command is made from it.
        benchmark::DoNotOptimize(set->commandWithCharacter(character, plat::ModifierFlags(i % 16) << 17));
        // Letter and mask advance together, giving 208 different pairs, all present in the set.
        benchmark::DoNotOptimize(set->isEditableForCharacter(character, 0x100000));
        ++i;
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_CommandSetLookup);

} // namespace

BENCHMARK_MAIN();
