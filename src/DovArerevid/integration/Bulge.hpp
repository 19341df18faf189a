#pragma once
// The broad hump of ions after the narrow lines of a spectrum: its window
// (seconds after the shift), its integral, the fraction of the ions it
// carries against the lines before it, and an optional model fit of its
// shape with the time of the model's peak. The spectrum event object keeps
// one per spectrum, codes it with the spectrum and copies it with it. Every
// field is boxed: each single read or write is atomic, an operation is not.
//
// Keyed form: "startTime", "endTime", "peakTime", "integral", "ionFraction"
// (numbers), "bulgeFit" (its raw integer), "isFitted", "fitParameters"; all
// written, all required.

#include <memory>
#include <optional>
#include <vector>

#include "DovArerevid/integration/BulgeFit.hpp"
#include "DovArerevid/lines/FieldBox.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "Support/core/coding/Coding.hpp"

namespace DovArerevid {

class Bulge {
  public:
    struct Fields {
        double startTime = 0;
        double endTime = 0;
        double peakTime = 0;
        double integral = 0;
        double ionFraction = 0;
        BulgeFit bulgeFit = BulgeFit::slowDecay;
        bool isFitted = false;
        std::vector<double> fitParameters;
    };

    Bulge() = default;
    // A bulge of this window with its integral and ion fraction computed.
    Bulge(const MassSpectrum* spectrum, double startTime, double endTime, NumericalMethods::NoiseFilter filter,
          int filterDepth);
    Bulge(const Bulge&) = delete;
    Bulge& operator=(const Bulge&) = delete;

#define DOVARE_BULGE_FIELD(Type, name, Setter)                                                                         \
    Type name() const { return box_.get<&Fields::name>(); }                                                            \
    void Setter(Type value) { box_.set<&Fields::name>(std::move(value)); }
    DOVARE_BULGE_FIELD(double, startTime, setStartTime)
    DOVARE_BULGE_FIELD(double, endTime, setEndTime)
    DOVARE_BULGE_FIELD(double, peakTime, setPeakTime)
    DOVARE_BULGE_FIELD(double, integral, setIntegral)
    DOVARE_BULGE_FIELD(double, ionFraction, setIonFraction)
    DOVARE_BULGE_FIELD(BulgeFit, bulgeFit, setBulgeFit)
    DOVARE_BULGE_FIELD(bool, isFitted, setIsFitted)
    DOVARE_BULGE_FIELD(std::vector<double>, fitParameters, setFitParameters)
#undef DOVARE_BULGE_FIELD

    // Sets integral and ionFraction from the background-free, filtered
    // samples clipped at minus the noise spread. The fraction is
    // integral / (integral + lines integral); 0 (logged) when the lines
    // integral is not positive, 0 when the bulge integral is not.
    void computeIntegral(const MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth);
    // Fits bulgeFit to the window thinned to numberOfPoints (more than 9
    // samples needed); sets isFitted, fitParameters and peakTime.
    void fit(const MassSpectrum* spectrum, long numberOfPoints);
    // The fitted model at the times; none when not fitted, gauss, or no times.
    std::optional<std::vector<double>> evaluate(const std::vector<double>& times) const;
    // p0·(1 − exp(−(t − p3)/p1))·exp(−(t − p3)/p2), 0 before p3; empty for fewer than 4 parameters.
    static std::vector<double> slowDecayModel(const std::vector<double>& times, const std::vector<double>& parameters);

    // Takes over every field of the other bulge.
    void update(const Bulge& other);
    std::shared_ptr<Bulge> copy() const;

    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Bulge> decode(const Support::Decoder& decoder);

  private:
    FieldBox<Fields> box_;
};

} // namespace DovArerevid

template <> struct Support::Coding<std::shared_ptr<DovArerevid::Bulge>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DovArerevid::Bulge>& bulge) {
        if (bulge)
            bulge->encode(encoder);
        else
            encoder.encodeNil();
    }
    static std::shared_ptr<DovArerevid::Bulge> decode(const Decoder& decoder) {
        return DovArerevid::Bulge::decode(decoder);
    }
};
