/*
 * Keeps one process-wide table from names to transformers, filled by explicit setting and by
 * lookups that fall back to the class registry. A lookup reads the table first, so a transformer
 * set under a class's name hides that class. The base class hands values back unchanged.
 */
#include "Platform/Foundation/ValueTransformer.h"

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"

#include <map>
#include <string>

namespace plat {

PLAT_DEFINE_CLASS(ValueTransformer)

namespace {

    std::map<std::string, Ref<ValueTransformer>, std::less<>>& named()
    {
        static std::map<std::string, Ref<ValueTransformer>, std::less<>> s_named;
        return s_named;
    }

} // namespace

Ref<ValueTransformer> ValueTransformer::valueTransformerForName(std::string_view name)
{
    auto& all = named();
    if (auto it = all.find(name); it != all.end())
        return it->second;
    Ref<ValueTransformer> made = ClassRegistry::createNamed<ValueTransformer>(name);
    // A lookup that finds nothing is not stored, so the same name is tried again next time and can
    // succeed later.
    if (made)
        all.emplace(std::string(name), made);
    return made;
}

void ValueTransformer::setValueTransformer(Ref<ValueTransformer> transformer, std::string_view forName)
{
    auto& all = named();
    if (!transformer) {
        if (auto it = all.find(forName); it != all.end())
            all.erase(it);
        return;
    }
    all.insert_or_assign(std::string(forName), std::move(transformer));
}

Value ValueTransformer::reverseTransformedValue(const Value& value) const
{
    if (!allowsReverseTransformation())
        Exception::raise(
            std::string(ExceptionName::InternalInconsistency), className() + ": reverse transformation is not allowed");
    return value;
}

} // namespace plat
