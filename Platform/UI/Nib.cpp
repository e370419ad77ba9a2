/*
 * Keeps one table of builders, by bundle folder and name, and runs them to make user interfaces. A
 * lookup copies the builder into a Nib; instantiating it runs that copy against a NibLoading,
 * which gathers the objects and any failure, and the objects are awoken once the builder has
 * finished without one. A mutex guards the table and is not held while a builder runs.
 */
#include "Platform/UI/Nib.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ReleaseQueue.h"

#include <map>
#include <mutex>

namespace plat {

PLAT_DEFINE_CLASS(Nib)

namespace {

    // Keyed by the bundle's folder; the empty folder stands for the main bundle of the time of loading.
    using Key = std::pair<std::string, std::string>;

    struct Registry {
        std::mutex mutex;
        std::map<Key, Nib::Builder, std::less<>> builders;
    };

    Registry& registry()
    {
        static Registry s_registry;
        return s_registry;
    }

    std::string folderOf(const Ref<Bundle>& bundle)
    {
        return bundle ? bundle->bundlePath() : std::string();
    }

    Error nibError(std::int64_t code, std::string description)
    {
        return Error::make(std::string(ErrorDomain::Nib), code, std::move(description));
    }

} // namespace

void Nib::registerBuilder(const Ref<Bundle>& bundle, std::string name, Builder builder)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Key key { folderOf(bundle), std::move(name) };
    // An empty builder removes the entry instead of being stored, since calling an empty
    // std::function would throw.
    if (builder)
        r.builders[std::move(key)] = std::move(builder);
    else
        r.builders.erase(key);
}

void Nib::unregisterBuilder(const Ref<Bundle>& bundle, std::string_view name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.builders.erase(Key { folderOf(bundle), std::string(name) });
}

void Nib::unregisterAllBuilders()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.builders.clear();
}

Ref<Nib> Nib::nibNamed(std::string_view name, const Ref<Bundle>& bundle)
{
    Ref<Bundle> main = Bundle::mainBundle();
    Ref<Bundle> in = bundle ? bundle : main;
    Builder builder;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.builders.find(Key { folderOf(in), std::string(name) });
        // A builder registered for the main bundle's own folder wins over one registered for null;
        // other bundles do not fall back.
        if (found == r.builders.end() && in == main)
            found = r.builders.find(Key { std::string(), std::string(name) });
        if (found == r.builders.end())
            return nullptr;
        // Copied under the lock and run after its release, so a builder can load or register nibs
        // itself without deadlock.
        builder = found->second;
    }
    return makeObject<Nib>(std::string(name), std::move(in), std::move(builder));
}

bool Nib::loadNibNamed(std::string_view name, const Ref<Bundle>& bundle, const Ref<Object>& owner,
    std::vector<Ref<Object>>* topLevelObjects, Error* error)
{
    Ref<Nib> nib = nibNamed(name, bundle);
    if (!nib) {
        setError(error, nibError(NibError::NotFound, "There is no nib named \"" + std::string(name) + "\"."));
        return false;
    }
    return nib->instantiateWithOwner(owner, topLevelObjects, error);
}

bool Nib::instantiateWithOwner(const Ref<Object>& owner, std::vector<Ref<Object>>* topLevelObjects, Error* error) const
{
    NibLoading loading(owner, m_bundle, m_name);
    try {
        m_builder(loading);
    } catch (const Exception& exception) {
        // The first reason is kept, so one the builder gave before raising is the one reported.
        loading.fail(exception.name() + ": " + exception.reason());
    }
    if (loading.m_failed) {
        setError(error,
            nibError(
                NibError::BuildFailed, "The nib \"" + m_name + "\" could not be loaded: " + loading.m_failureReason));
        return false;
    }
    // Awakening waits for the whole builder, so an object can use outlets that were connected
    // after it was handed over.
    for (const Ref<Object>& object : loading.m_objects)
        object->awakeFromNib();
    if (owner)
        owner->awakeFromNib();
    // Must come before the move below, which empties the list.
    for (const Ref<Object>& object : loading.m_topLevelObjects)
        ReleaseQueue::releaseLater(object);
    if (topLevelObjects)
        *topLevelObjects = std::move(loading.m_topLevelObjects);
    return true;
}

void NibLoading::connect(const Ref<Object>& object, std::string_view outlet, const Ref<Object>& destination)
{
    if (object)
        object->setValue(Value(destination), outlet);
}

// Records the failure without stopping the builder, which runs on until it returns.
void NibLoading::fail(std::string reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failureReason = std::move(reason);
}

} // namespace plat
