#pragma once

#include "Framework/ImageUtils/HCPSDUnicodeLayerName.h"

#include <cstdint>

/// A four-character key as a number, first character most significant ('Grad').
using _CPSDActionKey = std::uint32_t;

/// What one top-level descriptor may still read: the end of its block, the nesting depth, and
/// whether reading stopped at a value type the reader does not know.
struct PSDDescriptorContext {
    std::uint64_t limit { UINT64_MAX };
    unsigned int depth {};
    bool stopped {};
    /// Bytes the item and entry arrays of the whole tree may still take: counts are checked one
    /// level at a time, so nested arrays are charged here as well.
    std::uint64_t allocationBudget { UINT64_MAX };

    /// A context for a descriptor whose block ends at `end`, `length` bytes long.
    static PSDDescriptorContext forBlock(std::uint64_t end, std::uint64_t length)
    {
        PSDDescriptorContext context;
        context.limit = end;
        context.allocationBudget = 16 * length + (1u << 20);
        return context;
    }
};

/// Base of the descriptor components. `mContext` is shared by every component of one
/// top-level descriptor while it loads.
class CPSDActionBaseComponent : public CPSDBaseComponent {
public:
    /// Reads nothing and answers true.
    bool Load(int file) override;
    void Dump(FILE* out) override;
    virtual void Dump(FILE* out, unsigned int indent);

    PSDDescriptorContext* mContext {};
};

class CPSDActionKeyedItem;

/// An action descriptor: a name, a class ID and keyed items in file order.
class CPSDActionDescriptor : public CPSDActionBaseComponent {
public:
    CPSDActionDescriptor();
    ~CPSDActionDescriptor() override;
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;

    /// The value of the first item keyed by the code `key`; null when none (or its value is null).
    CPSDActionBaseComponent* GetItemForKey(_CPSDActionKey key);
    /// The value of the first item keyed by a string whose first eight bytes equal those of `key`.
    CPSDActionBaseComponent* GetItemForKeyString(const unsigned char* key);

    CPSDUnicodeLayerName* mName {};
    char* mClassIDString {};
    unsigned char mClassID[4] {};
    std::uint32_t mItemCount {};
    CPSDActionKeyedItem* mItems {};

protected:
    /// Loads the descriptor's own fields within `mContext` (made for the top level when absent).
    bool loadDescriptor(int file);
};

class CPSDActionKeyedItem : public CPSDActionBaseComponent {
public:
    ~CPSDActionKeyedItem() override;
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    /// The key code as a number (0 when keyed by a string).
    std::uint32_t KeyCode() const;

    unsigned char mKey[4] {};
    char* mKeyString {};
    CPSDActionBaseComponent* mValue {};
};

class CPSDOSTypeInteger : public CPSDActionBaseComponent {
public:
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    std::int32_t mValue {};
};

class CPSDOSTypeDouble : public CPSDActionBaseComponent {
public:
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    double mValue {};
};

class CPSDOSTypeBoolean : public CPSDActionBaseComponent {
public:
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    std::uint8_t mValue {};
};

class CPSDOSTypeUnitFloat : public CPSDActionBaseComponent {
public:
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    std::uint32_t mUnits {};
    double mValue {};
};

class CPSDOSTypeText : public CPSDActionBaseComponent {
public:
    ~CPSDOSTypeText() override;
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    CPSDUnicodeLayerName* mText {};
};

class CPSDOSTypeEnumerated : public CPSDActionBaseComponent {
public:
    ~CPSDOSTypeEnumerated() override;
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    /// The value's code as a number, first character most significant (0 for a string value).
    std::uint32_t EnumCode() const;

    unsigned char mTypeID[4] {};
    char* mTypeIDString {};
    unsigned char mEnum[4] {};
    char* mEnumString {};
};

class CPSDOSTypeList : public CPSDActionBaseComponent {
public:
    ~CPSDOSTypeList() override;
    bool Load(int file) override;
    using CPSDActionBaseComponent::Dump;
    void Dump(FILE* out, unsigned int indent) override;
    /// Entry i, or null when i is not below the count or the entry could not be parsed.
    CPSDActionBaseComponent* EntryAt(std::uint32_t i) const;

    std::uint32_t mCount {};
    CPSDActionBaseComponent** mItems {};
};

/// A gradient descriptor ("GdFl" contents, or a "GrFl" effect) with its stop counts.
class CPSDGradientDescriptor : public CPSDActionDescriptor {
public:
    bool Load(int file) override;
    using CPSDActionDescriptor::Dump;
    void Dump(FILE* out, unsigned int indent) override;

    std::uint32_t GetStyle();
    double GetAngle();
    double GetSmoothness();
    std::uint32_t GetNumberOfColorStops() const { return mNumberOfColorStops; }
    std::uint32_t GetNumberOfOpacityStops() const { return mNumberOfOpacityStops; }
    /// Colour (four doubles: red, green, blue 0-255 and 1.0), location and midpoint of stop i.
    bool GetColorStopAtIndex(unsigned short i, double* color, double* location, double* midpoint);
    bool GetOpacityStopAtIndex(unsigned short i, double* opacity, double* location, double* midpoint);
    bool GetIsReversed();
    bool GetIsDithered();
    bool GetIsAlignedWithLayer();
    CPSDUnicodeLayerName* GetName();
    void GetOffset(double* horizontal, double* vertical);
    double GetScale();
    /// 0 custom stops, 1 colour noise, 2 otherwise.
    unsigned int GetType();

    std::uint32_t mNumberOfColorStops {};
    std::uint32_t mNumberOfOpacityStops {};

protected:
    void countStops();
};

/// The "GdFl" block: its version, then a gradient descriptor.
class CPSDGradientFillInfo : public CPSDGradientDescriptor {
public:
    bool Load(int file) override;
    void Dump(FILE* out) override;
    using CPSDGradientDescriptor::Dump;
    std::uint32_t mVersion {};
};

/// The "lfx2" block: two versions, then the effects descriptor.
class CPSDObjectEffectsLayerInfo : public CPSDActionDescriptor {
public:
    bool Load(int file) override;
    void Dump(FILE* out) override;
    using CPSDActionDescriptor::Dump;

    CPSDActionBaseComponent* GetEffect(_CPSDActionKey key);
    double GetMasterScale();
    bool GetMasterEffectsSwitch();
    /// The effect's "Md  " value, its bytes in file order packed with the first least significant.
    std::uint32_t GetBlendModeForEffect(_CPSDActionKey key);
    bool GetIsEnabledForEffect(_CPSDActionKey key);
    double GetOpacityForEffect(_CPSDActionKey key);
    /// The "GrFl" gradient overlay, or null.
    CPSDGradientDescriptor* GetGradientOverlay();

    std::uint32_t mObjectEffectsVersion {};
    std::uint32_t mDescriptorVersion {};
};
