#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Pasteboard;

/// Names of the shared pasteboards.
namespace PasteboardName {
    /// Copy, cut and paste.
    inline constexpr std::string_view General = "General";
    /// The text searched for.
    inline constexpr std::string_view Find = "Find";
    /// What a drag carries.
    inline constexpr std::string_view Drag = "Drag";
} // namespace PasteboardName

/// Types of pasteboard contents. Types are MIME types, so that contents can be exchanged with
/// other programs later; applications add their own ("application/x-…").
namespace PasteboardType {
    /// UTF-8 text.
    inline constexpr std::string_view String = "text/plain;charset=utf-8";
    /// A list of URLs, one per line.
    inline constexpr std::string_view URL = "text/uri-list";
} // namespace PasteboardType

/// What a pasteboard asks the owner named when its types were declared. Owners implement it
/// beside their object class; both calls are optional.
class PasteboardOwner {
public:
    virtual ~PasteboardOwner() = default;
    /// A reader wants a declared type the owner did not provide yet: set it on the pasteboard now.
    virtual void pasteboardProvideDataForType(Pasteboard& pasteboard, std::string_view type);
    /// Someone declared new types: the owner's contents are gone.
    virtual void pasteboardChangedOwner(Pasteboard& pasteboard);
};

/// A named, process-wide store of contents in declared types, for copy and paste, the find text
/// and drags. Writers declare the types first (which empties the pasteboard and bumps the change
/// count), then set the contents of each, or leave them to an owner to provide on demand.
/// Contents are bytes: strings are UTF-8, property lists binary property lists, read back with
/// the property-list reader's checks. Pasteboards live until released; main thread only.
class Pasteboard : public Object {
    PLAT_OBJECT(Pasteboard, Object)
public:
    static Ref<Pasteboard> generalPasteboard() { return pasteboardWithName(PasteboardName::General); }
    /// The pasteboard of that name, made empty on first use.
    static Ref<Pasteboard> pasteboardWithName(std::string_view name);
    /// A pasteboard of a name no other one has.
    static Ref<Pasteboard> pasteboardWithUniqueName();
    /// Forgets the pasteboard's name: a later request makes a new, empty one.
    void releaseGlobally();

    const std::string& name() const { return m_name; }
    /// Grows with every declaration or clearing, so a reader can tell contents changed.
    std::int64_t changeCount() const { return m_changeCount; }

    /// Empties the pasteboard and declares the types its contents come in; `owner` (held weakly)
    /// may provide them later. Answers the new change count.
    std::int64_t declareTypes(const std::vector<std::string>& types, const Ref<Object>& owner);
    /// Declares more types for the current contents, each provided by `owner`.
    std::int64_t addTypes(const std::vector<std::string>& types, const Ref<Object>& owner);
    /// Empties the pasteboard, types included.
    std::int64_t clearContents();
    /// The declared types, in order.
    std::vector<std::string> types() const;
    /// The first of `types` that is declared; none when none is.
    std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& types) const;

    // Writing; each answers NO (and sets nothing) for a type that was not declared.
    bool setData(Data data, std::string_view type);
    bool setString(std::string_view text, std::string_view type = PasteboardType::String);
    /// Also NO for values that are no property list (objects).
    bool setPropertyList(const Value& propertyList, std::string_view type);

    // Reading; none for undeclared types and for contents nobody provided. Reading may ask the
    // owner to provide the contents first.
    std::optional<Data> dataForType(std::string_view type);
    /// None when the contents are not UTF-8.
    std::optional<std::string> stringForType(std::string_view type = PasteboardType::String);
    /// None when the contents are not a readable property list.
    std::optional<Value> propertyListForType(std::string_view type);

protected:
    explicit Pasteboard(std::string name)
        : m_name(std::move(name))
    {
    }

private:
    struct Entry {
        std::string type;
        std::optional<Data> data;
        Weak<Object> owner;
    };
    Entry* entry(std::string_view type);
    const Entry* entry(std::string_view type) const;
    Ref<Object> takeOwners();

    std::string m_name;
    std::vector<Entry> m_entries;
    std::int64_t m_changeCount {};
};

} // namespace plat
