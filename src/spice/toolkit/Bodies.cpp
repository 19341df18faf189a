// Body names and NAIF codes: the built-in table, the kernel pool's own
// NAIF_BODY_NAME/NAIF_BODY_CODE assignments (which take precedence), and the
// body constants BODY<code>_<item>.

#include <cctype>
#include <mutex>
#include <unordered_map>

#include "spice/toolkit/Internal.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

// Two one-way maps, because the relation is not one to one: many spellings lead to a code, but a
// code reads back as a single name. Keys of codes are in normalizeName form, while names keeps the
// spelling given in the table.
struct BuiltIn {
    std::unordered_map<std::string, int> codes;
    std::unordered_map<int, std::string> names;
    void add(int code, std::initializer_list<const char*> aliases) {
        bool first = true;
        for (const char* a : aliases) {
            // A plain assignment, so if two add calls share a spelling, the later code wins.
            codes[normalizeName(a)] = code;
            // Only the first alias of the first add call for a code becomes its name. Code -74
            // thus reads back as "MRO", although "MARS RECON ORBITER" leads to it too. Putting
            // another alias first changes what bodc2n returns.
            if (first && !names.count(code)) names[code] = a;
            first = false;
        }
    }
};

// The table is built on the first call and never changed afterwards. Initialization of a
// function-local static runs once even when several threads arrive together, so readers need no
// lock.
const BuiltIn& builtIn() {
    static const BuiltIn table = [] {
        BuiltIn t;
        // Normalizing does not turn underscores into spaces, which is why the underscore spelling
        // has to be listed as an alias of its own.
        t.add(0, {"SOLAR SYSTEM BARYCENTER", "SSB", "SOLAR_SYSTEM_BARYCENTER"});
        t.add(1, {"MERCURY BARYCENTER", "MERCURY_BARYCENTER"});
        t.add(2, {"VENUS BARYCENTER", "VENUS_BARYCENTER"});
        t.add(3, {"EARTH BARYCENTER", "EMB", "EARTH MOON BARYCENTER", "EARTH-MOON BARYCENTER", "EARTH_BARYCENTER"});
        t.add(4, {"MARS BARYCENTER", "MARS_BARYCENTER"});
        t.add(5, {"JUPITER BARYCENTER", "JUPITER_BARYCENTER"});
        t.add(6, {"SATURN BARYCENTER", "SATURN_BARYCENTER"});
        t.add(7, {"URANUS BARYCENTER", "URANUS_BARYCENTER"});
        t.add(8, {"NEPTUNE BARYCENTER", "NEPTUNE_BARYCENTER"});
        t.add(9, {"PLUTO BARYCENTER", "PLUTO_BARYCENTER"});
        t.add(10, {"SUN"});
        t.add(199, {"MERCURY"});
        t.add(299, {"VENUS"});
        t.add(399, {"EARTH"});
        t.add(301, {"MOON"});
        t.add(499, {"MARS"});
        t.add(401, {"PHOBOS"});
        t.add(402, {"DEIMOS"});
        // A planet with its moons. The planet number is the hundreds digit of the codes, and the
        // place in moons decides the rest, so no moon carries an explicit code.
        struct System {
            int planet;
            const char* name;
            std::vector<const char*> moons;
        };
        // The order of each moon list is data: a name inserted, removed or moved in the middle
        // renumbers the moons after it. New names belong at the end, and a list must stay below 99
        // entries, since the 99th would take the planet's own code.
        const System systems[] = {
            {5, "JUPITER", {"IO", "EUROPA", "GANYMEDE", "CALLISTO", "AMALTHEA", "HIMALIA", "ELARA", "PASIPHAE", "SINOPE",
                            "LYSITHEA", "CARME", "ANANKE", "LEDA", "THEBE", "ADRASTEA", "METIS", "CALLIRRHOE",
                            "THEMISTO", "MEGACLITE", "TAYGETE", "CHALDENE", "HARPALYKE", "KALYKE", "IOCASTE", "ERINOME",
                            "ISONOE", "PRAXIDIKE", "AUTONOE", "THYONE", "HERMIPPE", "AITNE", "EURYDOME", "EUANTHE",
                            "EUPORIE", "ORTHOSIE", "SPONDE", "KALE", "PASITHEE", "HEGEMONE", "MNEME", "AOEDE",
                            "THELXINOE", "ARCHE", "KALLICHORE", "HELIKE", "CARPO", "EUKELADE", "CYLLENE", "KORE",
                            "HERSE"}},
            {6, "SATURN", {"MIMAS", "ENCELADUS", "TETHYS", "DIONE", "RHEA", "TITAN", "HYPERION", "IAPETUS", "PHOEBE",
                           "JANUS", "EPIMETHEUS", "HELENE", "TELESTO", "CALYPSO", "ATLAS", "PROMETHEUS", "PANDORA",
                           "PAN", "YMIR", "PAALIAQ", "TARVOS", "IJIRAQ", "SUTTUNGR", "KIVIUQ", "MUNDILFARI",
                           "ALBIORIX", "SKATHI", "ERRIAPUS", "SIARNAQ", "THRYMR", "NARVI", "METHONE", "PALLENE",
                           "POLYDEUCES", "DAPHNIS", "AEGIR", "BEBHIONN", "BERGELMIR", "BESTLA", "FARBAUTI", "FENRIR",
                           "FORNJOT", "HATI", "HYRROKKIN", "KARI", "LOGE", "SKOLL", "SURTUR", "ANTHE", "JARNSAXA",
                           "GREIP", "TARQEQ", "AEGAEON"}},
            {7, "URANUS", {"ARIEL", "UMBRIEL", "TITANIA", "OBERON", "MIRANDA", "CORDELIA", "OPHELIA", "BIANCA",
                           "CRESSIDA", "DESDEMONA", "JULIET", "PORTIA", "ROSALIND", "BELINDA", "PUCK", "CALIBAN",
                           "SYCORAX", "PROSPERO", "SETEBOS", "STEPHANO", "TRINCULO", "FRANCISCO", "MARGARET",
                           "FERDINAND", "PERDITA", "MAB", "CUPID"}},
            {8, "NEPTUNE", {"TRITON", "NEREID", "NAIAD", "THALASSA", "DESPINA", "GALATEA", "LARISSA", "PROTEUS",
                            "HALIMEDE", "PSAMATHE", "SAO", "LAOMEDEIA", "NESO"}},
            {9, "PLUTO", {"CHARON", "NIX", "HYDRA"}},
        };
        for (const auto& sys : systems) {
            // For Jupiter this is 5 * 100 + 99 = 599.
            t.add(sys.planet * 100 + 99, {sys.name});
            // Index 0 gets the number 1: IO becomes 501 and EUROPA, at index 1, becomes 502. Mars,
            // Earth and their moons are added by hand above.
            for (std::size_t i = 0; i < sys.moons.size(); ++i) t.add(sys.planet * 100 + 1 + static_cast<int>(i), {sys.moons[i]});
        }
        t.add(1000005, {"BORRELLY", "19P/BORRELLY"});
        // The first spelling has the underscore, so code 1000093 reads back as "TEMPEL_1".
        t.add(1000093, {"TEMPEL_1", "TEMPEL 1", "9P/TEMPEL 1"});
        t.add(2000004, {"VESTA"});
        t.add(2000433, {"EROS"});
        t.add(2431010, {"IDA"});
        t.add(9511010, {"GASPRA"});
        t.add(2025143, {"ITOKAWA"});
        t.add(2002060, {"CHIRON"});
        // Spacecraft.
        t.add(-1, {"GEOTAIL"});
        t.add(-5, {"AKATSUKI", "VCO", "PLC", "PLANET-C"});
        t.add(-6, {"PIONEER-6", "P6"});
        t.add(-7, {"PIONEER-7", "P7"});
        t.add(-8, {"WIND"});
        t.add(-12, {"PIONEER 12", "VENUS ORBITER", "P12", "PIONEER-12"});
        t.add(-13, {"POLAR"});
        t.add(-18, {"MAGELLAN", "MGN"});
        t.add(-20, {"PIONEER-8", "P8"});
        t.add(-21, {"SOHO"});
        t.add(-23, {"PIONEER-10", "P10"});
        t.add(-24, {"PIONEER-11", "P11"});
        t.add(-25, {"LUNAR PROSPECTOR", "LP"});
        t.add(-27, {"VIKING 1 ORBITER", "VK1"});
        t.add(-29, {"STARDUST", "SDU", "NEXT"});
        // "DS-1" shares this code with the orbiter, so looking it up gives -30, and -30 reads back
        // as "VIKING 2 ORBITER".
        t.add(-30, {"VIKING 2 ORBITER", "VK2", "DS-1"});
        t.add(-31, {"VOYAGER 1", "VG1"});
        t.add(-32, {"VOYAGER 2", "VG2"});
        t.add(-40, {"CLEMENTINE"});
        t.add(-41, {"MARS EXPRESS", "MEX"});
        t.add(-44, {"BEAGLE2", "BEAGLE 2"});
        t.add(-46, {"SAKIGAKE", "MS-T5"});
        t.add(-47, {"GENESIS", "GNS"});
        t.add(-48, {"HUBBLE SPACE TELESCOPE", "HST"});
        t.add(-53, {"MARS ODYSSEY", "MARS SURVEYOR 01 ORBITER"});
        t.add(-55, {"ULYSSES"});
        t.add(-58, {"HALCA", "VSOP"});
        t.add(-59, {"RADIOASTRON"});
        t.add(-61, {"JUNO"});
        t.add(-66, {"VEGA 1"});
        t.add(-67, {"VEGA 2"});
        t.add(-68, {"MERCURY MAGNETOSPHERIC ORBITER", "MMO", "BEPICOLOMBO MMO"});
        t.add(-70, {"DEEP IMPACT IMPACTOR SPACECRAFT", "DEEP IMPACT"});
        t.add(-74, {"MRO", "MARS RECON ORBITER", "MARS RECONNAISSANCE ORBITER"});
        t.add(-76, {"CURIOSITY", "MSL", "MARS SCIENCE LABORATORY"});
        t.add(-77, {"GALILEO ORBITER", "GLL"});
        t.add(-78, {"GIOTTO"});
        t.add(-79, {"SPITZER", "SPACE INFRARED TELESCOPE FACILITY", "SIRTF"});
        t.add(-82, {"CASSINI", "CAS", "CASSINI ORBITER"});
        t.add(-84, {"PHOENIX"});
        t.add(-85, {"LUNAR RECONNAISSANCE ORBITER", "LRO"});
        t.add(-86, {"CHANDRAYAAN-1", "CH1"});
        t.add(-93, {"NEAR EARTH ASTEROID RENDEZVOUS", "NEAR"});
        t.add(-94, {"MARS GLOBAL SURVEYOR", "MGS"});
        t.add(-95, {"MGS SIMULATION"});
        t.add(-97, {"TOPEX/POSEIDON"});
        t.add(-98, {"NEW HORIZONS"});
        t.add(-107, {"TROPICAL RAINFALL MEASURING MISSION", "TRMM"});
        t.add(-112, {"ICE"});
        t.add(-116, {"MARS POLAR LANDER", "MPL"});
        t.add(-121, {"MERCURY PLANETARY ORBITER", "MPO", "BEPICOLOMBO MPO"});
        t.add(-127, {"MARS CLIMATE ORBITER", "MCO"});
        t.add(-130, {"HAYABUSA", "MUSES-C"});
        t.add(-131, {"SELENE", "KAGUYA"});
        t.add(-140, {"EPOXI", "DEEP IMPACT FLYBY SPACECRAFT"});
        t.add(-142, {"TERRA", "EOS-AM1"});
        t.add(-146, {"LUNAR-A"});
        t.add(-150, {"CASSINI PROBE", "HUYGENS PROBE", "CASP"});
        t.add(-151, {"AXAF", "CHANDRA"});
        t.add(-154, {"AQUA"});
        t.add(-165, {"MAP"});
        t.add(-166, {"IMAGE"});
        t.add(-177, {"GRAIL-A"});
        t.add(-178, {"PLANET-B", "NOZOMI"});
        t.add(-181, {"GRAIL-B"});
        t.add(-183, {"CLUSTER 1"});
        t.add(-185, {"CLUSTER 2"});
        t.add(-188, {"MUSES-B"});
        t.add(-190, {"SIM"});
        t.add(-194, {"CLUSTER 3"});
        t.add(-196, {"CLUSTER 4"});
        t.add(-198, {"INTEGRAL"});
        t.add(-200, {"CONTOUR"});
        t.add(-202, {"MAVEN"});
        t.add(-203, {"DAWN"});
        t.add(-205, {"SOIL MOISTURE ACTIVE AND PASSIVE", "SMAP"});
        t.add(-212, {"STV51"});
        t.add(-213, {"STV52"});
        t.add(-214, {"STV53"});
        t.add(-226, {"ROSETTA"});
        t.add(-227, {"KEPLER"});
        t.add(-228, {"GLL PROBE", "GALILEO PROBE"});
        t.add(-234, {"STEREO AHEAD"});
        t.add(-235, {"STEREO BEHIND"});
        t.add(-236, {"MESSENGER"});
        t.add(-238, {"SMART1", "SM1", "S1", "SMART-1"});
        t.add(-248, {"VENUS EXPRESS", "VEX"});
        t.add(-253, {"OPPORTUNITY", "MER-1"});
        t.add(-254, {"SPIRIT", "MER-2"});
        t.add(-362, {"RADIATION BELT STORM PROBE A", "RBSP_A"});
        t.add(-363, {"RADIATION BELT STORM PROBE B", "RBSP_B"});
        t.add(-500, {"RSAT", "SELENE RELAY SATELLITE", "SELENE RSTAR", "RSTAR"});
        t.add(-502, {"VSAT", "SELENE VLBI RADIO SATELLITE", "SELENE VRAD SATELLITE", "SELENE VSTAR", "VSTAR"});
        t.add(-550, {"MARS-96", "M96", "MARS 96", "MARS96"});
        return t;
    }();
    return table;
}

} // namespace

// Gives the form in which names are compared: upper case, no outer blanks, and each inner run of
// white space reduced to one space. "  mars   odyssey " becomes "MARS ODYSSEY". Hyphens and
// underscores stay, so "SMART-1" and "SMART1" are different keys.
std::string normalizeName(std::string_view name) {
    std::string out;
    bool space = false;
    for (char c : trim(name)) {
        // The cast matters, because isspace and toupper are undefined for negative values, which a
        // plain char can hold for non-ASCII bytes.
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        // The space is written only when another character follows, so a trailing run leaves
        // nothing behind, and the test on out does the same for a leading one.
        if (space && !out.empty()) out += ' ';
        space = false;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The argument must already have gone through normalizeName; a lower-case name would simply not be
// found.
std::optional<int> builtInBodyCode(const std::string& normalizedName) {
    const auto& t = builtIn();
    auto it = t.codes.find(normalizedName);
    if (it == t.codes.end()) return std::nullopt;
    return it->second;
}

// Gives the table's preferred spelling, or nothing for a code it does not hold.
std::optional<std::string> builtInBodyName(int code) {
    const auto& t = builtIn();
    auto it = t.names.find(code);
    if (it == t.names.end()) return std::nullopt;
    return it->second;
}

namespace {

// The kernel pool's own name/code pairs; both lists must be of equal length.
bool poolMappings(std::vector<std::string>& names, std::vector<double>& codes) {
    // With neither variable in the pool there is simply no mapping to apply. One without the
    // other, swapped types or unequal lengths are errors, because names and codes are paired by
    // index alone.
    const auto* n = poolVariable("NAIF_BODY_NAME");
    const auto* c = poolVariable("NAIF_BODY_CODE");
    if (!n && !c) return false;
    if (!n || !c || n->numeric || !c->numeric || n->strings.size() != c->numbers.size())
        fail("SPICE(BADDIMENSIONS)", "The kernel pool variables NAIF_BODY_NAME and NAIF_BODY_CODE do not form pairs "
                                     "of a name and an integer code.");
    // Both lists are copied, so the callers do not hold on to the pool's own storage while they
    // search.
    names = n->strings;
    codes = c->numbers;
    return true;
}

// Finds a code by name, with the pool before the built-in table. The pool list is searched from
// its end, so the last assignment wins: if "PROBE" is paired first with -900 and then with -901,
// the result is -901.
std::optional<int> lookupCode(std::string_view name) {
    const std::string key = normalizeName(name);
    // A blank name is answered before the pool is read, so it gives no result even when the pool's
    // pairs are malformed.
    if (key.empty()) return std::nullopt;
    std::vector<std::string> names;
    std::vector<double> codes;
    if (poolMappings(names, codes))
        for (std::size_t i = names.size(); i-- > 0;)
            if (normalizeName(names[i]) == key) return static_cast<int>(codes[i]);
    return builtInBodyCode(key);
}

// The reverse of lookupCode, with the same precedence. A pool pair counts only if its name still
// leads back to this code. With "PROBE" paired first with -900 and later with -901, asking for
// -900 passes over the hidden pair, tries earlier ones and ends at the built-in table. The name
// comes back trimmed, but with the case and inner spacing it has in the pool.
std::optional<std::string> lookupName(int code) {
    std::vector<std::string> names;
    std::vector<double> codes;
    if (poolMappings(names, codes))
        for (std::size_t i = names.size(); i-- > 0;)
            if (static_cast<int>(codes[i]) == code) {
                // A later assignment of that name to another code hides this pair.
                if (lookupCode(names[i]) == code) return trim(names[i]);
            }
    return builtInBodyName(code);
}

} // namespace

// Accepts a name or an integer written as text, and fails when it is neither; bodn2c gives an
// empty result instead. Names are tried first, so a pool entry whose name is "399" would win over
// the number 399.
int bodyCode(std::string_view name) {
    const std::string t = trim(name);
    if (auto code = lookupCode(t)) return *code;
    bool ok = false;
    const double v = parseNumber(t, ok);
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. The character test keeps out whole numbers in floating-point notation: "399" is
    // accepted, "399.0" and "4e2" are not.
    if (ok && v == std::floor(v) && std::fabs(v) < 2147483647.0 && t.find_first_of(".eEdD") == std::string::npos)
        return static_cast<int>(v);
    // There is no return after this, so fail must not come back to its caller.
    fail("SPICE(IDCODENOTFOUND)", "The body name '" + std::string(name) + "' could not be translated to an integer code.");
}

} // namespace detail

using namespace detail;

// Takes names only: "399" gives an empty result unless the pool defines a body of that name.
// Malformed pool pairs are an error here, not an empty result.
std::optional<int> bodn2c(std::string_view name) {
    return entry<std::optional<int>>(std::nullopt, [&] { return lookupCode(name); });
}

// A code known to neither the pool nor the built-in table gives an empty result.
std::optional<std::string> bodc2n(int code) {
    return entry<std::optional<std::string>>(std::nullopt, [&] { return lookupName(code); });
}

// Reads a body constant from the pool under a composed name: body 399 with item "radii" asks for
// BODY399_RADII. The code goes into the name as it is, without a check that such a body is known.
std::vector<double> bodvcd(int bodyid, std::string_view item, int maxn) {
    return entry(std::vector<double>(), [&] {
        const std::string name = "BODY" + std::to_string(bodyid) + "_" + upper(trim(item));
        const auto* v = poolVariable(name);
        // A missing variable, one of strings and one with too many values are told apart, so the
        // caller learns which of them it was.
        if (!v) fail("SPICE(KERNELVARNOTFOUND)", "The variable " + name + " could not be found in the kernel pool.");
        if (!v->numeric) fail("SPICE(TYPEMISMATCH)", "The kernel pool variable " + name + " holds strings, not numbers.");
        // Too many values is an error, never a shortened result: three radii with maxn 2 fail.
        // Fewer than maxn is fine, and the size of the returned vector tells how many there were.
        if (static_cast<int>(v->numbers.size()) > maxn)
            fail("SPICE(ARRAYTOOSMALL)", "The kernel pool variable " + name + " holds " +
                                             std::to_string(v->numbers.size()) + " values; the array has room for " +
                                             std::to_string(maxn) + ".");
        return v->numbers;
    });
}

} // namespace SpiceToolkit
