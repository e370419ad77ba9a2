/*
 * Makes appearances in memory or from property-list files, keeps a registry by name and one
 * current appearance, and merges several into a composite. The factories that read files create an
 * empty object and fill it through `load`, which checks the whole file before it touches the
 * record. `registerContentsOfFile` puts the result into the registry that `named` and `current`
 * read. A composite overrides the accessors, taking name and look from its first part and settings
 * from a merged dictionary.
 */
#include "Platform/Graphics/Appearance.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"

#include <filesystem>
#include <map>

namespace plat {

PLAT_DEFINE_CLASS(Appearance)
PLAT_DEFINE_CLASS(CompositeAppearance)

namespace {

    std::map<std::string, Ref<Appearance>, std::less<>>& registry()
    {
        // Filled on first use, so the built-in names are present before any lookup or registration
        // reaches the map.
        static std::map<std::string, Ref<Appearance>, std::less<>> s_registry = [] {
            std::map<std::string, Ref<Appearance>, std::less<>> builtIn;
            for (auto [name, look] : { std::pair { Appearance::NameLight, ColorLook::Light },
                     std::pair { Appearance::NameVibrantLight, ColorLook::Light },
                     std::pair { Appearance::NameVibrantDark, ColorLook::Dark } })
                builtIn.emplace(std::string(name), Appearance::create(std::string(name), look));
            return builtIn;
        }();
        return s_registry;
    }

    Ref<Appearance>& currentSlot()
    {
        // Null means that nothing was chosen. `current` then looks `Light` up on each call, so an
        // appearance registered over that name takes effect at once.
        static Ref<Appearance> s_current;
        return s_current;
    }

    Error formatError(const std::string& path, const std::string& problem)
    {
        return Error::make(std::string(ErrorDomain::Graphics), 3,
            "The appearance file \"" + path + "\" could not be read: " + problem + ".");
    }

} // namespace

Appearance::Appearance(std::string name, ColorLook look, Dictionary settings)
    : m_name(std::move(name))
    , m_look(look)
    , m_settings(std::move(settings))
{
}

Ref<Appearance> Appearance::create(std::string name, ColorLook look, Dictionary settings)
{
    return makeObject<Appearance>(std::move(name), look, std::move(settings));
}

bool Appearance::loadContentsOfFile(const std::string& path, Error* error)
{
    // The name up to the first dot: "Dark.appearance.plist" is "Dark".
    std::string name = std::filesystem::path(path).filename().string();
    // Without a dot `find` answers npos and the whole file name is kept.
    return load(path, name.substr(0, name.find('.')), error);
}

bool Appearance::load(const std::string& path, std::string name, Error* error)
{
    Error readError;
    auto root = PropertyList::readFile(path, nullptr, &readError);
    if (!root) {
        setError(error, formatError(path, readError.localizedDescription()));
        return false;
    }
    const Dictionary* dictionary = root->dictionaryIf();
    if (!dictionary) {
        setError(error, formatError(path, "its root is not a dictionary"));
        return false;
    }
    // The values gather in locals and reach the members only after the last check; assigning them
    // as they are read would leave a half-changed record when a later key is wrong.
    ColorLook look = ColorLook::Light;
    Dictionary settings;
    if (auto it = dictionary->find("Name"); it != dictionary->end()) {
        // A name in the file wins over the caller's default. A present but empty one is an error,
        // not a reason to fall back to that default.
        if (!it->second.isString() || it->second.stringValue().empty()) {
            setError(error, formatError(path, "Name is not a non-empty string"));
            return false;
        }
        name = it->second.stringValue();
    }
    if (auto it = dictionary->find("Look"); it != dictionary->end()) {
        // A missing Look stays light, but an unknown one fails the load. The match is
        // case-sensitive, so "dark" is refused.
        if (it->second.isString() && it->second.stringValue() == "Dark") {
            look = ColorLook::Dark;
        } else if (!it->second.isString() || it->second.stringValue() != "Light") {
            setError(error, formatError(path, "Look is neither \"Light\" nor \"Dark\""));
            return false;
        }
    }
    if (auto it = dictionary->find("Settings"); it != dictionary->end()) {
        if (!it->second.isDictionary()) {
            setError(error, formatError(path, "Settings is not a dictionary"));
            return false;
        }
        settings = *it->second.dictionaryIf();
    }
    m_name = std::move(name);
    m_look = look;
    m_settings = std::move(settings);
    return true;
}

bool Appearance::loadNamed(std::string_view name, const Bundle& bundle, Error* error)
{
    std::string path = bundle.pathForResource(name, "appearance");
    if (path.empty()) {
        setError(error,
            Error::make(std::string(ErrorDomain::Graphics), 4,
                "The bundle \"" + bundle.bundlePath() + "\" has no appearance named \"" + std::string(name) + "\"."));
        return false;
    }
    // The resource name is passed on whole: "A.B" stays "A.B" unless the file names itself,
    // whereas `loadContentsOfFile` would cut it to "A".
    return load(path, std::string(name), error);
}

Ref<Appearance> Appearance::createNamed(std::string_view name, const Bundle& bundle, Error* error)
{
    Ref<Appearance> appearance = makeObject<Appearance>();
    if (!appearance->loadNamed(name, bundle, error))
        return nullptr;
    return appearance;
}

Ref<Appearance> Appearance::createWithContentsOfFile(const std::string& path, Error* error)
{
    Ref<Appearance> appearance = makeObject<Appearance>();
    if (!appearance->loadContentsOfFile(path, error))
        return nullptr;
    return appearance;
}

Ref<Appearance> Appearance::named(std::string_view name)
{
    auto& all = registry();
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second;
}

void Appearance::registerAppearance(const Ref<Appearance>& appearance)
{
    // Null is accepted so that `registerContentsOfFile` can pass on a failed read. The key is the
    // virtual `name()` at this moment: a composite is filed under its first part's name, replacing
    // an entry of that name, and one without parts is skipped.
    if (appearance && !appearance->name().empty())
        registry()[appearance->name()] = appearance;
}

Ref<Appearance> Appearance::registerContentsOfFile(const std::string& path, Error* error)
{
    Ref<Appearance> appearance = createWithContentsOfFile(path, error);
    registerAppearance(appearance);
    return appearance;
}

Ref<Appearance> Appearance::current()
{
    Ref<Appearance>& slot = currentSlot();
    return slot ? slot : named(NameLight);
}

void Appearance::setCurrent(Ref<Appearance> appearance)
{
    currentSlot() = std::move(appearance);
}

Value Appearance::setting(std::string_view key) const
{
    auto it = m_settings.find(key);
    return it == m_settings.end() ? Value() : it->second;
}

std::int64_t Appearance::_internalVisualEffectMaterialForBlendingMode(std::int64_t) const
{
    return 0;
}

std::int64_t CompositeAppearance::_internalVisualEffectMaterialForBlendingMode(std::int64_t blendingMode) const
{
    // A first part that is itself a composite passes the question on to its own first part.
    return m_appearances.empty() ? 0
                                 : m_appearances.front()->_internalVisualEffectMaterialForBlendingMode(blendingMode);
}

std::string Appearance::description() const
{
    return "<" + className() + ": " + name() + ">";
}

Ref<CompositeAppearance> CompositeAppearance::create()
{
    return makeObject<CompositeAppearance>();
}

Ref<CompositeAppearance> CompositeAppearance::create(std::vector<Ref<Appearance>> appearances)
{
    Ref<CompositeAppearance> composite = create();
    composite->setAppearances(std::move(appearances));
    return composite;
}

void CompositeAppearance::setAppearances(std::vector<Ref<Appearance>> appearances)
{
    // Nulls must go before anything else, because the merge below and the accessors dereference
    // the entries without a check.
    std::erase(appearances, nullptr);
    m_appearances = std::move(appearances);
    m_merged.clear();
    // Parts {A: 1} and {A: 2, B: 3} merge to {A: 1, B: 3}. The merge is made only here, so if a
    // nested composite gets other parts later, its new settings show up after the next call of
    // this method.
    for (const Ref<Appearance>& appearance : m_appearances)
        m_merged.insert(appearance->settings().begin(), appearance->settings().end()); // earlier keys stay
}

const std::string& CompositeAppearance::name() const
{
    // The name is returned by reference, so the empty one has to outlive the call.
    static const std::string s_none;
    return m_appearances.empty() ? s_none : m_appearances.front()->name();
}

ColorLook CompositeAppearance::look() const
{
    return m_appearances.empty() ? ColorLook::Light : m_appearances.front()->look();
}

Value CompositeAppearance::setting(std::string_view key) const
{
    auto it = m_merged.find(key);
    return it == m_merged.end() ? Value() : it->second;
}

std::string CompositeAppearance::description() const
{
    // Two parts read as "<CompositeAppearance: Light VibrantDark>"; with no parts nothing follows
    // the colon.
    std::string text = "<" + className() + ":";
    for (const Ref<Appearance>& appearance : m_appearances)
        text += " " + appearance->name();
    return text + ">";
}

} // namespace plat
