/*
 * Saves graphs of objects as property lists and rebuilds them, in two formats. The keyed one
 * stores each object's fields under names in a table and refers to them by index; the sequential
 * one writes a stream of typed values that must be read back in the order they were written. In
 * both, an object calls back into the coder from encodeWithCoder() or createWithCoder(), and one
 * met again is stored as a reference, so sharing survives. While decoding, the first failure
 * sticks: later reads yield nothing and the static helpers pass the error on.
 */
#include "Platform/Foundation/Archive.h"

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstring>
#include <exception>

namespace plat {

PLAT_DEFINE_CLASS(KeyedArchiver)
PLAT_DEFINE_CLASS(KeyedUnarchiver)
PLAT_DEFINE_CLASS(Archiver)
PLAT_DEFINE_CLASS(Unarchiver)

namespace {

    constexpr std::string_view ErrorDomainArchive = "ArchiveErrorDomain";
    constexpr std::string_view KeyedArchiverName = "plat.KeyedArchiver";
    constexpr std::string_view SequentialArchiverName = "plat.Archiver";
    constexpr std::int64_t FormatVersion = 1;

    // Keys of the archive's own structure; object keys never begin with '$'.
    constexpr std::string_view ArchiverKey = "$archiver";
    constexpr std::string_view VersionKey = "$version";
    constexpr std::string_view ObjectsKey = "$objects";
    constexpr std::string_view TopKey = "$top";
    constexpr std::string_view ClassKey = "$class";
    constexpr std::string_view ClassVersionKey = "$classVersion";
    constexpr std::string_view RefKey = "$ref";
    constexpr std::string_view NullKey = "$null";
    constexpr std::string_view DictKey = "$dict";
    constexpr std::string_view ArrayKey = "$array";
    constexpr std::string_view ValueKey = "$value";
    constexpr std::string_view IdKey = "$id";
    constexpr std::string_view TypesKey = "$types";
    constexpr std::string_view ValuesKey = "$values";
    constexpr std::string_view ClassVersionsKey = "$classVersions";
    // An ordinary key without '$', so an archive written by hand with its main object under "root"
    // can also be read by the static helpers.
    constexpr std::string_view RootKey = "root";

    // The general sentence is the same for each failure; `text` carries the actual cause.
    Error archiveError(std::string text)
    {
        return Error::make(std::string(ErrorDomainArchive), 4864,
            "The data couldn\u2019t be read because it isn\u2019t in the correct format.", std::move(text));
    }

    // Builds a dictionary with one entry, the tag form used for slots: key "$ref" and value 3 give
    // {"$ref": 3}.
    Value single(std::string_view key, Value value)
    {
        Dictionary d;
        d.emplace(std::string(key), std::move(value));
        return d;
    }

    // The map is allocated once and never freed, so it can still be used while other statics are
    // being destroyed. std::less<> lets it be searched by string_view without making a string.
    std::map<std::string, const Class*, std::less<>>& globalClassMap()
    {
        static auto* s_map = new std::map<std::string, const Class*, std::less<>>;
        return *s_map;
    }

    // Superclasses are recorded too, since their decoding code may ask for its own version.
    // Meeting a class again just writes the same entry.
    void recordVersions(Dictionary& table, const Class& cls)
    {
        for (const Class* c = &cls; c; c = c->superclass())
            table[c->archivedName()] = static_cast<std::int64_t>(c->version());
    }

    // The checks both formats share: a readable property list, the right archiver name, and a
    // version no higher than 1. The caller still has to check the parts of its own format.
    std::optional<Value> readArchive(const Data& data, std::string_view archiverName, Error* error)
    {
        Error parseError;
        auto value = PropertyList::read(data, nullptr, &parseError);
        if (!value) {
            setError(error, archiveError("not a property list: " + parseError.localizedDescription()));
            return std::nullopt;
        }
        if (!value->isDictionary() || (*value)[ArchiverKey].stringValue() != archiverName) {
            setError(error, archiveError("not an archive of this kind"));
            return std::nullopt;
        }
        if ((*value)[VersionKey].integerValue() > FormatVersion) {
            setError(error, archiveError("archive format too new"));
            return std::nullopt;
        }
        return value;
    }

} // namespace

// ---- Keyed archiver ----

KeyedArchiver::KeyedArchiver()
    : m_current(&m_top)
{
}

std::optional<Data> KeyedArchiver::archivedData(const Value& root, Error* error)
{
    auto archiver = create();
    archiver->encodeObject(root, RootKey);
    return archiver->encodedData(error);
}

void KeyedArchiver::encodeBool(bool value, std::string_view key)
{
    (*m_current)[std::string(key)] = value;
}
void KeyedArchiver::encodeInt32(std::int32_t value, std::string_view key)
{
    (*m_current)[std::string(key)] = value;
}
void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key)
{
    (*m_current)[std::string(key)] = value;
}
void KeyedArchiver::encodeDouble(double value, std::string_view key)
{
    (*m_current)[std::string(key)] = value;
}

// The value is encoded before the key is touched. encodeSlot() redirects m_current while objects
// write their fields, and if it throws, no empty entry is left behind.
void KeyedArchiver::encodeObject(const Value& object, std::string_view key)
{
    Value encoded = encodeSlot(object);
    (*m_current)[std::string(key)] = std::move(encoded);
}

// Arrays and plain values are stored as they are; null, dictionaries and objects get a tagged
// dictionary. Wrapping the caller's dictionaries keeps them apart from tags: {"$ref": 5} is stored
// as {"$dict": {"$ref": 5}}, so it can't be read as a reference. decodeSlot() must know each form
// written here.
Value KeyedArchiver::encodeSlot(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return single(NullKey, true);
    case Value::Type::Array: {
        Array elements;
        for (auto& element : value.arrayValue())
            elements.push_back(encodeSlot(element));
        return elements;
    }
    case Value::Type::Dictionary: {
        Dictionary entries;
        for (auto& [k, v] : value.dictionaryValue())
            entries[k] = encodeSlot(v);
        return single(DictKey, std::move(entries));
    }
    case Value::Type::Object: {
        Ref<Object> object = value.object();
        if (auto it = m_objectIndexes.find(object.get()); it != m_objectIndexes.end())
            return single(RefKey, it->second);
        auto index = static_cast<std::int64_t>(m_objects.size());
        // Registered before the object encodes itself, so a path leading back to it writes a
        // reference instead of recursing without end.
        m_objectIndexes.emplace(object.get(), index);
        m_keepAlive.push_back(object); // addresses stay unique while the archive is written
        // An empty entry holds the index while nested objects append theirs. If A holds B, A is 0
        // and B is 1, although B is finished first.
        m_objects.emplace_back();
        Dictionary fields;
        Dictionary* outer = m_current;
        // The encode calls the object makes now land in its own `fields`. The old target must be
        // put back on both ways out, since `fields` is a local.
        m_current = &fields;
        try {
            object->encodeWithCoder(*this);
        } catch (...) {
            // `fields` dies with this frame: later keys go where they went before, and a later
            // encoding of the object tries again instead of referring to nothing.
            m_current = outer;
            m_objectIndexes.erase(object.get());
            throw;
        }
        m_current = outer;
        // Written after the object's own fields, so a field of the same name can't replace the
        // class.
        fields[std::string(ClassKey)] = object->objectClass().archivedName();
        fields[std::string(ClassVersionKey)] = static_cast<std::int64_t>(object->objectClass().version());
        // Found again by index, because nested objects may have made the table grow since the
        // entry was reserved.
        m_objects[static_cast<std::size_t>(index)] = std::move(fields);
        return single(RefKey, index);
    }
    default:
        return value;
    }
}

Value KeyedArchiver::archiveValue() const
{
    Dictionary archive;
    archive[std::string(ArchiverKey)] = KeyedArchiverName;
    archive[std::string(VersionKey)] = FormatVersion;
    archive[std::string(ObjectsKey)] = m_objects;
    archive[std::string(TopKey)] = m_top;
    return archive;
}

std::optional<Data> KeyedArchiver::encodedData(Error* error) const
{
    return PropertyList::write(archiveValue(), PropertyList::Format::Binary, error);
}

// ---- Keyed unarchiver ----

KeyedUnarchiver::KeyedUnarchiver(Value archive)
    : m_archive(std::move(archive))
{
    // Both pointers lead into m_archive, which must stay unchanged while this object lives.
    // create() has already checked that the two parts exist with the right types.
    m_objects = m_archive[ObjectsKey].arrayIf();
    m_current = m_archive[TopKey].dictionaryIf();
    m_decoded.resize(m_objects->size());
    // m_decoded and m_state run in parallel with the object table. A state of 0 means untouched, 1
    // being decoded and 2 finished.
    m_state.resize(m_objects->size());
}

Ref<KeyedUnarchiver> KeyedUnarchiver::create(const Data& data, Error* error)
{
    auto archive = readArchive(data, KeyedArchiverName, error);
    if (!archive)
        return nullptr;
    if (!(*archive)[ObjectsKey].isArray() || !(*archive)[TopKey].isDictionary()) {
        setError(error, archiveError("archive lacks its object table"));
        return nullptr;
    }
    return makeObject<KeyedUnarchiver>(std::move(*archive));
}

// Null comes back both for a failure and for an archived null; only `error` tells them apart.
Value KeyedUnarchiver::unarchivedObject(const Data& data, Error* error)
{
    auto unarchiver = create(data, error);
    if (!unarchiver)
        return {};
    Value root = unarchiver->decodeObjectForKey(RootKey);
    if (unarchiver->failed()) {
        setError(error, unarchiver->error());
        return {};
    }
    return root;
}

Value KeyedUnarchiver::unarchivedObjectOfClass(const Class& cls, const Data& data, Error* error)
{
    auto unarchiver = create(data, error);
    if (!unarchiver)
        return {};
    // Must be set before the first decoding call. It also binds the nested objects, which then
    // have to be asked for by class in their own decoding code.
    unarchiver->setRequiresSecureCoding(true);
    Value root = unarchiver->decodeObjectOfClass(cls, RootKey);
    if (unarchiver->failed()) {
        setError(error, unarchiver->error());
        return {};
    }
    return root;
}

// Looks in the fields of the object being decoded, or in the top dictionary outside any object.
// After a failure nothing is found any more, so decoding code can run on with zeros and nulls
// instead of testing each call.
const Value* KeyedUnarchiver::slot(std::string_view key) const
{
    if (failed() || !m_current)
        return nullptr;
    auto it = m_current->find(key);
    return it == m_current->end() ? nullptr : &it->second;
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const
{
    return slot(key) != nullptr;
}

// A missing key and a value that is no number both read as false without failing the archive;
// containsValueForKey() tells an absent key from a stored false.
bool KeyedUnarchiver::decodeBoolForKey(std::string_view key)
{
    const Value* v = slot(key);
    return v && v->isNumber() && v->boolValue();
}

// Keeps the low 32 bits of a larger number: 4294967297 reads as 1.
std::int32_t KeyedUnarchiver::decodeInt32ForKey(std::string_view key)
{
    return static_cast<std::int32_t>(decodeInt64ForKey(key));
}

std::int64_t KeyedUnarchiver::decodeInt64ForKey(std::string_view key)
{
    const Value* v = slot(key);
    return v && v->isNumber() ? v->integerValue() : 0;
}

double KeyedUnarchiver::decodeDoubleForKey(std::string_view key)
{
    const Value* v = slot(key);
    return v && v->isNumber() ? v->doubleValue() : 0.0;
}

Value KeyedUnarchiver::decodeObjectForKey(std::string_view key)
{
    const Value* v = slot(key);
    return v ? decodeSlot(*v, nullptr, key, 0) : Value();
}

// The class also applies to what containers hold: for an array, each element must be null, a
// fitting object or a container of those.
Value KeyedUnarchiver::decodeObjectOfClass(const Class& cls, std::string_view key)
{
    const Value* v = slot(key);
    return v ? decodeSlot(*v, &cls, key, 0) : Value();
}

// A null class removes the entry, so the name is looked up in the shared map and the registry
// again.
void KeyedUnarchiver::setClass(const Class* cls, std::string_view archivedName)
{
    if (cls)
        m_classMap[std::string(archivedName)] = cls;
    else if (auto it = m_classMap.find(archivedName); it != m_classMap.end())
        m_classMap.erase(it);
}

void KeyedUnarchiver::setClassForAllUnarchivers(const Class* cls, std::string_view archivedName)
{
    auto& map = globalClassMap();
    if (cls)
        map[std::string(archivedName)] = cls;
    else if (auto it = map.find(archivedName); it != map.end())
        map.erase(it);
}

// This unarchiver's own map wins over the shared one, and both win over the registry, so an old
// archived name can be led to a new class.
const Class* KeyedUnarchiver::classForArchivedName(std::string_view name) const
{
    if (auto it = m_classMap.find(name); it != m_classMap.end())
        return it->second;
    auto& global = globalClassMap();
    if (auto it = global.find(name); it != global.end())
        return it->second;
    return ClassRegistry::classNamed(name);
}

// Undoes encodeSlot(). Containers are decoded in place, and a reference is answered from m_decoded
// or by creating the object. Everything known about the class is checked before any of its code
// runs.
Value KeyedUnarchiver::decodeSlot(const Value& slot, const Class* expected, std::string_view key, int depth)
{
    if (failed())
        return {};
    // m_depth counts the objects now being created and `depth` the containers entered in this
    // call. The limit on their sum keeps a deeply nested archive from exhausting the stack.
    if (m_depth + depth > MaximumDepth) {
        failWithError(archiveError("archive nested too deeply"));
        return {};
    }
    if (slot.isArray()) {
        Array elements;
        for (auto& element : slot.arrayValue())
            elements.push_back(decodeSlot(element, expected, key, depth + 1));
        return failed() ? Value() : Value(std::move(elements));
    }
    if (!slot.isDictionary()) {
        // Plain property-list values carry no code, so secure decoding lets them through; only
        // a caller that asked for an object of a class is refused one.
        if (expected) {
            failWithError(
                archiveError("value for key " + std::string(key) + " is not an object of the expected class"));
            return {};
        }
        return slot;
    }
    // An archived null is accepted even where a class is expected.
    if (slot.find(NullKey))
        return {};
    if (const Value* entries = slot.find(DictKey)) {
        Dictionary decoded;
        for (auto& [k, v] : entries->dictionaryValue())
            decoded[k] = decodeSlot(v, expected, key, depth + 1);
        return failed() ? Value() : Value(std::move(decoded));
    }
    const Value* ref = slot.find(RefKey);
    // The sign is tested before the cast to unsigned. With three objects in the table, 0 to 2
    // pass.
    if (!ref || !ref->isInteger() || ref->integerValue() < 0
        || static_cast<std::uint64_t>(ref->integerValue()) >= m_objects->size()) {
        failWithError(archiveError("bad object reference for key " + std::string(key)));
        return {};
    }
    auto index = static_cast<std::size_t>(ref->integerValue());
    // Later references get the same object, not a copy. Its class is still checked, as this caller
    // may expect another one than the first did.
    if (m_state[index] == 2) {
        Ref<Object> object = m_decoded[index].object();
        if (expected && object && !object->isKindOf(*expected)) {
            failWithError(archiveError("value for key " + std::string(key) + " is of class " + object->className()
                + ", not " + expected->name()));
            return {};
        }
        return m_decoded[index];
    }
    // The object doesn't exist until createWithCoder() returns, so a reference to it from within
    // can't be met.
    if (m_state[index] == 1) {
        failWithError(archiveError("archive refers to an object inside its own decoding"));
        return {};
    }
    const Value& fields = (*m_objects)[index];
    const std::string* className = fields[ClassKey].stringIf();
    if (!fields.isDictionary() || !className) {
        failWithError(archiveError("object without a class"));
        return {};
    }
    const Class* cls = classForArchivedName(*className);
    if (!cls || !cls->canDecode()) {
        failWithError(archiveError("cannot decode object of class (" + *className + ")"));
        return {};
    }
    // Checked on the class, before creation, so no object of an unwanted class is ever made.
    if (expected && !cls->isSubclassOf(*expected)) {
        failWithError(archiveError("value for key " + std::string(key) + " was of unexpected class " + *className
            + "; allowed: " + expected->name()));
        return {};
    }
    // Under secure coding an object needs both an expected class and a class that supports it.
    // Hence decodeObjectForKey() still yields plain values there but fails on an object.
    if (m_requiresSecureCoding && (!expected || !cls->supportsSecureCoding())) {
        failWithError(archiveError("class " + *className + " may not be decoded securely here"));
        return {};
    }
    m_state[index] = 1;
    const Dictionary* outer = m_current;
    // The nested decode calls now read this object's fields. The catches below turn an exception
    // into a stored failure, so the depth and the outer fields are put back in that case too.
    m_current = fields.dictionaryIf();
    ++m_depth;
    Ref<Object> object;
    try {
        object = cls->createWithCoder(*this);
    } catch (const Exception& e) {
        failWithError(archiveError("decoding " + *className + " raised: " + e.reason()));
    } catch (const std::exception& e) {
        // Decoding code may call libraries that throw their own (an index from the archive
        // out of range, a size too large to allocate); the archive is just as bad.
        failWithError(archiveError("decoding " + *className + " threw: " + e.what()));
    }
    --m_depth;
    m_current = outer;
    m_state[index] = 2;
    if (failed())
        return {};
    m_decoded[index] = object;
    return object;
}

// ---- Sequential archiver ----

std::optional<Data> Archiver::archivedData(const Value& root, Error* error)
{
    auto archiver = create();
    archiver->encodeObject(root);
    return archiver->encodedData(error);
}

// The only place that adds to the stream, so type codes and values keep the same length.
// Unarchiver::create() insists on that.
void Archiver::push(char type, Value value)
{
    m_types.push_back(type);
    m_values.push_back(std::move(value));
}

// `address` must point to a value of exactly the type the code names; for '@' that is a Value.
void Archiver::encodeValueOfType(char type, const void* address)
{
    // The argument only picks the type. Copying the bytes puts no demand on the alignment of
    // `address`.
    auto read = [address](auto sample) {
        decltype(sample) v;
        std::memcpy(&v, address, sizeof v);
        return v;
    };
    switch (type) {
    case 'c':
        push(type, static_cast<std::int64_t>(read(std::int8_t {})));
        break;
    case 'C':
        push(type, static_cast<std::int64_t>(read(std::uint8_t {})));
        break;
    case 's':
        push(type, static_cast<std::int64_t>(read(std::int16_t {})));
        break;
    case 'S':
        push(type, static_cast<std::int64_t>(read(std::uint16_t {})));
        break;
    case 'i':
        push(type, static_cast<std::int64_t>(read(std::int32_t {})));
        break;
    case 'I':
        push(type, static_cast<std::int64_t>(read(std::uint32_t {})));
        break;
    case 'q':
        push(type, read(std::int64_t {}));
        break;
    // Stored bit for bit as a signed integer, so every property-list writer can hold it.
    case 'Q':
        // The largest unsigned value is stored as -1; decoding casts it back to the same 64 bits.
        push(type, static_cast<std::int64_t>(read(std::uint64_t {})));
        break;
    case 'f':
        push(type, static_cast<double>(read(float {})));
        break;
    case 'd':
        push(type, read(double {}));
        break;
    case '@':
        encodeObject(*static_cast<const Value*>(address));
        break;
    default:
        Exception::raise(std::string(ExceptionName::InvalidArgument), std::string("unknown type code '") + type + "'");
    }
}

// Writes a header slot and then, for containers and objects, their contents after it. An array of
// 1 and null becomes three '@' slots: {"$array": 2}, {"$value": 1} and {"$null": true}. Each slot
// is a tagged dictionary, so plain values are wrapped as well.
void Archiver::encodeObject(const Value& object)
{
    switch (object.type()) {
    case Value::Type::Null:
        push('@', single(NullKey, true));
        return;
    case Value::Type::Array:
        push('@', single(ArrayKey, static_cast<std::int64_t>(object.count())));
        for (auto& element : object.arrayValue())
            encodeObject(element);
        return;
    case Value::Type::Dictionary: {
        Array keys;
        for (auto& [k, v] : object.dictionaryValue())
            keys.emplace_back(k);
        // The header lists the keys in the order in which the loop below writes the values; the
        // decoder pairs them by position alone.
        push('@', single(DictKey, std::move(keys)));
        for (auto& [k, v] : object.dictionaryValue())
            encodeObject(v);
        return;
    }
    case Value::Type::Object: {
        Ref<Object> target = object.object();
        if (auto it = m_objectIndexes.find(target.get()); it != m_objectIndexes.end()) {
            push('@', single(RefKey, it->second));
            return;
        }
        // Objects are numbered in the order they are first met. The id is taken before the
        // contents are written, so an outer object has a lower one than those inside it.
        auto index = static_cast<std::int64_t>(m_objectIndexes.size());
        m_objectIndexes.emplace(target.get(), index);
        // Holding the object keeps its address from being reused by another one, which would then
        // be taken for this one.
        m_keepAlive.push_back(target);
        recordVersions(m_classVersions, target->objectClass());
        Dictionary header;
        header[std::string(ClassKey)] = target->objectClass().archivedName();
        header[std::string(IdKey)] = index;
        push('@', std::move(header));
        target->encodeWithCoder(*this);
        return;
    }
    default:
        push('@', single(ValueKey, object));
        return;
    }
}

Value Archiver::archiveValue() const
{
    Dictionary archive;
    archive[std::string(ArchiverKey)] = SequentialArchiverName;
    archive[std::string(VersionKey)] = FormatVersion;
    archive[std::string(TypesKey)] = m_types;
    archive[std::string(ValuesKey)] = m_values;
    archive[std::string(ClassVersionsKey)] = m_classVersions;
    return archive;
}

std::optional<Data> Archiver::encodedData(Error* error) const
{
    return PropertyList::write(archiveValue(), PropertyList::Format::Binary, error);
}

// ---- Sequential unarchiver ----

Unarchiver::Unarchiver(Value archive)
    : m_archive(std::move(archive))
{
    // The values and class versions are pointers into m_archive, so that must not change
    // afterwards.
    m_types = m_archive[TypesKey].stringValue();
    m_values = m_archive[ValuesKey].arrayIf();
    m_classVersions = m_archive[ClassVersionsKey].dictionaryIf();
}

Ref<Unarchiver> Unarchiver::create(const Data& data, Error* error)
{
    auto archive = readArchive(data, SequentialArchiverName, error);
    if (!archive)
        return nullptr;
    const Value& types = (*archive)[TypesKey];
    const Value& values = (*archive)[ValuesKey];
    // Equal lengths let next() test its position against the types alone and still index the
    // values.
    if (!types.isString() || !values.isArray() || types.stringIf()->size() != values.count()
        || !(*archive)[ClassVersionsKey].isDictionary()) {
        setError(error, archiveError("archive lacks its value stream"));
        return nullptr;
    }
    return makeObject<Unarchiver>(std::move(*archive));
}

Value Unarchiver::unarchivedObject(const Data& data, Error* error)
{
    auto unarchiver = create(data, error);
    if (!unarchiver)
        return {};
    Value root = unarchiver->decodeObject();
    if (unarchiver->failed()) {
        setError(error, unarchiver->error());
        return {};
    }
    return root;
}

// Takes one value off the stream if its type code matches. A mismatch fails the whole archive and
// leaves the position where it is, since nothing after it could be read in step.
const Value* Unarchiver::next(char type)
{
    if (failed())
        return nullptr;
    if (m_position >= m_types.size()) {
        failWithError(archiveError(std::string("archive ends where a '") + type + "' was expected"));
        return nullptr;
    }
    if (m_types[m_position] != type) {
        failWithError(archiveError(
            std::string("archive holds '") + m_types[m_position] + "' where '" + type + "' was asked for"));
        return nullptr;
    }
    return &(*m_values)[m_position++];
}

// On failure `address` is left untouched, so the caller's variable keeps the value it had. The
// type codes must be asked for in the order they were encoded.
void Unarchiver::decodeValueOfType(char type, void* address)
{
    if (type == '@') {
        Value v = decodeObject();
        if (!failed())
            *static_cast<Value*>(address) = std::move(v);
        return;
    }
    const Value* v = next(type);
    if (!v)
        return;
    if (!v->isNumber()) {
        failWithError(archiveError("archive value is not a number"));
        return;
    }
    // Copies exactly as many bytes as the type has, which is why each case casts first.
    auto write = [address](auto value) { std::memcpy(address, &value, sizeof value); };
    std::int64_t i = v->integerValue();
    switch (type) {
    case 'c':
        write(static_cast<std::int8_t>(i));
        break;
    case 'C':
        write(static_cast<std::uint8_t>(i));
        break;
    case 's':
        write(static_cast<std::int16_t>(i));
        break;
    case 'S':
        write(static_cast<std::uint16_t>(i));
        break;
    case 'i':
        write(static_cast<std::int32_t>(i));
        break;
    case 'I':
        write(static_cast<std::uint32_t>(i));
        break;
    case 'q':
        write(i);
        break;
    case 'Q':
        write(static_cast<std::uint64_t>(i));
        break;
    case 'f':
        write(static_cast<float>(v->doubleValue()));
        break;
    case 'd':
        write(v->doubleValue());
        break;
    default:
        Exception::raise(std::string(ExceptionName::InvalidArgument), std::string("unknown type code '") + type + "'");
    }
}

Value Unarchiver::decodeObject()
{
    const Value* slot = next('@');
    return slot ? decodeSlot(*slot, 0) : Value();
}

// Reads the contents that follow a header straight from the stream, so each branch must use up
// exactly the slots that encodeObject() wrote for it. As in the keyed decoder, the limit covers
// open objects and containers together.
Value Unarchiver::decodeSlot(const Value& slot, int depth)
{
    if (m_depth + depth > MaximumDepth) {
        failWithError(archiveError("archive nested too deeply"));
        return {};
    }
    if (!slot.isDictionary()) {
        failWithError(archiveError("malformed object slot"));
        return {};
    }
    if (slot.find(NullKey))
        return {};
    if (const Value* v = slot.find(ValueKey))
        return *v;
    if (const Value* count = slot.find(ArrayKey)) {
        // Each element takes at least one slot, so a count beyond what is left is a lie.
        if (!count->isInteger() || count->integerValue() < 0
            || static_cast<std::uint64_t>(count->integerValue()) > m_types.size() - m_position) {
            failWithError(archiveError("bad array count"));
            return {};
        }
        Array elements;
        // Stops at the first failure, so a broken archive isn't walked for its full stated count.
        for (std::int64_t i = 0; i < count->integerValue() && !failed(); ++i) {
            const Value* element = next('@');
            if (element)
                elements.push_back(decodeSlot(*element, depth + 1));
        }
        return failed() ? Value() : Value(std::move(elements));
    }
    if (const Value* keys = slot.find(DictKey)) {
        // Each key has one slot or more to come, so the same bound holds as for arrays. Should a
        // key be listed twice, its last value stays.
        if (!keys->isArray() || keys->count() > m_types.size() - m_position) {
            failWithError(archiveError("bad dictionary keys"));
            return {};
        }
        Dictionary entries;
        for (auto& key : keys->arrayValue()) {
            const Value* element = next('@');
            if (!element)
                break;
            entries[key.stringValue()] = decodeSlot(*element, depth + 1);
        }
        return failed() ? Value() : Value(std::move(entries));
    }
    if (const Value* ref = slot.find(RefKey)) {
        if (!ref->isInteger() || ref->integerValue() < 0
            || static_cast<std::uint64_t>(ref->integerValue()) >= m_objects.size()) {
            failWithError(archiveError("bad object reference"));
            return {};
        }
        // An entry is null while its object is still being created, which is how a reference from
        // inside it is recognised.
        Ref<Object> object = m_objects[static_cast<std::size_t>(ref->integerValue())];
        if (!object)
            failWithError(archiveError("archive refers to an object inside its own decoding"));
        return object;
    }
    const std::string* className = slot[ClassKey].stringIf();
    const Value& id = slot[IdKey];
    // Ids must come in the encoder's order: the first object is 0, the next 1. A negative id
    // becomes a huge number in the cast and fails the same test.
    if (!className || !id.isInteger() || static_cast<std::uint64_t>(id.integerValue()) != m_objects.size()) {
        failWithError(archiveError("malformed object header"));
        return {};
    }
    // Only this unarchiver's own names and the registry are asked here; the map shared by the
    // keyed unarchivers plays no part.
    const Class* cls = nullptr;
    if (auto it = m_classMap.find(*className); it != m_classMap.end())
        cls = it->second;
    else
        cls = ClassRegistry::classNamed(*className);
    if (!cls || !cls->canDecode()) {
        failWithError(archiveError("cannot decode object of class (" + *className + ")"));
        return {};
    }
    std::size_t index = m_objects.size();
    // Takes the object's number before its contents are read, so nested objects get the next ones.
    // Since they make m_objects grow, the entry is found again by index below.
    m_objects.emplace_back();
    ++m_depth;
    Ref<Object> object;
    try {
        object = cls->createWithCoder(*this);
    } catch (const Exception& e) {
        failWithError(archiveError("decoding " + *className + " raised: " + e.reason()));
    } catch (const std::exception& e) {
        failWithError(archiveError("decoding " + *className + " threw: " + e.what()));
    }
    --m_depth;
    if (failed())
        return {};
    m_objects[index] = object;
    return object;
}

// Gives the version a class had when the archive was written, so its decoding code can follow an
// older order of values. Only classes of archived objects and their superclasses are listed.
std::int64_t Unarchiver::versionForClassName(std::string_view archivedName) const
{
    if (!m_classVersions)
        return VersionNotFound;
    auto it = m_classVersions->find(archivedName);
    if (it == m_classVersions->end() || !it->second.isInteger())
        return VersionNotFound;
    return it->second.integerValue();
}

// Has to be called before the objects in question are decoded; a null class takes the entry away
// again.
void Unarchiver::decodeClassName(std::string_view archivedName, const Class* cls)
{
    if (cls)
        m_classMap[std::string(archivedName)] = cls;
    else if (auto it = m_classMap.find(archivedName); it != m_classMap.end())
        m_classMap.erase(it);
}

} // namespace plat
