/*
 * Builds a window-modal dialog of five tabbed forms over an AuxiliaryDefinitionEditorModel that it
 * owns. A control writes its edit into a mirror of the model, the model answers with `changed`,
 * and the handler runs `reload()`, which copies the mirrors back into the controls, shows or hides
 * rows and enables OK. Because `reload()` uses the controls without checking them, the build
 * methods have to run before the signal is connected. The grid editor and the alert box open
 * without blocking and hand their outcome to the model through callbacks. OK passes the model's
 * definition to the caller's action; Cancel only rejects the dialog.
 */
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorView.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionRows.hpp"
#include "InstrumentsUI/auxiliary/GridDefinitionEditorView.hpp"
#include "InstrumentsUI/auxiliary/ParameterTableModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "InstrumentsUI/views/DialogButtons.hpp"
#include "InstrumentsUI/views/FormattedNumberField.hpp"
#include "InstrumentsUI/views/UndoableFields.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

using Instruments::AuxiliaryElectrodeType;
using Instruments::GridFeatureType;
using Instruments::SignalType;
using Instruments::WaveformDefinition;
using Waveforms::RawDataConversionMethod;
using Waveforms::WaveformType;
using M = AuxiliaryDefinitionEditorModel;

namespace {

QLabel* label(const AuxiliaryRows::Label& text) {
    auto* title = new QLabel(text.title);
    if (!text.help.isEmpty()) title->setToolTip(text.help);
    return title;
}
QLabel* label(const QString& title) { return new QLabel(title); }

QLabel* header(const QString& text) {
    auto* title = new QLabel(text);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

// Returns the undo provider, which is the widget to put into the form, and stores the picker
// inside it in `picker`. The builder captures the arguments by reference, so it has to run within
// the provider's constructor; callers also use `picker` as a key right after this call.
template <typename T>
ViewKit::UndoProvider<T>* undoablePicker(ViewKit::Binding<T> binding, const QString& action,
                                         std::function<std::vector<Choice<T>>()> choices, ChoicePicker<T>*& picker) {
    return new ViewKit::UndoProvider<T>(binding, action, [&](ViewKit::Binding<T> undoable) {
        picker = new ChoicePicker<T>(choices, undoable);
        picker->setObjectName(action);
        return picker;
    });
}

// Writes through `textEdited`, which fires for typing but not for `setText()`, so a refresh from
// the model is not written back into it. The connection keeps a reference to the mirror, so
// `mirror` must be a long-lived field of the model.
QLineEdit* textField(const QString& title, Published<std::string>& mirror) {
    auto* field = new QLineEdit;
    field->setObjectName(title);
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [&mirror](const QString& text) { mirror.set(text.toStdString()); });
    return field;
}

// Leaves the field alone when the text already matches, because `setText()` would move the cursor
// to the end: typing in the middle of a name writes the mirror and comes straight back here with
// the same text. A focused field with unsaved typing is not overwritten even when the mirror
// differs.
void showText(QLineEdit* field, const std::string& text) {
    const auto shown = QString::fromStdString(text);
    if (field->text() != shown && !(field->hasFocus() && field->isModified())) field->setText(shown);
}

// The types whose reference flag is `isReference`. The secondary target uses
// `isReferenceForAlternateTarget` and its own check box instead, see `referenceToggle()`.
bool hasReferenceRow(WaveformType type) {
    return type == WaveformType::targetWaveform || type == WaveformType::highGainTargetWaveform;
}

} // namespace

AuxiliaryDefinitionEditorView::AuxiliaryDefinitionEditorView(WaveformDefinition definition, Action action,
                                                             QWidget* parent, M::ParameterMaker makeParameters)
    : QDialog(parent), model_(std::make_unique<M>(std::move(makeParameters))), action_(std::move(action)) {
    setObjectName("AuxiliaryDefinitionEditorView");
    setWindowModality(Qt::WindowModal);
    // Runs before any control exists, so the controls are built over filled mirrors and the list
    // of conversion tables is ready. `changed` is not connected yet, so this cannot start a
    // `reload()` on controls that are still missing.
    model_->update(definition);

    auto* column = new QVBoxLayout(this);
    tabs_ = new QTabBar;
    tabs_->setObjectName("tabs");
    tabs_->setExpanding(false);
    pages_ = new QStackedWidget;
    column->addWidget(tabs_, 0, Qt::AlignHCenter);
    column->addWidget(pages_, 1);
    // One slot per Field value up to `hasBulge`, indexed by the value itself. A Field placed after
    // `hasBulge` that joins the chain needs a larger size here.
    chain_.resize(size_t(Field::hasBulge) + 1);
    buildSignalTab();
    buildRecordingTab();
    buildElectrodeTab();
    buildFeaturesTab();
    buildWaveformTab();
    // Tab and page share an index because `addTab()` appends to both, so the tab number can be
    // passed on as the page number.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    const auto buttons = addDialogButtons(column, DialogButtons::Placement::centred);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    setMinimumWidth(450);
    setMaximumWidth(600);
    resize(550, sizeHint().height());

    // Does nothing for an unchanged definition. `accept()` comes first, so the dialog is already
    // hidden when the action receives the definition, and an action that opens another window does
    // not compete with this one.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!model_->definitionDidChange()) return;
        accept();
        if (action_) action_(model_->makeDefinition());
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Every published change leads to a full `reload()`, whichever field it was. The parameter
    // table is the exception: `reload()` does not refresh its contents, so it is reloaded here
    // when the list of rows is replaced.
    connect(model_.get(), &M::changed, this, [this](M::Field field) {
        if (field == M::Field::waveformModelParameters) parameterModel_->reload();
        // Shown once the new alert is stored: a cleared alert raises the flag too.
        if (field == M::Field::alert) presentAlert();
        reload();
    });
    ViewKit::addUndoKeys(this);
    // Brings the controls, the row visibility and the OK button in line with the definition once,
    // since `update()` ran before the connection was made.
    reload();
}

// Appends to `pages_`, `tabs_` and `forms_` together, so one index names the same tab in all
// three. `isRowShown()` and the tab switching depend on that.
QFormLayout* AuxiliaryDefinitionEditorView::addTab(const QString& label) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    pages_->addWidget(page);
    tabs_->addTab(label);
    forms_.push_back(form);
    return form;
}

// Remembers the row under the inner control, not under the widget placed in the form. For an
// undoable control these differ: `identifier_` is the key while its undo provider is the row, and
// `setRowVisible()` needs the widget the form knows. For a plain text field both are the same.
void AuxiliaryDefinitionEditorView::addRow(QFormLayout* form, QWidget* title, QWidget* row, QWidget* field) {
    form->addRow(title, row);
    rows_[field] = {form, row};
}

// A control that was never registered in `rows_` is ignored.
void AuxiliaryDefinitionEditorView::showRow(QWidget* field, bool shown) {
    const auto found = rows_.find(field);
    if (found != rows_.end()) found->second.first->setRowVisible(found->second.second, shown);
}

// True when the form shows the row and the form's tab is the current one. `conversion_` sits in
// the second form, so `tab` is 1; while the Signal tab with index 0 is selected the answer is
// false, even if the conversion method makes the row visible. An unregistered control counts as
// not shown.
bool AuxiliaryDefinitionEditorView::isRowShown(QWidget* field) const {
    const auto found = rows_.find(field);
    if (found == rows_.end()) return false;
    const auto [form, row] = found->second;
    const auto tab = std::find(forms_.begin(), forms_.end(), form) - forms_.begin();
    return form->isRowVisible(row) && tab == tabs_->currentIndex();
}

void AuxiliaryDefinitionEditorView::buildSignalTab() {
    auto* form = addTab("Signal");
    // Bound directly, without an undo provider, and given no slot in `chain_`; the picker itself
    // is therefore both row and key.
    waveformType_ =
        new ChoicePicker<WaveformType>(AuxiliaryRows::waveformTypes(), model_->binding(model_->waveformType));
    waveformType_->setObjectName("Waveform Type");
    addRow(form, label(AuxiliaryRows::waveformTypeLabel()), waveformType_, waveformType_);
    name_ = textField("Name", model_->name);
    addRow(form, label("Name"), name_, name_);
    shortName_ = textField("Short Name", model_->shortName);
    addRow(form, label("Short Name"), shortName_, shortName_);
    symbol_ = textField("Symbol", model_->symbol);
    addRow(form, label("Symbol"), symbol_, symbol_);
    auto* identifier = undoablePicker<Instruments::AuxiliaryChannel>(model_->binding(model_->channel), "Identifier",
                                                                     AuxiliaryRows::channels, identifier_);
    addRow(form, label(AuxiliaryRows::identifierLabel()), identifier, identifier_);
    chain_.set(size_t(Field::name), name_);
    chain_.set(size_t(Field::shortName), shortName_);
    chain_.set(size_t(Field::symbol), symbol_);
    chain_.set(size_t(Field::identifier), identifier_);
}

void AuxiliaryDefinitionEditorView::buildRecordingTab() {
    auto* form = addTab("Recording");
    unit_ = textField("Unit", model_->unit);
    addRow(form, label("Unit"), unit_, unit_);
    auto* rawData = undoablePicker<Waveforms::RawDataSource>(model_->binding(model_->rawDataSource), "Raw Data",
                                                             AuxiliaryRows::rawDataSources, rawData_);
    addRow(form, label(AuxiliaryRows::rawDataLabel()), rawData, rawData_);
    auto* rawConversion =
        undoablePicker<RawDataConversionMethod>(model_->binding(model_->rawDataConversionMethod), "Raw Conversion",
                                                AuxiliaryRows::conversionMethods, rawConversion_);
    addRow(form, label(AuxiliaryRows::rawConversionLabel()), rawConversion, rawConversion_);
    conversion_ = new QLineEdit;
    conversion_->setObjectName("Conversion Factor");
    // `editingFinished` also fires when the focus leaves an untouched field. The check of
    // `isModified()` keeps the formatted, possibly rounded text from being read back as a new
    // factor in that case.
    connect(conversion_, &QLineEdit::editingFinished, this, [this] {
        if (!conversion_->isModified()) return;
        model_->setConversionText(conversion_->text().toStdString());
        conversion_->setModified(false);
        // Needed even after a successful write: a `reload()` triggered by that write skips this
        // field while it is focused and still marked as modified. It also restores the old value
        // when the text was no number, so typing "abc" ends with the previous factor on display.
        conversion_->setText(QString::fromStdString(model_->conversionText()));
    });
    addRow(form, label("Conversion Factor"), conversion_, conversion_);
    // The choices come from a function that reads the model on each call, so file names filled in
    // by a later `update()` are picked up without rebuilding the picker.
    auto* table = undoablePicker<std::string>(
        model_->binding(model_->conversionTable), "Conversion Table",
        [this] { return AuxiliaryRows::conversionTables(model_->conversionTable(), model_->conversionTables); },
        conversionTable_);
    addRow(form, label("Conversion Table"), table, conversionTable_);
    auto* noise = undoableNumber<double>(model_->binding(model_->minimumNoise), "Minimum Noise",
                                         formatter_.fCVoltFormatter, minimumNoise_);
    addRow(form, label("Minimum R.M.S. Noise"), noise, minimumNoise_);
    auto* singleGain = undoableToggle(model_->binding(model_->fixedGainRecording), "Fixed Gain Amplifier", singleGain_);
    singleGain_->setText("Single Gain Amplifier");
    addRow(form, label(QString()), singleGain, singleGain_);
    chain_.set(size_t(Field::unit), unit_);
    chain_.set(size_t(Field::rawDataSource), rawData_);
    chain_.set(size_t(Field::rawDataConversionMethod), rawConversion_);
    chain_.set(size_t(Field::conversion), conversion_);
    chain_.set(size_t(Field::conversionTables), conversionTable_);
}

void AuxiliaryDefinitionEditorView::buildElectrodeTab() {
    auto* form = addTab("Electrode");
    // The same row edits the reference flag of the target the waveform type names.
    auto* reference = undoableToggle(model_->binding(model_->isReference), "Is Reference Signal", reference_);
    addRow(form, label("Is Reference Signal"), reference, reference_);
    auto* alternate = undoableToggle(model_->binding(model_->isReferenceForAlternateTarget), "Is Reference Signal",
                                     alternateReference_);
    // Both check boxes carry the same title, so a distinct object name tells this one from
    // `reference_`.
    alternateReference_->setObjectName("Is Reference Signal (alternate target)");
    addRow(form, label("Is Reference Signal"), alternate, alternateReference_);
    auto* electrode = undoablePicker<AuxiliaryElectrodeType>(model_->binding(model_->electrodeType), "Electrode Type",
                                                             AuxiliaryRows::electrodeTypes, electrodeType_);
    addRow(form, label("Electrode Type"), electrode, electrodeType_);
    auto* signal =
        undoablePicker<SignalType>(model_->binding(model_->signalType), "Signal", AuxiliaryRows::signalTypes, signal_);
    addRow(form, label("Signal"), signal, signal_);
    auto* beam = undoableNumber<float>(model_->binding(model_->scalingFactor), "Beam Strength",
                                       formatter_.percentFormatter, beamStrength_);
    addRow(form, label("Beam Strength"), beam, beamStrength_);
    auto* transmission = undoableNumber<float>(model_->binding(model_->transmission), "Transmission",
                                               formatter_.percentFormatter, transmission_);
    addRow(form, label("Transmission"), transmission, transmission_);
    // The slot of `isReference` is left out here because its check box depends on the waveform
    // type; `reload()` fills it.
    chain_.set(size_t(Field::electrodeType), electrodeType_);
    chain_.set(size_t(Field::signalType), signal_);
    chain_.set(size_t(Field::scalingFactor), beamStrength_);
    chain_.set(size_t(Field::transmission), transmission_);
}

void AuxiliaryDefinitionEditorView::buildFeaturesTab() {
    auto* form = addTab("Features");
    // Builds one check box row. `box` refers to the member pointer and is filled by
    // `undoableToggle()`, so that call must come before the box gets its text, its row and its
    // place in the chain. The title stands on the box itself, which is why the label is empty.
    const auto toggle = [&](Published<bool>& field, const QString& title, QCheckBox*& box, Field focus) {
        auto* row = undoableToggle(model_->binding(field), title, box);
        box->setText(title);
        addRow(form, label(QString()), row, box);
        chain_.set(size_t(focus), box);
    };
    toggle(model_->hasImpactChargeFeature, "Has Impact Charge Feature", impactCharge_, Field::hasImpactChargeFeature);
    toggle(model_->impactChargeFeatureIsMaximumAmplitude, "Impact Charge Feature is Maximum Amplitude",
           impactChargeIsMaximum_, Field::impactChargeFeatureIsMaximumAmplitude);
    toggle(model_->auxiliaryHasDustChargeFeature, "Has Dust Charge Feature", dustCharge_,
           Field::auxiliaryHasDustChargeFeature);
    toggle(model_->dustChargeIsGridFeatureAmplitude, "Dust Charge is Grid Feature Amplitude", dustChargeIsGridFeature_,
           Field::dustChargeIsGridFeatureAmplitude);
    toggle(model_->hasBulge, "Has Baseline Bulge", bulge_, Field::hasBulge);

    form->addRow(header("Grid Sensor"));
    featureType_ =
        new ChoicePicker<GridFeatureType>(AuxiliaryRows::featureTypes(), model_->binding(model_->featureType));
    featureType_->setObjectName("Feature Type:");
    addRow(form, label("Feature Type:"), featureType_, featureType_);
    gridList_ = new DefinitionListView(QString(), {.symbols = {"pencil.line"},
                                                   .helpTexts = {"Opens a dialog for changing the Grid definition."},
                                                   .menuOverEmptySpace = true,
                                                   .needsSelection = false});
    gridList_->setObjectName("gridList");
    // The pencil edits the view model's grid, a double click or "Edit" the row it concerns.
    connect(gridList_->bar()->button(0), &QAbstractButton::clicked, this, [this] { editGrid(model_->gridID()); });
    connect(gridList_, &DefinitionListView::editRequested, this,
            [this](std::optional<Support::UUID> id) { editGrid(id); });
    // Keeps the model's `gridID` equal to the selected row, which is what the pencil button edits.
    connect(gridList_, &DefinitionListView::selectionChanged, this,
            [this](std::optional<Support::UUID> id) { model_->gridID.set(id); });
    form->addRow(gridList_);
    // The list spans the form without a title and so bypasses `addRow()`. It is registered by
    // hand, otherwise `showRow()` would not find it and the list would stay visible for feature
    // type `none`.
    rows_[gridList_] = {form, gridList_};
}

void AuxiliaryDefinitionEditorView::buildWaveformTab() {
    auto* form = addTab("Waveform");
    form->addRow(header("Waveform Model"));
    auto* model = undoablePicker<Waveforms::WaveformModel>(model_->binding(model_->waveformModel), "Waveform Model",
                                                           AuxiliaryRows::waveformModels, waveformModel_);
    addRow(form, label("Default Model"), model, waveformModel_);
    parameterTable_ = new QTableView;
    parameterTable_->setObjectName("parameterTable");
    parameterModel_ = new ParameterTableModel(*model_, parameterTable_);
    // Must precede the use of `selectionModel()` below: setting a model installs a new selection
    // model, and a connection made to an earlier one would no longer report the current row.
    parameterTable_->setModel(parameterModel_);
    parameterTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameterTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    parameterTable_->setMinimumWidth(450);
    parameterTable_->verticalHeader()->hide();
    // The loop reads one width per column, so this array must have at least `columnCount_`
    // entries. Each column gets 12 pixels on top, which makes the first one 112 wide.
    const int widths[] = {100, 80, 20, 20, 75, 20, 75};
    for (int c = 0; c < ParameterTableModel::columnCount_; ++c)
        parameterTable_->setColumnWidth(c, widths[c] + 12);
    // Translates the table row into the uuid the model uses. An invalid index, or one beyond the
    // current rows, leaves the stored id as it was.
    connect(parameterTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                const auto& rows = model_->waveformModelParameters();
                if (index.isValid() && size_t(index.row()) < rows.size())
                    model_->waveformModelParameterID.set(rows[size_t(index.row())]->id());
            });
    form->addRow(parameterTable_);
    rows_[parameterTable_] = {form, parameterTable_};

    form->addRow(header("Baseline Trend Model"));
    auto* trend = undoablePicker<Waveforms::TrendingModel>(
        model_->binding(model_->baselineTrendModel), "Baseline Trend Model", AuxiliaryRows::trendModels, trendModel_);
    addRow(form, label("Default Model"), trend, trendModel_);
}

// Replaces the edited definition in an open dialog; edits not yet handed out by OK are dropped.
void AuxiliaryDefinitionEditorView::setDefinition(const WaveformDefinition& definition) {
    model_->update(definition);
    // The recorded undo steps belong to the former definition and would write its values into the
    // new one.
    ViewKit::undoStack(this)->clear();
    parameterModel_->reload();
    reload();
}

// Tab values double as tab indexes, so their order has to follow the build calls in the
// constructor: Signal is 0 and Waveform is 4.
void AuxiliaryDefinitionEditorView::selectTab(Tab tab) { tabs_->setCurrentIndex(int(tab)); }

AuxiliaryDefinitionEditorView::Tab AuxiliaryDefinitionEditorView::selectedTab() const {
    return Tab(tabs_->currentIndex());
}

// Maps a Field to its control, whether or not that control's row is visible at the moment. Callers
// must expect null.
QWidget* AuxiliaryDefinitionEditorView::fieldWidget(Field field) const {
    switch (field) {
    case Field::name:
        return name_;
    case Field::shortName:
        return shortName_;
    case Field::symbol:
        return symbol_;
    case Field::identifier:
        return identifier_;
    case Field::unit:
        return unit_;
    case Field::rawDataSource:
        return rawData_;
    case Field::rawDataConversionMethod:
        return rawConversion_;
    case Field::conversion:
        return conversion_;
    case Field::conversionTables:
        return conversionTable_;
    case Field::electrodeType:
        return electrodeType_;
    // Two check boxes share this field, so the answer changes with the waveform type and is null
    // for types that have neither.
    case Field::isReference:
        return referenceToggle();
    case Field::signalType:
        return signal_;
    // This dialog has no control for the distance.
    case Field::gridToTargetDistance:
        return nullptr;
    case Field::scalingFactor:
        return beamStrength_;
    case Field::transmission:
        return transmission_;
    case Field::hasImpactChargeFeature:
        return impactCharge_;
    case Field::impactChargeFeatureIsMaximumAmplitude:
        return impactChargeIsMaximum_;
    case Field::auxiliaryHasDustChargeFeature:
        return dustCharge_;
    case Field::dustChargeIsGridFeatureAmplitude:
        return dustChargeIsGridFeature_;
    case Field::hasBulge:
        return bulge_;
    }
    return nullptr;
}

// The check box that edits the reference flag for the current waveform type, or null when the type
// has no such flag. The conditions match the ones `reload()` uses to show the two rows, and must
// be changed together with them.
QCheckBox* AuxiliaryDefinitionEditorView::referenceToggle() const {
    const auto type = model_->waveformType();
    if (hasReferenceRow(type)) return reference_;
    if (type == WaveformType::secondaryTargetWaveform) return alternateReference_;
    return nullptr;
}

// Copies the whole model into the controls and then derives visibility. It runs inside the write
// of a mirror, often the one caused by the control being edited, so it must not disturb typing in
// progress.
void AuxiliaryDefinitionEditorView::reload() {
    const auto& m = *model_;
    waveformType_->reload();
    showText(name_, m.name());
    showText(shortName_, m.shortName());
    showText(symbol_, m.symbol());
    identifier_->reload();
    showText(unit_, m.unit());
    rawData_->reload();
    rawConversion_->reload();
    // A half-typed factor stays as it is; it reaches the model only through `editingFinished`.
    if (!(conversion_->hasFocus() && conversion_->isModified()))
        conversion_->setText(QString::fromStdString(m.conversionText()));
    conversionTable_->reload();
    minimumNoise_->reload();
    singleGain_->setChecked(m.fixedGainRecording());
    reference_->setChecked(m.isReference());
    alternateReference_->setChecked(m.isReferenceForAlternateTarget());
    electrodeType_->reload();
    signal_->reload();
    beamStrength_->reload();
    transmission_->reload();
    impactCharge_->setChecked(m.hasImpactChargeFeature());
    impactChargeIsMaximum_->setChecked(m.impactChargeFeatureIsMaximumAmplitude());
    dustCharge_->setChecked(m.auxiliaryHasDustChargeFeature());
    dustChargeIsGridFeature_->setChecked(m.dustChargeIsGridFeatureAmplitude());
    bulge_->setChecked(m.hasBulge());
    featureType_->reload();
    std::vector<DefinitionListView::Row> gridRows;
    for (const auto& row : m.grids())
        gridRows.push_back({row->id(), QString::fromStdString(row->displayText())});
    gridList_->setRows(gridRows);
    // Selecting a row writes `gridID`, and that change leads back here. Setting the selection only
    // when it differs ends the round.
    if (gridList_->selectedRowID() != m.gridID()) gridList_->setSelectedRowID(m.gridID());
    waveformModel_->reload();
    trendModel_->reload();

    // From here on rows are shown according to the values just loaded. With the method `factor`
    // the conversion factor shows while table and minimum noise are hidden; `table` reverses this,
    // and with another method all three are hidden. Hidden rows keep their values in the model.
    const auto method = m.rawDataConversionMethod();
    showRow(conversion_, method == RawDataConversionMethod::factor);
    showRow(conversionTable_, method == RawDataConversionMethod::table);
    showRow(minimumNoise_, method == RawDataConversionMethod::table);
    showRow(reference_, hasReferenceRow(m.waveformType()));
    showRow(alternateReference_, m.waveformType() == WaveformType::secondaryTargetWaveform);
    showRow(signal_, m.electrodeType() == AuxiliaryElectrodeType::grid);
    showRow(beamStrength_, m.signalType() == SignalType::collection);
    showRow(transmission_, m.electrodeType() == AuxiliaryElectrodeType::grid);
    showRow(impactChargeIsMaximum_, m.hasImpactChargeFeature());
    showRow(dustChargeIsGridFeature_, m.auxiliaryHasDustChargeFeature());
    showRow(gridList_, m.featureType() != GridFeatureType::none);
    showRow(parameterTable_, !m.waveformModel().isNone());
    // Follows the waveform type, so that the chain leads to the check box that is visible now. The
    // slot gets null when the type has no reference row.
    chain_.set(size_t(Field::isReference), referenceToggle());
    // Repeated on every reload because the first real change is what turns the button on.
    ok_->setEnabled(m.definitionDidChange());
}

// Opens the editor for one grid. Nothing happens while another grid editor is open, or when the id
// is absent or names no grid in the model.
void AuxiliaryDefinitionEditorView::editGrid(const std::optional<Support::UUID>& id) {
    if (gridEditor()) return;
    const auto row = model_->grid(id);
    if (!row) return;
    // `open()` returns at once, so the callback runs long after this method has ended. The guarded
    // pointer turns null if the model is destroyed first, and the edit is then dropped.
    QPointer<M> model(model_.get());
    auto* editor = new GridDefinitionEditorView(
        row->definition(),
        [model](const Instruments::GridDefinition& grid) {
            if (model) model->replaceGrid(grid);
        },
        this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    gridEditor_ = editor;
    editor->open();
}

// Shows one box at a time, and only when the flag is raised and an alert is stored. Both checks
// are needed, as clearing the alert raises the flag as well and would otherwise lead to reading an
// empty optional.
void AuxiliaryDefinitionEditorView::presentAlert() {
    if (alertBox() || !model_->presentAlert() || !model_->alert()) return;
    const auto& alert = *model_->alert();
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert.title),
                                QString::fromStdString(alert.title), QMessageBox::Ok, this);
    if (alert.message) box->setInformativeText(QString::fromStdString(*alert.message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<M> model(model_.get());
    // However the box is closed, the model is told to dismiss the alert. Should that change the
    // stored alert, this method is entered again and the checks at its top stop it from opening a
    // second box.
    connect(box, &QMessageBox::finished, this, [model] {
        if (model) model->dismissAlert();
    });
    alertBox_ = box;
    box->open();
}

} // namespace InstrumentsUI
