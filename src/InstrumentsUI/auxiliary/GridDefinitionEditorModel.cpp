/*
 * Keeps a working copy of a grid definition beside one published field for each value the user can
 * edit. update() loads both and then subscribes to the fields; from then on an edit of a field is
 * written into the copy, which is published again only if the value differs. Subscriptions are
 * dropped before every load and before every new round of subscribing.
 */
#include "InstrumentsUI/auxiliary/GridDefinitionEditorModel.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"

namespace InstrumentsUI {

using Instruments::GridDefinition;

GridDefinitionEditorModel::GridDefinitionEditorModel(QObject* parent)
    : QObject(parent), definition(this, int(Field::definition)), name(this, int(Field::name)),
      position(this, int(Field::position), 0.0), orientation(this, int(Field::orientation), 0.0),
      isOnGround(this, int(Field::isOnGround), false), transmission(this, int(Field::transmission), 0.0),
      timeConstant(this, int(Field::timeConstant), 0.0), presentAlert(this, int(Field::presentAlert), false),
      alert(this, int(Field::alert)) {}

GridDefinitionEditorModel::~GridDefinitionEditorModel() { unsubscribeAll(); }

void GridDefinitionEditorModel::unsubscribeAll() {
    name.unsubscribe();
    position.unsubscribe();
    orientation.unsubscribe();
    isOnGround.unsubscribe();
    transmission.unsubscribe();
    timeConstant.unsubscribe();
}

void GridDefinitionEditorModel::update(const GridDefinition& grid) {
    // The fields are filled while nothing follows them, so loading a grid does not count as an
    // edit; observeChanges() must come last.
    unsubscribeAll();
    definition.set(grid);
    // Remembered because the field shows 0 both for a missing time constant and for one of 0
    // seconds.
    loadedWithoutTimeConstant_ = !grid.timeConstant;
    name.set(grid.name);
    position.set(grid.position.value);
    orientation.set(grid.orientation.value);
    isOnGround.set(grid.isOnGround);
    transmission.set(grid.transmission);
    timeConstant.set(grid.timeConstant ? grid.timeConstant->value : 0.0);
    observeChanges();
}

// `edit` tells whether the value differs from the copy's and writes it there.
template <typename T, typename Edit> void GridDefinitionEditorModel::follow(Published<T>& field, Edit edit) {
    // The edit works on a copy of the current definition. If nothing differs, the copy is dropped,
    // and neither the change flag nor the published definition is touched.
    field.subscribe([self = QPointer<GridDefinitionEditorModel>(this), edit](const T& value) {
        if (!self) return;
        GridDefinition grid = self->definition();
        if (edit(grid, value)) {
            self->definitionDidChange_ = true;
            self->definition.set(std::move(grid));
        }
    }, true);
}

void GridDefinitionEditorModel::observeChanges() {
    unsubscribeAll();
    follow(name, [](GridDefinition& g, const std::string& v) {
        // Compared before the write, since afterwards the two would be equal.
        const bool differs = g.name != v;
        g.name = v;
        return differs;
    });
    follow(position, [](GridDefinition& g, const double& v) {
        const bool differs = g.position.value != v;
        g.position.value = v;
        return differs;
    });
    follow(orientation, [](GridDefinition& g, const double& v) {
        const bool differs = g.orientation.value != v;
        g.orientation.value = v;
        return differs;
    });
    follow(isOnGround, [](GridDefinition& g, const bool& v) {
        const bool differs = g.isOnGround != v;
        g.isOnGround = v;
        return differs;
    });
    follow(transmission, [](GridDefinition& g, const double& v) {
        const bool differs = g.transmission != v;
        g.transmission = v;
        return differs;
    });
    // Loaded without a time constant, typing 5 creates one of 5 seconds, and going back to 0
    // removes it again.
    follow(timeConstant, [self = QPointer<GridDefinitionEditorModel>(this)](GridDefinition& g, const double& v) {
        if (!g.timeConstant) {
            // A grid without a time constant shows 0: only another number gives it one.
            if (v == 0) return false;
            g.timeConstant = CustomUnits::seconds(v);
            return true;
        }
        if (v == 0 && self && self->loadedWithoutTimeConstant_) {
            // Back to the 0 it showed (an undo, or typed): none again.
            g.timeConstant.reset();
            return true;
        }
        // A grid loaded with 2 seconds keeps its time constant when 0 is typed; it then holds 0
        // seconds instead of none.
        const bool differs = g.timeConstant->value != v;
        g.timeConstant->value = v;
        return differs;
    });
}

} // namespace InstrumentsUI
