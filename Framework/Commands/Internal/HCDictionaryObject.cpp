/*
 * Equality, hash and description all come from the carried dictionary rather than from the
 * object's identity, so separately made wrappers can be equal.
 */
#include "Framework/Commands/Internal/HCDictionaryObject.h"

PLAT_DEFINE_CLASS(HCDictionaryObject)

bool HCDictionaryObject::isEqual(const plat::Object& other) const
{
    const auto* dictionary = dynamic_cast<const HCDictionaryObject*>(&other);
    return dictionary && dictionary->m_dictionary == m_dictionary;
}

std::size_t HCDictionaryObject::hash() const
{
    return plat::Value(m_dictionary).hash();
}

std::string HCDictionaryObject::description() const
{
    return plat::Value(m_dictionary).description();
}
