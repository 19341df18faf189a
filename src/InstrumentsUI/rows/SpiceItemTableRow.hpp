#pragma once
// A row of the editor's SPICE observable table: the definition-row pattern
// over a SpiceItem, whose wrapped value is called `item`.

#include <memory>

#include "InstrumentsUI/rows/DefinitionTableRow.hpp"

namespace InstrumentsUI {

class SpiceItemTableRow : public DefinitionTableRow<Spice::SpiceItem> {
  public:
    using DefinitionTableRow::DefinitionTableRow;
    static std::shared_ptr<SpiceItemTableRow> make(Spice::SpiceItem item, std::function<void()> refresh = {}) {
        return std::make_shared<SpiceItemTableRow>(std::move(item), std::move(refresh));
    }

    const Spice::SpiceItem& item() const { return definition(); }
    void setItem(Spice::SpiceItem item) { setDefinition(std::move(item)); }
};

} // namespace InstrumentsUI
