#pragma once
// Writes and reads decimal numbers through ICU, in the way the system's
// measurement, range and axis formatters configure them: a fixed locale, either
// significant digits or fraction-digit limits, a minimum of integer digits, no
// grouping separators, half-even rounding. A NaN is written "NaN".
//
// When significant digits are on and a maximum of fraction digits is also set,
// the stricter of the two limits wins for each number.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Support {

class NumberFormatter {
public:
    // en_US_POSIX unless the user of the formatter names another locale.
    explicit NumberFormatter(std::string locale = "en_US_POSIX");
    NumberFormatter(const NumberFormatter& other);
    NumberFormatter& operator=(const NumberFormatter& other);
    ~NumberFormatter();

    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale);

    bool usesSignificantDigits() const { return usesSignificantDigits_; }
    void setUsesSignificantDigits(bool on);
    int minimumSignificantDigits() const { return minimumSignificantDigits_; }
    void setMinimumSignificantDigits(int digits);
    int maximumSignificantDigits() const { return maximumSignificantDigits_; }
    void setMaximumSignificantDigits(int digits);

    int minimumIntegerDigits() const { return minimumIntegerDigits_; }
    void setMinimumIntegerDigits(int digits);
    int minimumFractionDigits() const { return minimumFractionDigits_; }
    void setMinimumFractionDigits(int digits);
    // Absent: as many fraction digits as the number needs (shortest form).
    std::optional<int> maximumFractionDigits() const { return maximumFractionDigits_; }
    void setMaximumFractionDigits(std::optional<int> digits);

    // A factor applied before writing (and undone after reading) and a text
    // written after the number: 1e9 and " ns" write 1e-8 as "10 ns".
    double multiplier() const { return multiplier_; }
    void setMultiplier(double multiplier) { multiplier_ = multiplier; }
    const std::string& suffix() const { return suffix_; }
    void setSuffix(std::string suffix) { suffix_ = std::move(suffix); }

    // The text of the number; nothing when ICU cannot write it.
    std::optional<std::string> string(double value) const;
    // The number the whole text stands for; nothing when it is no number.
    std::optional<double> number(std::string_view text) const;

private:
    void rebuild();

    std::string locale_;
    bool usesSignificantDigits_ = false;
    int minimumSignificantDigits_ = 1;
    int maximumSignificantDigits_ = 6;
    int minimumIntegerDigits_ = 1;
    int minimumFractionDigits_ = 0;
    std::optional<int> maximumFractionDigits_;
    double multiplier_ = 1;
    std::string suffix_;
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace Support
