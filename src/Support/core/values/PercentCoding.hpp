#pragma once
// Percent coding of URL paths: every byte but the letters, digits and the
// kept punctuation written as "%" and two upper-case hexadecimal digits. By
// default the punctuation kept is the unreserved "-._~" and "/", as the
// settings and set-up files store the path of a "file://" URL.
//
//   Support::percentEncoded("/data/run 1");   // "/data/run%201"
//   Support::percentDecoded("run%2");         // none: a "%" needs two digits

#include <optional>
#include <string>
#include <string_view>

namespace Support {

std::string percentEncoded(std::string_view text, std::string_view keptPunctuation = "-._~/");
// The bytes of percent-encoded text (either case of hex digit); none when a
// "%" is not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text);

} // namespace Support
