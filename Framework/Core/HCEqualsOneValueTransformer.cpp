/*
 * Reduces a value to an integer and compares it with 1: numbers and strings directly, objects
 * through a property they declare. Whatever offers no integer raises an exception that names its
 * class.
 */
#include "Framework/Core/HCEqualsOneValueTransformer.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"

#include <cctype>
#include <cstdint>

HC_DEFINE_CLASS(HCEqualsOneValueTransformer)

namespace {

// The class a value would be an instance of, for the message.
std::string instanceClassName(const plat::Value& value)
{
    if (value.isNull())
        return "(null)";
    if (plat::Ref<plat::Object> object = value.object())
        return object->className();
    std::string name(plat::Value::typeName(value.type()));
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

} // namespace

plat::Value HCEqualsOneValueTransformer::transformedValue(const plat::Value& value) const
{
    if (value.isNumber() || value.isString())
        return value.integerValue() == 1;
    if (plat::Ref<plat::Object> object = value.object()) {
        const plat::Class& cls = object->objectClass();
        if (cls.findProperty("integerValue"))
            return object->valueForKey("integerValue").integerValue() == 1;
        // Narrowing keeps the low 32 bits, so 4294967297 becomes 1 and gives YES, unlike through
        // "integerValue" above.
        if (cls.findProperty("intValue"))
            return static_cast<std::int32_t>(object->valueForKey("intValue").integerValue()) == 1;
    }
    // Objects with neither property arrive here too.
    plat::Exception::raise(std::string(plat::ExceptionName::InternalInconsistency),
        plat::format(
            "Value does not respond to -integerValue or -intValue.  No idea what to do. (Value is an instance of %@).",
            instanceClassName(value)));
}
