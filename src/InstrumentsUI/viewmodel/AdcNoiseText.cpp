/*
 * Turns a list of float levels into one line of text and back. Writing formats each level by
 * itself; reading gathers characters into tokens.
 */
#include "InstrumentsUI/viewmodel/AdcNoiseText.hpp"

#include <charconv>
#include <cmath>

#include "Waveforms/processing/FloatToken.hpp"

namespace InstrumentsUI {

namespace {

std::string shortestText(float value) {
    char buffer[64];
    const float magnitude = std::fabs(value);
    // Zero is tested by itself because it lies below 1e-4. The upper bound is exclusive: 16777216
    // is written as "1.6777216e+07". NaN fails both tests and so never gets ".0" appended.
    const bool fixed = value == 0 || (magnitude >= 1e-4f && magnitude < 16777216.0f);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (fixed && text.find('.') == std::string::npos) text += ".0";
    return text;
}

} // namespace

std::string adcNoiseText(const std::vector<float>& levels) {
    std::string text;
    for (const float level : levels) {
        if (!text.empty()) text += ' ';
        text += shortestText(level);
    }
    return text;
}

std::vector<float> adcNoiseLevels(std::string_view text) {
    std::vector<float> levels;
    std::string token;
    const auto endToken = [&] {
        // Neighbouring separators leave an empty token, which is skipped: in "1, 2" the comma ends
        // "1" and the blank adds nothing.
        if (!token.empty())
            if (const auto value = Waveforms::parseFloatToken(token)) levels.push_back(*value);
        token.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == ',')
            endToken();
        else
            token += c;
    }
    // The last token has no separator after it, so it is ended here.
    endToken();
    return levels;
}

} // namespace InstrumentsUI
