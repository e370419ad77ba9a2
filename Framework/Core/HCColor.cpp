/*
 * Answers colours by name from the framework bundle's property list, with the platform's red for a
 * name that cannot be found there. A catalogue accessor looks in its own kept slot, then goes
 * through colorWithName and its name cache to colorWithNamePlistPath, which gets the parsed list
 * from readList. System colour accessors pass by these stores and ask the platform on each call,
 * since their answer depends on the current appearance. The name cache and the parsed lists
 * register a reset on first use, so the state reset can empty them.
 */
#include "Framework/Core/HCColor.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCColorCatalogue.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/Appearance.h"

#include <map>
#include <memory>
#include <sys/stat.h>

HC_DEFINE_CLASS(HCColor)

namespace hccore {

// Gives an empty path when there is no framework bundle, which readList takes as no list at all.
std::string catalogueListPath(std::string_view name)
{
    plat::Ref<plat::Bundle> bundle = HCBundle();
    return bundle ? bundle->pathForResource(name, "plist") : std::string();
}

} // namespace hccore

namespace {

using plat::Color;
using plat::Ref;

// Each enumerator is the subscript of that name's slot in kept(), and Index_Count, one past the
// last, sizes the array.
enum : std::size_t { HC_COLOR_NAMES(HC_CATALOGUE_INDEX) Index_Count };

#define HC_COLOR_NAME_TEXT(name) std::string_view(#name),
constexpr auto s_names = std::to_array<std::string_view>({ HC_COLOR_NAMES(HC_COLOR_NAME_TEXT) });
constexpr auto s_systemNames = std::to_array<std::string_view>({ HC_SYSTEM_COLOR_NAMES(HC_COLOR_NAME_TEXT) });
#undef HC_COLOR_NAME_TEXT
// Ties the name table to its expected length: adding or dropping a name stops the build until this
// number is changed with it.
static_assert(s_names.size() == 487 && Index_Count == 487);

hccore::KeptColors<Index_Count>& kept()
{
    static hccore::KeptColors<Index_Count> s_kept;
    return s_kept;
}

// Catalogue lookups run on the main thread (see Platform/Foundation/Threading.h): no lock.
struct Cache {
    // The transparent comparator lets find take a string_view without first building a
    // std::string.
    std::map<std::string, Ref<Color>, std::less<>> colors;
};

Cache& cache()
{
    static Cache s_cache = [] {
        // The initialiser runs once, so the reset is registered once. The lambda calls cache()
        // only when a reset runs, after s_cache exists; calling it during the initialiser would
        // re-enter an unfinished static.
        hccore::addStateReset([] { cache().colors.clear(); });
        return Cache {};
    }();
    return s_cache;
}

// The named platform colour in the look drawing uses now.
Ref<Color> systemColor(std::string_view name)
{
    // Asked anew on each call, so the answer follows a change of appearance; without a current
    // appearance the light look is used.
    Ref<plat::Appearance> appearance = plat::Appearance::current();
    return Color::systemColorNamed(name, appearance ? appearance->look() : plat::ColorLook::Light);
}

// The parsed lists, each with the identity of the file it was read from. Every lookup checks the
// file again, so a changed list is read anew; an unchanged one is not parsed again for each name.
struct ParsedList {
    // Device and inode tell which file it was, size and time whether its content changed. A file
    // replaced by another of equal size is still noticed by its inode.
    dev_t device {};
    ino_t inode {};
    off_t size {};
    timespec modified {};
    // Shared ownership keeps a tree alive for a lookup that is still reading it after the map has
    // dropped or replaced the entry.
    std::shared_ptr<const plat::Value> root;
};

struct ParsedLists {
    std::map<std::string, ParsedList, std::less<>> lists;
};

ParsedLists& parsedLists()
{
    static ParsedLists s_lists = [] {
        hccore::addStateReset([] { parsedLists().lists.clear(); });
        return ParsedLists {};
    }();
    return s_lists;
}

// Null when the file cannot be read as a property list.
std::shared_ptr<const plat::Value> readList(const std::string& path)
{
    struct stat status { };
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return nullptr;
    auto same = [&](const ParsedList& list) {
        return list.device == status.st_dev && list.inode == status.st_ino && list.size == status.st_size
            && list.modified.tv_sec == status.st_mtim.tv_sec && list.modified.tv_nsec == status.st_mtim.tv_nsec;
    };
    ParsedLists& shared = parsedLists();
    if (auto it = shared.lists.find(path); it != shared.lists.end() && same(it->second))
        return it->second.root;
    std::optional<plat::Value> root = plat::PropertyList::readFile(path);
    // A failed read is not remembered, so the next lookup of this path tries the file again.
    if (!root)
        return nullptr;
    auto parsed = std::make_shared<const plat::Value>(std::move(*root));
    // A handful of lists are ever read (the catalogues, a host's own); bound it all the same.
    if (shared.lists.size() >= 16 && !shared.lists.contains(path))
        shared.lists.clear();
    // The stamp was taken before the file was read. If the file changes in between, the stored
    // stamp is already out of date and the next lookup parses again.
    shared.lists.insert_or_assign(
        path, ParsedList { status.st_dev, status.st_ino, status.st_size, status.st_mtim, parsed });
    return parsed;
}

// Scales a list integer to the unit range: 255 gives 1.0, 51 gives 0.2, and 510 would give 2.0.
double component(const plat::Dictionary& entry, std::string_view key)
{
    auto it = entry.find(key);
    return it == entry.end() ? 0.0 : it->second.unsigned32Value() / 255.0;
}

} // namespace

Ref<Color> HCColor::colorWithName(std::string_view name)
{
    Cache& shared = cache();
    if (auto it = shared.colors.find(name); it != shared.colors.end())
        return it->second;
    // The bundle is asked for the path only on a cache miss, so a cached name costs no file check.
    Ref<Color> color = colorWithNamePlistPath(name, hccore::catalogueListPath("HCColor"));
    return shared.colors.try_emplace(std::string(name), color).first->second;
}

Ref<Color> HCColor::colorWithNamePlistPath(std::string_view name, const std::string& plistPath)
{
    // The pointers found below lead into this tree, so root has to stay in scope until the
    // components have been read.
    std::shared_ptr<const plat::Value> root = readList(plistPath);
    const plat::Value* value = root ? root->find(name) : nullptr;
    // An entry that is no dictionary is as good as none: it shows red too.
    const plat::Dictionary* entry = value ? value->dictionaryIf() : nullptr;
    if (!entry)
        return Color::systemColorNamed("redColor");
    // Alpha is already a fraction and is not divided by 255 as the other three are: 0.5 in the
    // list stays 0.5.
    double alpha = 0.0;
    if (auto it = entry->find("alpha"); it != entry->end())
        alpha = it->second.doubleValue();
    return sRGBColorWithRed(component(*entry, "red"), component(*entry, "green"), component(*entry, "blue"), alpha);
}

Ref<Color> HCColor::sRGBColorWithRed(double red, double green, double blue, double alpha)
{
    return Color::create(plat::ColorSpace::sRGB(), { red, green, blue }, alpha);
}

Ref<Color> HCColor::genericGamma22GrayWithWhite(double white, double alpha)
{
    return Color::create(plat::ColorSpace::grayGamma22(), { white }, alpha);
}

// The span views an array with static storage, so a caller may keep it.
std::span<const std::string_view> HCColor::catalogueNames()
{
    return s_names;
}

std::span<const std::string_view> HCColor::systemColorNames()
{
    return s_systemNames;
}

// Pastes the name into both the slot index and the lookup text. The slot is filled through
// colorWithName, so a first call also leaves the colour in the name cache.
#define HC_COLOR_DEFINE_ACCESSOR(name)                                                                                 \
    Ref<Color> HCColor::name()                                                                                         \
    {                                                                                                                  \
        return kept()[Index_##name].get([] { return HCColor::colorWithName(#name); });                                 \
    }
HC_COLOR_NAMES(HC_COLOR_DEFINE_ACCESSOR)
#undef HC_COLOR_DEFINE_ACCESSOR

#define HC_COLOR_DEFINE_SYSTEM_ACCESSOR(name)                                                                          \
    Ref<Color> HCColor::name()                                                                                         \
    {                                                                                                                  \
        return systemColor(#name);                                                                                     \
    }
HC_SYSTEM_COLOR_NAMES(HC_COLOR_DEFINE_SYSTEM_ACCESSOR)
#undef HC_COLOR_DEFINE_SYSTEM_ACCESSOR

std::vector<Ref<Color>> HCColor::controlAlternatingRowBackgroundColors()
{
    Ref<plat::Appearance> appearance = plat::Appearance::current();
    return Color::controlAlternatingRowBackgroundColors(appearance ? appearance->look() : plat::ColorLook::Light);
}

Ref<Color> createCGColorRef(const Ref<Color>& color)
{
    return color;
}
