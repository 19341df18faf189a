/*
 * Shows a bound number as formatted text and writes typed text back on commit, with Qt's modified
 * flag telling the user's typing from text set by reload.
 */
#include "InstrumentsUI/views/FormattedNumberField.hpp"

namespace InstrumentsUI {

FormattedNumberField::FormattedNumberField(std::optional<Support::NumberFormatter> formatter,
                                           ViewKit::Binding<double> binding, QWidget* parent)
    : QLineEdit(parent), formatter_(formatter.value_or(Support::NumberFormatter())), binding_(std::move(binding)) {
    connect(this, &QLineEdit::editingFinished, this, &FormattedNumberField::commit);
    reload();
}

void FormattedNumberField::reload() {
    const auto text = formatter_.string(binding_.get()).value_or(std::string());
    // Leaves half-typed text alone while the field has the focus.
    if (!hasFocus() || !isModified()) setText(QString::fromStdString(text));
}

void FormattedNumberField::commit() {
    // Text the user did not touch is no edit (its shown, rounded number included).
    if (!isModified()) return;
    const auto value = formatter_.number(text().toStdString());
    // Cleared before reload, which would otherwise keep the typed text in a focused field;
    // unreadable input is thus replaced by the bound value.
    setModified(false);
    if (value && *value != binding_.get()) binding_.set(*value);
    reload();
}

} // namespace InstrumentsUI
