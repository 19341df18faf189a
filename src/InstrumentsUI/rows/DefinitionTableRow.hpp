#pragma once
// A row of one of the instrument editor's definition tables: it wraps one
// definition (a copy of a value, or the shared artefact object), is
// identified by the definition's uuid and announces each replacement of it.
// Tables and the view model's selection fields find a row by `id()`.
//
//   auto row = ElectrodeDefinitionTableRow::make(electrode, [model] { model->markChanged(); });
//   row->setDefinition(edited);   // willChange, stored, definitionChanged
//   row->displayText();           // "3: R (Reflectron voltage)"

#include <memory>
#include <string>
#include <utility>

#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "InstrumentsUI/rows/TableRow.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"
#include "spice/SpiceItem.hpp"

namespace InstrumentsUI {

inline Support::UUID uuidOf(const Instruments::ElectrodeDefinition& d) { return d.uuid; }
inline Support::UUID uuidOf(const Instruments::GainStageDefinition& d) { return d.uuid(); }
inline Support::UUID uuidOf(const Instruments::WaveformDefinition& d) { return d.uuid; }
inline Support::UUID uuidOf(const std::shared_ptr<Waveforms::ArtefactDefinition>& d) { return d->uuid(); }
inline Support::UUID uuidOf(const Spice::SpiceItem& item) { return item.uuid; }

// The one-line texts of the editor's lists.
// "Noise: (1.5µs...2.0µs)", or "1.5µs...2.0µs" without a name.
std::string displayText(const std::shared_ptr<Waveforms::ArtefactDefinition>& artefact);
// "3: R (Reflectron voltage)": index, symbol and type.
std::string displayText(const Instruments::ElectrodeDefinition& electrode);
// "2: 10.0 High Gain Waveform": number, gain and waveform type.
std::string displayText(const Instruments::GainStageDefinition& stage);

template <typename Definition> class DefinitionTableRow : public TableRow {
  public:
    DefinitionTableRow(Definition definition, std::function<void()> refresh)
        : TableRow(std::move(refresh)), definition_(std::move(definition)) {}
    static std::shared_ptr<DefinitionTableRow> make(Definition definition, std::function<void()> refresh = {}) {
        return std::make_shared<DefinitionTableRow>(std::move(definition), std::move(refresh));
    }

    const Definition& definition() const { return definition_; }
    void setDefinition(Definition definition) {
        emit willChange();
        definition_ = std::move(definition);
        emit definitionChanged();
    }
    Support::UUID id() const { return uuidOf(definition_); }
    // Only for the kinds that have a list text.
    std::string displayText() const { return InstrumentsUI::displayText(definition_); }

  private:
    Definition definition_;
};

using ArtefactDefinitionTableRow = DefinitionTableRow<std::shared_ptr<Waveforms::ArtefactDefinition>>;
using ElectrodeDefinitionTableRow = DefinitionTableRow<Instruments::ElectrodeDefinition>;
using GainStageDefinitionTableRow = DefinitionTableRow<Instruments::GainStageDefinition>;
using WaveformDefinitionTableRow = DefinitionTableRow<Instruments::WaveformDefinition>;

} // namespace InstrumentsUI
