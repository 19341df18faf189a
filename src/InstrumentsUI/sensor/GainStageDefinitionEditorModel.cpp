/*
 * Holds an editable copy of a gain stage's values and notes whether one was altered. update()
 * loads the fields first and subscribes the watchers last, so the loading itself is not taken for
 * an edit. It is meant to run once per model: a second call would count differing values as edits
 * and add the watchers again.
 */
#include "InstrumentsUI/sensor/GainStageDefinitionEditorModel.hpp"

namespace InstrumentsUI {

namespace {

// Raises the model's flag when the mirror is handed a value other than the one it holds.
template <typename T> void watch(GainStageDefinitionEditorModel& model, Published<T>& field) {
    // The comparison relies on the field still holding its old value when the subscriber is
    // called. Going from 10 to 20 raises the flag, while setting 10 again does not. Returning from
    // 20 to 10 leaves it raised, as nothing here lowers it.
    field.subscribe([&model, &field](const T& value) {
        if (!(field.value() == value)) model.definitionDidChange = true;
    });
}

} // namespace

GainStageDefinitionEditorModel::GainStageDefinitionEditorModel(QObject* parent)
    : QObject(parent), nr(this, int(Field::nr), 0), gain(this, int(Field::gain), 0),
      waveformType(this, int(Field::waveformType), Waveforms::WaveformType::undefined),
      scale(this, int(Field::scale), 0), voltage(this, int(Field::voltage), 0), offset(this, int(Field::offset), 0),
      clippingAmplitude(this, int(Field::clippingAmplitude), 0), isDynode(this, int(Field::isDynode), false),
      isAnode(this, int(Field::isAnode), false), isConverter(this, int(Field::isConverter), false),
      useForMerging(this, int(Field::useForMerging), true) {}

void GainStageDefinitionEditorModel::update(const Instruments::GainStageDefinition& d) {
    nr.set(d.nr);
    gain.set(d.gain);
    waveformType.set(d.waveformType);
    scale.set(d.scale);
    voltage.set(d.voltage);
    offset.set(d.offset);
    clippingAmplitude.set(d.clippingAmplitude);
    isDynode.set(d.isDynode);
    isAnode.set(d.isAnode);
    isConverter.set(d.isConverter);
    useForMerging.set(d.useForMerging);
    observeChanges();
}

void GainStageDefinitionEditorModel::observeChanges() {
    watch(*this, nr);
    watch(*this, gain);
    watch(*this, waveformType);
    watch(*this, scale);
    watch(*this, voltage);
    watch(*this, offset);
    watch(*this, clippingAmplitude);
    watch(*this, isDynode);
    watch(*this, isAnode);
    watch(*this, isConverter);
    watch(*this, useForMerging);
}

Instruments::GainStageDefinition
GainStageDefinitionEditorModel::makeDefinition(const Instruments::GainStageDefinition& base) const {
    // The arguments go by position, and neighbouring numbers convert into each other silently, so
    // two swapped ones would still compile.
    return Instruments::GainStageDefinition(base.uuid(), base.identifier(), nr(), gain(), waveformType(), scale(),
                                            voltage(), offset(), clippingAmplitude(), isDynode(), isAnode(),
                                            isConverter(), useForMerging());
}

} // namespace InstrumentsUI
