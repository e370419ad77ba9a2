#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Posted on the default centre, with the defaults as object, when a value or a persistent domain
/// actually changes through that defaults object.
inline constexpr std::string_view UserDefaultsDidChangeNotification = "UserDefaultsDidChangeNotification";

/// Layered user defaults. Reads search, in order:
///   1. the argument domain: "-key value" pairs of the process arguments, as strings;
///   2. the application's persistent domain, "<application domain>.plist" in the folder;
///   3. the global persistent domain, ".GlobalPreferences.plist" in the same folder;
///   4. the registration domain, in memory (`registerDefaults`).
/// Writes go to the application domain. Persistent domains are binary property lists, read on
/// first use and written by `synchronize`, atomically. A file that fails to read as a dictionary
/// is moved aside, never overwritten. Main thread only.
class UserDefaults : public Object {
    PLAT_OBJECT(UserDefaults, Object)
public:
    /// Name of the persistent domain every application shares.
    static constexpr std::string_view GlobalDomain = ".GlobalPreferences";

    /// Defaults whose application domain is `applicationDomain`, persisted in `folder`;
    /// `arguments` are process arguments without the program name.
    static Ref<UserDefaults> create(
        std::string applicationDomain, std::string folder, std::vector<std::string> arguments = {})
    {
        return makeObject<UserDefaults>(std::move(applicationDomain), std::move(folder), std::move(arguments));
    }
    /// The process's defaults: the main bundle's identifier (the program name when there is none),
    /// `defaultFolder()`, and the process arguments. Made on first use.
    static Ref<UserDefaults> standardUserDefaults();
    /// Synchronises the shared defaults and forgets them, so the next `standardUserDefaults()`
    /// reads the bundle, the environment and the files afresh.
    static void resetStandardUserDefaults();
    /// $XDG_CONFIG_HOME/halcyon/defaults, with $XDG_CONFIG_HOME defaulting to ~/.config (an unset,
    /// empty or relative value counts as unset).
    static std::string defaultFolder();

    const std::string& applicationDomain() const { return m_applicationDomain; }
    const std::string& folder() const { return m_folder; }

    /// The value of the first domain that has the key; null when none has.
    Value objectForKey(std::string_view key) const;
    /// Sets the key in the application domain; a null value removes it. Values must be property-list
    /// values (no objects, no nulls inside containers); others fail an assertion and are not stored.
    void setObject(const Value& value, std::string_view key);
    void removeObjectForKey(std::string_view key) { setObject(Value(), key); }
    void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
    void setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }
    void setDouble(double value, std::string_view key) { setObject(Value(value), key); }

    /// Strings, and numbers as their text; nullopt for anything else or when absent.
    std::optional<std::string> stringForKey(std::string_view key) const;
    /// Numbers (reals truncated, saturating) and strings by the platform's text rule; otherwise 0.
    std::int64_t integerForKey(std::string_view key) const { return objectForKey(key).integerValue(); }
    double doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }
    /// Numbers: non-zero; strings by `boolValueOfString` ("YES", "true", "1"); otherwise NO.
    bool boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }
    /// The value when it is of that kind; nullopt otherwise.
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;

    /// Adds to the registration domain (later registrations of a key replace earlier ones).
    void registerDefaults(const Dictionary& defaults);

    /// A persistent domain's contents; nullopt when it has no file and nothing was set in it.
    std::optional<Dictionary> persistentDomainForName(std::string_view name) const;
    /// Replaces a persistent domain; written at the next `synchronize`.
    void setPersistentDomain(const Dictionary& domain, std::string_view name);
    /// Forgets a persistent domain and removes its file now. False (with the error) only when an
    /// existing file could not be removed.
    bool removePersistentDomainForName(std::string_view name, Error* error = nullptr);

    /// Every key of every domain with the value a read would give.
    Dictionary dictionaryRepresentation() const;

    /// Writes the persistent domains changed since they were read. True when every one of them was
    /// written; a failure is logged once and leaves the domain pending for the next call.
    bool synchronize(Error* error = nullptr);
    /// Forgets the persistent domains read so far, changes not yet synchronised included, so the
    /// next read comes from the files.
    void reload();

protected:
    UserDefaults(std::string applicationDomain, std::string folder, std::vector<std::string> arguments);

private:
    struct Domain {
        Dictionary values;
        bool loaded {};
        // A file was read or something was set since.
        bool exists {};
        bool dirty {};
        // Cleared when the file cannot be written without losing what is there.
        bool persistable { true };
        // Why it is not persistable, reported by `synchronize`.
        Error loadError;
        bool writeFailureLogged {};
    };

    Domain& persistentDomain(std::string_view name) const;
    void load(std::string_view name, Domain& domain) const;
    std::string pathForDomain(std::string_view name) const;
    void postDidChange();

    std::string m_applicationDomain;
    std::string m_folder;
    Dictionary m_argumentDomain;
    Dictionary m_registrationDomain;
    mutable std::map<std::string, Domain, std::less<>> m_persistentDomains;
};

} // namespace plat
