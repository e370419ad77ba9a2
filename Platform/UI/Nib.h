#pragma once

#include "Platform/Foundation/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

namespace ErrorDomain {
    inline constexpr std::string_view Nib = "NibErrorDomain";
} // namespace ErrorDomain

namespace NibError {
    /// No builder is registered under the name for the bundle.
    inline constexpr std::int64_t NotFound = 1;
    /// The builder failed or raised.
    inline constexpr std::int64_t BuildFailed = 2;
} // namespace NibError

class NibLoading;

/// An interface file of this platform: code registered under a bundle and a name that makes the
/// objects of one user interface, connects them to the nib's owner and to one another, and
/// answers the top-level objects. Loading never reads a file; a name without a builder is a failed
/// load. Builders make their objects the way archives do (the decoding initialisers), so a class
/// set up in code and one made by a nib match. Registration happens at start-up; loading is main
/// thread only.
///
///     Nib::registerBuilder(nullptr, "MainMenu", [](NibLoading& nib) {
///         auto menu = nib.addTopLevelObject(Menu::create("Main"));
///         nib.connect(nib.owner(), "mainMenu", menu);
///     });
class Nib : public Object {
    PLAT_OBJECT(Nib, Object)
public:
    using Builder = std::function<void(NibLoading& loading)>;

    /// Registers the builder of the nib `name` in `bundle`; null stands for whatever the main bundle
    /// is when the nib is loaded. A second registration of the same bundle and name replaces the first.
    static void registerBuilder(const Ref<Bundle>& bundle, std::string name, Builder builder);
    static void unregisterBuilder(const Ref<Bundle>& bundle, std::string_view name);
    /// Forgets every builder; for tests.
    static void unregisterAllBuilders();

    /// The nib of that name in the bundle (null: the main bundle); null when no builder is
    /// registered. A builder registered for the main bundle answers when `bundle` is the main bundle.
    static Ref<Nib> nibNamed(std::string_view name, const Ref<Bundle>& bundle = nullptr);
    /// `nibNamed`, then `instantiateWithOwner`; NO (with the error) when the name is unknown.
    [[nodiscard]] static bool loadNibNamed(std::string_view name, const Ref<Bundle>& bundle, const Ref<Object>& owner,
        std::vector<Ref<Object>>* topLevelObjects, Error* error = nullptr);

    const std::string& name() const { return m_name; }
    const Ref<Bundle>& bundle() const { return m_bundle; }

    /// Runs the builder with `owner` (may be null), then sends `awakeFromNib` to every object the
    /// builder handed over, in that order, and last to the owner. The top-level objects are answered
    /// and also held until the end of the current event, so the caller keeps those it needs. NO (with
    /// the error; nothing awoken or answered) when the builder fails or raises a platform exception;
    /// outlets it connected before that stay connected.
    [[nodiscard]] bool instantiateWithOwner(
        const Ref<Object>& owner, std::vector<Ref<Object>>* topLevelObjects, Error* error = nullptr) const;

protected:
    Nib(std::string name, Ref<Bundle> bundle, Builder builder)
        : m_name(std::move(name))
        , m_bundle(std::move(bundle))
        , m_builder(std::move(builder))
    {
    }

private:
    std::string m_name;
    Ref<Bundle> m_bundle;
    Builder m_builder;
};

/// What a builder works with while it makes one nib: the owner and bundle, the objects it hands
/// over and the outlets it connects. Lives for one `instantiateWithOwner` call.
class NibLoading {
public:
    const Ref<Object>& owner() const { return m_owner; }
    const Ref<Bundle>& bundle() const { return m_bundle; }
    const std::string& nibName() const { return m_name; }

    /// Hands over an object of the nib's top level (a window, a menu, a controller): it is answered
    /// to the loader and awoken.
    template <class T> Ref<T> addTopLevelObject(Ref<T> object)
    {
        if (object) {
            m_topLevelObjects.push_back(object);
            m_objects.push_back(object);
        }
        return object;
    }
    /// Hands over an object inside another one (a subview, a menu item): it is awoken only.
    template <class T> Ref<T> addObject(Ref<T> object)
    {
        if (object)
            m_objects.push_back(object);
        return object;
    }
    /// Sets the outlet through key-value coding, so the class's declared setter runs; an outlet the
    /// class does not declare raises an undefined-key exception, which fails the load.
    void connect(const Ref<Object>& object, std::string_view outlet, const Ref<Object>& destination);
    /// Fails the load with a reason (the first one given is kept).
    void fail(std::string reason);
    bool hasFailed() const { return m_failed; }

private:
    friend class Nib;
    NibLoading(Ref<Object> owner, Ref<Bundle> bundle, std::string name)
        : m_owner(std::move(owner))
        , m_bundle(std::move(bundle))
        , m_name(std::move(name))
    {
    }

    Ref<Object> m_owner;
    Ref<Bundle> m_bundle;
    std::string m_name;
    std::vector<Ref<Object>> m_objects;
    std::vector<Ref<Object>> m_topLevelObjects;
    std::string m_failureReason;
    bool m_failed {};
};

} // namespace plat
