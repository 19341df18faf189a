#pragma once
// Styled label texts for plots and catalogue views: runs of text, each in the
// system font of a size and weight, with a colour and a baseline offset. The
// user interface turns the runs into its own rich text. Superscripts and
// subscripts are set at round(size × 0.75) (halves away from zero), raised by
// size × 0.5 or lowered by size / 3.

#include <string>
#include <vector>

namespace Support {

class AttributedText {
public:
    struct Color {
        double red = 0, green = 0, blue = 0, alpha = 1;
        friend bool operator==(const Color&, const Color&) = default;
    };
    // A font weight on the platform's scale: 0 regular, positive bolder.
    using Weight = double;

    struct Run {
        std::string text;
        double fontSize;
        Weight weight;
        Color color;
        double baselineOffset;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::vector<Run> runs;

    // All run texts joined.
    std::string string() const;
    AttributedText& operator+=(const AttributedText& other);
    friend bool operator==(const AttributedText&, const AttributedText&) = default;
};

AttributedText plainAttributedText(const std::string& text, AttributedText::Color color,
                                   double fontSize, AttributedText::Weight weight = 0);
AttributedText superscriptAttributedText(const std::string& text, AttributedText::Color color,
                                         double fontSize, AttributedText::Weight weight = 0);
AttributedText subscriptAttributedText(const std::string& text, AttributedText::Color color,
                                       double fontSize, AttributedText::Weight weight = 0);
// Plain text followed by the subscript.
AttributedText subscriptedAttributedText(const std::string& text, const std::string& subscript,
                                         AttributedText::Color color, double fontSize,
                                         AttributedText::Weight weight = 0);
// Plain text, subscript, then the plain suffix.
AttributedText subscriptedAttributedText(const std::string& text, const std::string& subscript,
                                         const std::string& suffix, AttributedText::Color color,
                                         double fontSize, AttributedText::Weight weight = 0);
// "10" followed by the exponent's decimal text raised as a superscript; only
// "10" for exponent 1, empty for exponent 0.
AttributedText powerOfTenAttributedText(int64_t exponent, AttributedText::Color color, double fontSize);

} // namespace Support
