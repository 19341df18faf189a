#pragma once
// Dates written in the code as "yyyy-MM-dd'T'HH:mm:ss" text, read in UTC
// with the POSIX locale ("2031-02-14T12:30:05"). A literal that does not
// read is a mistake in the code: it throws std::invalid_argument naming it.

#include <string_view>

#include "Support/core/values/Date.hpp"

namespace Corvale {

Support::Date dateLiteral(std::string_view text);

} // namespace Corvale
