/*
 * Parses each input as a predicate format and evaluates the result against a fixed list of
 * subjects. The list is built on the first evaluation and shared by later runs, so the properties
 * are added to the Subject class once. A format refused with the PredicateFormat exception ends
 * the run quietly; another platform exception from parsing traps.
 */
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Predicate.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A subject with keys of several kinds, one of which leads to another object.
class Subject : public plat::Object {
    PLAT_OBJECT(Subject, plat::Object)
public:
    static plat::Ref<Subject> create() { return plat::makeObject<Subject>(); }
    plat::Ref<Subject> child;

protected:
    Subject() = default;
};
PLAT_DEFINE_CLASS(Subject)

const plat::Value& subjects()
{
    static const plat::Value s_subjects = [] {
        const plat::Class& cls = Subject::staticClass();
        cls.addProperty("name", [](const plat::Object&) { return plat::Value("Clip"); });
        cls.addProperty("count", [](const plat::Object&) { return plat::Value(3); });
        cls.addProperty("ratio", [](const plat::Object&) { return plat::Value(0.5); });
        cls.addProperty("tags", [](const plat::Object&) { return plat::Value(plat::Array { "a", "b\xC3\xA9", 7 }); });
        cls.addProperty("child",
            [](const plat::Object& subject) { return plat::Value(static_cast<const Subject&>(subject).child); });
        auto subject = Subject::create();
        // The inner child has no child of its own, so the key path "child.child" ends in null.
        subject->child = Subject::create();
        // The list covers null, a number, non-ASCII text, an object and a nested dictionary, so
        // one format meets operands of mismatched kinds.
        return plat::Value(plat::Array { plat::Value(), 5, "Caf\xC3\xA9", subject,
            plat::Dictionary { { "kind", "video" }, { "info", plat::Dictionary { { "rate", 25 } } } } });
    }();
    return s_subjects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view format(reinterpret_cast<const char*>(data), size);
    plat::Ref<plat::Predicate> predicate;
    // Only parsing is inside the try: an exception from the evaluation below escapes and is
    // reported as a crash.
    try {
        predicate = plat::Predicate::predicateWithFormat(format);
    } catch (const plat::Exception& exception) {
        // Refusals are the only exceptions parsing may raise.
        if (exception.name() != plat::ExceptionName::PredicateFormat)
            __builtin_trap();
        return 0;
    }
    // Evaluation raises nothing for these subjects, whatever the format.
    for (const plat::Value& subject : subjects().arrayValue())
        (void)predicate->evaluateWithObject(subject);
    return 0;
}
