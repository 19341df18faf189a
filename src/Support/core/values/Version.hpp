#pragma once
// Corvale's version and build number, as the command line and documents report them.

#include <string_view>

namespace Support {

inline constexpr std::string_view applicationName = "Corvale";
inline constexpr std::string_view applicationVersion = "0.1.0";
inline constexpr int applicationBuildNumber = 1;

} // namespace Support
