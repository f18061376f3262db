#pragma once

// The load of the machine, printed beside each figure: a figure taken under load says so.

#include <cstdio>
#include <fstream>
#include <string>

inline std::string MachineLoad()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}
