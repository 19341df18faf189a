/*
 * Builds the label formatter of a colour bar and the text annotations for its labelled colours.
 */
#include "DataPlot/ColorBarDefinition.hpp"

#include "Support/formatting/EmptyFormatter.hpp"

namespace DataPlot {

std::unique_ptr<Support::Formatter> ColorBarDefinition::numberFormatter() const {
    if (formatter == FormatterType::empty) return std::make_unique<Support::EmptyFormatter>();
    return nullptr;
}

std::vector<std::unique_ptr<PlotAnnotation>> ColorBarDefinition::itemAnnotations(std::array<double, 2> position) const {
    std::vector<std::unique_ptr<PlotAnnotation>> labels;
    if (!items) return labels;
    for (size_t i = 0; i < items->size(); ++i) {
        const auto& [colour, text] = (*items)[i];
        // Each item is drawn in its own colour, and the offset grows with its index: from y = 0.9
        // the first three labels sit at 0.9, 0.85 and 0.8.
        labels.push_back(std::make_unique<PlotAnnotation>(
            std::array<double, 2>{position[0], position[1] - 0.05 * double(i)}, PlotAnnotation::Coordinates::normal,
            colour, 14.0f, text, std::nullopt, PlotAnnotation::Alignment::left));
    }
    return labels;
}

} // namespace DataPlot
