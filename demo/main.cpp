// The demo host: shows what the framework can do so far.
#include "Platform/Foundation/Value.h"

#include <cstdio>

int main()
{
    plat::Value info(plat::Dictionary { { "CFBundleName", "Halcyon Demo" } });
    std::printf("%s\n", info.description().c_str());
    return 0;
}
