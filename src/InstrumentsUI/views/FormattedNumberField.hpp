#pragma once
// A text field for one number of an instrument editor's dialog, shown and
// read through a number formatter (a unit, a scale). Typed text is taken when
// the user commits it (Return, or leaving the field) and reads as a number;
// other text is replaced by the shown value again. Text the user did not
// touch, or a value equal to the current one, is not written: committing
// unchanged text is no edit.
//
//   auto* field = new FormattedNumberField(formatter.mmFormatter, binding);
//   field->reload();   // shows the bound value again

#include <QLineEdit>

#include <optional>

#include "Support/formatting/NumberFormatter.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

class FormattedNumberField : public QLineEdit {
    Q_OBJECT
  public:
    // Without a formatter the number is shown with the formatter's default settings.
    FormattedNumberField(std::optional<Support::NumberFormatter> formatter, ViewKit::Binding<double> binding,
                         QWidget* parent = nullptr);

    void reload();
    // Takes the typed text, as Return does.
    void commit();

  private:
    Support::NumberFormatter formatter_;
    ViewKit::Binding<double> binding_;
};

// A binding of a float field seen as a double.
inline ViewKit::Binding<double> asDouble(const ViewKit::Binding<float>& binding) {
    return ViewKit::Binding<double>([binding] { return double(binding.get()); },
                                    [binding](const double& value) { binding.set(float(value)); },
                                    [binding](std::function<void()> changed) { return binding.observe(std::move(changed)); });
}

} // namespace InstrumentsUI
