/*
 * Turns a command line into one of three commands and runs it over the layout files, each file by
 * itself: a file that fails sets the exit status to 1 and the next one is still tried. A command
 * first installs the tool's layout manager, and `check` a headless display too, because layouts
 * are read, measured and written against these shared objects; both are put back when the command
 * returns. The manager's version is what layouts are stamped with, so `migrate` sets it once
 * before reading and `roundtrip` sets it anew for each file. Usage errors are found before a
 * layout file is opened.
 */
#include "LayoutTool.h"

#include "LayoutModuleTree.h"

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Path.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

// EX_USAGE of sysexits.h, apart from 1 so that a script can tell a wrong command line from a file
// that did not pass.
constexpr int usageStatus = 64;

using layouttool::ScopedToolManager;

// Installs a headless display with `count` screens side by side while the check runs.
class ScopedScreens {
public:
    explicit ScopedScreens(std::size_t count)
    {
        auto display = plat::HeadlessDisplay::create();
        std::vector<plat::ScreenConfiguration> screens;
        for (std::size_t i = 0; i < count; ++i) {
            plat::ScreenConfiguration screen = plat::HeadlessDisplay::defaultScreen();
            // Screen i starts i full screen widths to the right. The visible frame moves by the
            // width of the whole frame, not by its own, so it keeps its place within its screen.
            // With a default screen 1000 wide at x 0, three screens start at 0, 1000 and 2000.
            screen.frame.origin.x += static_cast<double>(i) * screen.frame.size.width;
            screen.visibleFrame.origin.x += static_cast<double>(i) * screen.frame.size.width;
            screen.name = "Screen " + std::to_string(i + 1);
            screens.push_back(screen);
        }
        display->setScreens(std::move(screens));
        // The server that was shared before is held here until the destructor puts it back;
        // copying is deleted so that this happens once.
        m_previous = plat::WindowServer::setShared(display);
    }
    ~ScopedScreens() { plat::WindowServer::setShared(std::move(m_previous)); }
    ScopedScreens(const ScopedScreens&) = delete;
    ScopedScreens& operator=(const ScopedScreens&) = delete;

private:
    std::shared_ptr<plat::WindowServer> m_previous;
};

// Accepts plain decimal digits and nothing else. `from_chars` takes no sign or leading space for
// an unsigned type and reports overflow instead of wrapping, and the test of `end` refuses
// trailing text: "12" gives 12, while "", "+3", "-1" and "12a" give nullopt.
std::optional<std::uint64_t> parseCount(std::string_view text)
{
    std::uint64_t value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string categoryName(std::int64_t category)
{
    switch (category) {
    case HCModuleLayoutCategoryUser:
        return "user (0)";
    case HCModuleLayoutCategoryShared:
        return "shared (1)";
    case HCModuleLayoutCategoryFactory:
        return "factory (2)";
    default:
        return "unknown (" + std::to_string(category) + ")";
    }
}

// Null when the file cannot be read; the complaint is already written by then, so the caller only
// has to count the failure. With an updater, the migration happens during this read.
plat::Ref<HCModuleLayout> readLayout(
    const std::string& path, const plat::Ref<HCModuleLayoutUpdater>& updater, std::ostream& err)
{
    plat::Error error;
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(path, updater, &error);
    if (!layout) {
        err << path << ": cannot be read: " << error.localizedDescription();
        if (std::string reason = error.localizedFailureReason(); !reason.empty())
            err << " " << reason;
        err << "\n";
    }
    return layout;
}

// Reads each file and hands the layouts that read to `use`; answers 1 when a file could not be
// read or `use` answered false, else 0.
int forEachLayout(const std::vector<std::string>& files, const plat::Ref<HCModuleLayoutUpdater>& updater,
    std::ostream& err, const std::function<bool(const std::string& path, HCModuleLayout& layout)>& use)
{
    int status = 0;
    for (const std::string& path : files) {
        plat::Ref<HCModuleLayout> layout = readLayout(path, updater, err);
        // `use` is not reached for a null layout. The status is only ever raised, so a later file
        // that passes does not hide an earlier failure.
        if (!layout || !use(path, *layout))
            status = 1;
    }
    return status;
}

// A report, not a test: a layout that does not fit on the screens is described as such and still
// counts as passed. Only a file that cannot be read makes the status 1.
int check(const std::vector<std::string>& files, std::size_t screenCount, std::ostream& out, std::ostream& err)
{
    ScopedToolManager manager;
    ScopedScreens screens(screenCount);
    return forEachLayout(files, nullptr, err, [&](const std::string& path, HCModuleLayout& layout) {
        // The bounds of the windows the file describes, worked out on a copy.
        auto copy = std::static_pointer_cast<HCModuleLayout>(layout.clone());
        // Done on the clone so that `layout` still has its stored bounds for the "bounds" line
        // below.
        copy->setLayoutArray(plat::Array(copy->layoutArray()));
        // Asked while the headless screens are installed, so the answer is about `screenCount`
        // screens and not about the displays of this machine.
        const bool fits = layout.screenArrangementIsAcceptable();
        out << path << "\n"
            << "  display name: " << layout.displayName()->stringValue() << "\n"
            << "  identifier: " << layout.identifier().uuidString() << "\n"
            << "  category: " << categoryName(layout.category()) << "\n"
            << "  version: " << layout.appLayoutVersion() << "\n"
            << "  auto layout: " << (layout.autoLayout() ? "YES" : "NO") << "\n"
            << "  bounds: " << plat::stringFromRect(layout.bounds()) << "\n"
            << "  window bounds: " << plat::stringFromRect(copy->bounds()) << "\n"
            << "  screens: " << (fits ? "fits on " : "does not fit on ") << screenCount
            << (screenCount == 1 ? " screen" : " screens") << "\n";
        return true;
    });
}

// Expects `oldest` <= `current`, which runLayoutTool has checked. With 3 and 7, a file of version
// 5 is brought to 7 while it is read and then written over itself.
int migrate(const std::vector<std::string>& files, std::uint64_t oldest, std::uint64_t current, std::ostream& out,
    std::ostream& err)
{
    ScopedToolManager manager;
    manager->version = current;
    // The tool knows no host's migrations: its one step changes nothing, so a migration checks
    // the version and stamps the current one.
    HCModuleLayoutUpdater::Updates steps;
    steps[current] = [](plat::Dictionary&, plat::Error*) { return true; };
    auto updater = HCModuleLayoutUpdater::create(current, oldest, std::move(steps));
    return forEachLayout(files, updater, err, [&](const std::string& path, HCModuleLayout& layout) {
        // The updater has finished by now. A layout it had no work on is not written, so a file
        // that is already current stays as it is on disk.
        if (!layout.wasUpdatedOnInit()) {
            out << path << ": already at version " << current << "\n";
            return true;
        }
        plat::Error error;
        if (!layout.writeToFile(path, &error)) {
            err << path << ": cannot be written: " << error.localizedDescription() << "\n";
            return false;
        }
        out << path << ": updated to version " << current << "; the previous file is kept as " << path << ".bak\n";
        return true;
    });
}

// The first line on which two texts differ, counting from 1.
std::size_t firstDifferingLine(std::string_view a, std::string_view b)
{
    // Counts the newlines in the common beginning. "a\nb" and "a\nc" part after one newline, which
    // gives 2. When one text is the beginning of the other, the answer is the line on which the
    // shorter one ends.
    std::size_t line = 1;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        if (a[i] == '\n')
            ++line;
    }
    return line;
}

// An empty `folder` asks for a temporary one, made here and removed at the end. The status is 1 as
// soon as one file comes back with other bytes.
int roundtrip(const std::vector<std::string>& files, std::string folder, std::ostream& out, std::ostream& err)
{
    ScopedToolManager manager;
    plat::Ref<plat::FileManager> fileManager = plat::FileManager::defaultManager();
    std::string scratch;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // `mkdtemp` needs the six X's at the end and overwrites them in place, so the string must
        // be writable and holds the real folder name afterwards. An unset or empty TMPDIR means
        // /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hc-layout-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            err << "hc-layout: cannot make a temporary folder\n";
            return 1;
        }
        // `scratch` stays empty when the caller named a folder, and that decides the removal
        // below: only a folder made here is deleted.
        scratch = folder = pattern;
    }
    const int status = forEachLayout(files, nullptr, err, [&](const std::string& path, HCModuleLayout& layout) {
        // The file keeps the version it was written for.
        manager->version = layout.appLayoutVersion();
        // Only the last path component is kept, so a/x and b/x share one output path. Each file is
        // compared before the next is written.
        const std::string written = plat::stringByAppendingPathComponent(folder, plat::lastPathComponent(path));
        // Writing onto the source would replace the bytes that the result is to be compared with.
        if (plat::stringByStandardizingPath(written) == plat::stringByStandardizingPath(path)) {
            err << path << ": the output folder holds the file itself\n";
            return false;
        }
        std::optional<plat::Data> before = plat::readFileContents(path, HCModuleLayout::MaximumFileBytes);
        // Where the modules can be made here, the layout is written from the module tree read
        // from it, as the layout manager writes the workspace it applied.
        const plat::Array modules = layout.layoutArray();
        // When the modules cannot be made here, the layout is written from the data as it was
        // read. The result line names the module tree only when it was used.
        const bool throughModules = layouttool::canBuildModuleTree(modules);
        if (throughModules)
            layout.setLayoutArray(layouttool::buildModuleTree(modules)->submoduleLayoutArray());
        const std::string how = throughModules ? " through the module tree" : "";
        plat::Error error;
        if (!layout.writeToFile(written, &error)) {
            err << path << ": cannot be written: " << error.localizedDescription() << "\n";
            return false;
        }
        std::optional<plat::Data> after = plat::readFileContents(written, HCModuleLayout::MaximumFileBytes);
        // Both reads must have succeeded, or two failed ones would compare equal and pass as
        // unchanged.
        if (before && after && *before == *after) {
            out << path << ": unchanged" << how << "\n";
            return true;
        }
        const std::string_view a(
            before ? reinterpret_cast<const char*>(before->data()) : "", before ? before->size() : 0);
        const std::string_view b(after ? reinterpret_cast<const char*>(after->data()) : "", after ? after->size() : 0);
        out << path << ": differs from line " << firstDifferingLine(a, b) << how << "\n";
        return false;
    });
    // A temporary folder that cannot be removed does not change the result of the comparison.
    if (!scratch.empty())
        (void)fileManager->removeItemAtPath(scratch);
    return status;
}

int usage(std::ostream& err)
{
    err << "usage: hc-layout check [--screens N] FILE...\n"
           "       hc-layout migrate --oldest N --current M FILE...\n"
           "       hc-layout roundtrip [--output FOLDER] FILE...\n";
    return usageStatus;
}

} // namespace

int runLayoutTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.empty())
        return usage(err);
    const std::string& command = arguments[0];
    std::vector<std::string> files;
    std::optional<std::uint64_t> screens, oldest, current;
    std::string output;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // `count` is where the number of this option goes, or null when the argument is no numeric
        // option of the given command: `check --oldest 3` ends in usage. So does an option that
        // comes last without a value, since it begins with '-' and cannot pass as a file.
        std::optional<std::uint64_t>* count = argument == "--screens" && command == "check" ? &screens
            : argument == "--oldest" && command == "migrate"                                ? &oldest
            : argument == "--current" && command == "migrate"                               ? &current
                                                                                            : nullptr;
        const bool hasValue = i + 1 < arguments.size();
        if (count && hasValue) {
            *count = parseCount(arguments[++i]);
            if (!*count)
                return usage(err);
        } else if (argument == "--output" && command == "roundtrip" && hasValue) {
            // The next argument is taken whatever it looks like, a leading '-' included. When an
            // option is repeated, the last value counts.
            output = arguments[++i];
        } else if (!argument.empty() && argument[0] != '-') {
            files.push_back(argument);
        } else {
            return usage(err);
        }
    }
    if (files.empty())
        return usage(err);
    if (command == "check") {
        const std::size_t count = screens.value_or(1);
        if (count < 1 || count > 16)
            return usage(err);
        return check(files, count, out, err);
    }
    if (command == "migrate") {
        // Both versions are required, and equal ones are allowed.
        if (!oldest || !current || *oldest > *current)
            return usage(err);
        return migrate(files, *oldest, *current, out, err);
    }
    if (command == "roundtrip") {
        // Made before a layout is read, so a folder that cannot be made ends the command at once.
        // Without --output the name stays empty, which has roundtrip make its own folder.
        if (!output.empty()
            && !plat::FileManager::defaultManager()->createDirectoryAtPath(
                output, plat::IntermediateDirectories::Create)) {
            err << "hc-layout: cannot make the folder " << output << "\n";
            return 1;
        }
        return roundtrip(files, output, out, err);
    }
    // Reached by an unknown command, which the loop above lets through as long as only file names
    // follow it.
    return usage(err);
}
