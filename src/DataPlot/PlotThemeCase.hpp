#pragma once
// The cases of the plot colour theme without the drawing side, so that code
// without the toolkit (the settings) can store and read them: `black` 0,
// `white` 1, `print` 2, `none` 3.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace DataPlot {

enum class PlotTheme { black, white, print, none };

// The notice the settings post when the project plot theme is written.
inline constexpr std::string_view plotThemeDidChange = "PlotTheme.didChange";

} // namespace DataPlot

template <> struct Support::EnumTable<DataPlot::PlotTheme> {
    static constexpr std::array<Support::EnumEntry<DataPlot::PlotTheme, int64_t>, 4> entries{{
        {DataPlot::PlotTheme::black, 0, "black"},
        {DataPlot::PlotTheme::white, 1, "white"},
        {DataPlot::PlotTheme::print, 2, "print"},
        {DataPlot::PlotTheme::none, 3, "none"},
    }};
};
