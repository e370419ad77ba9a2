#pragma once

#include "Framework/Tessera/HCModuleLayoutDisplayName.h"
#include "Framework/Tessera/HCModuleLayoutKeys.h"
#include "Framework/Tessera/HCModuleLayoutUpdater.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {
class Bundle;
}

/// Where a layout lives; only user layouts are written or deleted.
enum HCModuleLayoutCategory : std::int64_t {
    HCModuleLayoutCategoryUser = 0,
    HCModuleLayoutCategoryShared = 1,
    HCModuleLayoutCategoryFactory = 2,
};

/// One saved workspace: a named, identified XML property-list file whose root dictionary holds
/// the top-level module dictionaries ("Layouts") and a few state keys. Keys the layout does not
/// know stay in its dictionary and are written back unchanged. File data is checked before use:
/// a value of the wrong type is logged and counts as absent; files over `MaximumFileBytes` and
/// module trees deeper than `MaximumModuleDepth` are refused or cut there. Edits are reported to
/// the layout manager (`HCModuleLayoutManaging`), which owns the loaded layouts and decides when
/// they are written; the layout writes only when `writeToFile` is called.
class HCModuleLayout : public plat::Object {
    PLAT_OBJECT(HCModuleLayout, plat::Object)
public:
    /// Layout files larger than this are refused unread; real ones are a few hundred kilobytes.
    static constexpr std::uint64_t MaximumFileBytes = 16ull << 20;
    /// Module dictionaries nested deeper than this (a top-level module is at depth 1) are not
    /// looked into.
    static constexpr int MaximumModuleDepth = 64;

    /// A new, empty user layout with a copy of the name and a new random identifier.
    static plat::Ref<HCModuleLayout> create(const HCModuleLayoutDisplayName& displayName);

    /// Reads a layout file; the layout is named after the file (its last path component less the
    /// extension), not after its "Display Name" entry. With an updater the root dictionary is
    /// migrated first, and a refused migration gives no layout. With `deferLoading` nothing is
    /// reported to the manager. None when the file cannot be read, is not a property list whose
    /// root is a dictionary, or its name gives no display name; `error` then says why.
    static plat::Ref<HCModuleLayout> createWithContentsOfFile(const std::string& path, bool deferLoading,
        const plat::Ref<HCModuleLayoutUpdater>& updater, plat::Error* error);
    static plat::Ref<HCModuleLayout> createWithContentsOfFile(const std::string& path)
    {
        return createWithContentsOfFile(path, true, nullptr, nullptr);
    }
    static plat::Ref<HCModuleLayout> createWithContentsOfFile(const std::string& path, bool deferLoading)
    {
        return createWithContentsOfFile(path, deferLoading, nullptr, nullptr);
    }
    static plat::Ref<HCModuleLayout> createWithContentsOfFile(
        const std::string& path, const plat::Ref<HCModuleLayoutUpdater>& updater, plat::Error* error)
    {
        return createWithContentsOfFile(path, true, updater, error);
    }

    /// A layout from its cache form, named after the cache's "Display Name" (none when that is not
    /// a non-empty text). Its module dictionaries are read from the manager's path for it on
    /// first use of `dictionary`.
    static plat::Ref<HCModuleLayout> createWithCache(const plat::Dictionary& cache);
    /// The state keys alone, as `writeStateToDictionary` writes them.
    plat::Dictionary cache() const;

    /// The sublayout file of `bundle` named `name`: the first file below the bundle's "Sublayouts"
    /// resource folder, subfolders included, whose relative path in precomposed form, less its
    /// extension ("moduleLayout" or `customLayoutExtension`), equals the name. Read at once; the
    /// layout keeps that relative path as its `sublayoutName`. None when nothing matches or the
    /// match cannot be read.
    static plat::Ref<HCModuleLayout> sublayoutInBundle(
        const plat::Bundle& bundle, std::string_view name, std::string_view customLayoutExtension);

    /// A layout of the same class with the same name, identifier, version, flags, source, bounds
    /// and a copy of `dictionary` (state keys included).
    plat::Ref<plat::Object> clone() const override;

    /// The root dictionary with the current state keys written into it. A layout made from a
    /// file or a cache without a dictionary reads it from the manager's path for it (an empty one
    /// when that file cannot be read); a new layout starts empty.
    const plat::Dictionary& dictionary();
    /// Adopts a whole root dictionary, reads its state keys and reports the change.
    void setDictionary(plat::Dictionary dictionary);

    /// The top-level module dictionaries; empty when "Layouts" is absent or not an array.
    const plat::Array& layoutArray();
    /// Stores the module dictionaries, recomputes the bounds from the windows among them and
    /// reports the change.
    void setLayoutArray(plat::Array layoutArray);
    /// The host's data stored with the layout; none when absent or not a dictionary.
    std::optional<plat::Dictionary> additionalLayoutInformationDictionary();
    /// Sets it, or removes it for none; not reported as a change.
    void setAdditionalLayoutInformationDictionary(std::optional<plat::Dictionary> information);

    std::int64_t category() const { return m_flags.category; }
    /// Keeps the low two bits.
    void setCategory(std::int64_t category) { m_flags.category = static_cast<std::uint16_t>(category & 3); }
    /// Whether the windows are zoomed after the layout was applied.
    bool autoLayout() const { return m_flags.autoLayout; }
    void setAutoLayout(bool autoLayout) { m_flags.autoLayout = autoLayout; }
    /// The union of the frames of the windows the layout describes.
    plat::Rect bounds() const { return m_bounds; }
    /// The layout version read from the file, or set by the manager before writing.
    std::uint64_t appLayoutVersion() const { return m_appLayoutVersion; }
    void setAppLayoutVersion(std::uint64_t version) { m_appLayoutVersion = version; }
    const plat::UUID& identifier() const { return m_identifier; }
    void setIdentifier(const plat::UUID& identifier) { m_identifier = identifier; }
    /// The identifier of the layout this one was derived from.
    const std::optional<plat::UUID>& sourceName() const { return m_sourceName; }
    void setSourceName(std::optional<plat::UUID> sourceName) { m_sourceName = sourceName; }
    const plat::Ref<HCModuleLayoutDisplayName>& displayName() const { return m_displayName; }
    /// Renames the layout when the name differs, and reports the rename with the old name.
    void setDisplayName(const HCModuleLayoutDisplayName& displayName);

    bool canBeDeleted() const { return m_flags.category == HCModuleLayoutCategoryUser; }
    /// Whether the updater migrated the file while it was read.
    bool wasUpdatedOnInit() const { return m_flags.wasUpdatedOnInit; }
    /// The relative path, less its extension, under which the layout was found as a sublayout
    /// ("Editing/Timeline"); empty for other layouts. Modules name the sublayout by it.
    const std::string& sublayoutName() const { return m_sublayoutName; }

    /// NO when a top-level window module names a screen that is not attached now.
    bool screenArrangementIsAcceptable();

    /// Takes the state keys from a dictionary: a wrong-typed value is logged and counts as absent.
    void readStateFromDictionary(const plat::Dictionary& dictionary);
    /// Writes the state keys; "App Version" is the manager's compatible layout version.
    void writeStateToDictionary(plat::Dictionary& dictionary) const;

    /// Writes `dictionary` as an XML property list, making the folder first. The file is replaced
    /// only once the new one is wholly written, so a failure leaves the old file as it was; the
    /// failure is logged and answered. A file of an older layout version is first copied to
    /// "<file>.bak" (and nothing is written when that fails), so a migrated layout never destroys
    /// the version an older host still reads; later writes of the same version keep that copy. A
    /// file that existed but could not be read when the layout needed it is never written over.
    [[nodiscard]] bool writeToFile(const std::string& path, plat::Error* error = nullptr);

    std::string description() const override;

protected:
    explicit HCModuleLayout(plat::Ref<HCModuleLayoutDisplayName> displayName);

private:
    struct Flags {
        std::uint16_t category : 2 {};
        std::uint16_t autoLayout : 1 {};
        std::uint16_t wasInitFromFile : 1 {};
        std::uint16_t wasInitFromCache : 1 {};
        std::uint16_t wasUpdatedOnInit : 1 {};
        std::uint16_t reserved : 10 {};
    };

    /// The root dictionary read from the manager's path for the layout, for layouts made from a
    /// file or a cache; empty when there is none or it cannot be read.
    struct Loaded {
        plat::Dictionary dictionary;
        /// The file, when it exists but could not be read, and why.
        std::string unreadablePath;
        plat::Error error;
    };
    Loaded loadDictionary() const;
    void adoptDictionary(plat::Dictionary dictionary);
    void reportChange();

    plat::Ref<HCModuleLayoutDisplayName> m_displayName;
    plat::UUID m_identifier;
    std::optional<plat::UUID> m_sourceName;
    plat::Rect m_bounds;
    std::uint64_t m_appLayoutVersion {};
    std::optional<plat::Dictionary> m_dictionary;
    Flags m_flags;
    std::string m_sublayoutName;
    /// A file that exists but could not be read when the dictionary was loaded from it; the
    /// layout never writes over it.
    std::string m_unreadablePath;
    plat::Error m_unreadableError;
};
