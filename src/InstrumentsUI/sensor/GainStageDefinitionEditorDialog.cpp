/*
 * Builds the form rows once, in the constructor, while the model they edit is made afresh by
 * showEvent(). The bindings from mirror() join the two: they look up model_ at each read or write,
 * so the same rows work with whichever model is current. The signal mirrorChanged tells them to
 * read again. On OK, confirm() combines the model's values with definition_ and passes the result
 * to the action; definition_ itself stays as the starting point for the next showing.
 */
#include "InstrumentsUI/sensor/GainStageDefinitionEditorDialog.hpp"

#include <QFormLayout>
#include <QFrame>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "InstrumentsUI/spectrometer/PageControls.hpp"

namespace InstrumentsUI {

namespace {

using Waveforms::WaveformType;

std::vector<std::pair<WaveformType, QString>> waveformItems() {
    std::vector<std::pair<WaveformType, QString>> items;
    for (const auto type : Support::allCases<WaveformType>()) {
        const auto text = Waveforms::shortName(type);
        // The length is passed along, so the text need not end in a null character.
        items.emplace_back(type, QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return items;
}

// The form is installed on the frame, so the frame can later be reached through parentWidget(), as
// the constructor does to set its width.
QFormLayout* group(QVBoxLayout* column) {
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addWidget(box);
    return form;
}

} // namespace

// Makes a binding to one model field, named by a member pointer because no model exists yet when
// the rows are built. Until the first showing, a read gives T{}, such as 0 for a number or false
// for a toggle, and a write is dropped.
template <typename T>
ViewKit::Binding<T> GainStageDefinitionEditorDialog::mirror(Published<T> GainStageDefinitionEditorModel::*field) {
    // The guarded pointer covers a binding that is kept longer than the dialog: it then reads T{}
    // and ignores writes.
    QPointer<GainStageDefinitionEditorDialog> self(this);
    return ViewKit::Binding<T>([self, field] { return self && self->model_ ? ((*self->model_).*field).value() : T{}; },
                               [self, field](const T& value) {
                                   if (self && self->model_) ((*self->model_).*field).set(value);
                               })
        .notifiedBy(this, &GainStageDefinitionEditorDialog::mirrorChanged);
}

GainStageDefinitionEditorDialog::GainStageDefinitionEditorDialog(Instruments::GainStageDefinition definition,
                                                                 std::optional<ViewKit::Binding<bool>> isPresented,
                                                                 bool mergingSetup, bool dynodeSetup, Action action,
                                                                 QWidget* parent)
    : QDialog(parent), definition_(std::move(definition)), isPresented_(std::move(isPresented)),
      action_(std::move(action)) {
    setObjectName("GainStageDefinitionEditorDialog");
    setWindowTitle("Gain Stage");
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 12, 12, 0);
    column->addLayout(content);
    form_ = group(content);
    // This refers to the member formatter_, not to a local copy, so the lambdas that capture it do
    // not depend on the constructor's scope.
    const auto& f = formatter_;

    const auto row = [](QFormLayout* form, const QString& label, QWidget* control, const QString& help = {}) {
        addRow(form, label, control, help);
    };
    row(form_, "Waveform",
        undoable(mirror(&GainStageDefinitionEditorModel::waveformType), "Waveform",
                 [](auto b) { return picker(b, waveformItems()); }),
        "The waveform type associated with the gain stage.");
    row(form_, "Gain", undoable(mirror(&GainStageDefinitionEditorModel::gain), "Gain", [](auto b) {
            return numberField<float>(b, plainNumberFormatter());
        }));
    row(form_, "Clipping Voltage",
        undoable(mirror(&GainStageDefinitionEditorModel::clippingAmplitude), "Clipping",
                 [&f](auto b) { return numberField<float>(b, f.milliVoltFormatter); }),
        "The clipping voltage of the gain stage.");
    row(form_, "Time Offset",
        undoable(mirror(&GainStageDefinitionEditorModel::offset), "Offset",
                 [&f](auto b) { return numberField<double>(b, f.nsFormatter); }),
        "Phase shift between the gain stage and the anode.");
    // Without this row the stage's useForMerging is still loaded into the model and comes back
    // from makeDefinition() as it was.
    if (mergingSetup)
        row(form_, "Merge",
            undoable(mirror(&GainStageDefinitionEditorModel::useForMerging), "Merge", [](auto b) { return toggle(b); }),
            "Indicates whether the waveform will be used for the HDR computation.");
    // The same holds for the five values of this group: left out of the form, they pass through
    // the model unchanged.
    if (dynodeSetup) {
        dynodeForm_ = group(content);
        row(dynodeForm_, "Dynode",
            undoable(mirror(&GainStageDefinitionEditorModel::isDynode), "Is Dynode", [](auto b) { return toggle(b); }));
        row(dynodeForm_, "Anode",
            undoable(mirror(&GainStageDefinitionEditorModel::isAnode), "Is Anode", [](auto b) { return toggle(b); }));
        row(dynodeForm_, "Converter",
            undoable(mirror(&GainStageDefinitionEditorModel::isConverter), "Is Converter",
                     [](auto b) { return toggle(b); }));
        row(dynodeForm_, "Scale", undoable(mirror(&GainStageDefinitionEditorModel::scale), "Scale", [](auto b) {
                return numberField<float>(b, plainNumberFormatter());
            }));
        row(dynodeForm_, "Voltage", undoable(mirror(&GainStageDefinitionEditorModel::voltage), "Voltage", [&f](auto b) {
                return numberField<float>(b, f.voltFormatter);
            }));
    }
    // dynodeForm_ is null without the dynode group, hence the check.
    for (QFormLayout* form : {form_, dynodeForm_})
        if (form) form->parentWidget()->setMinimumWidth(350);

    const auto buttons = dialogButtons(this);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    column->addWidget(buttons.row);
    ok_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &GainStageDefinitionEditorDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &GainStageDefinitionEditorDialog::cancel);
    ViewKit::addUndoKeys(this);
}

// Spontaneous show events come from the window system, those caused by show() or open() do not.
// Only the latter, or a first showing, lead to a new model.
void GainStageDefinitionEditorDialog::showEvent(QShowEvent* event) {
    // A window restored from being minimised is still the same presentation
    // and keeps its edits.
    if (event->spontaneous() && model_) return QDialog::showEvent(event);
    // A new model per presentation: loading into the last one would count the
    // loaded values as edits through its wiring.
    model_ = std::make_unique<GainStageDefinitionEditorModel>();
    // The values are loaded before the changed signal is connected, so loading does not refresh
    // the rows field by field. The single mirrorChanged further down does it once for all of them.
    model_->update(definition_);
    // The connection ends with the model it belongs to, so replacing model_ needs no disconnect.
    connect(model_.get(), &GainStageDefinitionEditorModel::changed, this, [this] {
        emit mirrorChanged();
        updateOk();
    });
    emit mirrorChanged();
    updateOk();
    // The base class runs last, when the rows already show the stage's values.
    QDialog::showEvent(event);
}

void GainStageDefinitionEditorDialog::updateOk() { ok_->setEnabled(model_ && model_->definitionDidChange); }

void GainStageDefinitionEditorDialog::confirm() {
    if (!model_) return;
    // Taken before the flag is cleared: the opener may close the dialog then.
    const auto edited = model_->makeDefinition(definition_);
    // Copied for the same reason as the edited stage: once the flag is cleared, no member is read
    // any more.
    const auto action = action_;
    if (isPresented_) isPresented_->set(false);
    if (action) action(edited);
}

// Neither this nor confirm() hides the dialog. That is left to whoever follows the flag.
void GainStageDefinitionEditorDialog::cancel() {
    if (isPresented_) isPresented_->set(false);
}

// QDialog calls this for Escape and for the window's close button. The base version is not called,
// so these too only clear the flag.
void GainStageDefinitionEditorDialog::reject() { cancel(); }

} // namespace InstrumentsUI
