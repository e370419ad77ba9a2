// Walking the layer tree of a document of deeply nested groups through the document object, as a
// host listing its layers does (`hc-psd`): every group asked for its children, their names and
// its bounds. The time should grow with the number of groups, not with its square.

#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/ImageUtils/HCPSDLayerRef.h"
#include "Platform/Foundation/Log.h"
#include "PsdBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace psdbench;

std::string dividerBlock(std::uint32_t type)
{
    std::string block = "8BIMlsct";
    put32(block, 4);
    put32(block, type);
    return block;
}

// `depth` groups one inside the other around one layer, and a layer beside them: bounding
// records first (the file lists layers bottom first), then the layer, the folders, the top layer.
std::string nestedDocument(unsigned int depth)
{
    std::string records;
    const std::string bottom = layerRecord(0, 0, 0, 0, {}, dividerBlock(3));
    const std::string folder = layerRecord(0, 0, 0, 0, {}, dividerBlock(1));
    for (unsigned int i = 0; i < depth; ++i)
        records += bottom;
    records += layerRecord(0, 0, 1, 1, {});
    for (unsigned int i = 0; i < depth; ++i)
        records += folder;
    records += layerRecord(0, 0, 1, 1, {});
    std::string out = documentStart(3, 1, 1, 8);
    out += layerSection(int(2 * depth + 2), records, {});
    put16(out, 0);
    out += std::string(3, '\0');
    return out;
}

std::string writeNested(unsigned int depth)
{
    std::string path = (std::filesystem::temp_directory_path()
        / ("halcyon-psd-tree-" + std::to_string(::getpid()) + "-" + std::to_string(depth) + ".psd"))
                           .string();
    std::string bytes = nestedDocument(depth);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return path;
}

// Depth first without recursion, every group asked what a listing shows.
std::uint64_t walk(HCPSDImageRef& document)
{
    std::vector<plat::Ref<HCPSDLayerBaseRef>> pending;
    for (std::uint32_t i = 0; i < document.numberOfLayers(); ++i)
        pending.push_back(document.layerRefAtIndex(i));
    std::uint64_t seen = 0;
    while (!pending.empty()) {
        plat::Ref<HCPSDLayerBaseRef> layer = std::move(pending.back());
        pending.pop_back();
        ++seen;
        benchmark::DoNotOptimize(layer->bounds());
        benchmark::DoNotOptimize(layer->name());
        if (auto group = plat::objectCast<HCPSDLayerGroupRef>(layer)) {
            benchmark::DoNotOptimize(group->layerNames());
            for (std::uint32_t i = 0; i < group->numberOfLayers(); ++i)
                pending.push_back(group->layerRefAtIndex(i));
        }
    }
    return seen;
}

void BM_WalkNestedGroups(benchmark::State& state)
{
    const auto depth = static_cast<unsigned int>(state.range(0));
    const std::string path = writeNested(depth);
    for (auto _ : state) {
        // A document object of its own each time, parse included, so that nothing an earlier
        // walk worked out is reused.
        plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(path);
        if (!document || walk(*document) != std::uint64_t(depth) + 2) {
            state.SkipWithError("the tree is not what was written");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkNestedGroups)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    plat::setLogSink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
