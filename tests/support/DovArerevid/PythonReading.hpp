#pragma once
// What /usr/bin/python3 reads of bytes written by our coders: the bytes go to
// a temporary file of their own (removed afterwards) and the script's
// standard output comes back. The script finds the file's path in sys.argv[1].

#include <cstdint>
#include <string>
#include <vector>

namespace DovArerevid::Testing {

std::string pythonReading(const std::vector<uint8_t>& bytes, const std::string& script);
std::string pythonReading(const std::string& text, const std::string& script);

} // namespace DovArerevid::Testing
