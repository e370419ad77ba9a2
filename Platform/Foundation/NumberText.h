#pragma once

#include <string>

namespace plat {

/// Reals as text for files, logs and descriptions. printf's conversions follow the process's
/// numeric locale and write a decimal comma once a host calls `setlocale(LC_ALL, "")`; these give
/// the same text whatever the locale.

/// The shortest text that reads back to the same double ("0.5", "12", "1e+100", "-0", "inf", "nan");
/// whole numbers below 10^15 without an exponent ("100000000000000").
std::string formatReal(double value);
/// What printf's "%.<precision>f" prints in the C locale ("1.500000").
std::string formatFixed(double value, int precision = 6);
/// What printf's "%.<precision>g" prints in the C locale ("12.5", "1e+06").
std::string formatGeneral(double value, int precision = 6);

} // namespace plat
