/*
 * Builds styled labels as lists of runs. Three functions each make a single run, plain, raised or
 * lowered, and the composite functions join such runs with operator+=. The caller passes the same
 * base font size throughout; the raised and lowered forms derive their own size and offset from
 * it.
 */
#include "Support/formatting/AttributedText.hpp"

#include <cmath>
#include <cstdint>

namespace Support {

std::string AttributedText::string() const {
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

AttributedText& AttributedText::operator+=(const AttributedText& other) {
    runs.insert(runs.end(), other.runs.begin(), other.runs.end());
    return *this;
}

AttributedText plainAttributedText(const std::string& text, AttributedText::Color color,
                                   double fontSize, AttributedText::Weight weight) {
    return {{{text, fontSize, weight, color, 0}}};
}

AttributedText superscriptAttributedText(const std::string& text, AttributedText::Color color,
                                         double fontSize, AttributedText::Weight weight) {
    // At size 12 this gives size 9, raised by 6.
    return {{{text, std::round(fontSize * 0.75), weight, color, fontSize * 0.5}}};
}

AttributedText subscriptAttributedText(const std::string& text, AttributedText::Color color,
                                       double fontSize, AttributedText::Weight weight) {
    // At size 10 the size is round(7.5) = 8 and the offset about -3.33; negative means below the
    // baseline.
    return {{{text, std::round(fontSize * 0.75), weight, color, -fontSize / 3}}};
}

AttributedText subscriptedAttributedText(const std::string& text, const std::string& subscript,
                                         AttributedText::Color color, double fontSize,
                                         AttributedText::Weight weight) {
    auto result = plainAttributedText(text, color, fontSize, weight);
    // The full base size is passed on, because the callee reduces it; reducing it here as well
    // would shrink the subscript twice.
    result += subscriptAttributedText(subscript, color, fontSize, weight);
    return result;
}

AttributedText subscriptedAttributedText(const std::string& text, const std::string& subscript,
                                         const std::string& suffix, AttributedText::Color color,
                                         double fontSize, AttributedText::Weight weight) {
    auto result = subscriptedAttributedText(text, subscript, color, fontSize, weight);
    result += plainAttributedText(suffix, color, fontSize, weight);
    return result;
}

AttributedText powerOfTenAttributedText(int64_t exponent, AttributedText::Color color, double fontSize) {
    if (exponent == 0) return {};
    auto result = plainAttributedText("10", color, fontSize);
    // A negative exponent keeps its sign: -3 gives the runs "10" and "-3".
    if (exponent != 1) result += superscriptAttributedText(std::to_string(exponent), color, fontSize);
    return result;
}

} // namespace Support
