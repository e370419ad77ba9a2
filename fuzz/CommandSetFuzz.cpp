/*
 * Writes each input to one scratch file, loads it as a command set and queries what loads. An
 * input that cannot be written or loaded ends the run early. Character lookups come first and
 * leave the set as read; then the first mapped command is looked up and removed, and the altered
 * set is cloned.
 */
#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per process, rewritten for each input: command sets read only from files.
const std::string& scratchPath()
{
    static const std::string s_path = [] {
        plat::setLogSink([](std::string_view) {});
        char pattern[] = "/tmp/halcyon-commandset-fuzz-XXXXXX";
        // mkstemp fills in the name within the array itself, so the string returned below is the
        // real path; the descriptor is not needed.
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        return std::string(pattern);
    }();
    return s_path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = scratchPath();
    if (!plat::writeFileAtomically(path, plat::Data(data, data + size)))
        return 0;
    auto set = HCCommandSet::create(path);
    if (!set->_loadCommandSetIfNecessary())
        return 0;
    // Every lookup the dispatcher and the editor make must answer without trouble.
    for (char16_t c : { u'a', u'\t', char16_t(25), char16_t(0xF700), char16_t(0xF704), char16_t(0x03) }) {
        (void)set->commandWithCharacter(c, 0x100000);
        (void)set->_commandIdentifiersWithCharacter(c, 0);
        (void)set->isEditableForCharacter(c, 0x120000);
    }
    if (const plat::Dictionary* mappings = set->_mappingDictionary()) {
        for (const auto& [identifier, value] : *mappings) {
            (void)value;
            auto command = HCCommand::create(identifier);
            (void)set->keyEquivalentsForCommandIdentifier(identifier, true);
            (void)set->keyEquivalentForCommand(command);
            // Removal may change the dictionary being walked, so the loop stops after its first
            // entry.
            set->_removeCommand(command, u'a', 0x100000);
            break;
        }
    }
    (void)set->clone();
    return 0;
}
