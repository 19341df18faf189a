/*
 * Implements the shared parts from which the editor's pages and dialogs are assembled: number
 * formatting, bound controls, form rows and the button row. A control reads its binding once when
 * made, writes back on signals that user input raises, and re-reads on the binding's notices,
 * which stay subscribed through a child object of the control. Rows are addressed by their label
 * text, which addRow stores as the control's object name and the row functions search for.
 */
#include "InstrumentsUI/spectrometer/PageControls.hpp"

#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"
#include "viewkit/style/Styles.hpp"

namespace InstrumentsUI {

namespace {

// Ends its observation with the control that holds it.
class ObservationHolder : public QObject {
  public:
    ObservationHolder(QObject* owner, ViewKit::Observation observation)
        : QObject(owner), observation_(std::move(observation)) {}

  private:
    ViewKit::Observation observation_;
};

} // namespace

ViewKit::SettingsForm* pageForm(QWidget* page, ViewKit::NavigationViewModel& navigation) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* form = new ViewKit::SettingsForm;
    // The layout makes the page the form's parent, so the page deletes it and the caller must not.
    column->addWidget(form);
    navigation.follow(*form);
    return form;
}

void keepObservation(QObject* owner, ViewKit::Observation observation) {
    // The holder is owned by its QObject parent, so the pointer can be dropped here; deleting the
    // owner deletes the holder and with it the observation.
    new ObservationHolder(owner, std::move(observation));
}

// The locale is read when the formatter is made, so a formatter already held by a control does not
// follow a later change of locale.
Support::NumberFormatter plainNumberFormatter(bool integer) {
    Support::NumberFormatter formatter(QLocale().name().toStdString());
    if (integer) formatter.setMaximumFractionDigits(0);
    return formatter;
}

// Writes the shortest text that identifies the float and reads it back as a double. For 0.1f that
// text is "0.1" and the result 0.1, where a plain conversion gives 0.10000000149.
double widened(float value) {
    // Locale-free both ways: the application runs in the user's locale.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    // Starts from the plain conversion, which remains the result if the text can't be read.
    double wide = value;
    std::from_chars(text, written.ptr, wide);
    return wide;
}

QString numberText(const Support::NumberFormatter& formatter, double value) {
    // Scaling can leave binary noise: 0.07 times 100 gives 7.000000000000001, which 15 significant
    // digits turn back into 7. NaN and infinity skip the trimming.
    double scaled = value * formatter.multiplier();
    if (std::isfinite(scaled)) {
        char text[40];
        const auto written = std::to_chars(text, text + sizeof text, scaled, std::chars_format::general, 15);
        std::from_chars(text, written.ptr, scaled);
    }
    // The value is already scaled, so the copy gets the multiplier 1; the original formatter would
    // scale it a second time.
    Support::NumberFormatter unscaled = formatter;
    unscaled.setMultiplier(1);
    return QString::fromStdString(unscaled.string(scaled).value_or(""));
}

QLineEdit* formattedField(std::function<QString()> text, std::function<bool(const QString&)> accept) {
    auto* field = new QLineEdit(text());
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, text, accept] {
        // Leaving a field that was not typed in must write nothing, otherwise a value shown with
        // fewer digits than it has would be replaced by its rounded text.
        if (!field->isModified()) return;
        accept(field->text());
        field->setModified(false);
        // Shows the stored value again whatever accept returned: an accepted text appears in the
        // formatter's form, a refused one gives way to the old value.
        field->setText(text());
    });
    return field;
}

QCheckBox* toggle(const ViewKit::Binding<bool>& binding) {
    auto* box = new QCheckBox;
    box->setChecked(binding.get());
    // Qt raises clicked for the user's action but not for setChecked, so a refresh from the model
    // isn't written back.
    QObject::connect(box, &QCheckBox::clicked, box, [binding](bool on) { binding.set(on); });
    keepObservation(box, binding.observe([box, binding] {
        const QSignalBlocker blocker(box);
        box->setChecked(binding.get());
    }));
    return box;
}

QLineEdit* textField(const ViewKit::Binding<std::string>& binding, bool followWhileEditing) {
    auto* field = new QLineEdit(QString::fromStdString(binding.get()));
    const auto show = [field, binding] {
        const QString text = QString::fromStdString(binding.get());
        // Setting the text moves the cursor to the end. Each keystroke comes back as a notice, so
        // without the comparison typing in the middle of a text would throw the cursor out of
        // place.
        if (field->text() != text) field->setText(text);
    };
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [binding](const QString& text) { binding.set(text.toStdString()); });
    keepObservation(field, binding.observe([field, show, followWhileEditing] {
        if (followWhileEditing || !field->hasFocus()) show();
    }));
    // Notices that arrived while the field had the focus were skipped, so the model's text is
    // fetched when editing ends.
    if (!followWhileEditing) QObject::connect(field, &QLineEdit::editingFinished, field, show);
    return field;
}

// The object name is set even when a label widget is given, since it is the key for finding the
// row. It must be unique below the root that is searched.
void addRow(QFormLayout* form, const QString& label, QWidget* control, const QString& help, QWidget* labelWidget) {
    control->setObjectName(label);
    control->setToolTip(help);
    if (labelWidget)
        form->addRow(labelWidget, control);
    else
        form->addRow(label, control);
}

QWidget* rowControl(const QWidget* root, const QString& label) {
    return root ? root->findChild<QWidget*>(label) : nullptr;
}

bool isRowShown(const QWidget* root, const QString& label) {
    QWidget* control = rowControl(root, label);
    // The control must sit directly in a widget laid out by a form; for one nested in another
    // layout the cast gives null and the row counts as not shown.
    auto* form =
        control && control->parentWidget() ? qobject_cast<QFormLayout*>(control->parentWidget()->layout()) : nullptr;
    return form && form->isRowVisible(control);
}

void setRowShown(const QWidget* root, const QString& label, bool shown) {
    QWidget* control = rowControl(root, label);
    auto* form =
        control && control->parentWidget() ? qobject_cast<QFormLayout*>(control->parentWidget()->layout()) : nullptr;
    // Hides the label along with the control and leaves the bound value alone. An unknown label is
    // ignored silently, so a misspelt one has no visible effect.
    if (form) form->setRowVisible(control, shown);
}

QWidget* twoTextLabel(const QString& title, const QString& description) {
    auto* label = new QWidget;
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* titleLabel = new QLabel(title);
    // Each such label uses the same two object names, so look them up from the label widget and
    // not from the page.
    titleLabel->setObjectName("title");
    auto* descriptionLabel = new QLabel(description);
    descriptionLabel->setObjectName("description");
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setFont(ViewKit::footnoteFont(descriptionLabel->font()));
    descriptionLabel->setForegroundRole(QPalette::PlaceholderText);
    descriptionLabel->setMaximumWidth(300);
    column->addWidget(titleLabel);
    column->addWidget(descriptionLabel);
    return label;
}

QWidget* rangeRow(QWidget* start, QWidget* end) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form's label covers the row as a whole, so each end gets its own name for assistive
    // tools.
    start->setAccessibleName("Start");
    end->setAccessibleName("End");
    layout->addWidget(start, 1, Qt::AlignVCenter);
    layout->addWidget(new QLabel("..."), 0, Qt::AlignVCenter);
    layout->addWidget(end, 1, Qt::AlignVCenter);
    return row;
}

// The row is a child of the dialog but isn't placed in its layout, and the buttons are not
// connected; the caller has to do both.
DialogButtonRow dialogButtons(QDialog* dialog) {
    auto* row = new QWidget(dialog);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setMinimumWidth(56);
    // Buttons in a QDialog are auto-default unless told otherwise, and Return, which also ends
    // editing in a number field, would then press one.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    cancel->setMinimumWidth(56);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    return {row, ok, cancel};
}

} // namespace InstrumentsUI
