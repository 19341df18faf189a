// The parameter vocabulary of the line-shape models: names, symbols,
// formatters, start values and bounds, and the texts of a parameter vector.
#include <random>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/ShapeInfo.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

using Kind = LineShapeModel::Kind;
// How a value is shown, while the value itself is kept in base units: a width of 1e-8 s appears as
// 10 ns.
enum class Display { ns, mV, MHz, plain };
// Where a parameter's start value and limits come from: the caller's time of flight and bounds,
// the caller's amplitude, or the table row. fixedValue also marks the shape parameters; it does
// not mean that the fit holds the parameter constant, which is what the fixed flag is for.
enum class Start { position, amplitude, fixedValue };

// One row of a model's table. value, lower and upper are read only for rows with
// Start::fixedValue. The lower limit is active for each parameter, and bothLimited switches on the
// upper one as well. symbol labels the parameter infos, while formulaSymbol is used in
// descriptions and in the fit log.
struct Parameter {
    std::string_view name, symbol, formulaSymbol;
    Display display;
    Start start;
    double value, lower, upper;
    bool bothLimited, fixed;
};

constexpr double ns = 1e-9;
// The three zeros are not read, since the start value and limits are worked out from the measured
// amplitude.
constexpr Parameter amplitude{"Peak Amplitude", "Peak", "y", Display::mV, Start::amplitude, 0, 0, 0, false, false};
// Starts at 10 ns. The upper limit of 500 ns is passed on but not active, as bothLimited is false.
constexpr Parameter width{"Width", "σ", "σ", Display::ns, Start::fixedValue, 1e-8, 0, 5e-7, false, false};

// Both limits are active, so the fit cannot move the line out of the bounds the caller gives.
constexpr Parameter position(std::string_view name, std::string_view symbol, std::string_view formula) {
    return {name, symbol, formula, Display::ns, Start::position, 0, 0, 0, true, false};
}
// The lower limit of 1 ns keeps a decay from shrinking to 0 during the fit; the upper limit of 500
// ns is passed on but not active.
constexpr Parameter decay(std::string_view name, std::string_view symbol, double start) {
    return {name, symbol, symbol, Display::ns, Start::fixedValue, start, ns, 5e-7, false, false};
}
// Held between 0 and 1 on both sides. Nothing here ties several weights together, so their sum may
// leave 1 during a fit.
constexpr Parameter weight(std::string_view name, std::string_view symbol, double start) {
    return {name, symbol, symbol, Display::plain, Start::fixedValue, start, 0, 1, true, false};
}

// The row order is the layout of a parameter block. The evaluation code reads blocks by plain
// index, so inserting or moving a row means changing the matching indices there. A kind without
// rows gets the empty table, and the references stay valid because the tables are static.
const std::vector<Parameter>& table(Kind kind) {
    static const std::vector<Parameter> empty;
    static const auto tof = position("Time of Flight", "TOF", "TOF");
    static const auto tofT = position("Time of Flight", "TOF", "t");
    static const auto mean = position("Time @ Mean", "μ", "μ");
    static const std::vector<Parameter> gs{tof, width, amplitude};
    // The oscillation starts at 15.625 MHz and is the one fixed parameter in these tables; the
    // damping is fitted between 10 and 100 ns.
    static const std::vector<Parameter> gsRinging{
        tof, width, amplitude,
        {"Oscillation", "f", "f", Display::MHz, Start::fixedValue, 15'625'000, 1.5e7, 1.6e7, true, true},
        {"Damping", "τ", "τ", Display::ns, Start::fixedValue, 5e-8, 1e-8, 1e-7, true, false}};
    static const std::vector<Parameter> fs{
        tofT, width, {"Factor", "α", "α", Display::plain, Start::fixedValue, 0.1, 0, 10, false, false}, amplitude};
    static const std::vector<Parameter> poisson{
        tofT,
        {"Offset", "μ", "μ", Display::ns, Start::fixedValue, 2e-8, 0, 1e-7, false, false},
        {"Factor", "a", "a", Display::plain, Start::fixedValue, 2.0, 1, 10, false, false},
        amplitude};
    static const std::vector<Parameter> lte{
        tofT, {"Mach Number", "M", "M", Display::plain, Start::fixedValue, 100, 100, 1000, true, false}, amplitude};
    static const std::vector<Parameter> emg{mean, width, decay("Decay", "τ₊", 1e-9), amplitude};
    static const std::vector<Parameter> nsemg{mean, width, decay("Decay", "τ₋", 1e-9), amplitude};
    static const std::vector<Parameter> emg2{mean, width, decay("Decay1", "τ₁", 1e-9), decay("Decay2", "τ₂", 1e-9),
                                             weight("Weight", "η", 0.7), amplitude};
    static const std::vector<Parameter> emg3{mean, width, decay("Decay1", "τ₁", 1e-9), decay("Decay2", "τ₂", 1e-8),
                                             decay("Decay3", "τ₃", 2e-8), weight("Weight1", "η₁", 0.4),
                                             weight("Weight2", "η₂", 0.3), weight("Weight3", "η₃", 0.3), amplitude};
    static const std::vector<Parameter> hemg11{mean, width, decay("Decay+", "τ₊", 1e-8), decay("Decay-", "τ₋", 1e-8),
                                               weight("Mixing Weight", "Θ", 0.3), amplitude};
    static const std::vector<Parameter> hemg22{mean, width, decay("Decay+1", "τ₊₁", 1e-8), decay("Decay+2", "τ₊₂", 5e-8),
                                               weight("Weight+", "η₊", 0.7), decay("Decay-1", "τ₋₁", 1e-8),
                                               decay("Decay-2", "τ₋₂", 5e-8), weight("Weight-", "η₋", 0.7),
                                               weight("Mixing Weight", "Θ", 0.3), amplitude};
    // Sixteen rows: checkFit relies on this count and on the two weight groups starting at rows 5
    // and 11. The start weights of each group add up to 1.
    static const std::vector<Parameter> hemg33{
        mean, width, decay("Decay+1", "τ₊₁", 1e-8), decay("Decay+2", "τ₊₂", 2e-8), decay("Decay+3", "τ₊₃", 5e-8),
        weight("Weight+1", "η₊₁", 0.4), weight("Weight+2", "η₊₂", 0.3), weight("Weight+3", "η₊₃", 0.3),
        decay("Decay-1", "τ₋₁", 1e-8), decay("Decay-2", "τ₋₂", 2e-8), decay("Decay-3", "τ₋₃", 5e-8),
        weight("Weight-1", "η₋₁", 0.4), weight("Weight-2", "η₋₂", 0.3), weight("Weight-3", "η₋₃", 0.3),
        weight("Mixing Weight", "Θ", 0.3), amplitude};
    switch (kind) {
    case Kind::gs: return gs;
    case Kind::gsRinging: return gsRinging;
    case Kind::fs: return fs;
    case Kind::poisson: return poisson;
    case Kind::lte: return lte;
    case Kind::emg: return emg;
    case Kind::nsemg: return nsemg;
    case Kind::emg2: return emg2;
    case Kind::emg3: return emg3;
    case Kind::hemg11: return hemg11;
    case Kind::hemg22: return hemg22;
    case Kind::hemg33: return hemg33;
    default: return empty;
    }
}

// The multiplier turns the base unit into the shown one: 1.2e-8 with 1e9 and " ns" reads 12 ns. No
// decimals are shown unless a caller changes a copy.
std::shared_ptr<const Support::NumberFormatter> unitFormatter(double multiplier, const char* suffix) {
    auto formatter = std::make_shared<Support::NumberFormatter>();
    formatter->setMultiplier(multiplier);
    formatter->setSuffix(suffix);
    formatter->setMaximumFractionDigits(0);
    return formatter;
}

// The pointer to member picks which text of the row is collected, so the three name lists share
// one loop and keep the table's order.
template <typename Field>
std::vector<std::string> column(Kind kind, Field field) {
    std::vector<std::string> values;
    for (const auto& p : table(kind)) values.emplace_back(p.*field);
    return values;
}

std::string formatted(const std::shared_ptr<const Support::NumberFormatter>& formatter, double value) {
    return formatter->string(value).value_or("??");
}

} // namespace

std::vector<std::string> LineShapeModel::parameterNames() const { return column(kind_, &Parameter::name); }
std::vector<std::string> LineShapeModel::parameterSymbols() const { return column(kind_, &Parameter::symbol); }
std::vector<std::string> LineShapeModel::parameterFormulaSymbols() const {
    return column(kind_, &Parameter::formulaSymbol);
}

// The indices of what remains without position and amplitude: for emg, with mean, width, decay and
// amplitude, these are 1 and 2.
std::vector<int64_t> LineShapeModel::shapeParameterIndices() const {
    std::vector<int64_t> indices;
    const auto& rows = table(kind_);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].start == Start::fixedValue) indices.push_back(int64_t(i));
    return indices;
}

// One formatter per table row, in row order. Rows with the same unit share one object, so a caller
// wanting other digits must copy it first, as logFit does.
std::vector<std::shared_ptr<const Support::NumberFormatter>> LineShapeModel::parameterFormatters() const {
    const auto nanoseconds = unitFormatter(1e9, " ns");
    const auto millivolts = unitFormatter(1000, " mV");
    const auto megahertz = unitFormatter(1e-6, " MHz");
    auto plain = std::make_shared<Support::NumberFormatter>();
    plain->setMinimumIntegerDigits(1);
    plain->setMaximumFractionDigits(3);
    std::vector<std::shared_ptr<const Support::NumberFormatter>> formatters;
    for (const auto& p : table(kind_)) {
        switch (p.display) {
        case Display::ns: formatters.push_back(nanoseconds); break;
        case Display::mV: formatters.push_back(millivolts); break;
        case Display::MHz: formatters.push_back(megahertz); break;
        case Display::plain: formatters.push_back(plain); break;
        }
    }
    return formatters;
}

bool LineShapeModel::isLTE() const { return kind_ == Kind::lte; }

bool LineShapeModel::isExponentiallyModified() const {
    switch (kind_) {
    case Kind::emg: case Kind::emg2: case Kind::emg3: case Kind::nsemg: case Kind::hemg11: case Kind::hemg22:
    case Kind::hemg33:
        return true;
    default:
        return false;
    }
}

LineShapeModel LineShapeModel::random() {
    // Each thread has its own generator, seeded once, so calls from several threads need no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // Index 0 is left out of the draw. The distribution needs its lower bound not above the upper,
    // so there must be at least two built-in models.
    std::uniform_int_distribution<int64_t> pick(1, int64_t(builtInModels().size()) - 1);
    return fromIndex(pick(generator)).value_or(LineShapeModel(Kind::gs));
}

std::optional<LineShapeModel::ParameterInfos> LineShapeModel::getParameterInfo(
    std::optional<double> timeOfFlight, const std::optional<std::vector<double>>& bounds,
    std::optional<double> amplitudeValue) const {
    // A user model gets an empty list even when the inputs are missing, whereas a built-in model
    // answers missing inputs with no list at all.
    if (kind_ == Kind::user) return ParameterInfos{};
    return getParameterInfoForInternalModels(timeOfFlight, bounds, amplitudeValue);
}

// Builds fresh infos for one line, in the order of the table. All three inputs are needed, even
// for a model whose rows would not use them; a user model throws because it has no rows here.
std::optional<LineShapeModel::ParameterInfos> LineShapeModel::getParameterInfoForInternalModels(
    std::optional<double> timeOfFlight, const std::optional<std::vector<double>>& bounds,
    std::optional<double> amplitudeValue) const {
    if (kind_ == Kind::user)
        throw LineShapeModelError::inproperProfileFitParameters(
            "getParameterInfoForInternalModels must only be called for internal models");
    if (!timeOfFlight || !bounds || !amplitudeValue) return std::nullopt;
    ParameterInfos infos;
    for (const auto& p : table(kind_)) {
        NumericalMethods::ParameterInfo::Arguments a;
        a.fixed = p.fixed;
        // The lower limit is switched on for each parameter, the upper one only where the row asks
        // for both.
        a.limited = {true, p.bothLimited};
        switch (p.start) {
        case Start::position:
            a.value = *timeOfFlight;
            // A bound that is not supplied counts as 0.
            a.limits = {bounds->size() > 0 ? (*bounds)[0] : 0.0, bounds->size() > 1 ? (*bounds)[1] : 0.0};
            break;
        case Start::amplitude:
            a.value = *amplitudeValue;
            // A start of 0.02 gives the limits 0 and 0.2. The absolute value keeps the upper limit
            // from falling below 0 for a negative amplitude; it is stored but not active, as the
            // row limits only the lower side.
            a.limits = {0, std::fabs(10 * *amplitudeValue)};
            break;
        case Start::fixedValue:
            a.value = p.value;
            a.limits = {p.lower, p.upper};
            break;
        }
        infos.push_back(ShapeInfo::make(a));
    }
    return infos;
}

// Takes exactly one block, so the parameters of a fit with several lines give no text. The result
// starts with the model's abbreviation and a colon, followed by one "symbol = value" entry per
// parameter.
std::optional<std::string> LineShapeModel::parameterDescription(const std::optional<std::vector<double>>& parameters) const {
    if (!parameters || int64_t(parameters->size()) != parameterCount()) return std::nullopt;
    const auto symbols = parameterFormulaSymbols();
    const auto formatters = parameterFormatters();
    std::string text = std::string(abbreviation()) + ":";
    for (size_t i = 0; i < parameters->size(); ++i)
        text += " " + symbols[i] + " = " + formatted(formatters[i], (*parameters)[i]);
    return text;
}

std::optional<std::string> LineShapeModel::shapeParameterDescription(
    const std::optional<std::vector<double>>& parameters) const {
    // The full block is required although position and amplitude are left out of the text, because
    // the shape indices count from the block's start.
    if (!parameters || int64_t(parameters->size()) != parameterCount()) return std::nullopt;
    const auto symbols = parameterFormulaSymbols();
    const auto formatters = parameterFormatters();
    std::string text;
    for (const int64_t i : shapeParameterIndices()) {
        if (!text.empty()) text += "  ";
        text += symbols[size_t(i)] + " = " + formatted(formatters[size_t(i)], (*parameters)[size_t(i)]);
    }
    return text;
}

void LineShapeModel::setTimeOfFlight(double time, const ParameterInfos& infos) const {
    if (kind_ == Kind::none || infos.empty()) return;
    const auto& info = infos[size_t(tofIndex())];
    // An equal value is not written again, so setValue runs only for a real change. The list must
    // reach as far as tofIndex.
    if (info->value() != time) info->setValue(time);
}

void LineShapeModel::setAmplitude(double value, const ParameterInfos& infos) const {
    if (kind_ == Kind::none) return;
    const size_t index = size_t(amplitudeIndex());
    // A list too short to hold the amplitude is left alone without an error.
    if (index >= infos.size()) return;
    if (infos[index]->value() != value) infos[index]->setValue(value);
}

// Gives each info the symbol and formatter of its table row. An absent or empty list is accepted
// silently; a list that does not fit the model is logged and left without any label.
void LineShapeModel::applyParameterLabels(const std::optional<ParameterInfos>& infos) const {
    if (!infos || infos->empty()) return;
    static const auto log = Support::namedLogger<"Chemistry">();
    if (kind_ == Kind::none) {
        log->error("In case of the <none> model, parametersInfo should be empty");
        return;
    }
    // Must match one block exactly, because symbols and formatters are indexed by the position in
    // the list; infos for several lines are refused.
    if (int64_t(infos->size()) != parameterCount()) {
        log->error("Dimension of parametersInfo array is incorrect! Have {} need: {}", infos->size(), parameterCount());
        return;
    }
    const auto symbols = parameterSymbols();
    const auto formatters = parameterFormatters();
    for (size_t i = 0; i < infos->size(); ++i) {
        (*infos)[i]->setName(symbols[i]);
        (*infos)[i]->setFormatter(formatters[i]);
    }
}

// Replaces the limits only when the value is not strictly between the present ones; a value lying
// exactly on a limit counts as outside. A value inside keeps its old limits, and the new ones are
// ignored.
void LineShapeModel::updateLimits(NumericalMethods::ParameterInfo& info, std::array<double, 2> limits) {
    const double value = info.value();
    const auto current = info.limits();
    if (current[0] < value && value < current[1]) return;
    info.setLimits(limits);
    const auto active = info.limited();
    // Only active limits can move the value, and it then goes to the middle of the new range. With
    // both limits active and new limits 2 and 10, a value of 12 becomes 6 and a value of 5 stays;
    // if only the lower limit is active, 12 stays too.
    if ((active[0] && value < limits[0]) || (!(active[0] && value < limits[0]) && active[1] && value > limits[1]))
        info.setValue((limits[0] + limits[1]) / 2);
}

} // namespace Chemistry
