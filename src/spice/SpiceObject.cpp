// The object catalogue: ids, names, relations, fixed lists, body constants,
// lookup by name and the stored form.

#include "spice/SpiceObject.hpp"

#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/Paths.hpp"
#include "spice/Spice.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace Spice {
namespace {

// The kind answers the isPlanet-style questions, picks the moons in satellitesOf and tells getGM
// which objects to refuse.
enum class Kind { unknown, barycenter, sun, planet, satellite, spacecraft, pseudo };

// One row per SpiceObject::Case. The row's position is the enum value, so the rows must stand in
// the same order as the enumerators.
struct Entry {
    const char* caseName;
    long long id;
    const char* name;       // fixed name, or null: looked up in the toolkit
    const char* spiceName;  // null: the name
    Kind kind;
    SpiceObject::Case central;
    SpiceObject::Case orbit;
};

const Entry entries[] = {
#include "spice/SpiceObjectCases.inc"
};
constexpr std::size_t caseCount = sizeof entries / sizeof entries[0];
// A row added or dropped stops the build until this count is changed too. The order of the rows is
// not checked here.
static_assert(caseCount == 273);

const Entry& entry(SpiceObject::Case c) { return entries[static_cast<std::size_t>(c)]; }

// The cases whose id can differ from the catalogue row at run time. For the others rawValue
// returns the row's id without asking the pool or the table.
bool isHost(SpiceObject::Case c) {
    return c == SpiceObject::qorHost || c == SpiceObject::qorHostLab || c == SpiceObject::qorHostSimulation ||
           c == SpiceObject::tavoHost || c == SpiceObject::tavoHostFormer || c == SpiceObject::rumaHost;
}

// The host-spacecraft table that the orbit records read too
// (resources/remote-model/HostSpacecraft.json, "hosts": case name to NAIF id).
// The Qor host is fixed at -82 and the former Tavo id is not listed there; a
// missing or unreadable table leaves the built-in placeholders.
const std::map<std::string, long long>& hostTable() {
    // Read once, on first use, and kept for the life of the process, so a later edit of the file
    // has no effect until a restart.
    static const std::map<std::string, long long> table = [] {
        std::map<std::string, long long> t;
        std::ifstream in(Support::Paths::resourcesDirectory() / "remote-model" / "HostSpacecraft.json");
        // A file that cannot be opened gives an empty table with no log line; one that opens but
        // does not parse, or lacks "hosts", is logged below.
        if (!in) return t;
        try {
            const auto json = nlohmann::json::parse(in);
            for (const auto& [name, code] : json.at("hosts").items())
                if (code.is_number_integer()) t[name] = code.get<long long>();
        } catch (const std::exception& e) {
            Support::namedLogger<"Spice">()->error("The host-spacecraft table cannot be read: {}", e.what());
        }
        return t;
    }();
    return table;
}


} // namespace

// A host's id is sought in the loaded pool, then in the host table, then in the catalogue row.
// Equality, hashing and encode use this number, so for a host they follow the kernels loaded at
// the time of the call.
long long SpiceObject::rawValue() const {
    const Entry& e = entry(value_);
    if (!isHost(value_)) return e.id;
    // A loaded kernel pool that names the host decides its id.
    if (e.name) {
        // Held over both reads, so that a thread taking the same lock cannot change the pool
        // between the names and the codes.
        std::lock_guard guard(lock());
        if (auto names = SpiceToolkit::gcpool("NAIF_BODY_NAME")) {
            // Names and codes pair up by index, so lists of unequal length are ignored. The search
            // runs from the back and the last assignment wins: a name listed with -100 at index 0
            // and -200 at index 3 gives -200. The name must match exactly, including case.
            if (auto codes = SpiceToolkit::gdpool("NAIF_BODY_CODE"); codes && codes->size() == names->size())
                for (std::size_t i = names->size(); i-- > 0;)
                    if ((*names)[i] == e.name) return static_cast<long long>((*codes)[i]);
        }
    }
    if (value_ == qorHost) return e.id;
    const auto& table = hostTable();
    // The table is keyed by the case name, whereas the pool search above uses the display name.
    auto it = table.find(e.caseName);
    return it != table.end() ? it->second : e.id;
}

// Searches in catalogue order through rawValue, so a host is found under its current id and not
// under a replaced placeholder. If two cases share an id, the earlier one is returned.
std::optional<SpiceObject> SpiceObject::fromRawValue(long long id) {
    for (std::size_t i = 0; i < caseCount; ++i) {
        const SpiceObject o(static_cast<Case>(i));
        if (o.rawValue() == id) return o;
    }
    return std::nullopt;
}

std::string SpiceObject::caseName() const { return entry(value_).caseName; }

std::string SpiceObject::name() const {
    const Entry& e = entry(value_);
    if (e.name) return e.name;
    try {
        if (auto n = bodc2n(spiceId(), callerText("bodc2n(code:caller:completion:)", 301))) return *n;
    } catch (const SpiceError&) {
    }
    Support::namedLogger<"Spice">()->error("Undefined Spice ID {}", rawValue());
    return "???";
}

std::string SpiceObject::spiceName() const {
    const Entry& e = entry(value_);
    if (e.spiceName) return e.spiceName;
    return name();
}

SpiceObject SpiceObject::centralBody() const { return entry(value_).central; }
SpiceObject SpiceObject::orbitCenter() const { return entry(value_).orbit; }

// Builds the frame name from the object's name, so "Mars" gives "IAU_MARS". The Sun is answered
// before any name is built.
SpiceFrame SpiceObject::bodyFixedFrame() const {
    if (value_ == sun) return SpiceFrame::undefined;
    std::string text = "IAU_" + name();
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return SpiceFrame::fromName(text);
}

bool SpiceObject::isBarycenter() const { return entry(value_).kind == Kind::barycenter; }
bool SpiceObject::isPlanet() const { return entry(value_).kind == Kind::planet; }
bool SpiceObject::isSatellite() const { return entry(value_).kind == Kind::satellite; }
bool SpiceObject::isSpacecraft() const { return entry(value_).kind == Kind::spacecraft; }
bool SpiceObject::isMissionSpacecraft() const {
    switch (value_) {
    case stardust: case ulysses: case galileo: case giotto: case rosetta: case qorHost: case tavoHost: case rumaHost: return true;
    default: return false;
    }
}

// Catalogue order, which is also enum order; the unknown case and the pseudo-directions are
// included.
const std::vector<SpiceObject>& SpiceObject::allCases() {
    static const std::vector<SpiceObject> all = [] {
        std::vector<SpiceObject> v;
        for (std::size_t i = 0; i < caseCount; ++i) v.push_back(static_cast<Case>(i));
        return v;
    }();
    return all;
}

// Mercury and Venus stand here without their barycenters and Pluto only through its barycenter;
// the other planets have both.
const std::vector<SpiceObject>& SpiceObject::origins() {
    static const std::vector<SpiceObject> v{solarSystemBarycenter, mercury, venus, earthBarycenter, earth, marsBarycenter, mars,
                                            jupiterBarycenter, jupiter, saturnBarycenter, saturn, uranusBarycenter, uranus,
                                            neptuneBarycenter, neptune, plutoBarycenter};
    return v;
}
const std::vector<SpiceObject>& SpiceObject::planets() {
    static const std::vector<SpiceObject> v{mercury, venus, earth, mars, jupiter, saturn, uranus, neptune, pluto};
    return v;
}
namespace {
// The planet itself comes first, then its satellites in catalogue order. The test uses the central
// body, not the orbit center, so a moon whose row names a barycenter as orbit center still belongs
// to its planet.
std::vector<SpiceObject> satellitesOf(SpiceObject::Case planet) {
    std::vector<SpiceObject> v{planet};
    for (std::size_t i = 0; i < caseCount; ++i)
        if (entries[i].kind == Kind::satellite && entries[i].central == planet) v.push_back(static_cast<SpiceObject::Case>(i));
    return v;
}
} // namespace
const std::vector<SpiceObject>& SpiceObject::jupiterSystem() {
    static const std::vector<SpiceObject> v = satellitesOf(jupiter);
    return v;
}
const std::vector<SpiceObject>& SpiceObject::saturnSystem() {
    static const std::vector<SpiceObject> v = satellitesOf(saturn);
    return v;
}
const std::vector<SpiceObject>& SpiceObject::pseudoDirections() {
    static const std::vector<SpiceObject> v{apex, antiapex, dustRam, retrogradeDustRam, plasmaRam};
    return v;
}
const std::vector<SpiceObject>& SpiceObject::spacecrafts() {
    static const std::vector<SpiceObject> v{tavoHost, qorHost, galileo, ulysses, stardust, voyager1, voyager2, pioneer6,
                                            pioneer7, pioneer8, pioneer10, pioneer11, rosetta, new_horizons, giotto, rumaHost};
    return v;
}
const std::vector<SpiceObject>& SpiceObject::missionSpacecraft() {
    static const std::vector<SpiceObject> v{ulysses, galileo, stardust, qorHost, rosetta, tavoHost, rumaHost};
    return v;
}

// A planet and its barycenter give the same list, headed by the planet. The solar system
// barycenter gives the planets without the Sun, and anything else, such as a moon or a spacecraft,
// an empty list. Unlike jupiterSystem and saturnSystem, the result is a fresh copy on each call.
std::vector<SpiceObject> SpiceObject::system(SpiceObject of) {
    switch (of.value()) {
    case solarSystemBarycenter: return planets();
    case mercury: case mercuryBarycenter: return satellitesOf(mercury);
    case venus: case venusBarycenter: return satellitesOf(venus);
    case earth: case earthBarycenter: return satellitesOf(earth);
    case mars: case marsBarycenter: return satellitesOf(mars);
    case jupiter: case jupiterBarycenter: return satellitesOf(jupiter);
    case saturn: case saturnBarycenter: return satellitesOf(saturn);
    case uranus: case uranusBarycenter: return satellitesOf(uranus);
    case neptune: case neptuneBarycenter: return satellitesOf(neptune);
    case pluto: case plutoBarycenter: return satellitesOf(pluto);
    default: return {};
    }
}

double SpiceObject::getGM() const {
    const Kind k = entry(value_).kind;
    // These kinds are refused before the kernel pool is asked.
    if (k == Kind::unknown || k == Kind::spacecraft || k == Kind::pseudo) {
        Support::namedLogger<"Spice">()->error("Invalid object {}", name());
        throw SpiceError(SpiceError::ErrorKind::invalidSpiceObject, std::nullopt, *this,
                         "getGM():302 Invalid object " + name(), "");
    }
    const auto values = bodvcd(spiceId(), "GM", callerText("bodvcd(body:item:caller:completion:)", 303));
    if (values.empty()) throw SpiceError(SpiceError::ErrorKind::spiceDataNotFound, std::nullopt, *this, "getGM():304 No GM", "");
    // Kernels hold GM in km³/s², and a cubic kilometer is 1e9 m³: 398600.4 for the Earth becomes
    // 3.986004e14 m³/s².
    return values[0] * 1e9;
}

// Turns a SpiceError into an empty result and logs it; other exceptions pass through. The same
// holds for mass, radii and meanRadius, except that they add no log line of their own.
std::optional<double> SpiceObject::gm() const {
    try {
        return getGM();
    } catch (const SpiceError& e) {
        Support::namedLogger<"Spice">()->error("Failed to compute GM: {}!", e.message);
        return std::nullopt;
    }
}

// GM in m³/s² divided by G in SI units gives kilograms: 3.986004e14 / 6.67408e-11 is about
// 5.972e24 for the Earth.
Mass SpiceObject::getMass() const { return Mass(getGM() / gravitationalConstant, CustomUnits::UnitMass::kilograms()); }
std::optional<Mass> SpiceObject::mass() const {
    try {
        return getMass();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

// Keeps the order and number of the pool's values and converts them from kilometers to meters.
// getMeanRadius adds the bare numbers and labels the sum as meters, so the unit here must not
// change alone.
std::vector<Length> SpiceObject::getRadii() const {
    std::vector<Length> out;
    for (double km : bodvcd(spiceId(), "RADII", callerText("bodvcd(body:item:caller:completion:)", 305)))
        out.push_back(Length(km, CustomUnits::UnitLength::kilometers()).converted(CustomUnits::UnitLength::meters()));
    return out;
}
std::optional<std::vector<Length>> SpiceObject::radii() const {
    try {
        return getRadii();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

// The arithmetic mean of the three axes: 6378.1366, 6378.1366 and 6356.7519 km give about
// 6371008.4 m.
Length SpiceObject::getMeanRadius() const {
    const auto r = getRadii();
    if (r.size() < 3)
        throw SpiceError(SpiceError::ErrorKind::spiceDataNotFound, std::nullopt, *this,
                         "getMeanRadius():306 Fewer than three radii for " + name(), "");
    return Length((r[0].value + r[1].value + r[2].value) / 3.0, CustomUnits::UnitLength::meters());
}
std::optional<Length> SpiceObject::meanRadius() const {
    try {
        return getMeanRadius();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

// Two lookups must succeed: the toolkit has to know the name, and the resulting id has to belong
// to a catalogue case. A body known only to the toolkit gives an empty result.
std::optional<SpiceObject> SpiceObject::fromName(std::string_view name) {
    try {
        const auto code = bodn2c(std::string(name));
        if (!code) return std::nullopt;
        return fromRawValue(*code);
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

void SpiceObject::encode(Support::Encoder& encoder) const { encoder.encode(static_cast<std::int64_t>(rawValue())); }

// The stored integer is matched against the ids in force now. A host written under one id reads
// back as that host only while it still has the same id; an id that no case has throws.
SpiceObject SpiceObject::decode(const Support::Decoder& decoder) {
    const auto id = decoder.decode<std::int64_t>();
    if (auto o = fromRawValue(id)) return *o;
    throw Support::DecodingError::dataCorrupted(
        {decoder.codingPath(), "Cannot initialize SpiceObject from invalid Int value " + std::to_string(id)});
}

} // namespace Spice
