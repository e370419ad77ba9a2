/*
 * Looks settings up through layers: command-line arguments, the application's domain, the global
 * domain, then registered defaults. Persistent domains are read from property-list files on first
 * use and cached; setters change only the cache, mark the domain dirty and post a notification,
 * and synchronize writes dirty domains out. A file that cannot be read or moved aside makes its
 * domain memory-only, so that a later save does not replace it. Nothing here takes a lock, so
 * callers must keep to one thread at a time.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

PLAT_DEFINE_CLASS(UserDefaults)

namespace {

    constexpr std::string_view SourcePath = "Platform/Foundation/UserDefaults";
    // Leaves room for ".plist.damaged-<timestamp>-<n>" within a file name's 255 bytes.
    constexpr std::size_t MaximumDomainNameBytes = 200;

    // Holds the shared instance in a function-local static, made on first use;
    // standardUserDefaults fills it and resetStandardUserDefaults empties it.
    Ref<UserDefaults>& standardSlot()
    {
        static Ref<UserDefaults> s_standard;
        return s_standard;
    }

    // The one place that asks the bundle, so the defaults themselves never depend on it.
    std::string mainBundleIdentifier()
    {
        if (Ref<Bundle> bundle = Bundle::mainBundle())
            return bundle->bundleIdentifier();
        return {};
    }

    // The host's arguments as it handed them over at start-up, else the process's own.
    std::vector<std::string> processArguments()
    {
        std::vector<std::string> arguments = ProcessInfo::processInfo()->arguments();
        // The first argument is the program itself, not an option.
        if (!arguments.empty())
            arguments.erase(arguments.begin());
        return arguments;
    }

    // "-key value": the key is the text after one dash; "--option" and a lone "-" are not keys.
    Dictionary argumentDomainFrom(const std::vector<std::string>& arguments)
    {
        Dictionary domain;
        std::size_t i = 0;
        // The bound leaves room for a value, so a key in last place is ignored. A value may itself
        // start with a dash: "-a -b 1" gives a = "-b", and the lone "1" is passed over. When a key
        // is repeated, the last value wins.
        while (i + 1 < arguments.size()) {
            const std::string& argument = arguments[i];
            if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-') {
                domain[argument.substr(1)] = arguments[i + 1];
                i += 2;
            } else {
                ++i;
            }
        }
        return domain;
    }

    // The name becomes a file name directly inside the folder, so a slash or a dot name must not
    // lead elsewhere, and a NUL would cut the path short in system calls. A refused name gets no
    // path, which makes load keep the domain in memory.
    bool isUsableDomainName(std::string_view name)
    {
        return !name.empty() && name.size() <= MaximumDomainNameBytes && name != "." && name != ".."
            && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
    }

    // Walks containers recursively, with depth as the level of the value being looked at. One null
    // or object anywhere inside refuses the whole value; the depth limit also bounds the
    // recursion.
    bool isPropertyListValue(const Value& value, int depth)
    {
        if (depth > PropertyList::MaximumDepth)
            return false;
        switch (value.type()) {
        case Value::Type::Null:
        case Value::Type::Object:
            return false;
        case Value::Type::Array:
            for (const Value& element : *value.arrayIf()) {
                if (!isPropertyListValue(element, depth + 1))
                    return false;
            }
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, element] : *value.dictionaryIf()) {
                if (!isPropertyListValue(element, depth + 1))
                    return false;
            }
            return true;
        default:
            return true;
        }
    }

    // The type is compared too, so a write that changes only a value's type still counts as a
    // change.
    bool sameStoredValue(const Value& a, const Value& b)
    {
        return a.type() == b.type() && a == b;
    }

    // Uses lstat so that a link counts as present even when its target is gone. A path that cannot
    // be examined counts as absent.
    bool pathExists(const std::string& path)
    {
        struct stat info { };
        return ::lstat(path.c_str(), &info) == 0;
    }

    // Like `mkdir -p`; new folders are private to the user, as configuration folders should be.
    bool makeFolders(const std::string& path, Error* error)
    {
        // Starts at 1 to step over the leading slash of an absolute path: "/a/b" makes "/a", then
        // "/a/b".
        for (std::size_t end = 1; end <= path.size(); ++end) {
            if (end != path.size() && path[end] != '/')
                continue;
            std::string prefix = path.substr(0, end);
            if (::mkdir(prefix.c_str(), 0700) == 0 || errno == EEXIST)
                continue;
            setError(error, posixError(errno, prefix, "Cannot make the folder"));
            return false;
        }
        // mkdir also reports EEXIST for a plain file, so the end result is checked. stat follows
        // links, so a link to a folder is accepted.
        struct stat info { };
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            setError(error, posixError(ENOTDIR, path, "Cannot make the folder"));
            return false;
        }
        return true;
    }

    std::string timestamp()
    {
        std::time_t now = std::time(nullptr);
        std::tm parts {};
        ::gmtime_r(&now, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
        return text;
    }

    // Finds a free name beside the file. A second damaged copy within the same second gets "-2",
    // the next "-3", so an earlier copy is not replaced by the rename.
    std::string asidePath(const std::string& path)
    {
        std::string base = path + ".damaged-" + timestamp();
        std::string candidate = base;
        for (int n = 2; pathExists(candidate); ++n)
            candidate = base + "-" + std::to_string(n);
        return candidate;
    }

} // namespace

// Reads no files; each domain is loaded when first asked for. Trailing slashes are stripped from
// the folder, "/a/b//" becoming "/a/b", while "/" alone stays.
UserDefaults::UserDefaults(std::string applicationDomain, std::string folder, std::vector<std::string> arguments)
    : m_applicationDomain(std::move(applicationDomain))
    , m_folder(std::move(folder))
    , m_argumentDomain(argumentDomainFrom(arguments))
{
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
}

Ref<UserDefaults> UserDefaults::standardUserDefaults()
{
    Ref<UserDefaults>& slot = standardSlot();
    if (!slot) {
        std::string domain = mainBundleIdentifier();
        // Without a bundle identifier the program's short name serves as the domain, and so as the
        // file name.
        if (domain.empty())
            domain = program_invocation_short_name;
        slot = create(std::move(domain), defaultFolder(), processArguments());
    }
    return slot;
}

void UserDefaults::resetStandardUserDefaults()
{
    // The slot is emptied before saving, so the next standardUserDefaults call makes a fresh
    // instance. The local reference keeps the old one alive until its changes are written; code
    // still holding it keeps using its old cache.
    Ref<UserDefaults> standard = std::move(standardSlot());
    standardSlot().reset();
    if (standard)
        standard->synchronize();
}

// Takes the first absolute path among XDG_CONFIG_HOME, HOME and the password entry; relative or
// empty values are skipped. With none, the empty result leaves every domain without a file.
std::string UserDefaults::defaultFolder()
{
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        config = std::string(home) + "/.config";
    else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        config = std::string(entry->pw_dir) + "/.config";
    else
        return {};
    while (config.size() > 1 && config.back() == '/')
        config.pop_back();
    return config + "/halcyon/defaults";
}

// The first layer that has the key decides, whatever its type. With "size" registered as 1, saved
// globally as 2 and given as "-size 3", the answer is the string "3". dictionaryRepresentation
// must keep the same precedence.
Value UserDefaults::objectForKey(std::string_view key) const
{
    if (auto it = m_argumentDomain.find(key); it != m_argumentDomain.end())
        return it->second;
    for (std::string_view name : { std::string_view(m_applicationDomain), GlobalDomain }) {
        const Dictionary& values = persistentDomain(name).values;
        if (auto it = values.find(key); it != values.end())
            return it->second;
    }
    if (auto it = m_registrationDomain.find(key); it != m_registrationDomain.end())
        return it->second;
    return {};
}

// Writes to the application domain only, so an argument with the same key still hides the new
// value from objectForKey. Null removes the key; removing an absent key or storing an equal value
// neither dirties the domain nor posts.
void UserDefaults::setObject(const Value& value, std::string_view key)
{
    if (!value.isNull() && !isPropertyListValue(value, 1)) {
        assertionFailureInMethod("setObject:forKey:", this, SourcePath, __LINE__,
            "Attempt to set a value that is not a property-list value for key " + std::string(key));
        return;
    }
    Domain& domain = persistentDomain(m_applicationDomain);
    auto it = domain.values.find(key);
    if (value.isNull()) {
        if (it == domain.values.end())
            return;
        domain.values.erase(it);
    } else if (it == domain.values.end()) {
        domain.values.emplace(std::string(key), value);
    } else if (sameStoredValue(it->second, value)) {
        return;
    } else {
        it->second = value;
    }
    // Set after a removal too: a domain that lost its last key still exists, and is saved as an
    // empty dictionary.
    domain.exists = true;
    domain.dirty = true;
    postDidChange();
}

// Numbers are returned as text; a missing key or another type gives nullopt, so callers can tell
// absence from an empty string.
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    Value value = objectForKey(key);
    if (!value.isString() && !value.isNumber())
        return std::nullopt;
    return value.stringValue();
}

// A missing key and a value of another type both give nullopt; the dictionary and data readers do
// the same.
std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const
{
    Value value = objectForKey(key);
    if (auto* array = value.arrayIf())
        return std::move(*array);
    return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const
{
    Value value = objectForKey(key);
    if (auto* dictionary = value.dictionaryIf())
        return std::move(*dictionary);
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const
{
    Value value = objectForKey(key);
    if (auto* data = value.dataIf())
        return *data;
    return std::nullopt;
}

// Replaces keys registered before and keeps the others. These values are not saved, since
// synchronize goes through persistent domains only, and registering them posts no notification.
void UserDefaults::registerDefaults(const Dictionary& defaults)
{
    for (const auto& [key, value] : defaults)
        m_registrationDomain.insert_or_assign(key, value);
}

std::optional<Dictionary> UserDefaults::persistentDomainForName(std::string_view name) const
{
    const Domain& domain = persistentDomain(name);
    if (!domain.exists)
        return std::nullopt;
    return domain.values;
}

void UserDefaults::setPersistentDomain(const Dictionary& values, std::string_view name)
{
    if (!isPropertyListValue(Value(values), 1)) {
        assertionFailureInMethod("setPersistentDomain:forName:", this, SourcePath, __LINE__,
            "Attempt to set a domain holding values that are not property-list values: " + std::string(name));
        return;
    }
    Domain& domain = persistentDomain(name);
    // The exists test matters for an empty dictionary: setting one on a domain with no file must
    // still create it, though the values compare equal.
    if (domain.exists && domain.values == values)
        return;
    domain.values = values;
    domain.exists = true;
    domain.dirty = true;
    postDidChange();
}

// Deletes the file at once, without waiting for synchronize, and drops unsaved changes. The domain
// is not loaded first: it existed if the cache says so or if unlink found a file. An absent file
// is not an error.
bool UserDefaults::removePersistentDomainForName(std::string_view name, Error* error)
{
    auto it = m_persistentDomains.find(name);
    bool existed = it != m_persistentDomains.end() && it->second.exists;
    bool removed = true;
    if (std::string path = pathForDomain(name); !path.empty()) {
        if (::unlink(path.c_str()) == 0) {
            existed = true;
        } else if (errno != ENOENT) {
            setError(error, posixError(errno, path, "Cannot remove"));
            removed = false;
        }
    }
    if (it == m_persistentDomains.end())
        it = m_persistentDomains.emplace(std::string(name), Domain {}).first;
    // Marked as loaded, so the next lookup finds an empty domain without going to disk.
    if (removed)
        it->second = Domain { .loaded = true };
    else
        it->second = Domain {}; // read again from the file that is still there
    if (existed && removed)
        postDidChange();
    return removed;
}

// Merges from the weakest layer to the strongest, each overwriting the one before, which gives the
// same winners as the search in objectForKey.
Dictionary UserDefaults::dictionaryRepresentation() const
{
    Dictionary merged = m_registrationDomain;
    for (std::string_view name : { GlobalDomain, std::string_view(m_applicationDomain) }) {
        for (const auto& [key, value] : persistentDomain(name).values)
            merged.insert_or_assign(key, value);
    }
    for (const auto& [key, value] : m_argumentDomain)
        merged.insert_or_assign(key, value);
    return merged;
}

// Goes on after a failure, so one bad domain does not hold up the rest. A failed domain stays
// dirty and is tried again on the next call; the result is true only if no dirty domain was left
// unsaved.
bool UserDefaults::synchronize(Error* error)
{
    bool allWritten = true;
    for (auto& [name, domain] : m_persistentDomains) {
        if (!domain.dirty)
            continue;
        if (!domain.persistable) {
            // Warned about when it was read.
            setError(error, domain.loadError);
            allWritten = false;
            continue;
        }
        Error writeError;
        bool written = makeFolders(m_folder, &writeError)
            && PropertyList::writeFile(
                pathForDomain(name), Value(domain.values), PropertyList::Format::Binary, &writeError);
        if (written) {
            domain.dirty = false;
            domain.writeFailureLogged = false;
            continue;
        }
        // Logged once for a run of failures; a successful write clears the flag, so a later
        // failure is reported again.
        if (!domain.writeFailureLogged) {
            log("WARNING: cannot save the user defaults domain \"" + name + "\": " + writeError.localizedDescription());
            domain.writeFailureLogged = true;
        }
        setError(error, writeError);
        allWritten = false;
    }
    return allWritten;
}

// Forgets unsaved changes as well as cached values, so call synchronize first to keep them.
// Registered defaults and arguments stay, and no notification is posted.
void UserDefaults::reload()
{
    m_persistentDomains.clear();
}

// The way to a domain's cached values for readers and setters alike. It adds an entry even for a
// name with no file, so a const lookup can change the cache; the exists flag, not the entry, tells
// whether there is a domain.
UserDefaults::Domain& UserDefaults::persistentDomain(std::string_view name) const
{
    auto it = m_persistentDomains.find(name);
    if (it == m_persistentDomains.end())
        it = m_persistentDomains.emplace(std::string(name), Domain {}).first;
    if (!it->second.loaded)
        load(name, it->second);
    return it->second;
}

// An empty result means the domain has no place on disk: load then keeps it in memory, and removal
// skips unlink.
std::string UserDefaults::pathForDomain(std::string_view name) const
{
    if (m_folder.empty() || !isUsableDomainName(name))
        return {};
    return m_folder + "/" + std::string(name) + ".plist";
}

void UserDefaults::load(std::string_view name, Domain& domain) const
{
    // Set before reading, so a failed load counts as done too and is not repeated, with its
    // warning, at each lookup.
    domain.loaded = true;
    std::string path = pathForDomain(name);
    auto keepInMemory = [&](Error why) {
        log("WARNING: the user defaults domain \"" + std::string(name)
            + "\" is kept in memory only: " + why.localizedDescription());
        // synchronize checks this flag and hands back the stored error instead of writing.
        domain.persistable = false;
        domain.loadError = std::move(why);
    };
    if (path.empty()) {
        keepInMemory(m_folder.empty() ? posixError(ENOENT, std::string(name), "No folder for the user defaults domain")
                                      : posixError(EINVAL, std::string(name), "Not usable as a file name"));
        return;
    }

    Error readError;
    auto bytes = readFileContents(path, PropertyList::MaximumBytes, &readError);
    std::string damage;
    if (!bytes) {
        // An absent file is simply an empty domain. One over the size limit is treated as damaged
        // and moved aside. Any other failure, such as denied permission, says nothing about the
        // contents, so the file stays put and the domain lives in memory.
        bool absent = readError.domain() == ErrorDomain::Posix && readError.code() == ENOENT;
        bool tooLarge = readError.domain() == ErrorDomain::Posix && readError.code() == EFBIG;
        if (absent)
            return;
        if (!tooLarge) {
            keepInMemory(readError);
            return;
        }
        damage = readError.localizedDescription();
    } else {
        Error parseError;
        std::optional<Value> root = PropertyList::read(*bytes, nullptr, &parseError);
        if (root && root->isDictionary()) {
            domain.values = std::move(*root->dictionaryIf());
            domain.exists = true;
            return;
        }
        // Two ways to be damaged: the file parsed but holds something other than a dictionary, or
        // it did not parse.
        damage = root ? "its root is " + std::string(Value::typeName(root->type())) + ", not a dictionary"
                      : parseError.localizedDescription();
    }

    // Never written over: the user may want it back. A link stays, and the file it names moves.
    std::string damaged = followLinks(path).value_or(path);
    // Built from the link's target, so the rename stays within that file's own folder.
    std::string aside = asidePath(damaged);
    if (::rename(damaged.c_str(), aside.c_str()) != 0) {
        Error moveError = posixError(errno, path, "Cannot move aside");
        log("WARNING: the user defaults file \"" + path + "\" is damaged (" + damage
            + ") and could not be moved aside; the domain is kept in memory only: " + moveError.localizedDescription());
        // The damaged file still stands at its path, so saving must stay off or it would be
        // overwritten. After a successful move the flag is left alone.
        domain.persistable = false;
        domain.loadError = std::move(moveError);
        return;
    }
    log("WARNING: the user defaults file \"" + path + "\" is damaged (" + damage + "); it was moved to \"" + aside
        + "\" and the domain starts empty");
}

// Called once the change is in the cache, so observers that look a key up see the new state.
void UserDefaults::postDidChange()
{
    NotificationCenter::defaultCenter()->post(UserDefaultsDidChangeNotification, self());
}

} // namespace plat
