#include "DovArerevid/integration/Bulge.hpp"

#include <algorithm>
#include <cmath>

#include "DovArerevid/integration/MassSpectrum+Integration.hpp"
#include "NumericalMethods/fitting/ConvenienceFits.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"
#include "NumericalMethods/signal/SimplifyPolyline.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> log() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.Bulge">();
    return shared;
}

std::shared_ptr<NumericalMethods::ParameterInfo> parameter(double value, bool fixed) {
    NumericalMethods::ParameterInfo::Arguments arguments;
    arguments.value = value;
    arguments.fixed = fixed;
    return NumericalMethods::ParameterInfo::make(arguments);
}

} // namespace

Bulge::Bulge(const MassSpectrum* spectrum, double startTime, double endTime, NumericalMethods::NoiseFilter filter,
             int filterDepth) {
    setStartTime(startTime);
    setEndTime(endTime);
    computeIntegral(spectrum, filter, filterDepth);
}

void Bulge::computeIntegral(const MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth) {
    setIntegral(0);
    if (!spectrum) return;
    const double shift = spectrum->shiftParameter();
    const double start = startTime();
    auto bulge = spectrum->waveformSamples(std::vector<double>{shift + start, shift + endTime()});
    auto lines = spectrum->waveformSamples(std::vector<double>{shift, shift + start});
    if (!bulge || !lines || bulge->amplitudes.size() < 2) return;
    try {
        if (const auto background = spectrum->background()) {
            background->subtract(bulge->amplitudes, bulge->times);
            background->subtract(lines->amplitudes, lines->times);
        }
    } catch (const std::exception& error) {
        log()->error("{}", error.what());
        return;
    }
    Integration::filter(bulge->amplitudes, filter, filterDepth);
    Integration::filter(lines->amplitudes, filter, filterDepth);
    std::optional<float> sigma;
    try {
        sigma = Integration::noiseSpread(*spectrum, filter, filterDepth, 1);
    } catch (const std::exception&) {
        return;
    }
    if (!sigma) return;
    clipAmplitudes(bulge->amplitudes, -*sigma, 1.0e30f);
    clipAmplitudes(lines->amplitudes, -*sigma, 1.0e30f);

    double bulgeIntegral;
    double linesIntegral;
    // With one sampling interval the share is taken of the single-precision sums.
    float bulgeSum = 0;
    float linesSum = 0;
    const bool oneInterval = spectrum->dtValues().size() == 1;
    if (oneInterval) {
        const double dt = spectrum->dt();
        bulgeSum = Integration::sum(bulge->amplitudes);
        linesSum = Integration::sum(lines->amplitudes);
        bulgeIntegral = dt * static_cast<double>(bulgeSum);
        linesIntegral = dt * static_cast<double>(linesSum);
    } else {
        bulgeIntegral = Integration::stepIntegral(bulge->times, bulge->amplitudes);
        linesIntegral = Integration::stepIntegral(lines->times, lines->amplitudes);
    }
    setIntegral(bulgeIntegral);
    // With any sampling a share: never negative, infinite or above 1.
    if (!(linesIntegral > 0)) {
        setIonFraction(0);
        log()->error("integral until startTime < 0: {:f}", linesIntegral);
        return;
    }
    double fraction = 0;
    if (bulgeIntegral > 0) {
        fraction = oneInterval ? static_cast<double>(bulgeSum / (bulgeSum + linesSum))
                               : bulgeIntegral / (bulgeIntegral + linesIntegral);
    }
    setIonFraction(fraction);
    log()->info("bulge integral: {:f} lines integral: {:f} ratio: {:f}", bulgeIntegral, linesIntegral, fraction);
}

void Bulge::fit(const MassSpectrum* spectrum, long numberOfPoints) {
    log()->info("Fit");
    setIsFitted(false);
    setFitParameters({});
    if (!spectrum) return;
    const double shift = spectrum->shiftParameter();
    const double start = startTime();
    const double end = endTime();
    auto samples = spectrum->waveformSamples(std::vector<double>{shift + start, shift + end});
    if (!samples || samples->amplitudes.size() <= 9 || samples->times.size() != samples->amplitudes.size()) return;
    try {
        if (const auto background = spectrum->background()) background->subtract(samples->amplitudes, samples->times);
    } catch (const std::exception& error) {
        log()->error("{}", error.what());
        return;
    }
    const auto [lowest, highest] = std::minmax_element(samples->amplitudes.begin(), samples->amplitudes.end());
    const double aMin = *lowest;
    const double aMax = *highest;
    NumericalMethods::SimplifyPolyline::Curve thinned;
    try {
        NumericalMethods::SimplifyPolyline polyline(static_cast<long>(samples->amplitudes.size()), numberOfPoints,
                                                    end - start, end - start, static_cast<float>(aMax - aMin));
        thinned = polyline.simplify(samples->times, samples->amplitudes,
                                    NumericalMethods::SimplifyPolylineMethod::maxInWindow);
    } catch (const std::exception& error) {
        log()->error("{}", error.what());
        return;
    }
    const auto& x = thinned.first;
    const std::vector<double> y(thinned.second.begin(), thinned.second.end());
    // One error per thinned point.
    const std::vector<double> errors(y.size(), spectrum->rmsNoise());

    switch (bulgeFit()) {
    case BulgeFit::gauss:
        return;
    case BulgeFit::slowDecay: {
        const NumericalMethods::MPFit::ParameterList parameters{
            parameter(aMax, false), parameter((end - start) / 3, false), parameter((end - start) / 2, false),
            parameter(start, true)};
        try {
            NumericalMethods::MPFit fitter(
                [](const std::vector<double>& t, const std::vector<double>& p,
                   const std::optional<std::vector<double>>&) { return slowDecayModel(t, p); });
            const auto result = fitter.fitData(x, y, errors, std::nullopt, parameters, std::nullopt, false, 100,
                                               fitter.ftolerance, fitter.xtolerance, fitter.gtolerance);
            const auto& p = result.parameters;
            setFitParameters(p);
            setPeakTime(p[3] + p[1] * std::log((p[1] + p[2]) / p[1]));
            setIsFitted(true);
            log()->info("fit to slow decay: trise {:f} tdecay: {:f} tpeak: {:f}", p[1] * 1e6, p[2] * 1e6, peakTime());
        } catch (const std::exception& error) {
            setIsFitted(false);
            log()->error("Fit to slow decay failed - {}", error.what());
        }
        return;
    }
    case BulgeFit::logNormal: {
        try {
            // The model's location and width are those of ln t: start them at
            // the log of the window's centre and half its log-span.
            const auto result = NumericalMethods::logNormalFit(
                x, y, errors, {aMax, std::log((end + start) * 0.5), 0.5 * std::log(end / start)}, false);
            const auto& p = result.parameters;
            setFitParameters(p);
            setPeakTime(std::exp(p[1] - p[2] * p[2]));
            setIsFitted(true);
            log()->info("fit to log normal: tpeak: {:f}", peakTime());
        } catch (const std::exception& error) {
            setIsFitted(false);
            log()->error("LogNormal fit failed - {}", error.what());
        }
        return;
    }
    }
}

std::vector<double> Bulge::slowDecayModel(const std::vector<double>& times, const std::vector<double>& p) {
    if (p.size() < 4) return {};
    std::vector<double> values(times.size(), 0.0);
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double u = times[i] - p[3];
        if (times[i] < p[3]) continue;
        values[i] = p[0] * (1 - std::exp(-u / p[1])) * std::exp(-u / p[2]);
    }
    return values;
}

std::optional<std::vector<double>> Bulge::evaluate(const std::vector<double>& times) const {
    const auto fields = box_.snapshot();
    if (times.empty() || !fields.isFitted) return std::nullopt;
    switch (fields.bulgeFit) {
    case BulgeFit::gauss:
        return std::nullopt;
    case BulgeFit::slowDecay:
        return slowDecayModel(times, fields.fitParameters);
    case BulgeFit::logNormal:
        if (fields.fitParameters.size() < 3) return std::nullopt;
        return NumericalMethods::logNormalModel(times, fields.fitParameters);
    }
    return std::nullopt;
}

void Bulge::update(const Bulge& other) {
    if (&other == this) return;
    box_.replace(other.box_.snapshot());
}

std::shared_ptr<Bulge> Bulge::copy() const {
    auto bulge = std::make_shared<Bulge>();
    bulge->update(*this);
    return bulge;
}

void Bulge::encode(Support::Encoder& encoder) const {
    const auto f = box_.snapshot();
    auto c = encoder.keyedContainer();
    c.encode("startTime", f.startTime);
    c.encode("endTime", f.endTime);
    c.encode("peakTime", f.peakTime);
    c.encode("integral", f.integral);
    c.encode("ionFraction", f.ionFraction);
    c.encode("bulgeFit", Support::rawValue(f.bulgeFit));
    c.encode("isFitted", f.isFitted);
    c.encode("fitParameters", f.fitParameters);
}

std::shared_ptr<Bulge> Bulge::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Fields f;
    c.decode("startTime", f.startTime);
    c.decode("endTime", f.endTime);
    c.decode("peakTime", f.peakTime);
    c.decode("integral", f.integral);
    c.decode("ionFraction", f.ionFraction);
    int64_t raw = 0;
    c.decode("bulgeFit", raw);
    const auto fit = Support::fromRaw<BulgeFit>(raw);
    if (!fit) decoder.throwDataCorrupted("Cannot initialize BulgeFit from invalid Int value " + std::to_string(raw));
    f.bulgeFit = *fit;
    c.decode("isFitted", f.isFitted);
    c.decode("fitParameters", f.fitParameters);
    auto bulge = std::make_shared<Bulge>();
    bulge->box_.replace(std::move(f));
    return bulge;
}

} // namespace DovArerevid
