/*
 * Keeps a working copy and its published mirrors in step. update() fills the mirrors from a fresh
 * copy and then wires them, after which each delivered value is compared with the copy and written
 * into it.
 */
#include "InstrumentsUI/spectrum/ArtefactDefinitionEditorModel.hpp"

namespace InstrumentsUI {

namespace {

// Writes each value of the mirror into the working copy, raising the flag when it differs.
template <typename T, typename Get, typename Set>
void writeBack(ArtefactDefinitionEditorModel& model, Published<T>& field, Get get, Set set) {
    field.subscribe([&model, get, set](const T& value) {
        // The copy is looked up at delivery, so a value goes into the current one, not the one
        // present at wiring.
        const auto& copy = model.definition();
        if (!copy) return;
        // The comparison must precede the write; afterwards the two would be equal.
        if (!((*copy.*get)() == value)) model.definitionDidChange = true;
        (*copy.*set)(value);
    });
}

} // namespace

ArtefactDefinitionEditorModel::ArtefactDefinitionEditorModel(QObject* parent)
    : QObject(parent), definition(this, int(Field::definition), Waveforms::ArtefactDefinition::make()),
      start(this, int(Field::start), 0), end(this, int(Field::end), 0), name(this, int(Field::name)) {}

void ArtefactDefinitionEditorModel::update(const Waveforms::ArtefactDefinition& given) {
    auto copy = Waveforms::ArtefactDefinition::make();
    copy->copyFrom(given);
    // The copy goes in before the mirrors, so a write-back already wired compares the new values
    // with their own source.
    definition.set(copy);
    name.set(copy->name());
    start.set(copy->start());
    end.set(copy->end());
    observeChanges();
}

void ArtefactDefinitionEditorModel::observeChanges() {
    using A = Waveforms::ArtefactDefinition;
    writeBack(*this, name, &A::name, &A::setName);
    writeBack(*this, start, &A::start, &A::setStart);
    writeBack(*this, end, &A::end, &A::setEnd);
}

} // namespace InstrumentsUI
