#pragma once
// The model behind the electrode editor dialog: a working copy of one
// electrode definition and one published mirror per field the dialog edits.
// Loading copies the definition and its fields in without writing anything
// back; from then on each new value of a mirror is written into the copy at
// once, and the first one that differs from the copy's value marks the copy
// as changed (`definitionDidChange`, never cleared), which enables "OK".
// The definition handed in is never touched: the copy is the model's own.
// Main thread only.
//
//   ElectrodeDefinitionEditorModel model;
//   model.update(electrode);
//   model.symbol.set("U");        // written into model.definition(), marked changed

#include <QObject>

#include <cstdint>
#include <string>

#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "InstrumentsUI/viewmodel/Published.hpp"

namespace InstrumentsUI {

class ElectrodeDefinitionEditorModel : public QObject, public PublishedOwner {
    Q_OBJECT

  public:
    enum class Field { definition, index, name, shortName, symbol, unit, type };

    explicit ElectrodeDefinitionEditorModel(QObject* parent = nullptr);

    Published<Instruments::ElectrodeDefinition> definition;
    Published<int64_t> index;
    Published<std::string> name;
    Published<std::string> shortName;
    Published<std::string> symbol;
    Published<std::string> unit; // carried along; no control shows it
    Published<Instruments::ElectrodeType> type;

    bool definitionDidChange() const { return definitionDidChange_; }

    // Makes a copy of `electrode` (same identity) the working copy and shows its fields.
    void update(const Instruments::ElectrodeDefinition& electrode);
    // Connects the six mirrors to their write-back, ending the connections made before.
    void observeChanges();

  signals:
    void changed();

  private:
    void publishedWillChange(int) override {}
    void publishedDidChange(int) override { emit changed(); }

    bool definitionDidChange_ = false;
};

} // namespace InstrumentsUI
