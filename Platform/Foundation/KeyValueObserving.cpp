/*
 * Key-value coding and observing for Object: values are read and written by name or dotted path,
 * and observers hear when something on a watched path changes. A registration is one shared
 * KeyValueObservation, with an entry placed on each object that owns a key of the path, so a
 * change at any step is noticed where it happens. Changes come in pairs: the will call saves old
 * values before the mutation, then the did call re-hooks the path, reads new values and delivers.
 * The pair must bracket the mutation and nest properly, because old values wait on a
 * per-observation stack. Removal marks the observation inactive and takes its entries off the
 * path.
 */
#include "Platform/Foundation/KeyValueObserving.h"

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Internal/ObservationInfo.h"
#include "Platform/Foundation/MutableArrayProxy.h"
#include "Platform/Foundation/Object.h"

#include <algorithm>
#include <cstdio>

namespace plat {

namespace {

    using detail::KeyValueObservation;
    using detail::ObservationInfo;

    // The result has at least one key, which may be empty. For "a.b" start goes 0, 2, 4 and gives
    // "a", "b"; a trailing dot, as in "a.", adds an empty last key because the loop still runs
    // when start equals the size.
    std::vector<std::string> splitKeyPath(std::string_view path)
    {
        std::vector<std::string> keys;
        std::size_t start = 0;
        while (start <= path.size()) {
            auto dot = path.find('.', start);
            if (dot == std::string_view::npos)
                dot = path.size();
            keys.emplace_back(path.substr(start, dot - start));
            start = dot + 1;
        }
        return keys;
    }

    std::string addressText(const void* pointer)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", pointer);
        return text;
    }

    // Undoes attachFrom for the given segment and those after it, skipping objects that have died.
    // The pointer passed in must live outside the entry lists: erasing shifts entries, so a
    // reference into a list would change in the middle of the comparison.
    void detachFrom(const std::shared_ptr<KeyValueObservation>& observation, std::size_t fromSegment)
    {
        for (std::size_t i = fromSegment; i < observation->segmentObjects.size(); ++i) {
            auto object = observation->segmentObjects[i].lock();
            if (!object)
                continue;
            if (auto* info = ObservationInfo::existing(*object)) {
                // The segment is compared too, since one object can sit at several places on a
                // path, for example when it refers to itself, and only the place being detached
                // may lose its entry.
                std::erase_if(info->entries, [&](const ObservationInfo::Entry& entry) {
                    return entry.observation == observation && entry.segment == i;
                });
            }
        }
        if (observation->segmentObjects.size() > fromSegment)
            observation->segmentObjects.resize(fromSegment);
    }

    // Hooks the path's tail by walking live values from the last object that stays attached. The
    // segments before fromSegment must already be attached, as the previous one is read by index.
    // For "a.b.c" from 0, the root gets segment 0, its a gets 1 and that object's b gets 2. The
    // walk stops early where a value is not an object, leaving later segments unhooked until a
    // change before them attaches again.
    void attachFrom(const std::shared_ptr<KeyValueObservation>& observation, std::size_t fromSegment)
    {
        // Trims segmentObjects to fromSegment, which keeps each object pushed below at the index
        // of its own segment.
        detachFrom(observation, fromSegment);
        Ref<Object> current;
        if (fromSegment == 0) {
            current = observation->root.lock();
        } else if (auto previous = observation->segmentObjects[fromSegment - 1].lock()) {
            current = previous->valueForKey(observation->keys[fromSegment - 1]).object();
        }
        for (std::size_t i = fromSegment; i < observation->keys.size() && current; ++i) {
            ObservationInfo::of(*current).entries.push_back({ observation, i });
            observation->segmentObjects.push_back(current);
            // The last key's value is never fetched here: only the owner of that key needs an
            // entry, and the value may not be an object.
            if (i + 1 < observation->keys.size())
                current = current->valueForKey(observation->keys[i]).object();
        }
    }

    Value currentValue(const KeyValueObservation& observation)
    {
        auto root = observation.root.lock();
        if (!root)
            return {};
        try {
            return root->valueForKeyPath(observation.keyPath);
        } catch (const Exception&) {
            // A path that no longer resolves reads as nothing rather than breaking the notice.
            return {};
        }
    }

    // Picks elements in the order of the indexes: {2, 0} on [x, y, z] gives [z, x].
    Value elementsAt(const Value& array, const std::vector<std::size_t>& indexes)
    {
        Array elements;
        for (auto index : indexes)
            elements.push_back(array[index]);
        return elements;
    }

    // A callback takes precedence over an observer object. Otherwise both ends are locked for the
    // length of the call, and the notice is dropped when either is gone.
    void deliver(const KeyValueObservation& observation, const KeyValueChange& change)
    {
        if (observation.callback) {
            observation.callback(observation.keyPath, change);
            return;
        }
        auto observer = observation.observer.lock();
        auto root = observation.root.lock();
        if (observer && root)
            observer->observeValueForKeyPath(observation.keyPath, root.get(), change, observation.context);
    }

    // The key itself and, transitively, the keys declared as depending on it.
    std::vector<std::string> keysChangedBy(const Object& object, std::string_view key)
    {
        std::vector<std::string> keys { std::string(key) };
        // The list doubles as a work queue, walked by index because push_back may reallocate it.
        // If b depends on a, and c on b, a change to a yields a, b, c. Skipping keys already
        // listed makes circular dependencies terminate.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            for (auto& derived : object.objectClass().keysAffectedByKey(keys[i])) {
                if (std::find(keys.begin(), keys.end(), derived) == keys.end())
                    keys.push_back(derived);
            }
        }
        return keys;
    }

    // Entries observing `key` on `object`, copied so observers may add or remove during delivery.
    std::vector<ObservationInfo::Entry> entriesFor(Object& object, const std::string& key)
    {
        std::vector<ObservationInfo::Entry> matches;
        auto* info = ObservationInfo::existing(object);
        if (!info)
            return matches;
        // Dead entries are swept lazily here, before matching, so lists shrink as notices pass
        // through.
        std::erase_if(info->entries, [](const ObservationInfo::Entry& entry) {
            return !entry.observation->active || entry.observation->root.expired();
        });
        for (auto& entry : info->entries) {
            if (entry.observation->keys[entry.segment] == key)
                matches.push_back(entry);
        }
        return matches;
    }

    // An earlier observer's notice may have moved the path off `object` since the entries were copied.
    bool stillObserves(const ObservationInfo::Entry& entry, const Object& object)
    {
        // The flag and segment list belong to the shared observation, so even a copied entry sees
        // a removal or re-hooking that happened during this round.
        auto& observation = *entry.observation;
        return observation.active && entry.segment < observation.segmentObjects.size()
            && observation.segmentObjects[entry.segment].lock().get() == &object;
    }

    void noticeBefore(
        Object& object, std::string_view key, KeyValueChangeKind kind, const std::vector<std::size_t>& indexes)
    {
        // An observer may drop the last other reference to the object while hearing the notice.
        auto keepAlive = object.weak_from_this().lock();
        for (auto& changedKey : keysChangedBy(object, key)) {
            for (auto& entry : entriesFor(object, changedKey)) {
                auto& observation = *entry.observation;
                if (!stillObserves(entry, object))
                    continue;
                bool wantsOld = observation.options & KeyValueObservingOptions::Old;
                Value old;
                if (wantsOld || (observation.options & KeyValueObservingOptions::Prior)) {
                    old = currentValue(observation);
                    // Array changes report only the touched elements, and these must be read
                    // before the mutation. Removing index 1 from [x, y, z] saves [y]; an insertion
                    // has no old elements, so it saves an empty value.
                    if (kind != KeyValueChangeKind::Setting)
                        old = kind == KeyValueChangeKind::Insertion ? Value() : elementsAt(old, indexes);
                }
                // Pushed for the matching noticeAfter to pop. A stack lets an observer make
                // another change to the same path during delivery without mixing up the two old
                // values.
                if (wantsOld)
                    observation.pendingOldValues.push_back(old);
                if (observation.options & KeyValueObservingOptions::Prior) {
                    // The final true marks this as the notice sent ahead of the change. It carries
                    // the old value only when Old was also requested.
                    KeyValueChange change { kind, {}, wantsOld ? old : Value(), indexes, true };
                    deliver(observation, change);
                }
            }
        }
    }

    void noticeAfter(
        Object& object, std::string_view key, KeyValueChangeKind kind, const std::vector<std::size_t>& indexes)
    {
        auto keepAlive = object.weak_from_this().lock();
        for (auto& changedKey : keysChangedBy(object, key)) {
            for (auto& entry : entriesFor(object, changedKey)) {
                auto& observation = *entry.observation;
                if (!stillObserves(entry, object))
                    continue;
                // A change before the last key swaps the objects further down. With "a.b" and a
                // new a on the root, the entry leaves the old a and goes on the new one. This
                // comes before delivery, so changes an observer makes to the new tail are heard.
                if (entry.segment + 1 < observation.keys.size())
                    attachFrom(entry.observation, entry.segment + 1);
                KeyValueChange change { kind, {}, {}, indexes, false };
                if (observation.options & KeyValueObservingOptions::New) {
                    // Read from the root along the whole path, so an observer of "a.b" gets b's
                    // value even when it was a that changed.
                    change.newValue = currentValue(observation);
                    if (kind != KeyValueChangeKind::Setting)
                        change.newValue
                            = kind == KeyValueChangeKind::Removal ? Value() : elementsAt(change.newValue, indexes);
                }
                // The stack can be empty when the observation was registered between the will and
                // did calls; the notice then goes out without an old value.
                if ((observation.options & KeyValueObservingOptions::Old) && !observation.pendingOldValues.empty()) {
                    change.oldValue = std::move(observation.pendingOldValues.back());
                    observation.pendingOldValues.pop_back();
                }
                deliver(observation, change);
            }
        }
    }

    // The flag is cleared before detaching, and it is what makes stillObserves reject entry copies
    // held by a delivery already under way.
    void deactivate(const std::shared_ptr<KeyValueObservation>& observation)
    {
        observation->active = false;
        detachFrom(observation, 0);
    }

    // Builds the observation without hooking it up. The caller fills in the observer or callback
    // first and then calls start, which may deliver at once.
    std::shared_ptr<KeyValueObservation> registerObservation(
        Object& root, std::string keyPath, KeyValueObservingOptions options)
    {
        auto observation = std::make_shared<KeyValueObservation>();
        observation->root = root.weakSelf();
        // Must come before the next line, which moves keyPath away.
        observation->keys = splitKeyPath(keyPath);
        observation->keyPath = std::move(keyPath);
        observation->options = options;
        return observation;
    }

    // Attaches the whole path, then sends the Initial notice synchronously, before addObserver or
    // observe returns. The notice holds a value only if New was requested as well.
    void start(const std::shared_ptr<KeyValueObservation>& observation)
    {
        attachFrom(observation, 0);
        if (observation->options & KeyValueObservingOptions::Initial) {
            KeyValueChange change;
            if (observation->options & KeyValueObservingOptions::New)
                change.newValue = currentValue(*observation);
            deliver(*observation, change);
        }
    }

} // namespace

KeyValueObservationToken::KeyValueObservationToken(std::shared_ptr<detail::KeyValueObservation> observation)
    : m_observation(std::move(observation))
{
}

// Ends the observation held so far before taking over the other one. The self check matters:
// without it, moving a token onto itself would stop its own observation.
KeyValueObservationToken& KeyValueObservationToken::operator=(KeyValueObservationToken&& other) noexcept
{
    if (this != &other) {
        reset();
        m_observation = std::move(other.m_observation);
    }
    return *this;
}

KeyValueObservationToken::~KeyValueObservationToken()
{
    reset();
}

// Can be repeated: the pointer is cleared, so a second call, or the destructor afterwards, finds
// nothing to stop.
void KeyValueObservationToken::reset()
{
    if (m_observation)
        deactivate(m_observation);
    m_observation.reset();
}

// Looks for a property getter first, then for indexed accessors, from which it builds a fresh
// array by asking for each element. A key with neither goes to valueForUndefinedKey. Dots have no
// meaning here; valueForKeyPath splits paths.
Value Object::valueForKey(std::string_view key) const
{
    if (const Class::Property* property = objectClass().findProperty(key); property && property->getter)
        return property->getter(*this);
    if (const Class::ArrayAccessors* indexed = objectClass().findArrayAccessors(key);
        indexed && indexed->count && indexed->objectAtIndex) {
        Array elements;
        const std::size_t count = indexed->count(*this);
        elements.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            elements.push_back(indexed->objectAtIndex(*this, i));
        return elements;
    }
    return valueForUndefinedKey(key);
}

// Wraps the setter in the will and did calls. A key that can be read but has no setter still ends
// in setValueForUndefinedKey.
void Object::setValue(const Value& value, std::string_view key)
{
    const Class::Property* property = objectClass().findProperty(key);
    if (!property || !property->setter) {
        setValueForUndefinedKey(value, key);
        return;
    }
    // Such a property is set without any notice from here; observers hear of it only if
    // willChangeValueForKey and didChangeValueForKey are called elsewhere.
    if (!property->automaticallyNotifiesObservers) {
        property->setter(*this, value);
        return;
    }
    // Hold the receiver: an observer may drop the last other reference while hearing the notice.
    auto keepAlive = weak_from_this().lock();
    willChangeValueForKey(key);
    property->setter(*this, value);
    didChangeValueForKey(key);
}

// Each step works on the previous value: an object is asked through valueForKey, a dictionary is
// looked up directly, and anything else, including an empty value, ends the walk with an empty
// result. An unknown key on an object still goes to valueForUndefinedKey, so a path can raise as
// well as come back empty.
Value Object::valueForKeyPath(std::string_view keyPath) const
{
    auto dot = keyPath.find('.');
    Value value = valueForKey(keyPath.substr(0, dot));
    while (dot != std::string_view::npos) {
        keyPath.remove_prefix(dot + 1);
        dot = keyPath.find('.');
        std::string_view key = keyPath.substr(0, dot);
        if (auto object = value.object())
            value = object->valueForKey(key);
        else if (value.isDictionary())
            value = value[key];
        else
            return {};
    }
    return value;
}

// Splits at the last dot: "a.b.c" reads "a.b" and sets c on that object. If the owner is not an
// object, for instance an empty value or a dictionary, nothing is set and no error is raised.
void Object::setValueForKeyPath(const Value& value, std::string_view keyPath)
{
    auto dot = keyPath.rfind('.');
    if (dot == std::string_view::npos) {
        setValue(value, keyPath);
        return;
    }
    if (auto owner = valueForKeyPath(keyPath.substr(0, dot)).object())
        owner->setValue(value, keyPath.substr(dot + 1));
}

// Default for keys that valueForKey cannot resolve. There is no return statement, so it relies on
// raise not coming back.
Value Object::valueForUndefinedKey(std::string_view key) const
{
    Exception::raise(std::string(ExceptionName::UndefinedKey),
        "[<" + className() + " " + addressText(this)
            + "> valueForUndefinedKey:]: this class is not key value "
              "coding-compliant for the key "
            + std::string(key) + ".",
        { { "Key", std::string(key) } });
}

void Object::setValueForUndefinedKey(const Value&, std::string_view key)
{
    Exception::raise(std::string(ExceptionName::UndefinedKey),
        "[<" + className() + " " + addressText(this)
            + "> setValue:forUndefinedKey:]: this class is not key value "
              "coding-compliant for the key "
            + std::string(key) + ".",
        { { "Key", std::string(key) } });
}

// The default accepts everything and leaves the value and error text untouched. setValue does not
// call it, so validation is up to the caller.
bool Object::validateValue(Value&, std::string_view, std::string*) const
{
    return true;
}

// Adding the same observer twice creates two independent observations and therefore two notices
// per change. The context is only stored, compared on removal and handed back.
void Object::addObserver(
    const Ref<Object>& observer, std::string keyPath, KeyValueObservingOptions options, void* context)
{
    auto observation = registerObservation(*this, std::move(keyPath), options);
    observation->observer = observer;
    // Kept for comparison only, so removeObserver can match a registration without locking the
    // observer.
    observation->observerIdentity = observer.get();
    observation->context = context;
    start(observation);
}

// Ends every registration made on this object with this observer and path, duplicates included. A
// null context matches any context. Requiring segment 0 leaves alone paths that merely pass
// through this object from another root.
void Object::removeObserver(const Object* observer, std::string_view keyPath, void* context)
{
    auto* info = ObservationInfo::existing(*this);
    if (!info)
        return;
    // Collected first because deactivate erases from the list being walked; the copies also keep
    // each observation alive while its entries go.
    std::vector<std::shared_ptr<KeyValueObservation>> removed;
    for (auto& entry : info->entries) {
        auto& observation = entry.observation;
        if (entry.segment == 0 && observation->observerIdentity == observer && observation->keyPath == keyPath
            && (!context || observation->context == context))
            removed.push_back(observation);
    }
    for (auto& observation : removed)
        deactivate(observation);
}

// The observation lasts as long as the returned token, so discarding the token ends it at once. An
// Initial notice reaches the callback before the caller has the token.
KeyValueObservationToken Object::observe(
    std::string keyPath, KeyValueObservingOptions options, KeyValueObserverCallback callback)
{
    auto observation = registerObservation(*this, std::move(keyPath), options);
    observation->callback = std::move(callback);
    start(observation);
    return KeyValueObservationToken(observation);
}

// Does nothing by default; deliver calls it on observers registered through addObserver.
void Object::observeValueForKeyPath(const std::string&, Object*, const KeyValueChange&, void*)
{
}

// Needs a matching didChangeValueForKey after the mutation; without it the saved old value stays
// on the observation's stack.
void Object::willChangeValueForKey(std::string_view key)
{
    noticeBefore(*this, key, KeyValueChangeKind::Setting, {});
}

void Object::didChangeValueForKey(std::string_view key)
{
    noticeAfter(*this, key, KeyValueChangeKind::Setting, {});
}

// Indexes refer to the array before the change here and after it in didChange. Inserting at 1
// therefore reports no old elements, and didChange reads the new one at 1.
void Object::willChange(KeyValueChangeKind kind, std::vector<std::size_t> indexes, std::string_view key)
{
    noticeBefore(*this, key, kind, indexes);
}

void Object::didChange(KeyValueChangeKind kind, std::vector<std::size_t> indexes, std::string_view key)
{
    noticeAfter(*this, key, kind, indexes);
}

Ref<MutableArrayProxy> Object::mutableArrayValueForKey(std::string key)
{
    return MutableArrayProxy::create(self(), std::move(key));
}

// Returns null when the part before the last dot does not lead to an object, so callers must check
// the result.
Ref<MutableArrayProxy> Object::mutableArrayValueForKeyPath(std::string_view keyPath)
{
    auto dot = keyPath.rfind('.');
    if (dot == std::string_view::npos)
        return mutableArrayValueForKey(std::string(keyPath));
    auto owner = valueForKeyPath(keyPath.substr(0, dot)).object();
    return owner ? owner->mutableArrayValueForKey(std::string(keyPath.substr(dot + 1))) : nullptr;
}

// Counts entries at any segment, so an object in the middle of someone else's path also has
// observers. It applies the same test as the sweep in entriesFor but removes nothing.
bool Object::hasObservers() const
{
    auto* info = ObservationInfo::existing(*this);
    if (!info)
        return false;
    return std::any_of(info->entries.begin(), info->entries.end(), [](const ObservationInfo::Entry& entry) {
        return entry.observation->active && !entry.observation->root.expired();
    });
}

} // namespace plat
