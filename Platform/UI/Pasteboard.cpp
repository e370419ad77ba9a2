/*
 * Keeps a process-wide table of named pasteboards, each holding a list of declared types with
 * optional data and a weakly held owner. Declaring types replaces the old contents and tells their
 * owners; data may then be set at once or left for the owner to supply on the first read. A type
 * must be declared before data can be set for it. The string and property list calls convert and
 * then go through the same data calls.
 */
#include "Platform/UI/Pasteboard.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <unordered_map>

namespace plat {

PLAT_DEFINE_CLASS(Pasteboard)

namespace {

    // The table holds strong references, so a named pasteboard lives on until releaseGlobally
    // drops it.
    std::unordered_map<std::string, Ref<Pasteboard>>& namedPasteboards()
    {
        static std::unordered_map<std::string, Ref<Pasteboard>> s_pasteboards;
        return s_pasteboards;
    }

} // namespace

void PasteboardOwner::pasteboardProvideDataForType(Pasteboard&, std::string_view)
{
}

void PasteboardOwner::pasteboardChangedOwner(Pasteboard&)
{
}

Ref<Pasteboard> Pasteboard::pasteboardWithName(std::string_view name)
{
    auto& table = namedPasteboards();
    auto it = table.find(std::string(name));
    if (it != table.end())
        return it->second;
    Ref<Pasteboard> pasteboard = makeObject<Pasteboard>(std::string(name));
    table.emplace(std::string(name), pasteboard);
    return pasteboard;
}

Ref<Pasteboard> Pasteboard::pasteboardWithUniqueName()
{
    static std::uint64_t s_next = 0;
    std::string name;
    // The counter only goes up, so a released name is not handed out again here; names already in
    // the table are skipped. With "Pasteboard 1" taken by name, the first call gives "Pasteboard
    // 2".
    do
        name = "Pasteboard " + std::to_string(++s_next);
    while (namedPasteboards().count(name));
    return pasteboardWithName(name);
}

void Pasteboard::releaseGlobally()
{
    auto& table = namedPasteboards();
    auto it = table.find(m_name);
    // The identity check keeps a released pasteboard from removing a newer one made under its
    // name. Erasing may drop the last reference to this object, so nothing may touch members
    // afterwards.
    if (it != table.end() && it->second.get() == this)
        table.erase(it);
}

// The pointer leads into m_entries, so it must not be used after entries are added or cleared.
Pasteboard::Entry* Pasteboard::entry(std::string_view type)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.type == type; });
    return it == m_entries.end() ? nullptr : &*it;
}

const Pasteboard::Entry* Pasteboard::entry(std::string_view type) const
{
    return const_cast<Pasteboard*>(this)->entry(type);
}

// The owners the current contents came from, told once each that they lost them.
Ref<Object> Pasteboard::takeOwners()
{
    std::vector<Ref<Object>> owners;
    for (const Entry& e : m_entries) {
        // An owner of several types is listed once, and one that no longer exists is skipped.
        if (Ref<Object> owner = e.owner.lock(); owner && std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    }
    // Cleared and counted before the owners are told, so an owner that looks at the pasteboard
    // from its callback finds the old contents gone and the new count.
    m_entries.clear();
    ++m_changeCount;
    // Holds the pasteboard through the loop, since an owner may release it in its callback.
    Ref<Pasteboard> keep = selfAs<Pasteboard>();
    for (const Ref<Object>& owner : owners) {
        if (auto* interface = dynamic_cast<PasteboardOwner*>(owner.get()))
            interface->pasteboardChangedOwner(*this);
    }
    return keep;
}

std::int64_t Pasteboard::declareTypes(const std::vector<std::string>& types, const Ref<Object>& owner)
{
    takeOwners();
    return addTypes(types, owner);
}

// Unlike declareTypes this leaves the change count alone: declaring at count 4 gives 5, and adding
// types then still returns 5. A type already present gets the new owner but no second entry.
std::int64_t Pasteboard::addTypes(const std::vector<std::string>& types, const Ref<Object>& owner)
{
    for (const std::string& type : types) {
        if (Entry* existing = entry(type))
            existing->owner = owner;
        else
            m_entries.push_back({ type, std::nullopt, owner });
    }
    return m_changeCount;
}

std::int64_t Pasteboard::clearContents()
{
    takeOwners();
    return m_changeCount;
}

std::vector<std::string> Pasteboard::types() const
{
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        out.push_back(e.type);
    return out;
}

// The caller's order decides: with A and B declared, asking for {B, A} gives B. A match means only
// that the type is declared; its data may not have been supplied yet.
std::optional<std::string> Pasteboard::availableTypeFromArray(const std::vector<std::string>& types) const
{
    for (const std::string& type : types) {
        if (entry(type))
            return type;
    }
    return std::nullopt;
}

bool Pasteboard::setData(Data data, std::string_view type)
{
    Entry* e = entry(type);
    if (!e)
        return false;
    e->data = std::move(data);
    return true;
}

bool Pasteboard::setString(std::string_view text, std::string_view type)
{
    return setData(Data(text.begin(), text.end()), type);
}

bool Pasteboard::setPropertyList(const Value& propertyList, std::string_view type)
{
    // Tested first so that nothing is serialized for an undeclared type. If writing fails, the
    // earlier data stays.
    if (!entry(type))
        return false;
    std::optional<Data> bytes = PropertyList::write(propertyList, PropertyList::Format::Binary);
    return bytes && setData(std::move(*bytes), type);
}

std::optional<Data> Pasteboard::dataForType(std::string_view type)
{
    Entry* e = entry(type);
    if (!e)
        return std::nullopt;
    // Empty data still counts as supplied; the owner is asked only when none was set. What it
    // stores with setData stays in the entry, so later reads don't ask again.
    if (!e->data) {
        Ref<Object> owner = e->owner.lock();
        if (auto* interface = dynamic_cast<PasteboardOwner*>(owner.get())) {
            Ref<Pasteboard> keep = selfAs<Pasteboard>();
            interface->pasteboardProvideDataForType(*this, type);
            e = entry(type); // the owner may have declared anew
        }
    }
    // Still nothing when the owner is gone, set no data or dropped the type.
    return e ? e->data : std::nullopt;
}

std::optional<std::string> Pasteboard::stringForType(std::string_view type)
{
    std::optional<Data> data = dataForType(type);
    if (!data)
        return std::nullopt;
    std::string text(data->begin(), data->end());
    // Bytes that are not valid UTF-8 give no string, though dataForType still returns them.
    if (!isValidUTF8(text))
        return std::nullopt;
    return text;
}

std::optional<Value> Pasteboard::propertyListForType(std::string_view type)
{
    std::optional<Data> data = dataForType(type);
    if (!data)
        return std::nullopt;
    return PropertyList::read(*data);
}

} // namespace plat
