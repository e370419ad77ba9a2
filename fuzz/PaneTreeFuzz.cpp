#include "Framework/ContainerView/Internal/HCContainerNode.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "tools/pane-layout/PaneLayoutReport.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A pane tree from a property list is read, laid out, written and read back; the tree read
// back writes the same dictionary.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = (plat::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    plat::Data bytes(data, data + size);
    auto value = plat::PropertyList::read(bytes);
    if (!value)
        return 0;
    (void)paneLayoutReport(*value, *value, { 640, 480 });
    if (auto* dictionary = value->dictionaryIf()) {
        if (auto tree = HCContainerNode::createWithDictionary(*dictionary)) {
            plat::Dictionary written = tree->dictionary();
            auto again = HCContainerNode::createWithDictionary(written);
            if (!again || again->dictionary() != written)
                __builtin_trap();
        }
    }
    return 0;
}
