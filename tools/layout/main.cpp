// hc-layout: checks, migrates and round-trips workspace layout files (see LayoutTool.h).

#include "LayoutTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return runLayoutTool(arguments, std::cout, std::cerr);
}
