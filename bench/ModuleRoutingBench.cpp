// Module action routing: what menu validation pays per item. A module asks its target modules once
// per selector and answers from its cache afterwards, until the tree below it changes.
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Framework/Tessera/HCViewModule.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using plat::Ref;

const plat::Selector Taken("markIn:");
const plat::Selector NotTaken("trimClip:");

// A module whose class has no actions of its own and hands them to its targets.
class OwnerModule : public HCViewModule {
    PLAT_OBJECT(OwnerModule, HCViewModule)
public:
    static Ref<OwnerModule> create() { return plat::makeObject<OwnerModule>(); }
    std::vector<Ref<HCViewModule>> targetModules() const override { return targets; }
    std::vector<Ref<HCViewModule>> targets;

protected:
    OwnerModule() = default;
};
PLAT_DEFINE_CLASS(OwnerModule)

// A target whose class has "markIn:"; it takes the actions it lists for its owner.
class TargetModule : public HCViewModule {
    PLAT_OBJECT(TargetModule, HCViewModule)
public:
    static Ref<TargetModule> create() { return plat::makeObject<TargetModule>(); }
    std::vector<std::string> localModuleActions() const override { return actions; }
    std::vector<std::string> actions;

protected:
    TargetModule() = default;
};
PLAT_DEFINE_CLASS(TargetModule)

// An owner with eight targets, the last of which takes "markIn:".
Ref<OwnerModule> makeOwner()
{
    registerTesseraClasses();
    TargetModule::staticClass().initializeOnce([] {
        TargetModule::staticClass().addAction(
            Taken, [](plat::Object&, const Ref<plat::Object>&) { return Ref<plat::Object>(); });
    });
    auto owner = OwnerModule::create();
    for (int i = 0; i < 8; ++i) {
        auto target = TargetModule::create();
        target->actions = { "zoomIn:", "zoomOut:", i == 7 ? "markIn:" : "nudge:" };
        owner->targets.push_back(target);
    }
    return owner;
}

void CachedAnswers(benchmark::State& state)
{
    auto owner = makeOwner();
    for (auto _ : state) {
        benchmark::DoNotOptimize(owner->respondsToSelector(Taken));
        benchmark::DoNotOptimize(owner->respondsToSelector(NotTaken));
    }
}
BENCHMARK(CachedAnswers);

// Each pair of asks follows a change of the tree below, so both ask the eight targets again.
void AnswersAfterTreeChange(benchmark::State& state)
{
    auto owner = makeOwner();
    auto child = HCViewModule::create();
    for (auto _ : state) {
        owner->addSubmodule(child);
        benchmark::DoNotOptimize(owner->respondsToSelector(Taken));
        benchmark::DoNotOptimize(owner->respondsToSelector(NotTaken));
        owner->removeSubmodule(child);
    }
}
BENCHMARK(AnswersAfterTreeChange);

} // namespace

BENCHMARK_MAIN();
