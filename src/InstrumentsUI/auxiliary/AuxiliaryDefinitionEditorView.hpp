#pragma once
// The dialog in which the user edits one auxiliary waveform definition: five
// tabs ("Signal", "Recording", "Electrode", "Features", "Waveform") over the
// rows of its editor model, rows shown only where they apply (the conversion
// factor for the factor method, the table and minimum noise for the table
// method, the signal and transmission of a grid, the reference toggle of the
// target waveforms, the grid list of a grid sensor, the parameter table of a
// waveform model). Most rows register each edit on the window's undo stack
// under their title; Return moves the focus along the rows. "OK", enabled
// after the first edit, closes the dialog and then hands the assembled
// definition to the callback once; "Cancel" only closes it, leaving the
// caller's definition, fit parameters included, as it was.
//
//   auto* editor = new AuxiliaryDefinitionEditorView(definition, [model](auto d) { model.update(d); }, page);
//   editor->open();

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorModel.hpp"
#include "InstrumentsUI/auxiliary/GridDefinitionEditorView.hpp"
#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/views/ChoicePicker.hpp"
#include "InstrumentsUI/views/FocusChain.hpp"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;

namespace InstrumentsUI {

class DefinitionListView;
class FormattedNumberField;
class ParameterTableModel;

class AuxiliaryDefinitionEditorView : public QDialog {
    Q_OBJECT
  public:
    enum class Tab { signal, recording, electrode, features, waveform };
    // The focus order of Return.
    enum class Field {
        name,
        shortName,
        symbol,
        identifier,
        unit,
        rawDataSource,
        rawDataConversionMethod,
        conversion,
        conversionTables,
        electrodeType,
        isReference,
        signalType,
        gridToTargetDistance,
        scalingFactor,
        transmission,
        hasImpactChargeFeature,
        impactChargeFeatureIsMaximumAmplitude,
        auxiliaryHasDustChargeFeature,
        dustChargeIsGridFeatureAmplitude,
        hasBulge,
    };
    using Action = std::function<void(const Instruments::WaveformDefinition&)>;

    AuxiliaryDefinitionEditorView(Instruments::WaveformDefinition definition, Action action, QWidget* parent = nullptr,
                                  AuxiliaryDefinitionEditorModel::ParameterMaker makeParameters = {});

    AuxiliaryDefinitionEditorModel& model() { return *model_; }
    // Fills the editor from another definition; the undo steps so far are removed.
    void setDefinition(const Instruments::WaveformDefinition& definition);

    void selectTab(Tab tab);
    Tab selectedTab() const;
    QTabBar* tabBar() const { return tabs_; }
    // The widget of a focus entry (none for an entry without one).
    QWidget* fieldWidget(Field field) const;
    // The row's field widget is shown (on its tab).
    bool isRowShown(QWidget* field) const;
    FocusChain& focusChain() { return chain_; }

    ChoicePicker<Waveforms::WaveformType>* waveformTypePicker() const { return waveformType_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* unitField() const { return unit_; }
    ChoicePicker<Instruments::AuxiliaryChannel>* identifierPicker() const { return identifier_; }
    ChoicePicker<Waveforms::RawDataSource>* rawDataPicker() const { return rawData_; }
    ChoicePicker<Waveforms::RawDataConversionMethod>* rawConversionPicker() const { return rawConversion_; }
    QLineEdit* conversionField() const { return conversion_; }
    ChoicePicker<std::string>* conversionTablePicker() const { return conversionTable_; }
    FormattedNumberField* minimumNoiseField() const { return minimumNoise_; }
    QCheckBox* singleGainToggle() const { return singleGain_; }
    // The reference toggle shown for the current waveform type, none when there is none.
    QCheckBox* referenceToggle() const;
    ChoicePicker<Instruments::AuxiliaryElectrodeType>* electrodeTypePicker() const { return electrodeType_; }
    ChoicePicker<Instruments::SignalType>* signalPicker() const { return signal_; }
    FormattedNumberField* beamStrengthField() const { return beamStrength_; }
    FormattedNumberField* transmissionField() const { return transmission_; }
    QCheckBox* impactChargeToggle() const { return impactCharge_; }
    QCheckBox* impactChargeIsMaximumToggle() const { return impactChargeIsMaximum_; }
    ChoicePicker<Instruments::GridFeatureType>* featureTypePicker() const { return featureType_; }
    DefinitionListView* gridList() const { return gridList_; }
    ChoicePicker<Waveforms::WaveformModel>* waveformModelPicker() const { return waveformModel_; }
    QTableView* parameterTable() const { return parameterTable_; }
    ChoicePicker<Waveforms::TrendingModel>* trendModelPicker() const { return trendModel_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The open grid editor and alert, none while closed.
    GridDefinitionEditorView* gridEditor() const {
        return gridEditor_ && gridEditor_->isVisible() ? gridEditor_.data() : nullptr;
    }
    QMessageBox* alertBox() const { return alertBox_ && alertBox_->isVisible() ? alertBox_.data() : nullptr; }

    // Opens the grid editor for the grid of that id; nothing for none or an unknown one.
    void editGrid(const std::optional<Support::UUID>& id);

  private:
    void buildSignalTab();
    void buildRecordingTab();
    void buildElectrodeTab();
    void buildFeaturesTab();
    void buildWaveformTab();
    QFormLayout* addTab(const QString& label);
    // Adds a row holding `row` (the control or its undo wrapper) for the control `field`.
    void addRow(QFormLayout* form, QWidget* label, QWidget* row, QWidget* field);
    void showRow(QWidget* field, bool shown);
    void reload();
    void presentAlert();

    std::unique_ptr<AuxiliaryDefinitionEditorModel> model_;
    InstrumentFormatter formatter_;
    Action action_;
    FocusChain chain_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    std::vector<QFormLayout*> forms_;
    // Each control's form and the widget its row holds.
    std::map<const QWidget*, std::pair<QFormLayout*, QWidget*>> rows_;

    ChoicePicker<Waveforms::WaveformType>* waveformType_;
    QLineEdit* name_;
    QLineEdit* shortName_;
    QLineEdit* symbol_;
    ChoicePicker<Instruments::AuxiliaryChannel>* identifier_;
    QLineEdit* unit_;
    ChoicePicker<Waveforms::RawDataSource>* rawData_;
    ChoicePicker<Waveforms::RawDataConversionMethod>* rawConversion_;
    QLineEdit* conversion_;
    ChoicePicker<std::string>* conversionTable_;
    FormattedNumberField* minimumNoise_;
    QCheckBox* singleGain_;
    QCheckBox* reference_;
    QCheckBox* alternateReference_;
    ChoicePicker<Instruments::AuxiliaryElectrodeType>* electrodeType_;
    ChoicePicker<Instruments::SignalType>* signal_;
    FormattedNumberField* beamStrength_;
    FormattedNumberField* transmission_;
    QCheckBox* impactCharge_;
    QCheckBox* impactChargeIsMaximum_;
    QCheckBox* dustCharge_;
    QCheckBox* dustChargeIsGridFeature_;
    QCheckBox* bulge_;
    ChoicePicker<Instruments::GridFeatureType>* featureType_;
    DefinitionListView* gridList_;
    ChoicePicker<Waveforms::WaveformModel>* waveformModel_;
    QTableView* parameterTable_;
    ParameterTableModel* parameterModel_;
    ChoicePicker<Waveforms::TrendingModel>* trendModel_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPointer<GridDefinitionEditorView> gridEditor_;
    QPointer<QMessageBox> alertBox_;
};

} // namespace InstrumentsUI
