// A host that links the installed framework and reads its own property list back.
#include "Platform/Foundation/PropertyList.h"

#include <cstdio>

int main()
{
    plat::Value value(plat::Dictionary { { "linked", true } });
    auto bytes = plat::PropertyList::write(value, plat::PropertyList::Format::Binary);
    auto back = bytes ? plat::PropertyList::read(*bytes) : std::nullopt;
    bool ok = back && *back == value;
    std::printf("consumer: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
