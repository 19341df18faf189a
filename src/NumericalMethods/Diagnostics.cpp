/*
 * Passes finished text to one named spdlog logger, failures as warnings and progress lines at the
 * level asked for.
 */
#include "NumericalMethods/Diagnostics.hpp"

#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods::detail {

namespace {
spdlog::logger& log() { return *Support::namedLogger<"NumericalMethods">(); }
spdlog::level::level_enum levelOf(LineLevel level) {
    return level == LineLevel::debug ? spdlog::level::debug : spdlog::level::info;
}
} // namespace

void reportFailure(std::string_view text) {
    // Passed as an argument, so braces inside the text are printed and not parsed as a format.
    log().warn("{}", text);
}

bool isEnabled(LineLevel level) {
    return log().should_log(levelOf(level));
}

void writeLine(LineLevel level, std::string_view text) {
    log().log(levelOf(level), "{}", text);
}

} // namespace NumericalMethods::detail
