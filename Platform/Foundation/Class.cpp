#include "Platform/Foundation/Class.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <algorithm>
#include <map>

namespace plat {

Class::Class(std::string name, const Class* superclass, Factory factory)
    : m_name(std::move(name))
    , m_superclass(superclass)
    , m_factory(std::move(factory))
{
}

bool Class::isSubclassOf(const Class& other) const
{
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        if (cls == &other)
            return true;
    }
    return false;
}

Ref<Object> Class::createInstance() const
{
    if (!m_factory)
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            "+[" + m_name + " new]: the class cannot be made without arguments");
    return m_factory();
}

void Class::addAction(Selector selector, Action action) const
{
    m_actions[selector] = std::move(action);
}

const Class::Action* Class::findAction(Selector selector) const
{
    if (!selector)
        return nullptr;
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        if (auto it = cls->m_actions.find(selector); it != cls->m_actions.end())
            return &it->second;
    }
    return nullptr;
}

void Class::initializeOnce(const std::function<void()>& initializer) const
{
    if (m_initialized)
        return;
    m_initialized = true;
    initializer();
}

namespace {

std::map<std::string, const Class*, std::less<>>& registry()
{
    static auto* s_registry = new std::map<std::string, const Class*, std::less<>>;
    return *s_registry;
}

} // namespace

void ClassRegistry::registerClass(const Class& cls)
{
    registry()[cls.name()] = &cls;
}

void ClassRegistry::registerAlias(std::string_view alias, const Class& cls)
{
    registry()[std::string(alias)] = &cls;
}

const Class* ClassRegistry::classNamed(std::string_view name)
{
    auto& table = registry();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::registeredNames()
{
    std::vector<std::string> names;
    for (auto& [name, cls] : registry())
        names.push_back(name);
    return names;
}

} // namespace plat
