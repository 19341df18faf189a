/*
 * Translates orbit objects to and from integer codes and names, and reads them from coded numbers.
 * A fixed table gives each object its name and, except for four host spacecraft, its code; those
 * four codes come from a JSON resource. The first lookup by or for a code loads that resource,
 * merges it into the table and builds the reverse map, which then stays unchanged for the rest of
 * the process. A resource that cannot be loaded is logged and default codes take its place, so
 * lookups still work. Name lookups use the fixed table alone and never touch the file.
 */
#include "remote-model/OrbitObject.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/Paths.hpp"
#include "remote-model/HaldenModelsError.hpp"

namespace HaldenModels {
namespace {

// A host row's code comes from the host-spacecraft table.
constexpr int64_t hostCode = std::numeric_limits<int64_t>::min();

// The position of a row is the numeric value of its `OrbitObject`: row 14 is earth, so
// `OrbitObject(14)` has code 399. A row inserted, removed or moved without the same change to the
// enumeration shifts the name and code of the objects after it.
struct Row {
    std::string_view name;
    // Holds `hostCode` in the rows whose code is not fixed; read such a code through `codes()`,
    // not from the row.
    int64_t code;
};

// In declaration order.
constexpr std::array<Row, orbitObjectCount> rows{{
    {"unknown", 9999},
    {"solarSystemBarycenter", 0},
    {"mercuryBarycenter", 1},
    {"venusBarycenter", 2},
    {"earthBarycenter", 3},
    {"marsBarycenter", 4},
    {"jupiterBarycenter", 5},
    {"saturnBarycenter", 6},
    {"uranusBarycenter", 7},
    {"neptuneBarycenter", 8},
    {"plutoBarycenter", 9},
    {"sun", 10},
    {"mercury", 199},
    {"venus", 299},
    {"earth", 399},
    {"moon", 301},
    {"mars", 499},
    {"phobos", 401},
    {"deimos", 402},
    {"jupiter", 599},
    {"io", 501},
    {"europa", 502},
    {"ganymede", 503},
    {"callisto", 504},
    {"amalthea", 505},
    {"himalia", 506},
    {"elara", 507},
    {"pasiphae", 508},
    {"sinope", 509},
    {"lysithea", 510},
    {"carme", 511},
    {"ananke", 512},
    {"leda", 513},
    {"thebe", 514},
    {"adrastea", 515},
    {"metis", 516},
    {"callirrhoe", 517},
    {"themisto", 518},
    {"megaclite", 519},
    {"taygete", 520},
    {"chaldene", 521},
    {"harpalyke", 522},
    {"kalyke", 523},
    {"iocaste", 524},
    {"erinome", 525},
    {"isonoe", 526},
    {"praxidike", 527},
    {"autonoe", 528},
    {"thyone", 529},
    {"hermippe", 530},
    {"aitne", 531},
    {"eurydome", 532},
    {"euanthe", 533},
    {"euporie", 534},
    {"orthosie", 535},
    {"sponde", 536},
    {"kale", 537},
    {"pasithee", 538},
    {"hegemone", 539},
    {"mneme", 540},
    {"aoede", 541},
    {"thelxinoe", 542},
    {"arche", 543},
    {"kallichore", 544},
    {"helike", 545},
    {"carpo", 546},
    {"eukelade", 547},
    {"cyllene", 548},
    {"kore", 549},
    {"herse", 550},
    {"saturn", 699},
    {"mimas", 601},
    {"enceladus", 602},
    {"tethys", 603},
    {"dione", 604},
    {"rhea", 605},
    {"titan", 606},
    {"hyperion", 607},
    {"iapetus", 608},
    {"phoebe", 609},
    {"janus", 610},
    {"epimetheus", 611},
    {"helene", 612},
    {"telesto", 613},
    {"calypso", 614},
    {"atlas", 615},
    {"prometheus", 616},
    {"pandora", 617},
    {"pan", 618},
    {"ymir", 619},
    {"paaliaq", 620},
    {"tarvos", 621},
    {"ijiraq", 622},
    {"suttungr", 623},
    {"kiviuq", 624},
    {"mundilfari", 625},
    {"albiorix", 626},
    {"skathi", 627},
    {"erriapus", 628},
    {"siarnaq", 629},
    {"thrymr", 630},
    {"narvi", 631},
    {"methone", 632},
    {"pallene", 633},
    {"polydeuces", 634},
    {"daphnis", 635},
    {"aegir", 636},
    {"bebhionn", 637},
    {"bergelmir", 638},
    {"bestla", 639},
    {"farbauti", 640},
    {"fenrir", 641},
    {"fornjot", 642},
    {"hati", 643},
    {"hyrrokkin", 644},
    {"kari", 645},
    {"loge", 646},
    {"skoll", 647},
    {"surtur", 648},
    {"anthe", 649},
    {"jarnsaxa", 650},
    {"greip", 651},
    {"tarqeq", 652},
    {"aegaeon", 653},
    {"uranus", 799},
    {"ariel", 701},
    {"umbriel", 702},
    {"titania", 703},
    {"oberon", 704},
    {"miranda", 705},
    {"cordelia", 706},
    {"ophelia", 707},
    {"bianca", 708},
    {"cressida", 709},
    {"desdemona", 710},
    {"juliet", 711},
    {"portia", 712},
    {"rosalind", 713},
    {"belinda", 714},
    {"puck", 715},
    {"caliban", 716},
    {"sycorax", 717},
    {"prospero", 718},
    {"setebos", 719},
    {"stephano", 720},
    {"trinculo", 721},
    {"francisco", 722},
    {"margaret", 723},
    {"ferdinand", 724},
    {"perdita", 725},
    {"mab", 726},
    {"cupid", 727},
    {"neptune", 899},
    {"triton", 801},
    {"nereid", 802},
    {"naiad", 803},
    {"thalassa", 804},
    {"despina", 805},
    {"galatea", 806},
    {"larissa", 807},
    {"proteus", 808},
    {"halimede", 809},
    {"psamathe", 810},
    {"sao", 811},
    {"laomedeia", 812},
    {"neso", 813},
    {"pluto", 999},
    {"charon", 901},
    {"nix", 902},
    {"hydra", 903},
    {"geotail", -1},
    {"akatsuki", -5},
    {"pioneer6", -6},
    {"pioneer7", -7},
    {"pioneer12", -12},
    {"polar", -13},
    {"magellan", -18},
    {"pioneer8", -20},
    {"soho", -21},
    {"pioneer10", -23},
    {"pioneer11", -24},
    {"lunar_prospector", -25},
    {"viking1", -27},
    {"stardust", -29},
    {"viking2", -30},
    {"voyager1", -31},
    {"voyager2", -32},
    {"clementine", -40},
    {"mars_express", -41},
    {"beagle2", -44},
    {"sakigake", -46},
    {"genesis", -47},
    {"hubble", -48},
    {"mars_odyssey", -53},
    {"ulysses", -55},
    {"halca", -58},
    {"radioastron", -59},
    {"juno", -61},
    {"vega1", -66},
    {"vega2", -67},
    {"mmo", -68},
    {"deep_impact", -70},
    {"mro", -74},
    {"msl", -76},
    {"galileo", -77},
    {"giotto", -78},
    {"spitzer", -79},
    {"phoenix", -84},
    {"lro", -85},
    {"chandrayaan1", -86},
    {"near", -93},
    {"mgs", -94},
    {"mgs_simulation", -95},
    {"topex_poseidon", -97},
    {"new_horizons", -98},
    {"trmm", -107},
    {"ice", -112},
    {"mpl", -116},
    {"bepicolombo", -121},
    {"mco", -127},
    {"hayabusa", -130},
    {"kaguya", -131},
    {"epoxi", -140},
    {"terra", -142},
    {"lunar_a", -146},
    {"huygens", -150},
    {"chandra", -151},
    {"aqua", -154},
    {"europa_orbiter", -650},
    {"map", -165},
    {"image", -166},
    {"graila", -177},
    {"nozomi", -178},
    {"grailb", -181},
    {"cluster1", -183},
    {"cluster2", -185},
    {"muses_b", -188},
    {"sim", -190},
    {"cluster3", -194},
    {"cluster4", -196},
    {"integral", -198},
    {"contour", -200},
    {"maven", -202},
    {"dawn", -203},
    {"smap", -205},
    {"stv51", -212},
    {"stv52", -213},
    {"stv53", -214},
    {"rosetta", -226},
    {"kepler", -227},
    {"galileo_probe", -228},
    {"stereo_ahead", -234},
    {"stereo_behind", -235},
    {"messenger", -236},
    {"smart1", -238},
    {"vex", -248},
    {"opportunity", -253},
    {"spirit", -254},
    {"rbsp_a", -362},
    {"rbsp_b", -363},
    {"rstar", -500},
    {"vstar", -502},
    {"ars96", -550},
    {"qorHost", -82},
    {"qorHostLab", hostCode},
    {"qorHostSimulation", hostCode},
    {"tavoHost", hostCode},
    {"rumaHost", hostCode},
    {"apex", -1000},
    {"antiapex", -1003},
    {"dustRam", -1004},
    {"retrogradeDustRam", -1005},
    {"plasmaRam", -1007},
}};

// The order must match the host rows in `rows` and the array from `hostCodeArray`, because the
// three are joined by position. The texts are also the keys that the JSON table must use.
constexpr std::array<std::string_view, 4> hostNames{"qorHostLab", "qorHostSimulation", "tavoHost", "rumaHost"};

// Puts the codes in the order of the host rows. Two swapped entries would raise no error but give
// each host the other's code.
std::array<int64_t, 4> hostCodeArray(const HostSpacecraftCodes& codes) {
    return {codes.qorHostLab, codes.qorHostSimulation, codes.tavoHost, codes.rumaHost};
}

// The shape of the JSON file: an object whose "hosts" key maps each host name to its integer code.
struct HostTableFile {
    std::map<std::string, int64_t> hosts;
    static HostTableFile decode(const Support::Decoder& decoder) {
        auto container = decoder.keyedContainer();
        return {container.decode<std::map<std::string, int64_t>>("hosts")};
    }
};

// Every object's code, with the host rows filled in, and the reverse map.
struct Codes {
    // Indexed by the numeric value of the object.
    std::array<int64_t, orbitObjectCount> byCase{};
    std::unordered_map<int64_t, OrbitObject> byCode;

    // Walks the rows once. `host` advances only at a row marked `hostCode`, so the first marked
    // row takes the first host code, the second the next. The index is not checked, so exactly as
    // many rows must be marked as `hostCodes` has entries.
    explicit Codes(const HostSpacecraftCodes& hosts) {
        const auto hostCodes = hostCodeArray(hosts);
        size_t host = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            byCase[i] = rows[i].code == hostCode ? hostCodes[host++] : rows[i].code;
            // `emplace` keeps the entry already there, so if two objects shared a code, the
            // reverse lookup would return the one declared first.
            byCode.emplace(byCase[i], OrbitObject(i));
        }
    }
};

// Turns any standard exception from opening, reading or parsing the file into a log entry and
// default codes. The path is built outside the `try`, so an exception from there reaches the
// caller of `codes()`.
HostSpacecraftCodes loadHostCodes() {
    const auto path = hostSpacecraftTablePath();
    try {
        std::ifstream file(path, std::ios::binary);
        // Throwing inside the `try` sends an unopened file down the same path as a malformed one.
        if (!file) throw HaldenModelsError::invalidHostTable("cannot open " + path.string());
        std::stringstream text;
        text << file.rdbuf();
        return parseHostSpacecraftTable(text.str());
    } catch (const std::exception& error) {
        Support::namedLogger<"HaldenModels">()
            ->error("{}; the host spacecraft keep their placeholder codes -1101 to -1104", error.what());
        // These are the member defaults of `HostSpacecraftCodes`. The log text above spells them
        // out, so change both together.
        return {};
    }
}

const Codes& codes() {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. Later edits to the file take effect only after a restart.
    static const Codes table(loadHostCodes());
    return table;
}

} // namespace

// Accepts the table only as a whole: all four hosts present, no other names, and no code shared
// with a fixed row or another host. The first violation throws `invalidHostTable`.
HostSpacecraftCodes parseHostSpacecraftTable(std::string_view json) {
    std::map<std::string, int64_t> hosts;
    try {
        hosts = Support::JSONDecoder().decode<HostTableFile>(json).hosts;
    } catch (const Support::DecodingError& error) {
        throw HaldenModelsError::invalidHostTable(error.what());
    }
    std::array<int64_t, 4> found{};
    // Missing names are looked for before unknown ones, so "tavoHst" written for "tavoHost" is
    // reported as "no code for tavoHost".
    for (size_t i = 0; i < hostNames.size(); ++i) {
        const auto it = hosts.find(std::string(hostNames[i]));
        if (it == hosts.end()) throw HaldenModelsError::invalidHostTable("no code for " + std::string(hostNames[i]));
        found[i] = it->second;
    }
    for (const auto& [name, code] : hosts)
        if (std::find(hostNames.begin(), hostNames.end(), name) == hostNames.end())
            throw HaldenModelsError::invalidHostTable("unknown host " + name);
    for (size_t i = 0; i < found.size(); ++i) {
        // A host given -82 is refused because qorHost has that code. Otherwise `rawValue` would
        // return -82 for the host while reading -82 back gave qorHost.
        for (const auto& row : rows)
            if (row.code != hostCode && row.code == found[i])
                throw HaldenModelsError::invalidHostTable("code " + std::to_string(found[i]) + " of " +
                                                          std::string(hostNames[i]) + " is already " +
                                                          std::string(row.name) + "'s");
        // Comparing only with earlier hosts tests each pair once. With codes -1101, -1102, -1101,
        // the third host fails against the first.
        for (size_t j = 0; j < i; ++j)
            if (found[j] == found[i])
                throw HaldenModelsError::invalidHostTable("code " + std::to_string(found[i]) + " given to both " +
                                                          std::string(hostNames[j]) + " and " +
                                                          std::string(hostNames[i]));
    }
    // Relies on `HostSpacecraftCodes` declaring its members in the order of `hostNames`.
    return {found[0], found[1], found[2], found[3]};
}

std::filesystem::path hostSpacecraftTablePath() {
    return Support::Paths::resourcesDirectory() / "remote-model" / "HostSpacecraft.json";
}

// A value outside the enumeration makes `at` throw `std::out_of_range`.
int64_t rawValue(OrbitObject object) { return codes().byCase.at(size_t(object)); }

// An unlisted code gives no value, which differs from 9999, the code of the listed object
// `unknown`.
std::optional<OrbitObject> orbitObjectFromRawValue(int64_t code) {
    const auto& byCode = codes().byCode;
    const auto it = byCode.find(code);
    if (it == byCode.end()) return std::nullopt;
    return it->second;
}

// Compares exact, case-sensitive text. A name without a match gives `unknown`, just as the name
// "unknown" does, so the caller cannot tell the two apart.
OrbitObject orbitObjectFromName(std::string_view name) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return OrbitObject(i);
    return OrbitObject::unknown;
}

// The view points at a string literal and stays valid for the whole run.
std::string_view caseName(OrbitObject object) { return rows.at(size_t(object)).name; }

} // namespace HaldenModels

// Reads an object from its integer code, not its name: 399 gives earth, while 400, which no fixed
// row has, fails unless the host table assigns it.
HaldenModels::OrbitObject Support::Coding<HaldenModels::OrbitObject>::decode(const Decoder& decoder) {
    // Null is tested first so that it is reported as a type mismatch, not as a value that is not a
    // number.
    if (decoder.decodeNil()) decoder.throwTypeMismatch("OrbitObject");
    if (!decoder.value().isNumber())
        decoder.throwDataCorrupted("Cannot initialize OrbitObject from a value that is not a number");
    // The full 64-bit range is allowed, negative spacecraft codes included; the reverse map alone
    // decides which codes are valid.
    const int64_t code =
        decoder.decodeInteger("Int", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (auto object = HaldenModels::orbitObjectFromRawValue(code)) return *object;
    decoder.throwDataCorrupted("Cannot initialize OrbitObject from invalid Int value " + std::to_string(code));
}
