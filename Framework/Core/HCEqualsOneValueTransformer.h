#pragma once

#include "Platform/Foundation/ValueTransformer.h"

/// A binding's transformer from "equals one" to a boolean: YES exactly when the value's integer
/// value is 1 (so the number 1, the text "1", a true boolean and 1.5 give YES). Found by its
/// class name; one way only.
class HCEqualsOneValueTransformer : public plat::ValueTransformer {
    PLAT_OBJECT(HCEqualsOneValueTransformer, plat::ValueTransformer)
public:
    static plat::Ref<HCEqualsOneValueTransformer> create() { return plat::makeObject<HCEqualsOneValueTransformer>(); }

    /// Booleans (numbers holding YES or NO).
    plat::Value::Type transformedValueClass() const override { return plat::Value::Type::Bool; }
    bool allowsReverseTransformation() const override { return false; }
    /// Numbers and texts by their integer value; objects by their "integerValue" (else "intValue")
    /// property. Anything else, a missing value included, raises an internal inconsistency.
    plat::Value transformedValue(const plat::Value& value) const override;

protected:
    HCEqualsOneValueTransformer() = default;
};
