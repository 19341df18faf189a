#pragma once
// One configured geometry quantity of an instrument definition: the observable
// (distance, speed, orbital element, pointing angle, sensitive area), the
// bodies it concerns, and how its value is scaled and printed. Stored in keyed
// coding, as JSON text and as a property-list dictionary; evaluated at an
// ephemeris time or an event time.

#include <cstdint>
#include <optional>
#include <string>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/UUID.hpp"
#include "spice/SpiceFrame.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {

class EventTime;
class SensitiveAreaTable;

class SpiceItem {
public:
    enum class Observable : int {
        none = 0,
        distance = 1,
        angle = 2,
        impactSpeed = 3,
        scSpeed = 14,
        positionLongitude = 4,
        positionLatitude = 5,
        semiMajorAxis = 6,
        excentricity = 7,
        inclination = 8,
        altitude = 9,
        sensitiveArea = 10,
        incidenceAngle = 11,
        heightAboveSymmetryPlane = 12,
    };
    static const std::vector<Observable>& allObservables();
    static std::optional<Observable> observableFromRawValue(long long raw);
    static Observable observableFromLegacyName(const std::optional<std::string>& name);
    static const std::string& displayName(Observable o);
    static Observable randomObservable();

    SpiceItem();  // the default item, with the next identifier
    SpiceItem(std::optional<Support::UUID> uuid, std::int64_t id, std::string name, std::string symbol, Observable observable,
              SpiceObject target, SpiceObject observer, SpiceObject origin, SpiceObject primary, SpiceFrame frame, double unit,
              std::string unitName, std::string valueFormat, bool scPosition, bool impactSpeed);
    static std::optional<SpiceItem> fromJson(const std::optional<std::string>& json);
    static SpiceItem fromDictionary(const Support::CodingValue::Dictionary& dictionary);

    Support::UUID uuid;
    std::int64_t id = 0;
    std::string name;
    std::string symbol;
    Observable observable = Observable::none;
    SpiceObject target = SpiceObject::unknown;
    SpiceObject observer = SpiceObject::unknown;
    SpiceObject origin = SpiceObject::unknown;
    SpiceObject primary = SpiceObject::unknown;
    SpiceFrame frame = SpiceFrame::j2000;
    double unit = 60330.0;
    std::string unitName = "RS";
    std::string valueFormat = "%.1f";
    bool scPosition = false;
    bool impactSpeed = false;

    const std::string& observableName() const { return displayName(observable); }
    const std::string& description() const { return symbol; }
    bool hasFrame() const;
    bool hasTarget() const;
    bool hasObserver() const;
    std::optional<std::string> json() const;

    // The value at an ephemeris time, in the observable's fixed unit; throws
    // SpiceError. A quantity that cannot be computed is absent, never 0: the
    // observables that have no computation (none, angle, position longitude
    // and latitude), a sensitive area without a table or outside it.
    std::optional<double> value(double et, const SensitiveAreaTable* table = nullptr) const;
    std::optional<double> value(const EventTime& time, const SensitiveAreaTable* table = nullptr) const;

    static std::int64_t idCounter();
    static void setIdCounter(std::int64_t value);

    void encode(Support::Encoder& encoder) const;
    static SpiceItem decode(const Support::Decoder& decoder);

    friend bool operator==(const SpiceItem& a, const SpiceItem& b);
};

} // namespace Spice
