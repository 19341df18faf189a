/*
 * Builds the spectrometer page: general texts, the type with its stretch settings, the impact
 * target and the data source. Each control is bound to one model field, so values travel between
 * control and model without further code here. The page itself listens for a single field, the
 * stretch dependence, and uses it to choose which stretch row is shown. The notes box is made
 * locally because it has to grow with its text, while the other controls come from the shared
 * helpers.
 */
#include "InstrumentsUI/spectrometer/SpectrometerDefinitionsView.hpp"

#include <algorithm>

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "InstrumentsUI/spectrometer/PageControls.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

namespace InstrumentsUI {

namespace {

using Field = InstrumentViewModel::Field;

// Does for polarities what enumerationItems does for table-based enumerations; the order of
// allPolarities becomes the order in the picker.
std::vector<std::pair<Support::Polarity, QString>> polarityItems() {
    std::vector<std::pair<Support::Polarity, QString>> items;
    for (const auto polarity : Support::allPolarities) {
        const auto text = Support::description(polarity);
        // The length is passed along, so the text need not end in a null character.
        items.emplace_back(polarity, QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return items;
}

// A text box of three to five lines that wraps, bound to the text.
QPlainTextEdit* notesField(const ViewKit::Binding<std::string>& binding) {
    auto* field = new QPlainTextEdit(QString::fromStdString(binding.get()));
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const int line = field->fontMetrics().lineSpacing();
    // The height that is not text: the frame and the document margin, each counted at the top and
    // the bottom. It is added to the line heights, otherwise the last line would be cut off.
    const int frame = 2 * field->frameWidth() + int(2 * field->document()->documentMargin());
    field->setMinimumHeight(3 * line + frame);
    field->setMaximumHeight(5 * line + frame);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto fit = [field, line, frame] {
        // A plain text edit's document reports its height in lines, wrapped ones included, not in
        // pixels. With a line of 16 and a frame of 10 pixels, one line of text gives 3 * 16 + 10 =
        // 58 pixels and seven lines give 5 * 16 + 10 = 90, after which the box scrolls.
        const int lines = std::clamp(int(field->document()->size().height()), 3, 5);
        field->setFixedHeight(lines * line + frame);
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, binding, fit] {
        const std::string text = field->toPlainText().toStdString();
        // This signal also fires when the text is set from the model. The comparison stops that
        // text from being written straight back as if the user had typed it.
        if (text != binding.get()) binding.set(text);
        fit();
    });
    keepObservation(field, binding.observe([field, binding] {
        const QString text = QString::fromStdString(binding.get());
        // The counterpart of the check above: a keystroke returns as a notice with the same text,
        // and replacing the text then would reset the cursor and the box's own undo history.
        if (field->toPlainText() != text) field->setPlainText(text);
    }));
    // The first text was set before the signal was connected, so the height is fitted once by
    // hand.
    fit();
    return field;
}

} // namespace

// As the member hides the free function of the same name, the call has to name the namespace.
std::vector<std::string> SpectrometerDefinitionsView::searchKeywords() {
    return InstrumentsUI::searchKeywords(SettingsPage::Name::spectrometer);
}

// Adds the sections in the order they appear on the page. The three stretch rows are all created
// here, whatever the current type, and the last call hides those that don't apply; switching the
// type later therefore creates and destroys no controls.
SpectrometerDefinitionsView::SpectrometerDefinitionsView(InstrumentViewModel& model,
                                                         ViewKit::NavigationViewModel& navigation, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("SpectrometerDefinitionsView");
    form_ = pageForm(this, navigation);
    auto& m = model_;
    // Refers to the page's member and not to a local copy, which the build functions capturing it
    // by reference depend on.
    const auto& f = formatter_;

    auto* general = form_->addSection();
    addRow(general, "Name", textField(fieldBinding(m, m.name, Field::name)));
    notes_ = notesField(fieldBinding(m, m.notes, Field::notes));
    addRow(general, "Notes", notes_);

    auto* kind = form_->addSection();
    // The row is named "Type" but its undo step "Spectrometer Type"; the lookup of rows uses the
    // first text, the undo step the second.
    addRow(kind, "Type",
           undoable(fieldBinding(m, m.spectrometerType, Field::spectrometerType), "Spectrometer Type",
                    [](auto b) { return picker(b, enumerationItems<Instruments::SpectrometerType>()); }),
           "Function principle of the mass spectrometer");
    addRow(kind, "Stretch Dependence",
           undoable(fieldBinding(m, m.stretchParameterType, Field::stretchParameterType), "Stretch Dependence",
                    [](auto b) { return picker(b, enumerationItems<Instruments::StretchParameterType>()); }),
           "The stretch parameter dependence of the spectrometer.");
    addRow(kind, "Stretch",
           undoable(fieldBinding(m, m.stretchParameter, Field::stretchParameter), "Stretch",
                    [&f](auto b) { return numberField<double>(b, f.stretchFormatter); }),
           "The spectrometer’s stretch parameter");
    // Each end has its own binding and its own undo step, both under the same step name. The row's
    // object name goes to the widget around the two fields, so hiding the row takes both away
    // together.
    addRow(kind, "Stretch range",
           rangeRow(undoable(fieldBinding(m, m.stretchParameterRangeStart, Field::stretchParameterRangeStart),
                             "Stretch range", [&f](auto b) { return numberField<double>(b, f.stretchFormatter); }),
                    undoable(fieldBinding(m, m.stretchParameterRangeEnd, Field::stretchParameterRangeEnd),
                             "Stretch range", [&f](auto b) { return numberField<double>(b, f.stretchFormatter); })));
    // Bound without the undo wrapper, so each keystroke goes to the model and registers no undo
    // step here.
    addRow(kind, "Stretch Script", textField(fieldBinding(m, m.stretchParameterScript, Field::stretchParameterScript)),
           "The name of the Python script that computes the stretch parameter.");
    addRow(kind, "Polarity",
           undoable(fieldBinding(m, m.polarity, Field::polarity), "Instrument Polarity",
                    [](auto b) { return picker(b, polarityItems()); }),
           "The polarity of the ions recorded by the TOF spectrometer.");

    auto* target = form_->addSection();
    // The section's header.
    auto* header = new QLabel("Impact Target");
    header->setObjectName("Impact Target");
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // Added through the form directly and not through addRow, because a lone widget spans both
    // columns and needs no label or tooltip.
    target->addRow(header);
    addRow(target, "Area",
           undoable(fieldBinding(m, m.sensitiveArea, Field::sensitiveArea), "Sensitive Area",
                    [&f](auto b) { return numberField<float>(b, f.cm2Formatter); }),
           "The sensitive area of the instrument’s target.");
    addRow(target, "Material", textField(fieldBinding(m, m.targetMaterial, Field::targetMaterial)),
           "The material of the impact target.");
    addRow(target, "Articulatable",
           undoable(fieldBinding(m, m.isArticulatable, Field::isArticulatable), "Is Articulatable",
                    [](auto b) { return toggle(b); }),
           "Indicating whether the instrument can be articulated.");

    auto* source = form_->addSection();
    addRow(source, "Data Source",
           undoable(fieldBinding(m, m.eventDataSource, Field::eventDataSource), "Data Source",
                    [](auto b) { return picker(b, enumerationItems<Instruments::EventDataSource>()); }),
           "Identifies the raw data source of the instrument.");
    // The form makes the label widget itself when given a text, and addRow puts the help on the
    // control alone. The label is therefore fetched afterwards, once the row exists, to show the
    // same help.
    if (auto* label = source->labelForField(rowControl(this, "Data Source")))
        label->setToolTip("Identifies the raw data source of the instrument.");

    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        if (field == Field::stretchParameterType) updateStretchRow();
    });
    // No notice comes for the value the model already holds, so the matching row is chosen here
    // once.
    updateStretchRow();
}

// At most one of the three rows is visible, and a type outside these cases hides them all. Going
// from a fixed to a variable stretch hides "Stretch" and shows "Stretch range", but the fixed
// value stays in the model and is there again on the way back. The texts must match those given to
// addRow.
void SpectrometerDefinitionsView::updateStretchRow() {
    const auto type = model_.stretchParameterType();
    setRowShown(this, "Stretch", type == Instruments::StretchParameterType::fix);
    setRowShown(this, "Stretch range", type == Instruments::StretchParameterType::variable);
    setRowShown(this, "Stretch Script", type == Instruments::StretchParameterType::script);
}

} // namespace InstrumentsUI
