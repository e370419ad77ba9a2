/*
 * Keeps one copy of each distinct selector name in a process-wide table and gives selectors a
 * pointer to it, so equal names share an address.
 */
#include "Platform/Foundation/Selector.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace plat {

namespace {

    // Names are added but never erased, so the pointers held by selectors stay valid.
    struct Interner {
        std::mutex lock;
        std::unordered_set<std::string> names;
    };

    Interner& interner()
    {
        static Interner* s_interner = new Interner; // never destroyed: selectors outlive static teardown
        return *s_interner;
    }

    const std::string& emptyName()
    {
        static const std::string s_empty;
        return s_empty;
    }

} // namespace

Selector::Selector(std::string_view name)
{
    if (name.empty())
        return;
    auto& table = interner();
    std::lock_guard guard(table.lock);
    // Node-based set: element addresses are stable across rehashing.
    m_name = &*table.names.emplace(name).first;
}

// Needs no lock, since an interned string is not changed after insertion.
const std::string& Selector::name() const
{
    return m_name ? *m_name : emptyName();
}

std::size_t Selector::argumentCount() const
{
    return m_name ? static_cast<std::size_t>(std::count(m_name->begin(), m_name->end(), ':')) : 0;
}

} // namespace plat
