// hc-commands: a host's commands, groups, command sets and key map, and set import and export
// (see CommandsTool.h).

#include "CommandsTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return runCommandsTool(arguments, std::cout, std::cerr);
}
