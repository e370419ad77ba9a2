// hc-coachtips: checks a coach-tip states file and selects from it (see CoachTipsTool.h).

#include "CoachTipsTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return runCoachTipsTool(arguments, std::cout, std::cerr);
}
