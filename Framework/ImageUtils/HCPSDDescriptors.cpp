/*
 * Parses nested key/value descriptors from a file descriptor into a tree of typed values and
 * answers questions about gradients and layer effects from that tree. A descriptor loads keyed
 * items, each item creates the value its type code calls for, and a value that is itself a
 * descriptor or list repeats the process. One context travels down the tree during a load,
 * carrying the read limit, depth, allocation budget and stop flag, and is detached again as each
 * level returns. Getters run after loading, find values by key and type, and fall back to a
 * default when something is missing.
 */
#include "Framework/ImageUtils/HCPSDDescriptors.h"

#include "Framework/ImageUtils/Internal/PSDRead.h"
#include "Platform/Foundation/NumberText.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace psd;

namespace {

// Deeper nesting than any gradient or effect needs is refused.
constexpr unsigned int kMaxDepth = 32;
// The fewest bytes a keyed item (key length, key, type, value) and a list entry can take.
constexpr std::uint64_t kMinItemBytes = 9;
// A list entry has no key, so its least size is a 4-byte type code plus a 1-byte boolean.
constexpr std::uint64_t kMinEntryBytes = 5;

// The first stored byte becomes the highest, so the bytes of "GrFl" (47 72 46 6C) give 0x4772466C,
// the form in which keys are compared.
std::uint32_t codeNumber(const unsigned char (&code)[4])
{
    return (std::uint32_t(code[0]) << 24) | (std::uint32_t(code[1]) << 16) | (std::uint32_t(code[2]) << 8) | code[3];
}

// The cap keeps the prefix at 64 tabs however large the indent passed in.
std::string tabs(unsigned int indent)
{
    return std::string(std::min(indent, 64u), '\t');
}

// Answers 0 when the position is at or past the end; a plain unsigned subtraction would wrap to a
// huge count there and defeat the size checks built on it.
std::uint64_t remainingBytes(int file, const PSDDescriptorContext& context)
{
    std::uint64_t end = boundedEnd(file, context.limit);
    std::uint64_t here = tell(file);
    return here < end ? end - here : 0;
}

// A length-prefixed string (zero-terminated copy of the stored bytes) or, for length 0, a code.
void readStringOrCode(int file, const PSDDescriptorContext& context, unsigned char (&code)[4], char*& string)
{
    std::uint32_t length = readU32(file);
    if (length == 0) {
        readCode(file, code);
        return;
    }
    // Checked before allocating, so a corrupt length cannot request a buffer larger than what is
    // left to read.
    if (length > remainingBytes(file, context))
        throwReadError();
    // The pointer is nulled between the delete and the new: if the allocation throws, the owner's
    // destructor must not free the old string twice.
    delete[] string;
    string = nullptr;
    // The additional byte stays zero and terminates the string, as the stored bytes need not end
    // in one.
    string = new char[std::size_t(length) + 1] {};
    readExact(file, string, length);
}

// The text reads its own length, so it has to be given the limit of the surrounding tree first.
void loadText(int file, CPSDUnicodeLayerName& text, const PSDDescriptorContext& context)
{
    text.mLimit = context.limit;
    text.Load(file);
}

// A missing name gives an empty string, which lets the dumps print it without a check.
std::string textOf(CPSDUnicodeLayerName* text)
{
    if (!text)
        return {};
    text->ValidateName(0);
    return utf8FromUnits(text->mUnicodeLayerName, text->mUnicodeLayerNameLength, 255);
}

// Creates an unloaded value that the caller owns, or null for a type with no reader here. The flag
// matters only for "Objc", where it selects the gradient class over the plain descriptor.
CPSDActionBaseComponent* makeValue(std::uint32_t type, bool gradient)
{
    switch (type) {
    case PSDFourCC("long"):
        return new CPSDOSTypeInteger;
    case PSDFourCC("doub"):
        return new CPSDOSTypeDouble;
    case PSDFourCC("bool"):
        return new CPSDOSTypeBoolean;
    case PSDFourCC("UntF"):
        return new CPSDOSTypeUnitFloat;
    case PSDFourCC("TEXT"):
        return new CPSDOSTypeText;
    case PSDFourCC("enum"):
        return new CPSDOSTypeEnumerated;
    case PSDFourCC("VlLs"):
        return new CPSDOSTypeList;
    case PSDFourCC("Objc"):
        return gradient ? new CPSDGradientDescriptor : new CPSDActionDescriptor;
    default:
        return nullptr;
    }
}

// Loads a nested value one level deeper within the same budget.
void loadNested(int file, CPSDActionBaseComponent& value, PSDDescriptorContext* context)
{
    // Depth counts the values currently open, not those read so far: 32 nested levels load and the
    // 33rd throws. This bounds the recursion, which file content would otherwise control.
    if (++context->depth > kMaxDepth)
        throwReadError();
    value.mContext = context;
    value.mOwner = nullptr;
    value.Load(file);
    // Siblings must start from the same depth, so the level is given back once the value is read.
    --context->depth;
}

// Charges an array of `count` elements of `size` bytes to the tree's budget.
void charge(PSDDescriptorContext& context, std::uint64_t count, std::uint64_t size)
{
    // A 32-bit count times a small element size cannot overflow 64 bits. The budget is needed
    // beside the remaining-bytes checks because nested arrays could each claim the same remaining
    // bytes; it limits their sum, and nothing is credited back during a load.
    std::uint64_t bytes = count * size;
    if (bytes > context.allocationBudget)
        throwReadError();
    context.allocationBudget -= bytes;
}

// Null stays null and a value of another type becomes null, so callers need a single check for
// both a missing and a mistyped item.
template <typename T> T* typed(CPSDActionBaseComponent* value)
{
    return dynamic_cast<T*>(value);
}

// Accepts a null descriptor so that lookups can be chained, with a gap at any step ending as null.
// The array type admits only four-character literals, hence the padding spaces in shorter keys
// such as "Rd  ".
template <typename T> T* lookup(CPSDActionDescriptor* descriptor, const char (&key)[5])
{
    return descriptor ? typed<T>(descriptor->GetItemForKey(PSDFourCC(key))) : nullptr;
}

} // namespace

// ---- Base --------------------------------------------------------------------------------------

bool CPSDActionBaseComponent::Load(int)
{
    // The base reads no bytes; a value type that has content must override this to keep the file
    // position in step.
    return true;
}

void CPSDActionBaseComponent::Dump(FILE* out)
{
    Dump(out, 0);
}

void CPSDActionBaseComponent::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Dump: ActionBaseComponent\n");
}

// ---- Descriptor --------------------------------------------------------------------------------

CPSDActionDescriptor::CPSDActionDescriptor() = default;

// Deleting the items also deletes the values they own, so pointers handed out by the lookups end
// with the descriptor.
CPSDActionDescriptor::~CPSDActionDescriptor()
{
    delete mName;
    delete[] mClassIDString;
    delete[] mItems;
}

bool CPSDActionDescriptor::Load(int file)
{
    return loadDescriptor(file);
}

// The common reader for plain descriptors, gradients and layer effects; the latter two read their
// own leading fields, if any, before calling it. It throws on impossible sizes but returns true
// when an unknown type merely cuts the load short.
bool CPSDActionDescriptor::loadDescriptor(int file)
{
    PSDDescriptorContext topLevel;
    // A nested descriptor shares its parent's context. A top-level one uses this local, so no
    // pointer to it may outlast the call.
    PSDDescriptorContext* context = mContext ? mContext : &topLevel;
    // Old contents are released and reset before anything is read, so an exception part way leaves
    // an object that can still be destroyed.
    delete mName;
    mName = nullptr;
    delete[] mItems;
    mItems = nullptr;
    mItemCount = 0;
    mName = new CPSDUnicodeLayerName;
    loadText(file, *mName, *context);
    readStringOrCode(file, *context, mClassID, mClassIDString);
    // A class is identified by a string or by a code; clearing the code keeps a stale one from
    // standing beside the string.
    if (mClassIDString)
        std::memset(mClassID, 0, sizeof mClassID);
    std::uint32_t count = readU32(file);
    // Dividing the bytes left avoids multiplying an untested count: with 90 bytes left, at most 10
    // items are accepted.
    if (count > remainingBytes(file, *context) / kMinItemBytes)
        throwReadError();
    charge(*context, count, sizeof(CPSDActionKeyedItem));
    // An empty descriptor still gets an array of one, with the item count staying 0.
    mItems = new CPSDActionKeyedItem[count ? count : 1];
    for (std::uint32_t i = 0; i < count && !context->stopped; ++i) {
        mItems[i].mContext = context;
        // Raised before the item loads so that an item of unknown type is counted and appears in
        // the dump. With five items declared and the third unknown, the count ends at 3.
        mItemCount = i + 1;
        mItems[i].Load(file);
    }
    // An item that meets an unknown type returns with its context still set, so all are cleared
    // here before the context can go out of scope.
    for (std::uint32_t i = 0; i < mItemCount; ++i)
        mItems[i].mContext = nullptr;
    mContext = nullptr;
    return true;
}

// The first match wins, and the result stays owned by its item. Null means no such key or no
// parsed value.
CPSDActionBaseComponent* CPSDActionDescriptor::GetItemForKey(_CPSDActionKey key)
{
    for (std::uint32_t i = 0; mItems && i < mItemCount; ++i) {
        const CPSDActionKeyedItem& item = mItems[i];
        // String-keyed items report code 0, so they are excluded explicitly; otherwise a search
        // for 0 would find them.
        if (!item.mKeyString && item.mValue && item.KeyCode() == key)
            return item.mValue;
    }
    return nullptr;
}

CPSDActionBaseComponent* CPSDActionDescriptor::GetItemForKeyString(const unsigned char* key)
{
    if (!key)
        return nullptr;
    for (std::uint32_t i = 0; mItems && i < mItemCount; ++i) {
        const CPSDActionKeyedItem& item = mItems[i];
        // At most 8 characters are compared, so keys that agree in their first 8 count as equal
        // here.
        if (item.mKeyString && item.mValue && std::strncmp(item.mKeyString, reinterpret_cast<const char*>(key), 8) == 0)
            return item.mValue;
    }
    return nullptr;
}

void CPSDActionDescriptor::Dump(FILE* out, unsigned int indent)
{
    std::string t = tabs(indent);
    std::string name = textOf(mName);
    std::fprintf(out, "%sDescriptor { Name = %s, ", t.c_str(), name.c_str());
    if (mClassIDString)
        std::fprintf(out, "ClassID = %s, ", mClassIDString);
    else
        std::fprintf(out, "ClassID = '%s', ", codeText(codeNumber(mClassID)).c_str());
    std::fprintf(out, "Number of Items = %d:\n", mItemCount);
    for (std::uint32_t i = 0; mItems && i < mItemCount; ++i)
        mItems[i].Dump(out, indent + 1);
    std::fprintf(out, "%s}\n", t.c_str());
}

// ---- Keyed item --------------------------------------------------------------------------------

CPSDActionKeyedItem::~CPSDActionKeyedItem()
{
    delete[] mKeyString;
    delete mValue;
}

// Answers 0 for a string key, which keeps it from matching any real four-character code.
std::uint32_t CPSDActionKeyedItem::KeyCode() const
{
    return mKeyString ? 0 : codeNumber(mKey);
}

bool CPSDActionKeyedItem::Load(int file)
{
    PSDDescriptorContext topLevel;
    PSDDescriptorContext* context = mContext ? mContext : &topLevel;
    // The stored order is key, type, value. The key must be known first because it helps to choose
    // the class of the value.
    readStringOrCode(file, *context, mKey, mKeyString);
    if (mKeyString)
        std::memset(mKey, 0, sizeof mKey);
    std::uint32_t type = readU32(file);
    delete mValue;
    // Only an object under "GrFl" becomes a gradient descriptor; GetGradientOverlay depends on
    // this choice when it casts.
    mValue = makeValue(type, KeyCode() == PSDFourCC("GrFl"));
    if (!mValue) {
        std::fprintf(stderr, "in keyed item Error parsing gradient fill info: This OSType cannot be parsed.\n");
        // The value's size is unknown, so nothing after it can be read in step.
        context->stopped = true;
        // Success is reported so that the items already read remain usable; the enclosing loops
        // end through the stop flag, not through this result.
        return true;
    }
    loadNested(file, *mValue, context);
    // The context may be a local of this call or of an outer one, so the value must not keep it.
    mValue->mContext = nullptr;
    mContext = nullptr;
    return true;
}

void CPSDActionKeyedItem::Dump(FILE* out, unsigned int indent)
{
    std::string t = tabs(indent);
    if (mKeyString)
        std::fprintf(out, "%s\tKey: \"%s\", \t", t.c_str(), mKeyString);
    else
        std::fprintf(out, "%s\tKey: '%s', \t", t.c_str(), codeText(codeNumber(mKey)).c_str());
    // The value is null when its type was unknown, which can only be the last item loaded.
    if (mValue)
        mValue->Dump(out, indent);
    else
        std::fprintf(out, "Unknown Key. Data could not be parsed.\n");
}

// ---- Values ------------------------------------------------------------------------------------

bool CPSDOSTypeInteger::Load(int file)
{
    mValue = readI32(file);
    return true;
}

void CPSDOSTypeInteger::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Integer { %d }\n", mValue);
}

bool CPSDOSTypeDouble::Load(int file)
{
    mValue = readF64(file);
    return true;
}

void CPSDOSTypeDouble::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Double { %s }\n", plat::formatFixed(mValue).c_str());
}

bool CPSDOSTypeBoolean::Load(int file)
{
    // One byte is kept as stored; the getters treat any nonzero value as true.
    mValue = readU8(file);
    return true;
}

void CPSDOSTypeBoolean::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Boolean { %d }\n", mValue);
}

// A four-byte unit code comes before the number. The getters return the number without looking at
// the unit, which only the dump shows.
bool CPSDOSTypeUnitFloat::Load(int file)
{
    mUnits = readU32(file);
    mValue = readF64(file);
    return true;
}

void CPSDOSTypeUnitFloat::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Unit Float { Units = '%s', Double value = %s }\n", codeText(mUnits).c_str(),
        plat::formatFixed(mValue).c_str());
}

CPSDOSTypeText::~CPSDOSTypeText()
{
    delete mText;
}

bool CPSDOSTypeText::Load(int file)
{
    PSDDescriptorContext topLevel;
    delete mText;
    // Nulled before the allocation, so a throw there cannot leave a freed pointer for the
    // destructor.
    mText = nullptr;
    mText = new CPSDUnicodeLayerName;
    loadText(file, *mText, mContext ? *mContext : topLevel);
    return true;
}

void CPSDOSTypeText::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Text { %s }\n", textOf(mText).c_str());
}

CPSDOSTypeEnumerated::~CPSDOSTypeEnumerated()
{
    delete[] mTypeIDString;
    delete[] mEnumString;
}

// An enumeration named by a string gives 0, so callers comparing with codes treat it as
// unrecognized.
std::uint32_t CPSDOSTypeEnumerated::EnumCode() const
{
    return mEnumString ? 0 : codeNumber(mEnum);
}

// Type and value each come as a string or a code independently, so one may be a string while the
// other is a code.
bool CPSDOSTypeEnumerated::Load(int file)
{
    PSDDescriptorContext topLevel;
    const PSDDescriptorContext& context = mContext ? *mContext : topLevel;
    readStringOrCode(file, context, mTypeID, mTypeIDString);
    readStringOrCode(file, context, mEnum, mEnumString);
    return true;
}

void CPSDOSTypeEnumerated::Dump(FILE* out, unsigned int)
{
    std::fprintf(out, "Enum { ");
    if (mTypeIDString)
        std::fprintf(out, "TypeID string = %s, ", mTypeIDString);
    else
        std::fprintf(out, "TypeID = '%s', ", codeText(codeNumber(mTypeID)).c_str());
    if (mEnumString)
        std::fprintf(out, "Enum string = %s }\n", mEnumString);
    else
        std::fprintf(out, "Enum = '%s' }\n", codeText(codeNumber(mEnum)).c_str());
}

// The list owns its entries; the one left null by an unknown type is harmless to delete.
CPSDOSTypeList::~CPSDOSTypeList()
{
    for (std::uint32_t i = 0; mItems && i < mCount; ++i)
        delete mItems[i];
    delete[] mItems;
}

// Null means either an index past the end or an entry whose type could not be parsed, so callers
// need not check the count.
CPSDActionBaseComponent* CPSDOSTypeList::EntryAt(std::uint32_t i) const
{
    return mItems && i < mCount ? mItems[i] : nullptr;
}

bool CPSDOSTypeList::Load(int file)
{
    PSDDescriptorContext topLevel;
    PSDDescriptorContext* context = mContext ? mContext : &topLevel;
    std::uint32_t count = readU32(file);
    if (count > remainingBytes(file, *context) / kMinEntryBytes)
        throwReadError();
    charge(*context, count, sizeof(CPSDActionBaseComponent*));
    // Zero-filled because the destructor, the dump and EntryAt may meet a slot that never received
    // a value.
    mItems = new CPSDActionBaseComponent* [count ? count : 1] {};
    mCount = 0;
    for (std::uint32_t i = 0; i < count && !context->stopped; ++i) {
        // Counted before its type is known, so an unreadable entry shows as a null slot at the end
        // of the list.
        mCount = i + 1;
        std::uint32_t type = readU32(file);
        // Objects in a list have no key and become plain descriptors, the class that the gradient
        // stop getters cast to.
        CPSDActionBaseComponent* value = makeValue(type, false);
        if (!value) {
            std::fprintf(stderr, "Error parsing gradient fill info: This OSType cannot be parsed.\n");
            // The flag also ends the loops of every enclosing list and descriptor, since the file
            // position is no longer known to be at an item.
            context->stopped = true;
            break;
        }
        // Stored before loading so that the list owns the value, and frees it, if reading it
        // throws.
        mItems[i] = value;
        loadNested(file, *value, context);
        value->mContext = nullptr;
    }
    mContext = nullptr;
    return true;
}

void CPSDOSTypeList::Dump(FILE* out, unsigned int indent)
{
    std::fprintf(out, "List { Number of Items = %d:\n", mCount);
    for (std::uint32_t i = 0; mItems && i < mCount; ++i) {
        if (mItems[i])
            mItems[i]->Dump(out, indent + 2);
        else
            std::fprintf(out, "%sUnknown Key. Data could not be parsed.\n", tabs(indent + 2).c_str());
    }
    std::fprintf(out, "%s} // End of List\n", tabs(indent).c_str());
}

// ---- Gradient descriptor -----------------------------------------------------------------------

void CPSDGradientDescriptor::countStops()
{
    // Reset first, so a reload without a gradient or without stop lists does not keep the earlier
    // counts.
    mNumberOfColorStops = 0;
    mNumberOfOpacityStops = 0;
    auto* gradient = lookup<CPSDActionDescriptor>(this, "Grad");
    if (!gradient || gradient->mItemCount == 0)
        return;
    // The count includes a final entry that could not be parsed, so a stop getter can still fail
    // for an index below it.
    if (auto* colors = lookup<CPSDOSTypeList>(gradient, "Clrs"))
        mNumberOfColorStops = colors->mCount;
    if (auto* opacities = lookup<CPSDOSTypeList>(gradient, "Trns"))
        mNumberOfOpacityStops = opacities->mCount;
}

// Stops can be counted only once the whole tree is loaded, as they sit in lists inside the nested
// "Grad" descriptor.
bool CPSDGradientDescriptor::Load(int file)
{
    loadDescriptor(file);
    countStops();
    return true;
}

// Returns the code of the style, or 0 when it is missing or given as a string.
std::uint32_t CPSDGradientDescriptor::GetStyle()
{
    auto* type = lookup<CPSDOSTypeEnumerated>(this, "Type");
    return type ? type->EnumCode() : 0;
}

double CPSDGradientDescriptor::GetAngle()
{
    auto* angle = lookup<CPSDOSTypeUnitFloat>(this, "Angl");
    return angle ? angle->mValue : 0.0;
}

double CPSDGradientDescriptor::GetSmoothness()
{
    auto* smoothness = lookup<CPSDOSTypeDouble>(lookup<CPSDActionDescriptor>(this, "Grad"), "Intr");
    return smoothness ? std::round(smoothness->mValue / 4096.0) : 1.0;
}

// Reads one stop of the "Clrs" list. On false, which covers a null pointer, a bad index and a
// missing part, the outputs are left untouched, so callers should initialize them.
bool CPSDGradientDescriptor::GetColorStopAtIndex(unsigned short i, double* color, double* location, double* midpoint)
{
    if (!color || !location || !midpoint)
        return false;
    auto* list = lookup<CPSDOSTypeList>(lookup<CPSDActionDescriptor>(this, "Grad"), "Clrs");
    auto* stop = list ? typed<CPSDActionDescriptor>(list->EntryAt(i)) : nullptr;
    auto* rgb = lookup<CPSDActionDescriptor>(stop, "Clr ");
    auto* red = lookup<CPSDOSTypeDouble>(rgb, "Rd  ");
    auto* green = lookup<CPSDOSTypeDouble>(rgb, "Grn ");
    auto* blue = lookup<CPSDOSTypeDouble>(rgb, "Bl  ");
    auto* where = lookup<CPSDOSTypeInteger>(stop, "Lctn");
    auto* middle = lookup<CPSDOSTypeInteger>(stop, "Mdpn");
    // All five parts are required; a stop whose colour lacks red, green or blue entries is refused
    // instead of being filled with guesses.
    if (!red || !green || !blue || !where || !middle)
        return false;
    color[0] = red->mValue;
    color[1] = green->mValue;
    color[2] = blue->mValue;
    // Alpha is fixed at 1 because opacity has its own stops. Location is scaled from 4096 and
    // rounded to hundredths: 1365 gives 33.325, then 33, then 0.33. A midpoint of 50 gives 0.5.
    color[3] = 1.0;
    *location = std::round(static_cast<std::uint32_t>(where->mValue) / 4096.0 * 100.0) / 100.0;
    *midpoint = static_cast<std::uint32_t>(middle->mValue) / 100.0;
    return true;
}

bool CPSDGradientDescriptor::GetOpacityStopAtIndex(
    unsigned short i, double* opacity, double* location, double* midpoint)
{
    if (!opacity || !location || !midpoint)
        return false;
    auto* list = lookup<CPSDOSTypeList>(lookup<CPSDActionDescriptor>(this, "Grad"), "Trns");
    auto* stop = list ? typed<CPSDActionDescriptor>(list->EntryAt(i)) : nullptr;
    auto* value = lookup<CPSDOSTypeUnitFloat>(stop, "Opct");
    auto* where = lookup<CPSDOSTypeInteger>(stop, "Lctn");
    auto* middle = lookup<CPSDOSTypeInteger>(stop, "Mdpn");
    // As with colours, nothing is written unless every part is found. Opacity is rounded but keeps
    // its stored scale, so 49.8 gives 50, not 0.5, while location and midpoint are converted to
    // fractions.
    if (!value || !where || !middle)
        return false;
    *opacity = std::round(value->mValue);
    *location = std::round(static_cast<std::uint32_t>(where->mValue) / 4096.0 * 100.0) / 100.0;
    *midpoint = static_cast<std::uint32_t>(middle->mValue) / 100.0;
    return true;
}

// This flag and the two after it read as false when the item is missing or is not a boolean.
bool CPSDGradientDescriptor::GetIsReversed()
{
    auto* value = lookup<CPSDOSTypeBoolean>(this, "Rvrs");
    return value && value->mValue;
}

bool CPSDGradientDescriptor::GetIsDithered()
{
    auto* value = lookup<CPSDOSTypeBoolean>(this, "Dthr");
    return value && value->mValue;
}

bool CPSDGradientDescriptor::GetIsAlignedWithLayer()
{
    auto* value = lookup<CPSDOSTypeBoolean>(this, "Algn");
    return value && value->mValue;
}

// The name remains owned by the descriptor tree; callers must not delete it or use it after a
// reload or destruction.
CPSDUnicodeLayerName* CPSDGradientDescriptor::GetName()
{
    auto* text = lookup<CPSDOSTypeText>(lookup<CPSDActionDescriptor>(this, "Grad"), "Nm  ");
    return text ? text->mText : nullptr;
}

// Either output may be null if it is not wanted. Each part defaults to 0 separately, so one
// missing coordinate does not discard the other.
void CPSDGradientDescriptor::GetOffset(double* horizontal, double* vertical)
{
    auto* offset = lookup<CPSDActionDescriptor>(this, "Ofst");
    auto* h = lookup<CPSDOSTypeUnitFloat>(offset, "Hrzn");
    auto* v = lookup<CPSDOSTypeUnitFloat>(offset, "Vrtc");
    if (horizontal)
        *horizontal = h ? h->mValue : 0.0;
    if (vertical)
        *vertical = v ? v->mValue : 0.0;
}

// Converts a percentage to a factor: 150 gives 1.5. A missing scale means 1, leaving the size
// unchanged.
double CPSDGradientDescriptor::GetScale()
{
    auto* scale = lookup<CPSDOSTypeUnitFloat>(this, "Scl ");
    return scale ? scale->mValue / 100.0 : 1.0;
}

// Answers 0 for "CstS", 1 for "ClNs" and 2 for everything else, including a missing form; the dump
// prints the first two as Solid and Noise.
unsigned int CPSDGradientDescriptor::GetType()
{
    auto* form = lookup<CPSDOSTypeEnumerated>(lookup<CPSDActionDescriptor>(this, "Grad"), "GrdF");
    std::uint32_t code = form ? form->EnumCode() : 0;
    if (code == PSDFourCC("CstS"))
        return 0;
    if (code == PSDFourCC("ClNs"))
        return 1;
    return 2;
}

void CPSDGradientDescriptor::Dump(FILE* out, unsigned int indent)
{
    std::string t = tabs(indent);
    const char* s = t.c_str();
    std::fprintf(out, "%s{ Gradient:\n", s);
    std::fprintf(out, "%s\tName: %s\n", s, textOf(GetName()).c_str());
    std::fprintf(out, "%s\tStyle: ", s);
    switch (GetStyle()) {
    case PSDFourCC("Lnr "):
        std::fprintf(out, "Linear\n");
        break;
    case PSDFourCC("Rdl "):
        std::fprintf(out, "Radial\n");
        break;
    case PSDFourCC("Angl"):
        std::fprintf(out, "Angular (Sweep)\n");
        break;
    case PSDFourCC("Rflc"):
        std::fprintf(out, "Reflected\n");
        break;
    case PSDFourCC("Dmnd"):
        std::fprintf(out, "Diamond\n");
        break;
    default:
        std::fprintf(out, "%d, Style not recognized\n", static_cast<int>(GetStyle()));
        break;
    }
    double h = 0, v = 0;
    GetOffset(&h, &v);
    std::fprintf(out, "%s\tOffset: (%s,%s)\n", s, plat::formatFixed(h).c_str(), plat::formatFixed(v).c_str());
    std::fprintf(out, "%s\tAngle: %s\n", s, plat::formatFixed(GetAngle()).c_str());
    std::fprintf(out, "%s\tScale: %s%%\n", s, plat::formatFixed(GetScale() * 100.0, 0).c_str());
    std::fprintf(
        out, "%s\tReverse: %s, Dither: %s\n", s, GetIsReversed() ? "YES" : "NO", GetIsDithered() ? "YES" : "NO");
    std::fprintf(out, "%s\tType: ", s);
    unsigned int form = GetType();
    if (form == 0)
        std::fprintf(out, "Solid\n");
    else if (form == 1)
        std::fprintf(out, "Noise\n");
    else
        std::fprintf(out, "%d, Type not recognized\n", form);
    std::fprintf(out, "%s\tSmoothness: %s%%\n", s, plat::formatFixed(GetSmoothness() * 100.0, 0).c_str());
    std::fprintf(out, "%s\tColor stops[%d]:\n", s, mNumberOfColorStops);
    // The getter takes a 16-bit index; without the second test, index 65536 would wrap to 0 and
    // print the first stops again.
    for (std::uint32_t i = 0; i < mNumberOfColorStops && i <= 0xFFFF; ++i) {
        // Declared inside the loop so that a stop that cannot be read prints zeros instead of the
        // values of the one before it.
        double color[4] {}, location = 0, midpoint = 0;
        GetColorStopAtIndex(static_cast<unsigned short>(i), color, &location, &midpoint);
        std::fprintf(out, "%s\t\t[%d]: RGB: (%s, %s, %s), Location: %s, Midpoint: %s\n", s, i,
            plat::formatFixed(color[0]).c_str(), plat::formatFixed(color[1]).c_str(),
            plat::formatFixed(color[2]).c_str(), plat::formatFixed(location).c_str(),
            plat::formatFixed(midpoint).c_str());
    }
    std::fprintf(out, "%s\tOpacity stops[%d]:\n", s, mNumberOfOpacityStops);
    for (std::uint32_t i = 0; i < mNumberOfOpacityStops && i <= 0xFFFF; ++i) {
        double opacity = 0, location = 0, midpoint = 0;
        GetOpacityStopAtIndex(static_cast<unsigned short>(i), &opacity, &location, &midpoint);
        std::fprintf(out, "%s\t\t[%d]: Opacity: %s%%, Location: %s, Midpoint: %s\n", s, i,
            plat::formatFixed(opacity, 0).c_str(), plat::formatFixed(location).c_str(),
            plat::formatFixed(midpoint).c_str());
    }
    std::fprintf(out, "%s} // End Gradient\n", s);
}

// The version comes ahead of the descriptor and must be consumed first, or the descriptor's name
// would be read from the wrong place.
bool CPSDGradientFillInfo::Load(int file)
{
    mVersion = readU32(file);
    return CPSDGradientDescriptor::Load(file);
}

void CPSDGradientFillInfo::Dump(FILE* out)
{
    std::fprintf(out, "{ GradientFillInfo: version=%d\n", mVersion);
    CPSDGradientDescriptor::Dump(out, 1);
    std::fprintf(out, "} // End GradientFillInfo\n");
}

// ---- Layer effects -----------------------------------------------------------------------------

bool CPSDObjectEffectsLayerInfo::Load(int file)
{
    // Two version numbers precede the descriptor, in this order; the effects themselves are
    // ordinary keyed items of it.
    mObjectEffectsVersion = readU32(file);
    mDescriptorVersion = readU32(file);
    return loadDescriptor(file);
}

CPSDActionBaseComponent* CPSDObjectEffectsLayerInfo::GetEffect(_CPSDActionKey key)
{
    return GetItemForKey(key);
}

double CPSDObjectEffectsLayerInfo::GetMasterScale()
{
    auto* scale = lookup<CPSDOSTypeUnitFloat>(this, "Scl ");
    return scale ? scale->mValue / 100.0 : 1.0;
}

// The switch is stored under a string key, so the four-character lookup cannot find it. When
// absent it counts as off.
bool CPSDObjectEffectsLayerInfo::GetMasterEffectsSwitch()
{
    auto* value
        = typed<CPSDOSTypeBoolean>(GetItemForKeyString(reinterpret_cast<const unsigned char*>("masterFXSwitch")));
    return value && value->mValue;
}

// Packs the code with its first character in the lowest byte, the reverse of codeNumber: "Nrml"
// gives 0x6C6D724E. Compare the result only with values in that order. A missing mode, or one
// given as a string, gives 0.
std::uint32_t CPSDObjectEffectsLayerInfo::GetBlendModeForEffect(_CPSDActionKey key)
{
    auto* mode = lookup<CPSDOSTypeEnumerated>(typed<CPSDActionDescriptor>(GetEffect(key)), "Md  ");
    if (!mode || mode->mEnumString)
        return 0;
    return std::uint32_t(mode->mEnum[0]) | (std::uint32_t(mode->mEnum[1]) << 8) | (std::uint32_t(mode->mEnum[2]) << 16)
        | (std::uint32_t(mode->mEnum[3]) << 24);
}

bool CPSDObjectEffectsLayerInfo::GetIsEnabledForEffect(_CPSDActionKey key)
{
    auto* value = lookup<CPSDOSTypeBoolean>(typed<CPSDActionDescriptor>(GetEffect(key)), "enab");
    return value && value->mValue;
}

// The number is returned as stored, not divided by 100 as the scale is, and a missing effect or
// opacity gives 0.
double CPSDObjectEffectsLayerInfo::GetOpacityForEffect(_CPSDActionKey key)
{
    auto* value = lookup<CPSDOSTypeUnitFloat>(typed<CPSDActionDescriptor>(GetEffect(key)), "Opct");
    return value ? value->mValue : 0.0;
}

// Null when there is no overlay or when its value was not an object, since only an object under
// this key is built as a gradient.
CPSDGradientDescriptor* CPSDObjectEffectsLayerInfo::GetGradientOverlay()
{
    return typed<CPSDGradientDescriptor>(GetEffect(PSDFourCC("GrFl")));
}

void CPSDObjectEffectsLayerInfo::Dump(FILE* out)
{
    std::fprintf(out, "{ ObjectEffectsLayerInfo: objectEffectsVersion=%d, descriptorVersion=%d\n",
        mObjectEffectsVersion, mDescriptorVersion);
    std::fprintf(out, "\tScale: %s%%\n", plat::formatFixed(GetMasterScale() * 100.0, 0).c_str());
    std::fprintf(out, "\tMasterFXSwitch: %s\n", GetMasterEffectsSwitch() ? "YES" : "NO");
    std::fprintf(out, "\tEffects:\n");
    if (CPSDGradientDescriptor* overlay = GetGradientOverlay()) {
        std::uint32_t mode = GetBlendModeForEffect(PSDFourCC("GrFl"));
        // Unpacks from the lowest byte up, matching the order GetBlendModeForEffect packs in; a
        // mode of 0 prints as empty text.
        char modeText[5] = { static_cast<char>(mode & 0xFF), static_cast<char>((mode >> 8) & 0xFF),
            static_cast<char>((mode >> 16) & 0xFF), static_cast<char>(mode >> 24), 0 };
        std::fprintf(out, "\t\tGradient Overlay");
        std::fprintf(out, " <isEnabled: %s>\n", GetIsEnabledForEffect(PSDFourCC("GrFl")) ? "YES" : "NO");
        std::fprintf(out, "\t\t\tBlend Mode: '%.4s'\n\t\t\tOpacity: %s%%\n", modeText,
            plat::formatFixed(GetOpacityForEffect(PSDFourCC("GrFl")), 0).c_str());
        overlay->Dump(out, 3);
    }
    std::fprintf(out, "} // End ObjectEffectsLayerInfo\n");
}
