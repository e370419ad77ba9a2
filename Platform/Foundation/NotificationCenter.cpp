/*
 * Keeps a list of observations and hands each posted notification, synchronously, to those that
 * match its name and object. Registering builds a shared record, appends it under a rising id and
 * answers a token carrying that id, by which the record is later found with a binary search.
 * Posting first copies the matching records out of the list, so observers can add and remove
 * observations without disturbing the loop. Records leave the list through their token, by target,
 * or once a weakly held object has died, and removal also marks the record for deliveries still in
 * progress.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace plat {

PLAT_DEFINE_CLASS(Notification)
PLAT_DEFINE_CLASS(NotificationCenter)

namespace {

    // Identity of the object behind a weak and a strong reference, without locking: the control
    // block outlives the object while a weak reference remains, so no later object can share it.
    bool sameOwner(const Weak<Object>& a, const Ref<Object>& b)
    {
        return !a.owner_before(b) && !b.owner_before(a);
    }

} // namespace

Notification::Notification(std::string name, Ref<Object> object, Dictionary userInfo)
    : m_name(std::move(name))
    , m_object(std::move(object))
    , m_userInfo(std::move(userInfo))
{
}

std::string Notification::description() const
{
    return Object::description() + " name = " + m_name;
}

struct NotificationCenter::Observer {
    std::uint64_t id {};
    std::string name;
    bool filtersObject {};
    Weak<Object> object;
    Callback callback;
    bool hasTarget {};
    Weak<Object> target;
    Selector selector;
    // Set when removed, so a delivery already under way skips it.
    bool removed {};

    // The two flags are needed because an expired weak reference looks the same as one that was
    // never set. Without them an observation of every object, or one with a plain callback, would
    // count as dead at once.
    bool isDead() const { return (filtersObject && object.expired()) || (hasTarget && target.expired()); }
    bool matches(std::string_view postedName, const Ref<Object>& postedObject) const
    {
        if (!name.empty() && name != postedName)
            return false;
        return !filtersObject || (postedObject && sameOwner(object, postedObject));
    }
};

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_center(std::move(other.m_center))
    , m_id(std::exchange(other.m_id, 0))
{
    other.m_center.reset();
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // The present observation has to go first: the assignments below overwrite the centre and
        // id needed to find it.
        reset();
        m_center = std::move(other.m_center);
        other.m_center.reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ObserverToken::reset()
{
    // An id already removed by target or pruned is ignored by `removeID`, so a late or repeated
    // reset does nothing. The lock also keeps the centre alive while it edits its list.
    if (auto center = m_center.lock())
        center->removeID(m_id);
    release();
}

void ObserverToken::release()
{
    m_center.reset();
    m_id = 0;
}

bool ObserverToken::isActive() const
{
    auto center = m_center.lock();
    return center && center->hasID(m_id);
}

const Ref<NotificationCenter>& NotificationCenter::defaultCenter()
{
    static const Ref<NotificationCenter> s_center = create();
    return s_center;
}

ObserverToken NotificationCenter::addObserver(std::string_view name, const Ref<Object>& object, Callback callback)
{
    if (!callback)
        return {};
    auto observer = std::make_shared<Observer>();
    observer->name = std::string(name);
    // Recorded at registration, so that a filter object that dies later makes the observation dead
    // instead of turning it into one that matches every object.
    observer->filtersObject = object != nullptr;
    observer->object = object;
    observer->callback = std::move(callback);
    return add(std::move(observer));
}

ObserverToken NotificationCenter::addObserver(
    const Ref<Object>& target, Selector selector, std::string_view name, const Ref<Object>& object)
{
    if (!target || !selector)
        return {};
    auto observer = std::make_shared<Observer>();
    observer->name = std::string(name);
    observer->filtersObject = object != nullptr;
    observer->object = object;
    observer->hasTarget = true;
    observer->target = target;
    observer->selector = selector;
    return add(std::move(observer));
}

ObserverToken NotificationCenter::add(std::shared_ptr<Observer> observer)
{
    // Ids only grow and new records go to the end, which keeps the list sorted. The binary
    // searches in `removeID` and `hasID` depend on that.
    observer->id = m_nextID++;
    std::uint64_t id = observer->id;
    m_observers.push_back(std::move(observer));
    return ObserverToken(selfAs<NotificationCenter>(), id);
}

void NotificationCenter::removeID(std::uint64_t id)
{
    auto it = std::lower_bound(m_observers.begin(), m_observers.end(), id,
        [](const std::shared_ptr<Observer>& observer, std::uint64_t value) { return observer->id < value; });
    if (it == m_observers.end() || (*it)->id != id)
        return;
    (*it)->removed = true;
    m_observers.erase(it);
}

bool NotificationCenter::hasID(std::uint64_t id) const
{
    auto it = std::lower_bound(m_observers.begin(), m_observers.end(), id,
        [](const std::shared_ptr<Observer>& observer, std::uint64_t value) { return observer->id < value; });
    return it != m_observers.end() && (*it)->id == id && !(*it)->isDead();
}

// Dead observations are swept out too, whatever their target was. Live callback observations have
// no target and stay. When `object` is given, an observation that accepts every object also stays;
// only one filtering on that very object is removed.
void NotificationCenter::removeObserver(const Object& target, std::string_view name, const Ref<Object>& object)
{
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& observer) {
        bool remove = observer->isDead();
        if (!remove && observer->hasTarget) {
            auto live = observer->target.lock();
            remove = live.get() == &target && (name.empty() || observer->name == name)
                && (!object || (observer->filtersObject && sameOwner(observer->object, object)));
        }
        if (remove)
            observer->removed = true;
        return remove;
    });
}

void NotificationCenter::post(std::string_view name, const Ref<Object>& object, Dictionary userInfo)
{
    post(Notification::create(std::string(name), object, std::move(userInfo)));
}

void NotificationCenter::post(const Ref<Notification>& notification)
{
    if (!notification)
        return;
    // An observer may drop the last reference to this centre.
    Ref<Object> keepAlive = self();
    // Shared references keep a record and its callback valid even when the callback erases its own
    // observation from `m_observers`.
    std::vector<std::shared_ptr<Observer>> matching;
    bool sawDead = false;
    for (auto& observer : m_observers) {
        if (observer->isDead())
            sawDead = true;
        else if (observer->matches(notification->name(), notification->object()))
            matching.push_back(observer);
    }
    // Pruning waits for the end of the scan, because erasing inside it would invalidate the loop's
    // iterators.
    if (sawDead)
        pruneDead();

    for (auto& observer : matching) {
        if (observer->removed)
            continue;
        if (!observer->hasTarget) {
            observer->callback(*notification);
            continue;
        }
        // An earlier observer may have released the target since the scan. The lock also holds it
        // for the length of the call.
        auto target = observer->target.lock();
        if (!target) {
            pruneDead();
            continue;
        }
        target->perform(observer->selector, notification);
    }
}

std::size_t NotificationCenter::observerCount()
{
    pruneDead();
    return m_observers.size();
}

void NotificationCenter::pruneDead()
{
    std::erase_if(m_observers, [](const std::shared_ptr<Observer>& observer) {
        if (!observer->isDead())
            return false;
        observer->removed = true;
        return true;
    });
}

} // namespace plat
