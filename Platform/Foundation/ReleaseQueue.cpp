#include "Platform/Foundation/ReleaseQueue.h"

#include "Platform/Foundation/Object.h"

#include <utility>
#include <vector>

namespace plat {

namespace {

    using Level = std::vector<Ref<Object>>;

    // Level 0 holds what was queued outside every scope. Never destroyed, so objects still queued
    // at exit are not released while other statics go away.
    std::vector<Level>& levels()
    {
        static auto* s_levels = new std::vector<Level>(1);
        return *s_levels;
    }

    // Releasing may queue more (a destructor handing something over); those land in the level that
    // is innermost then, and a level being drained is emptied until it stays empty.
    void drainLevel(std::size_t index)
    {
        while (index < levels().size() && !levels()[index].empty()) {
            Level released = std::exchange(levels()[index], {});
            released.clear();
        }
    }

} // namespace

void ReleaseQueue::releaseLater(Ref<Object> object)
{
    if (object)
        levels().back().push_back(std::move(object));
}

std::size_t ReleaseQueue::pendingCount()
{
    std::size_t count = 0;
    for (const Level& level : levels())
        count += level.size();
    return count;
}

std::size_t ReleaseQueue::depth()
{
    return levels().size() - 1;
}

void ReleaseQueue::drainUnscoped()
{
    drainLevel(0);
}

ReleaseQueue::Scope::Scope()
    : m_level(levels().size())
{
    levels().emplace_back();
}

ReleaseQueue::Scope::~Scope()
{
    // Scopes are stack objects, so this one is the innermost; its level goes before it is released
    // so that what the releases queue lands outside it.
    Level released = std::move(levels()[m_level]);
    levels().resize(m_level);
    released.clear();
    if (m_level == 1)
        drainLevel(0);
}

void ReleaseQueue::Scope::drain()
{
    drainLevel(m_level);
}

} // namespace plat
