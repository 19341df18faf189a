#pragma once
// The slowly varying baseline under a spectrum or waveform, subtracted before
// lines are fitted: none, a flat level, a user-drawn curve of (time, amplitude)
// samples edited point by point, or a constrained-spline model (a low
// quantile of the wavelet-smoothed data fitted by a penalised spline). Held by
// std::shared_ptr by spectra, line shapes and waveform denoising; stored in
// keyed archives and as JSON. Each background guards its own properties.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "NumericalMethods/signal/WlThresholding.hpp"
#include "NumericalMethods/signal/WlWaveletType.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/core/errors/Error.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace NumericalMethods {

class Background {
public:
    enum class BackgroundModel : int64_t { none = 0, flat = 1, userAssigned = 2, constrainedSplines = 3 };

    class BackgroundError : public Support::Error {
    public:
        enum class Case { undefinedUserModel, indexOutOfBounds };
        explicit BackgroundError(Case errorCase);
        Case errorCase() const noexcept { return case_; }

    private:
        Case case_;
    };

    using Floats = std::vector<float>;

    // Flat with level 0.
    Background();
    // A user-assigned curve.
    Background(std::optional<Floats> userModelTime, std::optional<Floats> userModelAmplitude);
    // A constrained-spline model.
    Background(std::optional<Floats> tolvarModelKnots, std::optional<Floats> tolvarModelAmplitude, float tolvarTau,
               float tolvarLambda);
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    std::shared_ptr<Background> copy() const;
    void update(const Background& other);

    BackgroundModel model() const;
    void setModel(BackgroundModel model);
    std::optional<Floats> userModelTime() const;
    void setUserModelTime(std::optional<Floats> times);
    std::optional<Floats> userModelAmplitude() const;
    void setUserModelAmplitude(std::optional<Floats> amplitudes);
    float flatModel() const;
    void setFlatModel(float level);
    std::optional<Floats> tolvarModelAmplitude() const;
    void setTolvarModelAmplitude(std::optional<Floats> amplitudes);
    std::optional<Floats> tolvarModelKnots() const;
    void setTolvarModelKnots(std::optional<Floats> knots);
    float tolvarTau() const;
    void setTolvarTau(float tau);
    float tolvarLambda() const;
    void setTolvarLambda(float lambda);

    // The background at one time (seconds).
    float value(double time) const;
    // The amplitudes minus the background at their times. Throws
    // undefinedUserModel when a user curve is missing, indexOutOfBounds when
    // a user-curve subtraction has fewer times than amplitudes.
    Floats subtracted(const Floats& amplitudes, const std::vector<double>& times) const;
    void subtract(Floats& amplitudes, const std::vector<double>& times) const;

    // User-curve editing; undefinedUserModel when the arrays needed are missing.
    int64_t userModelCount() const;
    std::optional<int64_t> nearestUserModelIndex(double time) const;
    std::optional<int64_t> userModelIndex(double time) const;
    // Inserts [time, amplitude] keeping the times sorted; returns its index.
    int64_t addUserModelPoint(const std::vector<double>& point);
    void removeUserModelPoint(double nearTime);
    void replaceUserModelPoint(int64_t index, const std::vector<double>& point);

    // Smooths the data by cycle-spinning wavelet thresholding, fits the
    // constrained spline (degree 3, 40 interior knots) for penalties 10^-10 …
    // 10^0, logging each penalty's criteria at debug level, and keeps the fit of the penalty
    // with the smallest Schwarz criterion as the background of every sample,
    // with that penalty as tolvarLambda (the caller's lambda only when no
    // penalty gave a fit). tau is stored as passed; the knots are left as they were.
    void fitConstrainedSplines(const Floats& data, WlWaveletType waveletType, int waveletPar,
                               WlThresholding threshold, int level, float scale, float tau, float lambda);

    // Keyed (JSON) coding.
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Background> decode(const Support::Decoder& decoder);
    // Keyed archive (secure coding) as a binary property list, and back.
    std::vector<uint8_t> keyedArchive() const;
    static std::shared_ptr<Background> fromKeyedArchive(const std::vector<uint8_t>& archive);

private:
    struct State {
        BackgroundModel model = BackgroundModel::flat;
        std::optional<Floats> userModelTime;
        std::optional<Floats> userModelAmplitude;
        float flatModel = 0;
        std::optional<Floats> tolvarModelAmplitude;
        std::optional<Floats> tolvarModelKnots;
        float tolvarTau = 0.001f;
        float tolvarLambda = 0.9995f;
    };
    State state() const;
    void subtractFrom(const State& s, Floats& amplitudes, const std::vector<double>& times) const;

    mutable std::mutex mutex_;
    State state_;
};

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::Background::BackgroundModel> {
    using M = NumericalMethods::Background::BackgroundModel;
    static constexpr std::array<EnumEntry<M, int64_t>, 4> entries{{
        {M::none, 0, "None"},
        {M::flat, 1, "Flat"},
        {M::userAssigned, 2, "User Model"},
        {M::constrainedSplines, 3, "Splines"},
    }};
};
