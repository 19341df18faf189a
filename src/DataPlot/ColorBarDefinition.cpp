#include "DataPlot/ColorBarDefinition.hpp"

#include "Support/formatting/EmptyFormatter.hpp"

namespace DataPlot {

std::unique_ptr<Support::Formatter> ColorBarDefinition::numberFormatter() const {
    if (formatter == FormatterType::empty) return std::make_unique<Support::EmptyFormatter>();
    return nullptr;
}

} // namespace DataPlot
