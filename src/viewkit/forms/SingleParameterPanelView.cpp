/*
 * Asks for one value and hands it back typed. The model turns the parameter into the initial text,
 * the view copies the user's edits into the model, and OK parses that text into a parameter of the
 * same kind. The view's action receives the parameter, or nothing on Cancel, and the dialog's
 * route() passes it to the matching callback. The dialog wraps the caller's flag so that writing
 * false also closes it, which happens before the result is delivered.
 */
#include "viewkit/forms/SingleParameterPanelView.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "viewkit/style/Styles.hpp"

namespace ViewKit {
namespace {

using Parameter = SingleParameterPanelViewModel::Parameter;
using Kind = Parameter::Kind;

std::optional<int64_t> parseInteger(const std::string& text) {
    size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
    // Rejects a lone sign and the empty text alike, so text[0] can be read below.
    if (start == text.size()) return std::nullopt;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int64_t value = 0;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over: "+42" is
    // read from the 4.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    // Digits beyond the 64-bit range end here: 9223372036854775808 is one too large and gives no
    // value.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <typename F>
std::optional<F> parseFloating(const std::string& text) {
    // As strtod and strtof read in the C locale (hexadecimal numbers, "inf"
    // and "nan" too; beyond the type's range: infinity or zero), but the
    // whole text, and without the white space they would skip in front.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (text.empty() || std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos) return std::nullopt;
    char* end = nullptr;
    F value{};
    // A float is read directly, since going through a double could round twice.
    if constexpr (std::is_same_v<F, float>) value = strtof_l(text.c_str(), &end, cLocale);
    else value = strtod_l(text.c_str(), &end, cLocale);
    // Compared with the full length rather than the first null character, so text with an embedded
    // null is rejected as well as "12x".
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// Converts only whole numbers that fit: 3.0 gives 3, while 3.5, infinity and NaN give no value.
std::optional<int64_t> exactInteger(double v) {
    if (!std::isfinite(v) || std::trunc(v) != v) return std::nullopt;
    // The lower bound is itself a valid 64-bit integer, the upper bound is one past the largest.
    // Casting a value outside them would be undefined behaviour.
    if (v < -9223372036854775808.0 || v >= 9223372036854775808.0) return std::nullopt;
    return int64_t(v);
}

// A finite number too large for a float gives no value, while infinity and NaN pass through. So
// 1e39 read by a formatter is refused here, whereas parseFloating<float>() turns it into infinity.
std::optional<float> representableFloat(double v) {
    if (std::isfinite(v) && std::abs(v) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return float(v);
}

} // namespace

SingleParameterPanelViewModel::SingleParameterPanelViewModel(Parameter parameter, std::optional<QString> parameterName,
                                                             std::optional<QString> unitName,
                                                             std::optional<Support::NumberFormatter> formatter,
                                                             std::optional<QString> title)
    : parameter_(std::move(parameter)), parameterName_(std::move(parameterName)), unitName_(std::move(unitName)),
      formatter_(std::move(formatter)), title_(std::move(title)) {
    // Dereferences formatter_, so it may be called only where one is set. A number the formatter
    // cannot write becomes empty text.
    const auto formatted = [&](double v) {
        const auto s = formatter_->string(v);
        return s ? QString::fromStdString(*s) : QString();
    };
    switch (parameter_.kind()) {
    case Kind::intParameter:
        // A parameter without a value leaves the text empty, here and for the other kinds.
        if (auto v = parameter_.intValue()) text = formatter_ ? formatted(double(*v)) : QString::number(*v);
        break;
    case Kind::floatParameter:
        // Six decimals are written, so 0.5 starts as "0.500000".
        if (auto v = parameter_.floatValue()) text = formatter_ ? formatted(*v) : QString::asprintf("%f", double(*v));
        break;
    case Kind::doubleParameter:
        if (auto v = parameter_.doubleValue()) text = formatter_ ? formatted(*v) : QString::asprintf("%f", *v);
        break;
    case Kind::stringParameter:
        if (!formatter_) text = parameter_.stringValue().value_or(QString());
        break;
    }
}

// The kind comes from the model's own parameter, never from the text. Text that cannot be read
// gives a parameter of that kind without a value, which differs from the missing parameter that
// stands for Cancel.
Parameter SingleParameterPanelViewModel::parse(const QString& typed) const {
    const std::string text = typed.toStdString();
    switch (parameter_.kind()) {
    case Kind::stringParameter:
        // The text is taken as typed, so even an empty field yields a value.
        return Parameter::stringParameter(typed);
    case Kind::intParameter:
        if (formatter_) {
            const auto number = formatter_->number(text);
            // A formatter may read a fraction, which is refused rather than cut: 3.5 gives no
            // value.
            return Parameter::intParameter(number ? exactInteger(*number) : std::nullopt);
        }
        return Parameter::intParameter(parseInteger(text));
    case Kind::floatParameter:
        if (formatter_) {
            const auto number = formatter_->number(text);
            return Parameter::floatParameter(number ? representableFloat(*number) : std::nullopt);
        }
        return Parameter::floatParameter(parseFloating<float>(text));
    case Kind::doubleParameter:
        if (formatter_) return Parameter::doubleParameter(formatter_->number(text));
        return Parameter::doubleParameter(parseFloating<double>(text));
    }
    return parameter_;
}

SingleParameterPanelView::SingleParameterPanelView(std::shared_ptr<SingleParameterPanelViewModel> model,
                                                   Binding<bool> isPresented, Action action, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), isPresented_(std::move(isPresented)), action_(std::move(action)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 6, 6, 6);
    setFixedHeight(100);
    const auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        return line;
    };
    // Together with the stretch at the end, this centres the content within the fixed height.
    stack->addStretch();
    stack->addWidget(divider());
    auto* row = new QHBoxLayout();
    if (model_->parameterName()) row->addWidget(new QLabel(*model_->parameterName(), this));
    field_ = new QLineEdit(model_->text, this);
    row->addWidget(field_, 1);
    if (model_->unitName()) row->addWidget(new QLabel(*model_->unitName(), this));
    stack->addLayout(row);
    stack->addWidget(divider());
    auto* buttons = new QHBoxLayout();
    auto* ok = new PrimaryButton("OK", okButtonStyle(), this);
    auto* cancel = new PrimaryButton("Cancel", cancelButtonStyle(), this);
    ok_ = ok;
    cancel_ = cancel;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    stack->addLayout(buttons);
    stack->addStretch();

    // textEdited reports the user's edits only. Code that calls setText() on the field must also
    // set the model's text, because OK parses the model and not the field.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->text = text; });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The flag is written before the text is parsed and the action runs, so the prompt is
        // already dismissed when the result arrives. The view must survive this write, since
        // model_ and action_ are used after it.
        isPresented_.set(false);
        const auto result = model_->parse(model_->text);
        if (action_) action_(result);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        isPresented_.set(false);
        // No parameter at all marks a cancel; an unreadable entry would still carry its kind.
        if (action_) action_(std::nullopt);
    });
}

SingleParameterDialog::SingleParameterDialog(Binding<bool> isPresented, Parameter parameter,
                                             std::optional<QString> name, std::optional<QString> unit,
                                             std::optional<Support::NumberFormatter> formatter, Callbacks callbacks,
                                             QWidget* parent)
    : QDialog(parent), callbacks_(std::move(callbacks)) {
    setWindowModality(Qt::WindowModal);
    auto model = std::make_shared<SingleParameterPanelViewModel>(std::move(parameter), std::move(name),
                                                                 std::move(unit), std::move(formatter));
    // Becomes null when the dialog is destroyed, so a copy of the binding that outlives it can
    // still write the caller's flag without touching the dialog.
    QPointer<SingleParameterDialog> self(this);
    // Reads go straight to the caller's flag; writes go there first and then close the dialog if
    // the value is false.
    Binding<bool> closing(
        [isPresented] { return isPresented.get(); },
        [isPresented, self](const bool& shown) {
            isPresented.set(shown);
            if (!shown && self) self->close();
        });
    // The panel is a child of the dialog, so the pointer captured by the action stays valid while
    // the buttons can be clicked.
    panel_ = new SingleParameterPanelView(model, closing, [this](const auto& result) { route(result); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
}

// Without a result each set callback is told; otherwise only the one for the result's kind. The
// factories below set just one, matching the kind they create.
void SingleParameterDialog::route(const std::optional<Parameter>& result) const {
    if (!result) {
        if (callbacks_.onDismissInt) callbacks_.onDismissInt(std::nullopt);
        if (callbacks_.onDismissFloat) callbacks_.onDismissFloat(std::nullopt);
        if (callbacks_.onDismissDouble) callbacks_.onDismissDouble(std::nullopt);
        if (callbacks_.onDismissString) callbacks_.onDismissString(std::nullopt);
        return;
    }
    switch (result->kind()) {
    // Unreadable text arrives as no value, so a numeric callback cannot tell it from Cancel.
    case Kind::intParameter: if (callbacks_.onDismissInt) callbacks_.onDismissInt(result->intValue()); break;
    case Kind::floatParameter: if (callbacks_.onDismissFloat) callbacks_.onDismissFloat(result->floatValue()); break;
    case Kind::doubleParameter: if (callbacks_.onDismissDouble) callbacks_.onDismissDouble(result->doubleValue()); break;
    case Kind::stringParameter: if (callbacks_.onDismissString) callbacks_.onDismissString(result->stringValue()); break;
    }
}

SingleParameterDialog* SingleParameterDialog::forInt(Binding<bool> isPresented, std::optional<int64_t> value,
                                                     std::optional<QString> name, std::optional<QString> unit,
                                                     std::optional<Support::NumberFormatter> formatter,
                                                     Dismiss<int64_t> onDismiss, QWidget* parent) {
    // The callbacks are filled by position in the order integer, float, double, text. Reordering
    // the fields of Callbacks means changing all four factories.
    return new SingleParameterDialog(std::move(isPresented), Parameter::intParameter(value), std::move(name),
                                     std::move(unit), std::move(formatter), {std::move(onDismiss), {}, {}, {}}, parent);
}

SingleParameterDialog* SingleParameterDialog::forFloat(Binding<bool> isPresented, std::optional<float> value,
                                                       std::optional<QString> name, std::optional<QString> unit,
                                                       std::optional<Support::NumberFormatter> formatter,
                                                       Dismiss<float> onDismiss, QWidget* parent) {
    // The kind and the second callback slot must agree, or route() would find no callback to call
    // on OK.
    return new SingleParameterDialog(std::move(isPresented), Parameter::floatParameter(value), std::move(name),
                                     std::move(unit), std::move(formatter), {{}, std::move(onDismiss), {}, {}}, parent);
}

SingleParameterDialog* SingleParameterDialog::forDouble(Binding<bool> isPresented, std::optional<double> value,
                                                        std::optional<QString> name, std::optional<QString> unit,
                                                        std::optional<Support::NumberFormatter> formatter,
                                                        Dismiss<double> onDismiss, QWidget* parent) {
    // The value keeps double precision throughout, without the float range check.
    return new SingleParameterDialog(std::move(isPresented), Parameter::doubleParameter(value), std::move(name),
                                     std::move(unit), std::move(formatter), {{}, {}, std::move(onDismiss), {}}, parent);
}

// OK passes on even an empty text, so here a callback without a value means Cancel.
SingleParameterDialog* SingleParameterDialog::forString(Binding<bool> isPresented, std::optional<QString> value,
                                                        std::optional<QString> name, std::optional<QString> unit,
                                                        std::optional<Support::NumberFormatter> formatter,
                                                        Dismiss<QString> onDismiss, QWidget* parent) {
    return new SingleParameterDialog(std::move(isPresented), Parameter::stringParameter(value), std::move(name),
                                     std::move(unit), std::move(formatter), {{}, {}, {}, std::move(onDismiss)}, parent);
}

} // namespace ViewKit
