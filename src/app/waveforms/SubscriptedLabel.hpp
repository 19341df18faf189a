#pragma once
// A label of three plain texts: a base and a suffix in the system font of a
// point size, between them a subscript at three quarters of that size
// (rounded to a whole point) lowered by a third of the size; all in one
// colour. The waveform plot's charge-sample markers read "t₁₀% @ 1234".

#include <string>

#include "colours/Color.hpp"

namespace Corvale {

struct SubscriptedLabel {
    std::string base;
    std::string subscript;
    std::string suffix;
    float fontSize = 11;
    bool bold = false;
    Colours::Color color{Colours::ColorCase::macOsBlack};

    float subscriptSize() const;
    float baselineOffset() const { return -fontSize / 3; }
    // The texts one after the other ("t10%@ 1234" reads "t" "10%" "@ 1234").
    std::string plainText() const { return base + subscript + suffix; }

    friend bool operator==(const SubscriptedLabel& a, const SubscriptedLabel& b) {
        return a.base == b.base && a.subscript == b.subscript && a.suffix == b.suffix && a.fontSize == b.fontSize &&
               a.bold == b.bold && a.color == b.color;
    }
};

} // namespace Corvale
