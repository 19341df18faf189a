#pragma once
// Where the routines that end without a result say why, and where the solvers
// write their progress lines: the "NumericalMethods" logger (standard error),
// never standard output, which belongs to the program. A failure line is a
// warning; the solvers' own progress lines are at debug level, and those a
// caller asked for (TvRegDiff's `diagnostic`) at info level. A line is built
// only when its level is enabled.

#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace NumericalMethods::detail {

// "Root must be bracketed in zbrent", "moment: number of data points must be at least 2", ...
void reportFailure(std::string_view text);

enum class LineLevel { debug, info };
bool isEnabled(LineLevel level);
void writeLine(LineLevel level, std::string_view text);

template <typename... Args>
void diagnostic(fmt::format_string<Args...> format, Args&&... args) {
    if (isEnabled(LineLevel::debug)) writeLine(LineLevel::debug, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void requestedDiagnostic(fmt::format_string<Args...> format, Args&&... args) {
    if (isEnabled(LineLevel::info)) writeLine(LineLevel::info, fmt::format(format, std::forward<Args>(args)...));
}

} // namespace NumericalMethods::detail
