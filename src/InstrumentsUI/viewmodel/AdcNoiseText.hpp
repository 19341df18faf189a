#pragma once
// The ADC noise levels of an instrument definition as the editor shows and
// reads them. Written: each value in its shortest form that reads back to the
// same float, a whole number with one decimal ("3.0"), very small or large
// values in exponent form ("1e-05"), one blank between values. Read: blanks
// and commas separate tokens; each token that is entirely a number is taken,
// any other is dropped.

#include <string>
#include <string_view>
#include <vector>

namespace InstrumentsUI {

std::string adcNoiseText(const std::vector<float>& levels);
std::vector<float> adcNoiseLevels(std::string_view text);

} // namespace InstrumentsUI
