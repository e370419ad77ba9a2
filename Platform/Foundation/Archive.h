#pragma once

#include "Platform/Foundation/Coder.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plat {

/// Writes a keyed archive: a binary property list holding a table of objects, each a dictionary
/// of its keys with its class name and version. An object encoded twice is stored once.
class KeyedArchiver : public Coder {
    PLAT_OBJECT(KeyedArchiver, Coder)
public:
    static Ref<KeyedArchiver> create() { return makeObject<KeyedArchiver>(); }
    /// The archive of one root object slot (an object, a property-list value or null).
    static std::optional<Data> archivedData(const Value& root, Error* error = nullptr);

    bool allowsKeyedCoding() const override { return true; }
    void encodeBool(bool value, std::string_view key) override;
    void encodeInt32(std::int32_t value, std::string_view key) override;
    void encodeInt64(std::int64_t value, std::string_view key) override;
    void encodeDouble(double value, std::string_view key) override;
    void encodeObject(const Value& object, std::string_view key) override;
    using Coder::encodeObject;

    /// The archive so far as a property-list value, and as bytes.
    Value archiveValue() const;
    std::optional<Data> encodedData(Error* error = nullptr) const;

protected:
    KeyedArchiver();

private:
    Value encodeSlot(const Value& value);

    Array m_objects;
    std::unordered_map<const Object*, std::int64_t> m_objectIndexes;
    std::vector<Ref<Object>> m_keepAlive;
    Dictionary m_top;
    Dictionary* m_current {};
};

/// Reads keyed archives. Secure decoding (`setRequiresSecureCoding`) accepts only objects asked
/// for by class, of classes that support it.
class KeyedUnarchiver : public Coder {
    PLAT_OBJECT(KeyedUnarchiver, Coder)
public:
    /// Null with an error when the bytes are no keyed archive.
    static Ref<KeyedUnarchiver> create(const Data& data, Error* error = nullptr);
    /// Decodes the root slot; null (with an error) on any failure.
    static Value unarchivedObject(const Data& data, Error* error = nullptr);
    /// Decodes the root only when it is an object of `cls`; null otherwise.
    static Value unarchivedObjectOfClass(const Class& cls, const Data& data, Error* error = nullptr);

    bool allowsKeyedCoding() const override { return true; }
    bool containsValueForKey(std::string_view key) const override;
    bool decodeBoolForKey(std::string_view key) override;
    std::int32_t decodeInt32ForKey(std::string_view key) override;
    std::int64_t decodeInt64ForKey(std::string_view key) override;
    double decodeDoubleForKey(std::string_view key) override;
    Value decodeObjectForKey(std::string_view key) override;
    Value decodeObjectOfClass(const Class& cls, std::string_view key) override;
    using Coder::decodeObject;
    using Coder::decodeObjectOfClass;

    bool requiresSecureCoding() const { return m_requiresSecureCoding; }
    void setRequiresSecureCoding(bool required) { m_requiresSecureCoding = required; }
    /// Makes objects archived under `archivedName` as `cls` for this unarchiver only.
    void setClass(const Class* cls, std::string_view archivedName);
    /// The same for every keyed unarchiver; null removes the mapping.
    static void setClassForAllUnarchivers(const Class* cls, std::string_view archivedName);

    static constexpr int MaximumDepth = 200;

protected:
    explicit KeyedUnarchiver(Value archive);

private:
    const Value* slot(std::string_view key) const;
    Value decodeSlot(const Value& slot, const Class* expected, std::string_view key, int depth);
    const Class* classForArchivedName(std::string_view name) const;

    Value m_archive;
    const Array* m_objects {};
    std::vector<Value> m_decoded;
    std::vector<std::uint8_t> m_state; // 0 not yet, 1 decoding, 2 done
    const Dictionary* m_current {};
    std::map<std::string, const Class*, std::less<>> m_classMap;
    int m_depth {};
    bool m_requiresSecureCoding {};
};

/// Writes a sequential archive: typed values and objects in the order written, and the version
/// of every class whose object was written.
class Archiver : public Coder {
    PLAT_OBJECT(Archiver, Coder)
public:
    static Ref<Archiver> create() { return makeObject<Archiver>(); }
    static std::optional<Data> archivedData(const Value& root, Error* error = nullptr);

    bool allowsKeyedCoding() const override { return false; }
    void encodeValueOfType(char type, const void* address) override;
    void encodeObject(const Value& object) override;
    using Coder::encodeObject;

    Value archiveValue() const;
    std::optional<Data> encodedData(Error* error = nullptr) const;

protected:
    Archiver() = default;

private:
    void push(char type, Value value);

    std::string m_types;
    Array m_values;
    Dictionary m_classVersions;
    std::unordered_map<const Object*, std::int64_t> m_objectIndexes;
    std::vector<Ref<Object>> m_keepAlive;
};

/// Reads sequential archives. Reading a different type than was written fails the decode.
class Unarchiver : public Coder {
    PLAT_OBJECT(Unarchiver, Coder)
public:
    static Ref<Unarchiver> create(const Data& data, Error* error = nullptr);
    static Value unarchivedObject(const Data& data, Error* error = nullptr);

    bool allowsKeyedCoding() const override { return false; }
    void decodeValueOfType(char type, void* address) override;
    Value decodeObject() override;
    using Coder::decodeObject;
    std::int64_t versionForClassName(std::string_view archivedName) const override;
    /// Makes objects archived under `archivedName` as `cls`.
    void decodeClassName(std::string_view archivedName, const Class* cls);
    bool isAtEnd() const { return m_position >= m_types.size(); }

    static constexpr int MaximumDepth = 200;

protected:
    explicit Unarchiver(Value archive);

private:
    const Value* next(char type);
    Value decodeSlot(const Value& slot, int depth);

    Value m_archive;
    std::string m_types;
    const Array* m_values {};
    const Dictionary* m_classVersions {};
    std::size_t m_position {};
    std::vector<Ref<Object>> m_objects;
    std::map<std::string, const Class*, std::less<>> m_classMap;
    int m_depth {};
};

} // namespace plat
