/*
 * Checks the command line, points the platform layer at a host bundle, and runs one command
 * against the shared commands controller. Names and argument counts are checked before any bundle
 * is loaded, so a usage error changes no process-wide state. The main bundle, the optional
 * Application Support folder and the class registration are all set before the shared controller
 * is first asked for, and that order has to stay. The listing commands only read the controller,
 * while import changes it and export writes a copy of one set. Results and complaints go to
 * separate streams, and the exit status carries the outcome.
 */
#include "CommandsTool.h"

#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsClasses.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/Graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace {

// Kept apart from 1, which means a well-formed call failed, so a script can tell the two cases
// apart.
constexpr int UsageError = 64;

const char* const Usage = "usage: hc-commands [--bundle FOLDER] [--support FOLDER] "
                          "commands | groups | sets | keymap [SET] | import FILE... | export SET FILE\n";

// How many arguments each command takes.
struct Shape {
    std::string_view command;
    std::size_t least;
    std::size_t most;
};

// Both bounds are inclusive, and SIZE_MAX leaves import open-ended. The dispatch in
// runCommandsTool relies on this table: its last branch takes whatever is left to be export and
// reads rest[0] and rest[1] without a check, so a new row needs its own branch there.
constexpr Shape shapes[] = {
    { "commands", 0, 0 },
    { "groups", 0, 0 },
    { "sets", 0, 0 },
    { "keymap", 0, 1 },
    { "import", 1, SIZE_MAX },
    { "export", 2, 2 },
};

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : std::string(separator)) + part;
    return text;
}

std::string actionText(plat::Selector action, std::int64_t tag)
{
    // A null selector prints as "none" and its tag is dropped. The cast matches %ld, because
    // std::int64_t is not long on every platform.
    return action ? plat::format("%@ tag %ld", action.name(), static_cast<long>(tag)) : std::string("none");
}

std::string colorText(const plat::Ref<plat::Color>& color)
{
    if (!color)
        return "no colour";
    // Rounds to the nearest step instead of truncating: a component of 0.5 gives 127.5, which
    // becomes 128 and prints as 80.
    auto byte = [](double component) { return static_cast<int>(std::lround(component * 255)); };
    return plat::format("#%02X%02X%02X at %@", byte(color->redComponent()), byte(color->greenComponent()),
        byte(color->blueComponent()), plat::formatReal(color->alphaComponent()));
}

void printCommands(const HCCommandsController& registry, std::ostream& out)
{
    for (const plat::Ref<HCCommand>& command : registry.commands()) {
        out << command->identifier() << " \"" << command->name() << "\": down "
            << actionText(command->downSelector(), command->downTag())
            << (command->downRepeats() ? ", repeats" : ", once") << "; up "
            << actionText(command->upSelector(), command->upTag());
        if (!command->groupIdentifiers().empty())
            out << "; groups " << join(command->groupIdentifiers(), ", ");
        out << "\n";
    }
}

void printGroups(const HCCommandsController& registry, std::ostream& out)
{
    for (const std::string& identifier : registry.groupIdentifiers()) {
        plat::Ref<HCCommandGroup> group = registry._groupWithIdentifier(identifier);
        out << identifier << " \"" << group->name() << "\" (" << colorText(group->color())
            << "): " << join(group->commandIdentifiers(), ", ") << "\n";
    }
}

void printSets(const HCCommandsController& registry, std::ostream& out)
{
    // Fetched once and compared by reference below, so the mark goes to the active object itself
    // and not to a set that merely shares its name.
    plat::Ref<HCCommandSet> active = registry._activeCommandSet();
    out << "host sets:\n";
    for (const plat::Ref<HCCommandSet>& set : registry._appCommandSets()) {
        out << "  " << set->displayName();
        // The cast gives null for a plain set, which then prints without the bracketed list.
        if (auto localized = plat::objectCast<HCLocalizedCommandSet>(set)) {
            std::vector<std::string> localizations;
            for (const auto& [name, path] : localized->_localizationPaths())
                localizations.push_back(name == localized->currentLocalization() ? name + " (in use)" : name);
            out << " [" << join(localizations, ", ") << "]";
        }
        out << (set == active ? "  *active*" : "") << "\n";
    }
    out << "user sets:\n";
    for (const plat::Ref<HCCommandSet>& set : registry._userCommandSets())
        out << "  " << set->name() << (set == active ? "  *active*" : "") << "  " << set->path() << "\n";
}

int printKeyMap(const HCCommandsController& registry, const std::string& name, std::ostream& out, std::ostream& err)
{
    // An empty name stands for a missing SET argument, so the active set is shown.
    plat::Ref<HCCommandSet> set = name.empty() ? registry._activeCommandSet() : registry._commandSetWithName(name);
    if (!set) {
        err << (name.empty() ? std::string("there is no active command set\n")
                             : "there is no command set named \"" + name + "\"\n");
        return 1;
    }
    // Null means the set could not be read and is an error; an empty dictionary is not, and prints
    // the heading alone.
    const plat::Dictionary* mappings = set->_mappingDictionary();
    if (!mappings) {
        err << "the command set \"" << set->name() << "\" could not be read\n";
        return 1;
    }
    out << set->displayName() << " (" << set->path() << "):\n";
    for (const auto& [identifier, value] : *mappings) {
        // A command with two shortcuts gets two lines, and one with none gets no line. Identifiers
        // that the set maps but the controller does not know are still listed, with a mark.
        for (const std::string& text : set->keyEquivalentsForCommandIdentifier(identifier, false))
            out << "  " << text << "  " << identifier
                << (registry.commandWithIdentifier(identifier) ? "" : " (unknown)") << "\n";
    }
    return 0;
}

int importFiles(
    HCCommandsController& registry, const std::vector<std::string>& files, std::ostream& out, std::ostream& err)
{
    int status = 0;
    for (const std::string& file : files) {
        std::string added;
        // The import call answers only whether it worked, so the name the set ended up with is
        // picked up from the notification. The handler writes to `added` by reference; `token` is
        // declared after it and so is destroyed first on each pass.
        plat::ObserverToken token = plat::NotificationCenter::defaultCenter()->addObserver(
            HCCommandSetWasAddedNotification, nullptr, [&](const plat::Notification& notice) {
                if (auto set = plat::objectCast<HCCommandSet>(notice.object()))
                    added = set->name();
            });
        if (registry._importCommandSetAtPath(file)) {
            out << "imported " << file << " as \"" << added << "\"\n";
        } else {
            // A failed file does not stop the loop. The later files are still tried, and the
            // status stays 1 even if they succeed.
            err << "could not import " << file << "\n";
            status = 1;
        }
    }
    return status;
}

int exportSet(const HCCommandsController& registry, const std::string& name, const std::string& file, std::ostream& out,
    std::ostream& err)
{
    plat::Ref<HCCommandSet> set = registry._commandSetWithName(name);
    if (!set) {
        err << "there is no command set named \"" << name << "\"\n";
        return 1;
    }
    // The export writes a copy, so the set keeps its own path and unsaved state.
    plat::Ref<HCCommandSet> copy = plat::objectCast<HCCommandSet>(set->clone());
    plat::Error error;
    if (!copy->writeToFile(file, &error)) {
        err << "could not export \"" << name << "\": " << error.localizedDescription() << "\n";
        return 1;
    }
    out << "exported \"" << name << "\" to " << file << "\n";
    return 0;
}

} // namespace

int runCommandsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::string bundleFolder = std::filesystem::current_path().string();
    std::string support;
    std::size_t next = 0;
    // Options are read in pairs, and `next + 1` makes sure the value exists. With "--bundle",
    // "/a", "sets", `next` goes from 0 to 2 and "sets" becomes the command. A lone trailing
    // "--bundle" ends the loop and is then refused as an unknown command. If an option is
    // repeated, the last value wins.
    for (; next + 1 < arguments.size() && arguments[next].starts_with("--"); next += 2) {
        if (arguments[next] == "--bundle") {
            bundleFolder = arguments[next + 1];
        } else if (arguments[next] == "--support") {
            support = arguments[next + 1];
        } else {
            err << Usage;
            return UsageError;
        }
    }
    // Reached with no arguments at all, or with options and no command after them.
    if (next >= arguments.size()) {
        err << Usage;
        return UsageError;
    }
    const std::string command = arguments[next];
    const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end());
    const auto shape = std::find_if(
        std::begin(shapes), std::end(shapes), [&](const Shape& entry) { return entry.command == command; });
    // The comparison with the end comes first, since `shape` may not be dereferenced for an
    // unknown command.
    const bool fits = shape != std::end(shapes) && rest.size() >= shape->least && rest.size() <= shape->most;
    if (!fits) {
        err << Usage;
        return UsageError;
    }

    plat::Ref<plat::Bundle> bundle = plat::Bundle::bundleWithPath(bundleFolder);
    if (!bundle) {
        err << "there is no bundle at " << bundleFolder << "\n";
        return 1;
    }
    // Nothing here puts these settings back on return, so a later call in the same process starts
    // from them.
    plat::Bundle::setMainBundle(bundle);
    if (!support.empty())
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, support);
    registerCommandsClasses();
    plat::Ref<HCCommandsController> registry = HCCommandsController::sharedController();
    if (!registry) {
        err << "the bundle at " << bundleFolder << " holds no command list (NSQorCommands.plist)\n";
        return 1;
    }
    // The three listings fall through to status 0, while the other commands return their own.
    if (command == "commands")
        printCommands(*registry, out);
    else if (command == "groups")
        printGroups(*registry, out);
    else if (command == "sets")
        printSets(*registry, out);
    else if (command == "keymap")
        return printKeyMap(*registry, rest.empty() ? std::string() : rest[0], out, err);
    else if (command == "import")
        return importFiles(*registry, rest, out, err);
    else
        return exportSet(*registry, rest[0], rest[1], out, err);
    return 0;
}
