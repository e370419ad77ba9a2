#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string_view>

namespace plat {

/// Turns a value into another for a binding, and optionally back. Bindings name their transformer;
/// `valueTransformerForName` answers the one set under that name, else makes (once, and keeps) an
/// object of the registered class of that name when it is a value transformer. Main thread only.
class ValueTransformer : public Object {
    PLAT_OBJECT(ValueTransformer, Object)
public:
    /// Null when the name finds neither a transformer set under it nor a transformer class.
    static Ref<ValueTransformer> valueTransformerForName(std::string_view name);
    /// Sets (or, with null, removes) the transformer a name finds.
    static void setValueTransformer(Ref<ValueTransformer> transformer, std::string_view forName);

    /// The kind of value `transformedValue` answers; any kind (null) unless a subclass says.
    virtual Value::Type transformedValueClass() const { return Value::Type::Null; }
    /// Whether `reverseTransformedValue` undoes `transformedValue`; no unless a subclass says.
    virtual bool allowsReverseTransformation() const { return false; }
    /// The value unchanged unless a subclass transforms it.
    virtual Value transformedValue(const Value& value) const { return value; }
    /// Raises an internal inconsistency for transformers that do not allow it; else the value unchanged.
    virtual Value reverseTransformedValue(const Value& value) const;

    static Ref<ValueTransformer> create() { return makeObject<ValueTransformer>(); }

protected:
    ValueTransformer() = default;
};

} // namespace plat
