#pragma once
// The description of a colour bar that a colour-coded plot draws beside its
// data: one colour per plotted value, the table they come from, the bar's
// scale and value range, its label formatter and title, and optional labelled
// colours.

#include <QColor>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "DataPlot/PlotAnnotation.hpp"
#include "DataPlot/PlotColorTable.hpp"
#include "DataPlot/PlotRange.hpp"

namespace Support {
class Formatter;
}

namespace DataPlot {

struct ColorBarDefinition {
    enum class AxisType { discrete = 0, linear = 1, log = 2 };
    enum class FormatterType { none = 0, empty = 1 };

    std::vector<std::optional<QColor>> colors;
    PlotCT colorTable = PlotCT::idl12;
    AxisType type = AxisType::linear;
    PlotRange range{0, 1};
    FormatterType formatter = FormatterType::none;
    QString title;
    std::optional<std::vector<std::pair<QColor, QString>>> items;

    bool isEmpty() const { return colors.empty(); }
    // A formatter whose every label is empty for `empty`; nothing for `none`.
    std::unique_ptr<Support::Formatter> numberFormatter() const;
    // One label per item, in a column from `position` (normal coordinates)
    // downwards, a twentieth of the plot's height apart; none without items.
    std::vector<std::unique_ptr<PlotAnnotation>> itemAnnotations(std::array<double, 2> position) const;
};

} // namespace DataPlot
