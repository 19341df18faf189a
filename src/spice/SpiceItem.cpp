// Geometry quantities: observables, stored forms and evaluation.

#include "spice/SpiceItem.hpp"

#include <cmath>
#include <random>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "spice/EventTime.hpp"
#include "spice/SensitiveAreaTable.hpp"
#include "spice/Spice.hpp"

namespace Spice {
namespace {

using O = SpiceItem::Observable;

// legacy and legacy2 are the names accepted from dictionaries; a null pointer means there is none.
struct ObservableEntry {
    O value;
    const char* display;
    const char* legacy;
    const char* legacy2;
};
// The row order is the order allObservables returns, and it does not follow the raw values:
// scSpeed, 14, stands right after impactSpeed, 3. The none row must stay first, since displayName
// falls back to it.
const ObservableEntry observables[] = {
    {O::none, "None", nullptr, nullptr},
    {O::distance, "Distance", "distance", nullptr},
    {O::angle, "Angle", "angle", nullptr},
    {O::impactSpeed, "Impact Speed", "speed", "impactSpeed"},
    {O::scSpeed, "SC Speed", "scSpeed", nullptr},
    {O::positionLongitude, "Longitude", "positionLongitude", nullptr},
    {O::positionLatitude, "Latitude", "positionLatitude", nullptr},
    {O::semiMajorAxis, "Semi-Major Axis", "semiMajorAxis", nullptr},
    {O::excentricity, "Excentricity", "excentricity", nullptr},
    {O::inclination, "Inclination", "inclination", nullptr},
    {O::altitude, "Altitude", "altitude", nullptr},
    {O::sensitiveArea, "Sensitive Area", "sensitiveArea", nullptr},
    {O::incidenceAngle, "Incidence Angle", "incidenceAngle", nullptr},
    {O::heightAboveSymmetryPlane, "Height above Symmetry Plane", nullptr, nullptr},
};

// One counter for the whole process, created on first use. The default constructor and the two
// idCounter functions share it.
Support::Synchronized<std::int64_t>& counter() {
    static Support::Synchronized<std::int64_t> value(0);
    return value;
}

// Two levels of default: a missing entry, or one that is not an integer, is replaced by defaultId,
// while fallback applies only when the resulting number names no known object. Text such as "699"
// is not parsed and counts as missing.
SpiceObject objectOr(const Support::CodingValue* v, SpiceObject fallback, long long defaultId) {
    long long id = defaultId;
    if (v && v->kind() == Support::CodingValue::Kind::integer) id = v->integer();
    else if (v && v->kind() == Support::CodingValue::Kind::unsignedInteger) id = static_cast<long long>(v->unsignedInteger());
    return SpiceObject::fromRawValue(id).value_or(fallback);
}

// A value of another kind, such as a number, is treated like a missing one.
std::string textOr(const Support::CodingValue* v, const std::string& fallback) {
    return v && v->kind() == Support::CodingValue::Kind::string ? v->string() : fallback;
}

constexpr double pi = 3.141592653589793;

} // namespace

const std::vector<O>& SpiceItem::allObservables() {
    static const std::vector<O> all = [] {
        std::vector<O> v;
        for (const auto& e : observables) v.push_back(e.value);
        return v;
    }();
    return all;
}

// The raw values have a gap: 13 belongs to no observable and gives an absent result.
std::optional<O> SpiceItem::observableFromRawValue(long long raw) {
    for (const auto& e : observables)
        if (static_cast<long long>(e.value) == raw) return e.value;
    return std::nullopt;
}

// A missing or unknown name gives none, without an error. Impact speed answers to both "speed" and
// "impactSpeed". Rows without a legacy name cannot be reached this way.
O SpiceItem::observableFromLegacyName(const std::optional<std::string>& name) {
    if (!name) return O::none;
    for (const auto& e : observables)
        if ((e.legacy && *name == e.legacy) || (e.legacy2 && *name == e.legacy2)) return e.value;
    return O::none;
}

// The strings are built once in row order, so index i is valid for both the table and names, and
// the returned reference stays valid.
const std::string& SpiceItem::displayName(O o) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& e : observables) v.push_back(e.display);
        return v;
    }();
    for (std::size_t i = 0; i < std::size(observables); ++i)
        if (observables[i].value == o) return names[i];
    // Reached only for a value outside the table; it reads as "None".
    return names[0];
}

O SpiceItem::randomObservable() {
    // One generator per thread, so concurrent calls share no state and need no lock.
    static thread_local std::mt19937 engine{std::random_device{}()};
    // Both bounds are inclusive, hence the - 1. The none observable can be drawn too.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(observables) - 1);
    return observables[pick(engine)].value;
}

SpiceItem::SpiceItem() : uuid(Support::UUID()) {
    // Incrementing and reading happen under one lock, so two threads cannot draw the same number.
    // With the counter at 0 the first item gets 1.
    id = counter().withLock([](std::int64_t& c) { return ++c; });
}

// Takes the identifier as given and leaves the counter alone, so items rebuilt from storage use up
// no numbers.
SpiceItem::SpiceItem(std::optional<Support::UUID> uuid_, std::int64_t id_, std::string name_, std::string symbol_, Observable observable_,
                     SpiceObject target_, SpiceObject observer_, SpiceObject origin_, SpiceObject primary_, SpiceFrame frame_,
                     double unit_, std::string unitName_, std::string valueFormat_, bool scPosition_, bool impactSpeed_)
    : uuid(uuid_.value_or(Support::UUID())),
      id(id_),
      name(std::move(name_)),
      symbol(std::move(symbol_)),
      observable(observable_),
      target(target_),
      observer(observer_),
      origin(origin_),
      primary(primary_),
      frame(frame_),
      unit(unit_),
      unitName(std::move(unitName_)),
      valueFormat(std::move(valueFormat_)),
      scPosition(scPosition_),
      impactSpeed(impactSpeed_) {}

// The three has... functions list the exceptions, so a new observable has a frame, a target and an
// observer until it is added here. For none they answer true as well.
bool SpiceItem::hasFrame() const {
    return observable != O::impactSpeed && observable != O::sensitiveArea && observable != O::incidenceAngle &&
           observable != O::heightAboveSymmetryPlane;
}
bool SpiceItem::hasTarget() const {
    return observable != O::distance && observable != O::semiMajorAxis && observable != O::excentricity &&
           observable != O::inclination && observable != O::heightAboveSymmetryPlane;
}
// These two observables are measured from spacecraft() in value(), which does not read the
// observer for them.
bool SpiceItem::hasObserver() const { return observable != O::sensitiveArea && observable != O::incidenceAngle; }

// The last number handed out, not the next one: after setIdCounter(41) the next default item gets
// 42.
std::int64_t SpiceItem::idCounter() { return counter().read(); }
void SpiceItem::setIdCounter(std::int64_t value) { counter().write(value); }

// The keys are the stored format and must match those in decode. The dictionary form differs:
// there the primary is called "centralObject" and the observable is a name, not a number.
void SpiceItem::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid);
    c.encode("id", id);
    c.encode("name", name);
    c.encode("symbol", symbol);
    c.encode("observable", static_cast<std::int64_t>(observable));
    c.encode("origin", origin);
    c.encode("target", target);
    c.encode("observer", observer);
    c.encode("frame", frame);
    c.encode("unit", unit);
    c.encode("unitName", unitName);
    c.encode("valueFormat", valueFormat);
    c.encode("scPosition", scPosition);
    c.encode("impactSpeed", impactSpeed);
    c.encode("primary", primary);
}

SpiceItem SpiceItem::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // A base to be overwritten. Its uuid and origin survive when the stored form lacks them, as
    // those two keys alone are read as optional.
    SpiceItem item(std::nullopt, 0, "", "", O::none, SpiceObject::unknown, SpiceObject::unknown, SpiceObject::solarSystemBarycenter,
                   SpiceObject::unknown, SpiceFrame::j2000, 60330.0, "RS", "%.1f", false, false);
    if (auto u = c.decodeIfPresent<Support::UUID>("uuid")) item.uuid = *u;
    item.id = c.decode<std::int64_t>("id");
    item.name = c.decode<std::string>("name");
    item.symbol = c.decode<std::string>("symbol");
    const auto raw = c.decode<std::int64_t>("observable");
    const auto o = observableFromRawValue(raw);
    // An unknown number, such as 13, is refused rather than read as none, so a damaged item does
    // not pass as an empty one.
    if (!o)
        throw Support::DecodingError::dataCorrupted(
            {decoder.codingPath(), "Cannot initialize Observable from invalid Int value " + std::to_string(raw)});
    item.observable = *o;
    item.target = c.decode<SpiceObject>("target");
    item.observer = c.decode<SpiceObject>("observer");
    if (auto origin = c.decodeIfPresent<SpiceObject>("origin")) item.origin = *origin;
    item.primary = c.decode<SpiceObject>("primary");
    item.frame = c.decode<SpiceFrame>("frame");
    item.unit = c.decode<double>("unit");
    item.unitName = c.decode<std::string>("unitName");
    item.valueFormat = c.decode<std::string>("valueFormat");
    item.scPosition = c.decode<bool>("scPosition");
    item.impactSpeed = c.decode<bool>("impactSpeed");
    return item;
}

// Absent text gives an absent item. Errors from the decoder are not caught here and reach the
// caller, whereas json() turns a failure into an absent result.
std::optional<SpiceItem> SpiceItem::fromJson(const std::optional<std::string>& json) {
    if (!json) return std::nullopt;
    return Support::JSONDecoder().decode<SpiceItem>(*json);
}

std::optional<std::string> SpiceItem::json() const {
    try {
        Support::JSONEncoder encoder;
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
        return encoder.encode(*this);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Lenient counterpart of decode: an entry that is missing or of the wrong kind leaves a default in
// place instead of raising an error.
SpiceItem SpiceItem::fromDictionary(const Support::CodingValue::Dictionary& d) {
    SpiceItem item(std::nullopt, 0, "?", "?", O::none, SpiceObject::enceladus, SpiceObject::qorHost, SpiceObject::saturn,
                   SpiceObject::saturn, SpiceFrame::j2000, 60330.0, "RS", "%.1f", false, false);
    // Text that does not parse as a UUID leaves the one set at construction.
    if (auto u = Support::UUID::parse(textOr(d.find("uuid"), ""))) item.uuid = *u;
    if (const auto* v = d.find("id"); v && v->kind() == Support::CodingValue::Kind::integer) item.id = v->integer();
    item.name = textOr(d.find("name"), "?");
    item.symbol = textOr(d.find("symbol"), "?");
    const auto* obs = d.find("observable");
    // Only text is accepted; an observable stored as a number becomes none.
    item.observable = observableFromLegacyName(obs && obs->kind() == Support::CodingValue::Kind::string
                                                   ? std::optional<std::string>(obs->string())
                                                   : std::nullopt);
    item.target = objectOr(d.find("target"), SpiceObject::enceladus, 603);
    item.observer = objectOr(d.find("observer"), SpiceObject::qorHost, SpiceObject(SpiceObject::qorHost).rawValue());
    // Without an "origin" entry the number 699 is looked up, and the named body is used only if
    // that lookup fails.
    item.origin = objectOr(d.find("origin"), SpiceObject::saturn, 699);
    item.primary = objectOr(d.find("centralObject"), SpiceObject::saturn, 699);
    // One key carries two meanings: a number replaces the scale, a text replaces the unit's name,
    // and the other of the two keeps its default. Thus 1.0 gives unit 1.0 with the name "RS", and
    // "km" gives the name "km" with unit 60330.0.
    if (const auto* u = d.find("unit")) {
        if (u->isNumber()) item.unit = u->numberAsDouble();
        else if (u->kind() == Support::CodingValue::Kind::string) item.unitName = u->string();
    }
    item.valueFormat = textOr(d.find("valueFormat"), "%.1f");
    if (const auto* v = d.find("scPosition"); v && v->kind() == Support::CodingValue::Kind::boolean) item.scPosition = v->boolean();
    if (const auto* v = d.find("impactSpeed"); v && v->kind() == Support::CodingValue::Kind::boolean) item.impactSpeed = v->boolean();
    // A missing frame means J2000, but a text that matches no frame name gives the undefined
    // frame.
    item.frame = SpiceFrame::fromName(textOr(d.find("frame"), "J2000"));
    return item;
}

// Compares the identity as well as the settings, so two items set up alike but with different
// uuids are unequal. The unit is compared exactly, without tolerance.
bool operator==(const SpiceItem& a, const SpiceItem& b) {
    return a.uuid == b.uuid && a.id == b.id && a.name == b.name && a.symbol == b.symbol && a.observable == b.observable &&
           a.target == b.target && a.observer == b.observer && a.origin == b.origin && a.primary == b.primary &&
           a.frame == b.frame && a.unit == b.unit && a.unitName == b.unitName && a.valueFormat == b.valueFormat &&
           a.scPosition == b.scPosition && a.impactSpeed == b.impactSpeed;
}

// Picks the computation by observable and returns the bare number: unit, unitName and valueFormat
// are not applied here. The vectors and orbital elements are requested in J2000.
std::optional<double> SpiceItem::value(double et, const SensitiveAreaTable* table) const {
    const auto km = CustomUnits::UnitLength::kilometers();
    const auto kms = CustomUnits::UnitSpeed::kilometersPerSecond();
    // Root of the sum of squares: components 3, 4 and 0 give 5. The numbers are kilometres because
    // the position is requested in km.
    auto length = [](const std::vector<Length>& v) {
        double s = 0;
        for (const auto& c : v) s += c.value * c.value;
        return std::sqrt(s);
    };
    switch (observable) {
    case O::none:
    case O::angle:
    case O::positionLongitude:
    case O::positionLatitude: return std::nullopt;
    case O::distance: return length(observer.position(primary, SpiceFrame::j2000, km, et));
    case O::impactSpeed: {
        const auto w = observer.dustVelocity(primary, false, et);
        return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
    case O::scSpeed: return observer.speed(primary, SpiceFrame::j2000, kms, et).value;
    case O::semiMajorAxis: {
        const auto e = observer.orbitalElements(primary, SpiceFrame::j2000, et);
        // e[0] is divided by one minus the excentricity e[1]: 100 with an excentricity of 0.5
        // gives 200. The result turns negative for an excentricity above 1 and is not finite at
        // exactly 1.
        return e[0] / (1 - e[1]);
    }
    case O::excentricity: return observer.orbitalElements(primary, SpiceFrame::j2000, et)[1];
    case O::inclination: return observer.orbitalElements(primary, SpiceFrame::j2000, et)[2];
    case O::altitude: return observer.altitude(primary, km, et).value;
    case O::heightAboveSymmetryPlane: return observer.heightAboveSymmetryPlane(primary, km, et).value;
    // Both quantities need the same angle, so they share its computation and part only afterwards.
    case O::incidenceAngle:
    case O::sensitiveArea: {
        const SpiceObject sc = spacecraft();
        const auto d = sc.direction(target, primary, SpiceFrame::j2000, et);
        // Turned into J2000 because the direction d is given in that frame, and an angle between
        // two vectors means something only within one frame.
        const auto axis = sc.transform({0.0, 0.0, -1.0}, SpiceFrame::j2000, et);
        // vsep yields radians from 0 to pi, so this is 0 to 180 degrees; pi / 2 becomes 90.
        const double angle = vsep({axis[0], axis[1], axis[2]}, {d[0], d[1], d[2]}) / pi * 180.0;
        // Must come before the table check, since the incidence angle is available without a
        // table.
        if (observable == O::incidenceAngle) return angle;
        if (!table) return std::nullopt;
        // The table is looked up with the angle in degrees, narrowed to float.
        const auto a = table->area(static_cast<float>(angle));
        if (!a) return std::nullopt;
        return static_cast<double>(*a);
    }
    }
    // Reached only when observable holds a value that is no enumerator.
    return std::nullopt;
}

std::optional<double> SpiceItem::value(const EventTime& time, const SensitiveAreaTable* table) const {
    return value(time.getEt(), table);
}

} // namespace Spice
