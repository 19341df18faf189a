#pragma once
// The editor model of the gain-stage dialog: one published mirror per
// editable field of a GainStageDefinition, and `definitionDidChange`, raised
// the first time a mirror is given a value that differs from the one it
// holds and never cleared. Loading a stage runs no change: the mirrors are
// written before their change wiring is made, and the wiring skips the value
// present when it subscribes. The model keeps no copy of the stage;
// `makeDefinition` puts the mirrors back onto a base stage's identity.
//
// A model is meant for one presentation of the dialog: loading again into a
// model that has its wiring counts every loaded value that differs as a
// change, so the dialog makes a new model each time it is shown.
//
//   GainStageDefinitionEditorModel model;
//   model.update(stage);            // definitionDidChange stays false
//   model.offset.set(1.2e-8);       // definitionDidChange is true
//   auto edited = model.makeDefinition(stage);

#include <QObject>

#include "Instruments/definitions/GainStageDefinition.hpp"
#include "InstrumentsUI/viewmodel/Published.hpp"

namespace InstrumentsUI {

class GainStageDefinitionEditorModel : public QObject, public PublishedOwner {
    Q_OBJECT
  public:
    enum class Field {
        nr,
        gain,
        waveformType,
        scale,
        voltage,
        offset,
        clippingAmplitude,
        isDynode,
        isAnode,
        isConverter,
        useForMerging
    };

    // The values of a default stage.
    explicit GainStageDefinitionEditorModel(QObject* parent = nullptr);

    Published<int64_t> nr;
    Published<float> gain;
    Published<Waveforms::WaveformType> waveformType;
    Published<float> scale;
    Published<float> voltage;           // volts
    Published<double> offset;           // seconds, against the anode
    Published<float> clippingAmplitude; // volts
    Published<bool> isDynode;
    Published<bool> isAnode;
    Published<bool> isConverter;
    Published<bool> useForMerging;

    bool definitionDidChange = false;

    // Writes the stage's values into the mirrors, then observeChanges().
    void update(const Instruments::GainStageDefinition& definition);
    // Ends the earlier wiring and subscribes every mirror anew.
    void observeChanges();
    // The base's uuid and identifier with the mirrors' values; the base is unchanged.
    Instruments::GainStageDefinition makeDefinition(const Instruments::GainStageDefinition& base) const;

  signals:
    void willChange();
    // After a mirror was written.
    void changed(GainStageDefinitionEditorModel::Field field);

  private:
    void publishedWillChange(int) override { emit willChange(); }
    void publishedDidChange(int field) override { emit changed(Field(field)); }
};

} // namespace InstrumentsUI
