/*
 * Holds the editable state behind an editor for one auxiliary waveform definition: a working copy
 * in `definition`, plus a published mirror for each value the editor shows. `update` loads a
 * definition while the mirrors have no subscribers, then `observeChanges` subscribes them so that
 * each later edit is written into the working copy. A new waveform model or grid feature type also
 * rebuilds the parameter or grid rows, and a model whose parameters cannot be made is rolled back
 * with an alert. Parameter and grid edits live in their rows until `makeDefinition` gathers them
 * into the finished definition. Changes reach the view through the `willChange` and `changed`
 * signals.
 */
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorModel.hpp"

#include <algorithm>

#include "InstrumentsUI/auxiliary/ConversionFormatter.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Waveforms/processing/ConversionTable.hpp"

namespace InstrumentsUI {

using Instruments::GridDefinition;
using Instruments::GridFeatureType;
using Instruments::WaveformDefinition;
using Waveforms::WaveformModel;
using Waveforms::WaveformType;

namespace {

constexpr auto log = Support::namedLogger<"Instruments.AuxiliaryDefinitionEditorModel">;

// The number formatter a parameter table shows a model parameter with.
std::shared_ptr<const Support::NumberFormatter> numberFormatter(const Waveforms::ParameterFormatter& format) {
    // Every call builds its own formatter, so parameters with equal settings still do not share
    // one object.
    auto formatter = std::make_shared<Support::NumberFormatter>();
    formatter->setMultiplier(format.multiplier());
    formatter->setMaximumFractionDigits(format.maximumFractionDigits());
    formatter->setSuffix(format.suffix());
    return formatter;
}

// Names and formatters of `model`, position by position; a longer list keeps
// what lies beyond the model's lists as it is.
void nameParameters(const WaveformModel& model, const WaveformModel::Parameters& parameters) {
    // The vector is const but its elements are pointers, so the names and formatters land in the
    // caller's parameter objects and show up wherever those are shared. With 3 names and 5
    // parameters, the first three are renamed and the last two keep their names. A null format
    // leaves that parameter's formatter alone.
    const auto names = model.parameterNames();
    const auto formats = model.parameterFormatters();
    for (size_t i = 0; i < std::min(names.size(), parameters.size()); ++i) parameters[i]->setName(names[i]);
    for (size_t i = 0; i < std::min(formats.size(), parameters.size()); ++i)
        if (formats[i]) parameters[i]->setFormatter(numberFormatter(*formats[i]));
}

// A placeholder grid at 0 m and 0 degrees; only the name and the ground flag differ between the
// defaults.
GridDefinition defaultGrid(std::string name, bool isOnGround) {
    return GridDefinition(std::nullopt, std::move(name), CustomUnits::meters(0), CustomUnits::degrees(0), isOnGround,
                          1.0);
}

} // namespace

// The starting grids for a feature type, in the order their rows appear. A triangle gets three
// grids with the outer and inner ones on ground, the three four-grid types get the first and last
// on ground, and `none` gets an empty list, which callers turn into no selection.
std::vector<GridDefinition> defaultGrids(GridFeatureType featureType) {
    switch (featureType) {
    case GridFeatureType::none:
        return {};
    case GridFeatureType::triangle:
        return {defaultGrid("Outer Grid", true), defaultGrid("Middle Grid", false), defaultGrid("Inner Grid", true)};
    case GridFeatureType::rectangle:
    case GridFeatureType::qpOskel:
    case GridFeatureType::qpTarvik:
        return {defaultGrid("Grid 1", true), defaultGrid("Grid 2", false), defaultGrid("Grid 3", false),
                defaultGrid("Grid 4", true)};
    }
    // Reached only by a value that matches none of the cases; it is treated like `none`.
    return {};
}

// Each mirror is given its Field as an int, and that number comes back in `publishedDidChange`, so
// the two must stay paired. No mirror is subscribed here: until `observeChanges` has run, setting
// one does not alter `definition`.
AuxiliaryDefinitionEditorModel::AuxiliaryDefinitionEditorModel(ParameterMaker makeParameters, QObject* parent)
    : QObject(parent), definition(this, int(Field::definition)),
      gridSensorDefinition(this, int(Field::gridSensorDefinition)),
      channel(this, int(Field::channel), Instruments::AuxiliaryChannel::wf1), name(this, int(Field::name)),
      shortName(this, int(Field::shortName)), symbol(this, int(Field::symbol)), unit(this, int(Field::unit)),
      waveformType(this, int(Field::waveformType), WaveformType::targetWaveform),
      electrodeType(this, int(Field::electrodeType), Instruments::AuxiliaryElectrodeType::grid),
      signalType(this, int(Field::signalType), Instruments::SignalType::collection),
      transmission(this, int(Field::transmission), 0.0f),
      rawDataSource(this, int(Field::rawDataSource), Waveforms::RawDataSource::waveform),
      rawDataConversionMethod(this, int(Field::rawDataConversionMethod), Waveforms::RawDataConversionMethod::factor),
      fixedGainRecording(this, int(Field::fixedGainRecording), false), conversion(this, int(Field::conversion), 1.0f),
      conversionTable(this, int(Field::conversionTable)), minimumNoise(this, int(Field::minimumNoise), 0.0),
      hasImpactChargeFeature(this, int(Field::hasImpactChargeFeature), false),
      impactChargeFeatureIsMaximumAmplitude(this, int(Field::impactChargeFeatureIsMaximumAmplitude), false),
      auxiliaryHasDustChargeFeature(this, int(Field::auxiliaryHasDustChargeFeature), false),
      dustChargeIsGridFeatureAmplitude(this, int(Field::dustChargeIsGridFeatureAmplitude), false),
      gridToTargetDistance(this, int(Field::gridToTargetDistance), 0.0), hasBulge(this, int(Field::hasBulge), false),
      isReference(this, int(Field::isReference), false),
      isReferenceForAlternateTarget(this, int(Field::isReferenceForAlternateTarget), false),
      scalingFactor(this, int(Field::scalingFactor), 1.0f), processingScript(this, int(Field::processingScript)),
      waveformModel(this, int(Field::waveformModel)), waveformModelParameters(this, int(Field::waveformModelParameters)),
      waveformModelParameterID(this, int(Field::waveformModelParameterID)),
      baselineTrendModel(this, int(Field::baselineTrendModel), Waveforms::TrendingModel::none),
      featureType(this, int(Field::featureType), GridFeatureType::none), grids(this, int(Field::grids)),
      gridID(this, int(Field::gridID)), presentAlert(this, int(Field::presentAlert), false),
      alert(this, int(Field::alert)), makeParameters_(std::move(makeParameters)) {
    // An empty maker falls back to the model's own parameters, so `applyModel` can call
    // `makeParameters_` without testing it. Passing a maker lets the caller replace how parameters
    // are made, including making it throw.
    if (!makeParameters_) makeParameters_ = [](const WaveformModel& model) { return model.makeParameters(true); };
}

// The subscribers guard themselves with a QPointer, but that turns null only in the QObject
// destructor, after the members of this class are gone. Dropping the subscribers first keeps them
// from running on a half-destroyed model.
AuxiliaryDefinitionEditorModel::~AuxiliaryDefinitionEditorModel() { unsubscribeAll(); }

// The field is ignored because `willChange` speaks for the model as a whole; only `changed` names
// a field.
void AuxiliaryDefinitionEditorModel::publishedWillChange(int) { emit willChange(); }

// Forwards a mirror's change as `changed`, except for a rejected waveform model, which is replaced
// by the last accepted one first.
void AuxiliaryDefinitionEditorModel::publishedDidChange(int field) {
    if (Field(field) == Field::waveformModel && rejectedModelFallback_) {
        // The model whose parameters could not be made is not kept.
        const auto previous = *rejectedModelFallback_;
        // Emptied before the set below, because that set reports its own change through this
        // method; a fallback still present would start the rollback again.
        rejectedModelFallback_.reset();
        // Tells the waveformModel subscriber to write the model back without making parameters
        // anew. The early return skips the signal for the rejected value, and the restoring set
        // brings its own.
        restoringModel_ = true;
        waveformModel.set(previous);
        restoringModel_ = false;
        return;
    }
    emit changed(Field(field));
}

// The callback handed to every parameter and grid row. Rows are shared objects that may outlive
// the model, so it holds a QPointer and does nothing once the model is gone.
std::function<void()> AuxiliaryDefinitionEditorModel::rowRefresh() {
    return [self = QPointer<AuxiliaryDefinitionEditorModel>(this)] {
        if (self) self->markChanged();
    };
}

// An edit inside a row sets no published value of this model, so the change flag and both signals
// are raised by hand. It is reported as a change of `definition`, although the edited value is
// merged there only by `makeDefinition`.
void AuxiliaryDefinitionEditorModel::markChanged() {
    definitionDidChange_ = true;
    emit willChange();
    emit changed(Field::definition);
}

// Has to cover every mirror that `observeChanges` subscribes. One left out would still have its
// subscriber while `update` loads a definition, and the load would be handled as a user's edit.
void AuxiliaryDefinitionEditorModel::unsubscribeAll() {
    channel.unsubscribe();
    name.unsubscribe();
    shortName.unsubscribe();
    symbol.unsubscribe();
    unit.unsubscribe();
    waveformType.unsubscribe();
    electrodeType.unsubscribe();
    signalType.unsubscribe();
    transmission.unsubscribe();
    rawDataSource.unsubscribe();
    rawDataConversionMethod.unsubscribe();
    fixedGainRecording.unsubscribe();
    minimumNoise.unsubscribe();
    conversion.unsubscribe();
    conversionTable.unsubscribe();
    hasImpactChargeFeature.unsubscribe();
    impactChargeFeatureIsMaximumAmplitude.unsubscribe();
    auxiliaryHasDustChargeFeature.unsubscribe();
    dustChargeIsGridFeatureAmplitude.unsubscribe();
    gridToTargetDistance.unsubscribe();
    hasBulge.unsubscribe();
    isReference.unsubscribe();
    isReferenceForAlternateTarget.unsubscribe();
    scalingFactor.unsubscribe();
    processingScript.unsubscribe();
    waveformModel.unsubscribe();
    baselineTrendModel.unsubscribe();
    featureType.unsubscribe();
    alert.unsubscribe();
}

// Replaces the parameter rows and selects the first parameter, or nothing when the list is empty.
// The rows are set before the selection, so the selected id names a row that is already in place.
// Both `update` and `applyModel` end up here.
void AuxiliaryDefinitionEditorModel::setParameterRows(const Parameters& parameters) {
    Rows<ParameterInfoTableRow> rows;
    for (const auto& info : parameters) rows.push_back(ParameterInfoTableRow::make(info, rowRefresh()));
    waveformModelParameters.set(std::move(rows));
    waveformModelParameterID.set(parameters.empty() ? std::nullopt : std::optional(parameters.front()->uuid()));
}

// Loads a definition into the editor. The order matters: subscribers go first, then the working
// copy, the mirrors and the rows are filled, and the subscribers return last.
void AuxiliaryDefinitionEditorModel::update(const WaveformDefinition& d) {
    unsubscribeAll();
    // Without any table names to read, the list is simply empty and loading goes on.
    conversionTables = Waveforms::ConversionTable::tableNames().value_or(std::vector<std::string>{});

    // The editor works on copies of the fit parameters: the caller's stay as
    // they are until OK hands the edited ones out.
    WaveformDefinition copy = d;
    // The copied vector still points to the caller's parameter objects, so it is emptied and
    // refilled with copies. Null entries are dropped on the way, which the `p->formatter()` test
    // further down relies on.
    copy.waveformModelParameterInfo.clear();
    for (const auto& info : d.waveformModelParameterInfo)
        if (info) copy.waveformModelParameterInfo.push_back(info->copy());
    definition.set(copy);

    channel.set(d.channel);
    name.set(d.name);
    shortName.set(d.shortName);
    symbol.set(d.symbol);
    unit.set(d.unit);
    waveformType.set(d.waveformType);
    electrodeType.set(d.electrodeType);
    signalType.set(d.signalType);
    transmission.set(d.transmission);
    rawDataSource.set(d.rawDataSource);
    rawDataConversionMethod.set(d.rawDataConversionMethod);
    fixedGainRecording.set(d.fixedGainRecording);
    // An absent minimum noise is shown as 0.0; the subscriber in `observeChanges` turns 0 back
    // into an absent value.
    minimumNoise.set(d.minimumNoise.value_or(0.0));
    conversion.set(d.conversion);
    conversionTable.set(d.conversionTable);
    hasImpactChargeFeature.set(d.hasImpactChargeFeature);
    impactChargeFeatureIsMaximumAmplitude.set(d.impactChargeFeatureIsMaximumAmplitude);
    auxiliaryHasDustChargeFeature.set(d.auxiliaryHasDustChargeFeature);
    dustChargeIsGridFeatureAmplitude.set(d.dustChargeIsGridFeatureAmplitude);
    gridToTargetDistance.set(d.gridToTargetDistance);
    hasBulge.set(d.hasBulge);
    isReference.set(d.isReference);
    isReferenceForAlternateTarget.set(d.isReferenceForAlternateTarget);
    scalingFactor.set(d.scalingFactor);
    processingScript.set(d.processingScript);
    // With no subscriber attached, this does not make new parameters, so the stored fit values
    // survive loading.
    waveformModel.set(d.waveformModel);
    baselineTrendModel.set(d.baselineTrendModel);

    // Parameters read back from storage have no formatters: they get the
    // model's names and formatters again.
    const auto& parameters = copy.waveformModelParameterInfo;
    // A single parameter with a formatter is enough to leave the whole list as it is. An empty
    // list passes the test too, and `nameParameters` then has nothing to do.
    if (std::none_of(parameters.begin(), parameters.end(), [](const auto& p) { return p->formatter() != nullptr; }))
        nameParameters(d.waveformModel, parameters);
    setParameterRows(parameters);

    if (!d.gridSensorDefinition) {
        featureType.set(GridFeatureType::none);
        grids.set({});
        gridID.set(std::nullopt);
    } else {
        gridSensorDefinition.set(d.gridSensorDefinition);
        featureType.set(d.gridSensorDefinition->featureType);
        Rows<GridDefinitionTableRow> rows;
        for (const auto& grid : d.gridSensorDefinition->grids) rows.push_back(GridDefinitionTableRow::make(grid, rowRefresh()));
        grids.set(std::move(rows));
        const auto& sensorGrids = d.gridSensorDefinition->grids;
        // Selects the first grid; a sensor definition without grids leaves nothing selected.
        gridID.set(sensorGrids.empty() ? std::nullopt : std::optional(sensorGrids.front().uuid()));
    }
    // Comes last, so that none of the sets above counts as an edit or makes the default grids
    // replace the loaded ones.
    observeChanges();
}

// Ties a mirror to one member of the working copy. Each new value is handled by copying the
// current definition, replacing that member and setting the whole definition again. `definition`
// has no subscriber here, so this does not loop back to the mirrors.
template <typename T, typename Member>
void AuxiliaryDefinitionEditorModel::writeBack(Published<T>& field, Member member) {
    field.subscribe([self = QPointer<AuxiliaryDefinitionEditorModel>(this), member](const T& value) {
        if (!self) return;
        WaveformDefinition edited = self->definition();
        // Compared before the assignment, since afterwards the two would be equal and no change
        // could be noticed.
        self->mark(!(edited.*member == value));
        edited.*member = value;
        self->definition.set(std::move(edited));
    }, true);
}

// Like `writeBack`, but switching one flag on switches the other off. `other` is captured by
// reference and must be a mirror of this same model, as only the model's own lifetime is checked.
void AuxiliaryDefinitionEditorModel::exclusiveFlag(Published<bool>& field, bool WaveformDefinition::*member,
                                                   Published<bool>& other, bool WaveformDefinition::*otherMember) {
    field.subscribe([self = QPointer<AuxiliaryDefinitionEditorModel>(this), member, &other, otherMember](const bool& on) {
        if (!self) return;
        WaveformDefinition edited = self->definition();
        self->mark(edited.*member != on);
        edited.*member = on;
        if (on) edited.*otherMember = false;
        self->definition.set(std::move(edited));
        // Runs the other flag's subscriber with false. Its member was already cleared above, so
        // that subscriber sees no difference, and since it acts on the opposite flag only when
        // switched on, the exchange ends there. For example, turning `isReference` on gives true
        // and false, and the nested call leaves both as they are.
        if (on) other.set(false);
    }, true);
}

// Attaches the subscribers that carry edits into the working copy. Earlier ones are dropped first,
// so calling it again does not leave two sets at work.
void AuxiliaryDefinitionEditorModel::observeChanges() {
    unsubscribeAll();
    using D = WaveformDefinition;
    QPointer<AuxiliaryDefinitionEditorModel> self(this);
    writeBack(channel, &D::channel);
    writeBack(name, &D::name);
    writeBack(shortName, &D::shortName);
    writeBack(symbol, &D::symbol);
    writeBack(unit, &D::unit);
    // Needs its own subscriber because some types also decide the electrode type. The definition
    // is set before `electrodeType`, whose subscriber reads and writes the definition itself; in
    // the other order, the older copy held here would overwrite the new electrode type.
    waveformType.subscribe([self](const WaveformType& type) {
        if (!self) return;
        WaveformDefinition edited = self->definition();
        self->mark(edited.waveformType != type);
        edited.waveformType = type;
        self->definition.set(std::move(edited));
        // Target signals are read from electrodes.
        if (type == WaveformType::lowGainWaveform || type == WaveformType::targetWaveform ||
            type == WaveformType::highGainTargetWaveform || type == WaveformType::secondaryTargetWaveform)
            self->electrodeType.set(Instruments::AuxiliaryElectrodeType::electrode);
    }, true);
    writeBack(electrodeType, &D::electrodeType);
    writeBack(signalType, &D::signalType);
    writeBack(transmission, &D::transmission);
    writeBack(rawDataSource, &D::rawDataSource);
    writeBack(rawDataConversionMethod, &D::rawDataConversionMethod);
    writeBack(fixedGainRecording, &D::fixedGainRecording);
    minimumNoise.subscribe([self](const double& noise) {
        if (!self) return;
        WaveformDefinition edited = self->definition();
        self->mark(!edited.minimumNoise || *edited.minimumNoise != noise);
        // Only a positive noise is stored: 0.5 is kept as 0.5, while 0 or a negative number
        // becomes an absent value.
        edited.minimumNoise = noise > 0 ? std::optional(noise) : std::nullopt;
        self->definition.set(std::move(edited));
    }, true);
    writeBack(conversion, &D::conversion);
    writeBack(conversionTable, &D::conversionTable);
    writeBack(hasImpactChargeFeature, &D::hasImpactChargeFeature);
    writeBack(impactChargeFeatureIsMaximumAmplitude, &D::impactChargeFeatureIsMaximumAmplitude);
    writeBack(auxiliaryHasDustChargeFeature, &D::auxiliaryHasDustChargeFeature);
    writeBack(dustChargeIsGridFeatureAmplitude, &D::dustChargeIsGridFeatureAmplitude);
    writeBack(gridToTargetDistance, &D::gridToTargetDistance);
    writeBack(hasBulge, &D::hasBulge);
    // A definition is the reference of one target at most; the other mirror follows.
    exclusiveFlag(isReference, &D::isReference, isReferenceForAlternateTarget, &D::isReferenceForAlternateTarget);
    // Subscribed in both directions, so whichever flag is switched on last wins.
    exclusiveFlag(isReferenceForAlternateTarget, &D::isReferenceForAlternateTarget, isReference, &D::isReference);
    writeBack(scalingFactor, &D::scalingFactor);
    writeBack(processingScript, &D::processingScript);
    waveformModel.subscribe([self](const WaveformModel& model) {
        if (!self) return;
        // A rollback writes only the model. The rows and parameters of the previous model were
        // never replaced, and going through `applyModel` would make fresh ones and lose the values
        // edited in them.
        if (self->restoringModel_) {
            WaveformDefinition edited = self->definition();
            edited.waveformModel = model;
            self->definition.set(std::move(edited));
            return;
        }
        // Taken from the working copy, which still holds the last accepted model; the mirror is
        // already being changed to the new one.
        const auto previous = self->definition().waveformModel;
        // While this is set, a call to `updateParameters` goes straight to `applyModel` instead of
        // setting the mirror again.
        self->inModelSubscriber_ = true;
        const bool made = self->applyModel(model);
        self->inModelSubscriber_ = false;
        // Only recorded here; `publishedDidChange` carries out the rollback.
        if (!made) self->rejectedModelFallback_ = previous;
    }, true);
    writeBack(baselineTrendModel, &D::baselineTrendModel);
    featureType.subscribe([self](const GridFeatureType& type) {
        if (!self) return;
        // Plays the same part for `updateGrids` as the model flag does for `updateParameters`.
        self->inFeatureSubscriber_ = true;
        self->applyGrids(type);
        self->inFeatureSubscriber_ = false;
    }, true);
    // Every new alert presents, an absent one included.
    alertSubscriber_ = [self](const std::optional<InstrumentAlert>&) {
        if (!self) return;
        // The function is kept in a member because a lambda cannot name itself, and here it has to
        // subscribe itself again before raising the flag.
        self->alert.subscribe(self->alertSubscriber_, true);
        self->presentAlert.set(true);
    };
    alert.subscribe(alertSubscriber_, true);
}

// Makes the parameters for a model and tells whether that worked. A model that differs from the
// mirror is set there, which relies on the subscriber from `observeChanges`; passing the current
// model makes its parameters afresh and drops the edited values.
bool AuxiliaryDefinitionEditorModel::updateParameters(const WaveformModel& model) {
    if (!inModelSubscriber_ && !(waveformModel() == model)) {
        // The mirror's own reaction makes the parameters.
        waveformModel.set(model);
        // After a failure the mirror has been rolled back to the previous model, so the comparison
        // is false.
        return waveformModel() == model;
    }
    return applyModel(model);
}

// Makes the parameters first and touches the working copy only once they exist. On an exception it
// raises the alert, logs the message and returns false with the old model, parameters and rows
// intact.
bool AuxiliaryDefinitionEditorModel::applyModel(const WaveformModel& model) {
    Parameters parameters;
    try {
        parameters = makeParameters_(model);
    } catch (const std::exception& error) {
        alert.set(InstrumentAlert{Support::UUID(), "Failed to create model parameters for " + model.name() + " model.",
                                  std::string(error.what())});
        log()->error("Failed to create model parameters for {} model: {}", model.name(), error.what());
        return false;
    }
    WaveformDefinition edited = definition();
    mark(!(edited.waveformModel == model));
    edited.waveformModel = model;
    edited.waveformModelParameterInfo = parameters;
    // `edited` already holds pointers to these same parameter objects, so naming them now reaches
    // the definition as well as the rows built below.
    nameParameters(model, parameters);
    definition.set(std::move(edited));
    setParameterRows(parameters);
    // Set even when the model is unchanged, because new parameters have replaced the edited ones.
    definitionDidChange_ = true;
    return true;
}

// A different type is set on the mirror, whose subscriber then calls `applyGrids`. Passing the
// current type rebuilds its default grids directly and so discards edits to them.
void AuxiliaryDefinitionEditorModel::updateGrids(GridFeatureType type) {
    if (!inFeatureSubscriber_ && featureType() != type) {
        featureType.set(type);
        return;
    }
    applyGrids(type);
}

// Replaces all grid rows with the defaults of the type and selects the first. The working copy is
// not touched; `makeDefinition` collects the grids from the rows.
void AuxiliaryDefinitionEditorModel::applyGrids(GridFeatureType type) {
    Rows<GridDefinitionTableRow> rows;
    const auto made = defaultGrids(type);
    for (const auto& grid : made) rows.push_back(GridDefinitionTableRow::make(grid, rowRefresh()));
    grids.set(std::move(rows));
    // Taken from the same list the rows were made from, so the selected id matches the first row.
    gridID.set(made.empty() ? std::nullopt : std::optional(made.front().uuid()));
    definitionDidChange_ = true;
}

// Gathers the finished definition: the working copy already holds the plain values, while the
// parameters, feature type and grids are taken from the rows and the mirror. The result is also
// stored as the new working copy.
WaveformDefinition AuxiliaryDefinitionEditorModel::makeDefinition() {
    WaveformDefinition edited = definition();
    edited.waveformModelParameterInfo.clear();
    for (const auto& row : waveformModelParameters()) edited.waveformModelParameterInfo.push_back(row->info());
    // Type `none` drops the sensor definition altogether. Otherwise an existing one is reused, so
    // that only its feature type and grids are replaced, and a missing one is created.
    if (featureType() == GridFeatureType::none) {
        edited.gridSensorDefinition.reset();
    } else {
        if (!edited.gridSensorDefinition) edited.gridSensorDefinition = Instruments::GridSensorDefinition();
        edited.gridSensorDefinition->featureType = featureType();
        edited.gridSensorDefinition->grids.clear();
        for (const auto& row : grids()) edited.gridSensorDefinition->grids.push_back(row->definition());
    }
    definition.set(edited);
    return edited;
}

// Swaps in an edited grid by its uuid, keeping its position in the list. The row is made anew so
// that it carries the refresh callback.
void AuxiliaryDefinitionEditorModel::replaceGrid(const GridDefinition& grid) {
    auto rows = grids();
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row->id() == grid.uuid(); });
    // An unknown uuid changes nothing: no row is added and the model is not marked as changed.
    if (found == rows.end()) return;
    *found = GridDefinitionTableRow::make(grid, rowRefresh());
    definitionDidChange_ = true;
    // The change was made on a copy of the list; setting it back is what publishes the new row.
    // The change flag is raised before that, so a listener already sees it.
    grids.set(std::move(rows));
}

// Finds the row for a selection such as `gridID`. The result is null both for no selection and for
// an id that no longer has a row, so callers must test it.
std::shared_ptr<GridDefinitionTableRow> AuxiliaryDefinitionEditorModel::grid(const std::optional<Support::UUID>& id) const {
    if (!id) return nullptr;
    for (const auto& row : grids())
        if (row->id() == *id) return row;
    return nullptr;
}

void AuxiliaryDefinitionEditorModel::dismissAlert() {
    presentAlert.set(false);
    // Once subscribed, the alert's subscriber runs for the empty value too, so the flag goes
    // false, true and false again in this method.
    alert.set(std::nullopt);
    // Clearing the alert raised the flag again; nothing is left to show.
    presentAlert.set(false);
}

// The text depends on the raw data source as well as on the factor, so it has to be read again
// when either changes. A factor that cannot be formatted gives an empty text.
std::string AuxiliaryDefinitionEditorModel::conversionText() const {
    return ConversionFormatter(rawDataSource()).string(conversion()).value_or(std::string());
}

// Text that does not parse for the current raw data source is ignored and the old factor stays. A
// parsed one goes through the `conversion` mirror, whose subscriber writes it into the working
// copy.
void AuxiliaryDefinitionEditorModel::setConversionText(const std::string& text) {
    if (const auto factor = ConversionFormatter(rawDataSource()).number(text)) conversion.set(*factor);
}

} // namespace InstrumentsUI
