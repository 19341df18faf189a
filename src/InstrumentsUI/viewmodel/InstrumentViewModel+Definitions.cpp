// The five definition tables of the instrument view model: test, template,
// add, replace and remove, one rule for every kind with the differences of
// each kind in its row of `kinds`.

#include <algorithm>

#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

namespace InstrumentsUI {

using Instruments::AuxiliaryChannel;
using Instruments::ElectrodeDefinition;
using Instruments::GainStageDefinition;
using Instruments::WaveformDefinition;
using Waveforms::ArtefactDefinition;

// Gives the five tables one shared set of operations, all static, so the struct itself holds no
// state. A change works on a copy of the published row vector and hands the copy back through
// `set`, so the whole table is published at once. The member functions further down only pick the
// `Kind` and deal with absent input; a new kind of table needs a `Kind` constant and such
// wrappers, not another copy of the logic.
struct DefinitionTable {
    using VM = InstrumentViewModel;
    using Flag = VM::Flag;
    using C = InstrumentChanges;

    // What differs between the kinds of table.
    template <typename Row> struct Kind {
        // Pointers to members rather than references, so one constant serves each model instance.
        // `(m.*kind.rows)()` reads the table of model `m` and `(m.*kind.rows).set(...)` publishes
        // a new one.
        Published<VM::Rows<Row>> VM::*rows;
        Published<std::optional<Support::UUID>> VM::*selection;
        // These name the group in `InstrumentChanges` that `markChanged` raises after an add, a
        // replace or a remove. `save` hands the groups to the save announcement, so the choice
        // here decides what that announcement reports as changed.
        Flag added, replaced, removed;
        bool selectsAdded;        // an added row becomes the selected one
        bool lastSelectsPrevious; // removing the last row selects the one before it
    };

    // With both switches off, adding a row leaves the selection alone, and removing the last row
    // moves the selection to the first one.
    static constexpr Kind<ElectrodeDefinitionTableRow> electrodes{&VM::electrodeDefinitions,
                                                                  &VM::electrodeDefinitionID,
                                                                  &C::electrodeDefinitionsDidChange,
                                                                  &C::electrodeDefinitionsDidChange,
                                                                  &C::electrodeDefinitionsDidChange,
                                                                  false,
                                                                  false};
    // Removing an artefact must reach the other windows' copies too.
    static constexpr Kind<ArtefactDefinitionTableRow> artefacts{&VM::artefactsDefinitions,
                                                                &VM::artefactsDefinitionID,
                                                                &C::auxDefinitionsDidChange,
                                                                &C::artefactDefinitionsDidChange,
                                                                &C::artefactDefinitionsDidChange,
                                                                false,
                                                                false};
    static constexpr Kind<WaveformDefinitionTableRow> auxiliaries{&VM::auxiliaryDefinitions,
                                                                  &VM::auxiliaryDefinitionID,
                                                                  &C::auxDefinitionsDidChange,
                                                                  &C::auxDefinitionsDidChange,
                                                                  &C::auxDefinitionsDidChange,
                                                                  false,
                                                                  false};
    // Gain stages count as part of the sensor, so edits here raise the sensor group. Both switches
    // are on: an added stage becomes the selected one, and removing the last of three stages
    // selects the second.
    static constexpr Kind<GainStageDefinitionTableRow> gainStages{&VM::gainStageDefinitions,
                                                                  &VM::gainStageDefinitionID,
                                                                  &C::sensorDefinitionsDidChange,
                                                                  &C::sensorDefinitionsDidChange,
                                                                  &C::sensorDefinitionsDidChange,
                                                                  true,
                                                                  true};
    // The two switches differ here: a new observable is selected at once, but removing the last
    // one moves the selection back to the first row.
    static constexpr Kind<SpiceItemTableRow> observables{&VM::orbitObservables,
                                                         &VM::orbitObservableID,
                                                         &C::spiceDefinitionsDidChange,
                                                         &C::spiceDefinitionsDidChange,
                                                         &C::spiceDefinitionsDidChange,
                                                         true,
                                                         false};

    // Linear search for the row with the given id. An absent uuid and an unknown one both give an
    // empty result, and if an id occurred twice the first row would win. The index holds only for
    // the table as it is now, so use it before the next `set`.
    template <typename Row>
    static std::optional<size_t> position(const VM& m, const Kind<Row>& kind,
                                          const std::optional<Support::UUID>& uuid) {
        if (!uuid) return std::nullopt;
        const auto& rows = (m.*kind.rows)();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->id() == *uuid) return i;
        return std::nullopt;
    }

    template <typename Row>
    static bool contains(const VM& m, const Kind<Row>& kind, const std::optional<Support::UUID>& uuid) {
        return position(m, kind, uuid).has_value();
    }

    // Appends a row for the definition and returns the id of that row. Nothing checks whether the
    // table already has a row with the same id, so the caller must bring a definition with an id
    // of its own if `position` is to find it later.
    template <typename Row, typename Definition>
    static std::optional<Support::UUID> add(VM& m, const Kind<Row>& kind, Definition definition) {
        auto rows = (m.*kind.rows)();
        // The row gets a callback into the model, so that an edit made through the row can mark
        // the instrument as changed.
        rows.push_back(Row::make(std::move(definition), m.rowRefresh()));
        // The id is read before the vector is moved into `set`, since `rows` can't be relied on
        // afterwards.
        const auto added = rows.back()->id();
        (m.*kind.rows).set(std::move(rows));
        // The selection follows the rows, so whoever reacts to the new id already finds its row in
        // the table.
        if (kind.selectsAdded) (m.*kind.selection).set(added);
        m.markChanged(kind.added);
        return added;
    }

    // Swaps in a new row for the definition with the same id and keeps its place in the table. The
    // id comes from the definition itself, so a definition with a changed id finds no row; then
    // nothing is published and no change is marked. The selection isn't touched.
    template <typename Row, typename Definition>
    static void replace(VM& m, const Kind<Row>& kind, Definition definition) {
        const auto at = position(m, kind, uuidOf(definition));
        if (!at) return;
        auto rows = (m.*kind.rows)();
        // A new row object takes the place of the old one. Anyone still holding the old row must
        // fetch it again from the table to see the new definition.
        rows[*at] = Row::make(std::move(definition), m.rowRefresh());
        (m.*kind.rows).set(std::move(rows));
        m.markChanged(kind.replaced);
    }

    // Removes the row and returns the id that is selected afterwards, not the removed one. An
    // absent or unknown uuid leaves the table, the selection and the change flags as they are and
    // returns the current selection.
    template <typename Row>
    static std::optional<Support::UUID> remove(VM& m, const Kind<Row>& kind, const std::optional<Support::UUID>& uuid) {
        const auto at = position(m, kind, uuid);
        if (!at) return (m.*kind.selection)();
        auto rows = (m.*kind.rows)();
        const size_t i = *at;
        // Stays empty when the only row is removed, which clears the selection.
        std::optional<Support::UUID> next;
        // With rows A, B, C, removing B selects C. Removing C selects B if `lastSelectsPrevious`
        // is set, otherwise A. In the last branch `i` is the last index of at least two rows, so
        // `i - 1` can't fall below zero and `front()` isn't the row being removed.
        if (rows.size() > 1) {
            if (i + 1 < rows.size())
                next = rows[i + 1]->id();
            else
                next = kind.lastSelectsPrevious ? rows[i - 1]->id() : rows.front()->id();
        }
        // The neighbour had to be chosen before this line, because erasing shifts the later rows
        // down by one. The selection is published after the shortened table, so the new id refers
        // to a row that is in it.
        rows.erase(rows.begin() + std::ptrdiff_t(i));
        (m.*kind.rows).set(std::move(rows));
        (m.*kind.selection).set(next);
        m.markChanged(kind.removed);
        return (m.*kind.selection)();
    }
};

// ---- electrodes ----

bool InstrumentViewModel::containsElectrodeDefinition(const std::optional<Support::UUID>& uuid) const {
    return DefinitionTable::contains(*this, DefinitionTable::electrodes, uuid);
}

// Proposes an electrode without adding it; the caller passes it to `addElectrodeDefinition`. The
// numbers continue from the last row, not from the highest: a last row with id 7 and index 3 gives
// 8 and 4.
ElectrodeDefinition InstrumentViewModel::newElectrodeDefinition() const {
    const auto& rows = electrodeDefinitions();
    // Without a row to copy from, the first electrode starts from these fixed values.
    if (rows.empty()) return ElectrodeDefinition(1, std::nullopt, 0, "", "", "", "", Instruments::ElectrodeType::other);
    ElectrodeDefinition next(rows.back()->definition(), false);
    next.id += 1;
    next.index += 1;
    return next;
}

// An absent definition adds nothing, marks no change and returns no id.
std::optional<Support::UUID> InstrumentViewModel::addElectrodeDefinition(const std::optional<ElectrodeDefinition>& d) {
    if (!d) return std::nullopt;
    return DefinitionTable::add(*this, DefinitionTable::electrodes, *d);
}

void InstrumentViewModel::updateElectrodeDefinition(const std::optional<ElectrodeDefinition>& d) {
    if (d) DefinitionTable::replace(*this, DefinitionTable::electrodes, *d);
}

std::optional<Support::UUID> InstrumentViewModel::removeElectrodeDefinition(const std::optional<Support::UUID>& uuid) {
    return DefinitionTable::remove(*this, DefinitionTable::electrodes, uuid);
}

// ---- artefacts ----

bool InstrumentViewModel::containsArtefactDefinition(const std::optional<Support::UUID>& uuid) const {
    return DefinitionTable::contains(*this, DefinitionTable::artefacts, uuid);
}

// Proposes an artefact with the values of the last row. Artefacts are held by pointer, so a
// separate object with its own UUID is built; handing out the last row's pointer would let edits
// to the proposal change the existing row.
std::shared_ptr<ArtefactDefinition> InstrumentViewModel::newArtefactDefinition() const {
    const auto& rows = artefactsDefinitions();
    if (rows.empty()) return ArtefactDefinition::make();
    const auto& last = rows.back()->definition();
    return std::make_shared<ArtefactDefinition>(Support::UUID(), last->name(), last->start(), last->end(),
                                                last->flatAmplitude());
}

std::optional<Support::UUID> InstrumentViewModel::addArtefactDefinition(const std::shared_ptr<ArtefactDefinition>& d) {
    if (!d) return std::nullopt;
    return DefinitionTable::add(*this, DefinitionTable::artefacts, d);
}

void InstrumentViewModel::updateArtefactDefinition(const std::shared_ptr<ArtefactDefinition>& d) {
    if (d) DefinitionTable::replace(*this, DefinitionTable::artefacts, d);
}

std::optional<Support::UUID> InstrumentViewModel::removeArtefactDefinition(const std::optional<Support::UUID>& uuid) {
    return DefinitionTable::remove(*this, DefinitionTable::artefacts, uuid);
}

// ---- auxiliary waveforms ----

bool InstrumentViewModel::containsAuxiliaryDefinition(const std::optional<Support::UUID>& uuid) const {
    return DefinitionTable::contains(*this, DefinitionTable::auxiliaries, uuid);
}

WaveformDefinition InstrumentViewModel::newAuxiliaryDefinition() {
    const auto& rows = auxiliaryDefinitions();
    if (rows.empty()) {
        WaveformDefinition first;
        first.channel = AuxiliaryChannel::wf1;
        auto added = rows;
        added.push_back(WaveformDefinitionTableRow::make(first, rowRefresh()));
        auxiliaryDefinitions.set(std::move(added));
        return first;
    }
    WaveformDefinition next(rows.back()->definition(), false);
    // Takes the channel after the highest one in use, whatever the order of the rows: raw values
    // 1, 3, 2 give 4, where the last row alone would give 3, which is taken. If no channel has
    // that raw value, `wf1` is used.
    int64_t highest = 0;
    for (const auto& row : rows)
        highest = std::max(highest, Instruments::rawValue(row->definition().channel));
    next.channel = Instruments::auxiliaryChannel(highest + 1).value_or(AuxiliaryChannel::wf1);
    return next;
}

std::optional<Support::UUID> InstrumentViewModel::addAuxiliaryDefinition(const std::optional<WaveformDefinition>& d) {
    if (!d) return std::nullopt;
    return DefinitionTable::add(*this, DefinitionTable::auxiliaries, *d);
}

void InstrumentViewModel::updateAuxiliaryDefinition(const WaveformDefinition& d) {
    DefinitionTable::replace(*this, DefinitionTable::auxiliaries, d);
}

std::optional<Support::UUID> InstrumentViewModel::removeAuxiliaryDefinition(const std::optional<Support::UUID>& uuid) {
    return DefinitionTable::remove(*this, DefinitionTable::auxiliaries, uuid);
}

// Returns null for an absent or unknown uuid, so the caller has to check. The result shares
// ownership and stays valid after the table is replaced, but it may then no longer be the row in
// the table.
std::shared_ptr<WaveformDefinitionTableRow>
InstrumentViewModel::auxiliaryDefinitionRow(const std::optional<Support::UUID>& uuid) const {
    const auto at = DefinitionTable::position(*this, DefinitionTable::auxiliaries, uuid);
    return at ? auxiliaryDefinitions()[*at] : nullptr;
}

// ---- gain stages ----

bool InstrumentViewModel::containsGainStageDefinition(const std::optional<Support::UUID>& uuid) const {
    return DefinitionTable::contains(*this, DefinitionTable::gainStages, uuid);
}

// Proposes a gain stage without adding it. Numbering starts at 1 in an empty table and otherwise
// continues from the last row, so a last stage with `nr` 5 gives 6. After a removal in the middle
// the gap isn't filled.
GainStageDefinition InstrumentViewModel::newGainStageDefinition() const {
    const auto& rows = gainStageDefinitions();
    if (rows.empty()) {
        GainStageDefinition first;
        first.nr = 1;
        return first;
    }
    GainStageDefinition next(rows.back()->definition(), false);
    next.nr += 1;
    return next;
}

std::optional<Support::UUID> InstrumentViewModel::addGainStageDefinition(const std::optional<GainStageDefinition>& d) {
    if (!d) return std::nullopt;
    return DefinitionTable::add(*this, DefinitionTable::gainStages, *d);
}

void InstrumentViewModel::updateGainStageDefinition(const GainStageDefinition& d) {
    DefinitionTable::replace(*this, DefinitionTable::gainStages, d);
}

std::optional<Support::UUID> InstrumentViewModel::removeGainStageDefinition(const std::optional<Support::UUID>& uuid) {
    return DefinitionTable::remove(*this, DefinitionTable::gainStages, uuid);
}

// ---- SPICE observables ----

bool InstrumentViewModel::containsOrbitObservable(const std::optional<Support::UUID>& uuid) const {
    return DefinitionTable::contains(*this, DefinitionTable::observables, uuid);
}

// Takes no definition from the caller: it builds the item and adds it in one step, and the table
// kind then selects it. An empty table starts from a default item, any other from a copy of its
// last one.
std::optional<Support::UUID> InstrumentViewModel::addOrbitObservable() {
    const auto& rows = orbitObservables();
    Spice::SpiceItem item;
    if (!rows.empty()) {
        item = rows.back()->item();
        // The copy needs an id of its own. Two items with the same id couldn't be told apart,
        // since `position` stops at the first match and updates or removals would reach the older
        // row.
        item.uuid = Support::UUID();
    }
    return DefinitionTable::add(*this, DefinitionTable::observables, std::move(item));
}

void InstrumentViewModel::updateOrbitObservable(const Spice::SpiceItem& item) {
    DefinitionTable::replace(*this, DefinitionTable::observables, item);
}

std::optional<Support::UUID> InstrumentViewModel::removeOrbitObservable(const std::optional<Support::UUID>& uuid) {
    return DefinitionTable::remove(*this, DefinitionTable::observables, uuid);
}

} // namespace InstrumentsUI
