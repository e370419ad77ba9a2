#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// One posted notification: a name, the object that posted it (may be null) and a small user-info
/// dictionary. An object, so a target's action can take it as its argument.
class Notification : public Object {
    PLAT_OBJECT(Notification, Object)
public:
    static Ref<Notification> create(std::string name, Ref<Object> object = nullptr, Dictionary userInfo = {})
    {
        return makeObject<Notification>(std::move(name), std::move(object), std::move(userInfo));
    }

    const std::string& name() const { return m_name; }
    const Ref<Object>& object() const { return m_object; }
    const Dictionary& userInfo() const { return m_userInfo; }

    /// "<Notification: 0x…> name = …".
    std::string description() const override;

protected:
    Notification(std::string name, Ref<Object> object, Dictionary userInfo);

private:
    std::string m_name;
    Ref<Object> m_object;
    Dictionary m_userInfo;
};

/// Keeps one observation alive: destroying the token (or calling `reset`) removes it. Movable,
/// not copyable. `release` gives the observation up to the centre, which then keeps it for its own
/// life (or, for a target observer, until the target goes away or is removed by target).
class ObserverToken {
public:
    ObserverToken() = default;
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    /// Removes the observation now; nothing when it is already gone or the centre no longer exists.
    void reset();
    /// Detaches the token without removing the observation.
    void release();
    /// True while the token holds an observation that is still registered.
    bool isActive() const;

private:
    friend class NotificationCenter;
    ObserverToken(Weak<NotificationCenter> center, std::uint64_t id)
        : m_center(std::move(center))
        , m_id(id)
    {
    }

    Weak<NotificationCenter> m_center;
    std::uint64_t m_id {};
};

/// Delivers notifications synchronously to observers chosen by name and object, in the order they
/// were added. Observers may add and remove observers (themselves included) and post again while a
/// notification is being delivered: an observer removed before its turn is not called, and one
/// added during delivery waits for the next post. Main thread only.
///
/// Filters: an empty name matches every name; a null object matches every object (and a posting
/// without object matches only those). The object filter compares identity and holds the object
/// weakly: once that object is gone the observation can never match again and is dropped.
class NotificationCenter : public Object {
    PLAT_OBJECT(NotificationCenter, Object)
public:
    using Callback = std::function<void(const Notification&)>;

    static Ref<NotificationCenter> create() { return makeObject<NotificationCenter>(); }
    /// The process-wide centre on which the platform and the framework post.
    static const Ref<NotificationCenter>& defaultCenter();

    /// Calls `callback` for each matching notification until the token is destroyed or reset. An
    /// empty callback registers nothing and answers an inactive token.
    [[nodiscard]] ObserverToken addObserver(std::string_view name, const Ref<Object>& object, Callback callback);
    /// Sends `selector` to `target` with the notification as its argument. The target is held weakly:
    /// a target that has gone away is skipped and its observations dropped. A target that does not
    /// answer the selector raises when a notification arrives, as any unanswered message does.
    [[nodiscard]] ObserverToken addObserver(
        const Ref<Object>& target, Selector selector, std::string_view name, const Ref<Object>& object);

    /// Removes the target's observations whose name and object match: an empty name removes those
    /// of every name, a null object those of every object.
    void removeObserver(const Object& target, std::string_view name = {}, const Ref<Object>& object = nullptr);

    void post(std::string_view name, const Ref<Object>& object = nullptr, Dictionary userInfo = {});
    void post(const Ref<Notification>& notification);

    /// Observations still registered (dropping those whose target or object has gone away), for
    /// tests and fixtures that check nothing is left behind.
    std::size_t observerCount();

protected:
    NotificationCenter() = default;

private:
    friend class ObserverToken;
    struct Observer;

    ObserverToken add(std::shared_ptr<Observer> observer);
    void removeID(std::uint64_t id);
    bool hasID(std::uint64_t id) const;
    void pruneDead();

    // Sorted by id, which is the order of registration.
    std::vector<std::shared_ptr<Observer>> m_observers;
    std::uint64_t m_nextID { 1 };
};

} // namespace plat
