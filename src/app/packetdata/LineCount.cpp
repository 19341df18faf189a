/*
 * Counts the lines of a UTF-16 text in one pass over its breaks and works out the ruler's labels.
 */
#include "app/packetdata/LineCount.hpp"

namespace Corvale::LineCount {

namespace {

bool isBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029; }

} // namespace

int64_t numberOfLines(std::u16string_view text, bool includingLastLineEnding) {
    if (text.empty()) return 0;
    int64_t lines = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isBreak(text[i]))
            ++i;
        ++lines;
        if (i < text.size()) {
            // Steps over CR LF as one break; otherwise "A\r\nB" would count 3 lines instead of 2.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            ++i;
        }
    }
    if (includingLastLineEnding && isBreak(text.back())) ++lines;
    return lines;
}

int64_t label(int64_t line) { return (line - 1) * 16; }

std::string labelText(int64_t line) { return std::to_string(label(line)); }

int digits(int64_t value) {
    // Starting at 1 covers the value 0; 160 passes through 16 and 1 and gives 3.
    int count = 1;
    for (value /= 10; value > 0; value /= 10)
        ++count;
    return count;
}

} // namespace Corvale::LineCount
