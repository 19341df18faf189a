#pragma once
// The path of a "file://" URL as the settings and set-up files store it:
// every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) and "/" written
// as "%" and two upper-case hexadecimal digits.
//
//   Support::percentEncoded("/data/run 1");   // "/data/run%201"
//   Support::percentDecoded("run%2");         // none: a "%" needs two digits

#include <optional>
#include <string>
#include <string_view>

namespace Support {

std::string percentEncoded(std::string_view text);
// The bytes of percent-encoded text (either case of hex digit); none when a
// "%" is not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text);

} // namespace Support
