#pragma once
// A small prompt for one value (an integer, a single- or double-precision
// number, or a text) with an optional name and unit, OK and Cancel. The
// model makes the initial text ("%i", "%f", or the formatter's) and parses the
// typed text strictly (C locale, whole text, no spaces or grouping); the
// dialog routes the result to the callback of its kind. Cancel closes the
// prompt and every set callback receives no value.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Support/formatting/NumberFormatter.hpp"
#include "viewkit/bindings/Binding.hpp"

class QLineEdit;

namespace ViewKit {

class SingleParameterPanelViewModel {
public:
    // One value of one kind; equal when of the same kind, whatever the values.
    class Parameter {
    public:
        enum class Kind { intParameter, floatParameter, doubleParameter, stringParameter };
        static Parameter intParameter(std::optional<int64_t> v) { Parameter p(Kind::intParameter); p.int_ = v; return p; }
        static Parameter floatParameter(std::optional<float> v) { Parameter p(Kind::floatParameter); p.float_ = v; return p; }
        static Parameter doubleParameter(std::optional<double> v) { Parameter p(Kind::doubleParameter); p.double_ = v; return p; }
        static Parameter stringParameter(std::optional<QString> v) { Parameter p(Kind::stringParameter); p.string_ = v; return p; }

        Kind kind() const { return kind_; }
        std::optional<int64_t> intValue() const { return kind_ == Kind::intParameter ? int_ : std::nullopt; }
        std::optional<float> floatValue() const { return kind_ == Kind::floatParameter ? float_ : std::nullopt; }
        std::optional<double> doubleValue() const { return kind_ == Kind::doubleParameter ? double_ : std::nullopt; }
        std::optional<QString> stringValue() const { return kind_ == Kind::stringParameter ? string_ : std::nullopt; }
        friend bool operator==(const Parameter& a, const Parameter& b) { return a.kind_ == b.kind_; }

    private:
        explicit Parameter(Kind kind) : kind_(kind) {}
        Kind kind_;
        std::optional<int64_t> int_;
        std::optional<float> float_;
        std::optional<double> double_;
        std::optional<QString> string_;
    };

    SingleParameterPanelViewModel(Parameter parameter, std::optional<QString> parameterName,
                                  std::optional<QString> unitName, std::optional<Support::NumberFormatter> formatter,
                                  std::optional<QString> title = std::nullopt);

    const std::optional<QString>& parameterName() const { return parameterName_; }
    const std::optional<QString>& unitName() const { return unitName_; }
    const std::optional<QString>& title() const { return title_; }
    const Parameter& parameter() const { return parameter_; }
    // The typed text; starts as the initial text of the value.
    QString text;

    // The text read back into a parameter of the model's kind (no value when it does not parse).
    Parameter parse(const QString& text) const;

private:
    Parameter parameter_;
    std::optional<QString> parameterName_;
    std::optional<QString> unitName_;
    std::optional<Support::NumberFormatter> formatter_;
    std::optional<QString> title_;
};

// The row (name, field, unit) over the OK and Cancel buttons.
class SingleParameterPanelView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(std::optional<SingleParameterPanelViewModel::Parameter>)>;
    SingleParameterPanelView(std::shared_ptr<SingleParameterPanelViewModel> model, Binding<bool> isPresented,
                             Action action, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QWidget* okButton() const { return ok_; }
    QWidget* cancelButton() const { return cancel_; }

private:
    std::shared_ptr<SingleParameterPanelViewModel> model_;
    Binding<bool> isPresented_;
    Action action_;
    QLineEdit* field_;
    QWidget* ok_;
    QWidget* cancel_;
};

// The prompt as a window-modal dialog; the caller opens it and passes the
// flag that keeps it shown (written false when OK or Cancel closes it).
class SingleParameterDialog : public QDialog {
    Q_OBJECT
public:
    template <typename T>
    using Dismiss = std::function<void(std::optional<T>)>;

    static SingleParameterDialog* forInt(Binding<bool> isPresented, std::optional<int64_t> value,
                                         std::optional<QString> name, std::optional<QString> unit,
                                         std::optional<Support::NumberFormatter> formatter,
                                         Dismiss<int64_t> onDismiss, QWidget* parent = nullptr);
    static SingleParameterDialog* forFloat(Binding<bool> isPresented, std::optional<float> value,
                                           std::optional<QString> name, std::optional<QString> unit,
                                           std::optional<Support::NumberFormatter> formatter,
                                           Dismiss<float> onDismiss, QWidget* parent = nullptr);
    static SingleParameterDialog* forDouble(Binding<bool> isPresented, std::optional<double> value,
                                            std::optional<QString> name, std::optional<QString> unit,
                                            std::optional<Support::NumberFormatter> formatter,
                                            Dismiss<double> onDismiss, QWidget* parent = nullptr);
    static SingleParameterDialog* forString(Binding<bool> isPresented, std::optional<QString> value,
                                            std::optional<QString> name, std::optional<QString> unit,
                                            std::optional<Support::NumberFormatter> formatter,
                                            Dismiss<QString> onDismiss, QWidget* parent = nullptr);

    SingleParameterPanelView* panel() const { return panel_; }

private:
    struct Callbacks {
        Dismiss<int64_t> onDismissInt;
        Dismiss<float> onDismissFloat;
        Dismiss<double> onDismissDouble;
        Dismiss<QString> onDismissString;
    };
    SingleParameterDialog(Binding<bool> isPresented, SingleParameterPanelViewModel::Parameter parameter,
                          std::optional<QString> name, std::optional<QString> unit,
                          std::optional<Support::NumberFormatter> formatter, Callbacks callbacks, QWidget* parent);
    void route(const std::optional<SingleParameterPanelViewModel::Parameter>& result) const;

    Callbacks callbacks_;
    SingleParameterPanelView* panel_;
};

} // namespace ViewKit
