// Hostile archives in both forms. One small class of its own, with the keys and value order of
// the archive tests' sample (the seeds in tests/fixtures/archives/ hold objects of it), so object
// decoding, shared references and nesting are fuzzed and not only the plain values.
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Registration.h"

#include <cstddef>
#include <cstdint>

namespace {

class Sample : public plat::Object {
    PLAT_OBJECT(Sample, plat::Object)
public:
    static plat::Ref<Sample> create() { return plat::makeObject<Sample>(); }
    static plat::Ref<Sample> createWithCoder(plat::Coder& coder)
    {
        auto sample = create();
        if (coder.allowsKeyedCoding()) {
            sample->flag = coder.decodeBoolForKey("flag");
            sample->small = coder.decodeInt32ForKey("small");
            sample->big = coder.decodeInt64ForKey("big");
            sample->real = coder.decodeDoubleForKey("real");
            sample->label = coder.decodeObjectForKey("label");
            sample->child = coder.decodeObjectOfClass<Sample>("child");
        } else {
            coder.decodeValues("diq", &sample->real, &sample->small, &sample->big);
            sample->label = coder.decodeObject();
            sample->child = plat::objectCast<Sample>(coder.decodeObject().object());
        }
        return sample;
    }

    bool flag {};
    std::int32_t small {};
    std::int64_t big {};
    double real {};
    plat::Value label;
    plat::Ref<Sample> child;

protected:
    Sample() = default;
};
PLAT_DEFINE_CLASS(Sample)

// Failed checks return, as in a release build, so the code after them is fuzzed too.
class Quiet : public plat::AssertionHandler {
public:
    void handleFailureInMethod(std::string_view, const plat::Object*, std::string_view, int, std::string_view) override
    {
    }
    void handleFailureInFunction(std::string_view, std::string_view, int, std::string_view) override { }
};

// Reads what was decoded the way a caller would, down the chain of children.
void exercise(const plat::Value& decoded)
{
    (void)decoded.description();
    (void)decoded.hash();
    for (auto sample = plat::objectCast<Sample>(decoded.object()); sample; sample = sample->child) {
        (void)sample->label.description();
        (void)(sample->label == decoded);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        plat::registerFoundationClasses();
        plat::ClassRegistry::registerClass(Sample::staticClass());
        plat::ClassRegistry::registerAlias("OldSample", Sample::staticClass());
        Sample::staticClass().setSupportsSecureCoding(true);
        plat::AssertionHandler::setCurrent(std::make_shared<Quiet>());
        plat::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)ready;
    plat::Data bytes(data, data + size);
    exercise(plat::KeyedUnarchiver::unarchivedObject(bytes));
    exercise(plat::KeyedUnarchiver::unarchivedObjectOfClass(Sample::staticClass(), bytes));
    exercise(plat::Unarchiver::unarchivedObject(bytes));
    return 0;
}
