/*
 * Converts kernel sets to and from their stored record, compares them and builds the common
 * combinations of meta and articulation kernel. Encoding and decoding walk the same keys through
 * small helpers for one URL or a list of URLs, and these meet in encodeFileURL and decodeFileURL,
 * which hold the text form of a path. The factories and decode both end in the one full
 * constructor, which gives a new id when none is passed. Nothing here loads a kernel; the code
 * works on the record's values alone.
 */
#include "spice/setup/SpiceSetup.hpp"

#include <algorithm>

#include "Support/core/values/PercentCoding.hpp"

namespace Spice {

namespace {

using Path = SpiceSetup::Path;
using K = SpiceSetup::CodingKeys;

constexpr std::string_view key(K k) { return SpiceSetup::name(k); }

// Gives a path the encode and decode members that the list containers call, since
// std::filesystem::path has none of its own.
struct FileURL {
    Path path;
    void encode(Support::Encoder& encoder) const { encodeFileURL(encoder, path); }
    static FileURL decode(const Support::Decoder& decoder) { return {decodeFileURL(decoder)}; }
};

// An absent path is written as an explicit null, so the key is present in the record either way;
// decodeURL reads null and a missing key alike.
void encodeURL(Support::KeyedEncodingContainer& c, std::string_view key, const std::optional<Path>& path) {
    if (path)
        c.withEncoder(key, [&](Support::Encoder& e) { encodeFileURL(e, *path); });
    else
        c.encodeNil(key);
}

// The array is opened before the loop, so an empty list is written too; decodeURLs has no fallback
// for a missing key.
void encodeURLs(Support::KeyedEncodingContainer& c, std::string_view key, const std::vector<Path>& paths) {
    auto list = c.nestedUnkeyedContainer(key);
    for (const auto& path : paths)
        list.encode(FileURL{path});
}

std::optional<Path> decodeURL(const Support::KeyedDecodingContainer& c, std::string_view key) {
    // The presence test comes first so that decodeNil is not asked about a key that is not there.
    if (!c.contains(key) || c.decodeNil(key)) return std::nullopt;
    return c.withDecoder(key, [](const Support::Decoder& d) { return decodeFileURL(d); });
}

std::vector<Path> decodeURLs(const Support::KeyedDecodingContainer& c, std::string_view key) {
    auto list = c.nestedUnkeyedContainer(key);
    std::vector<Path> paths;
    paths.reserve(list.count());
    while (!list.isAtEnd())
        paths.push_back(list.decode<FileURL>().path);
    return paths;
}

// An unused kernel may differ without making two sets unequal. When it is used, two absent paths
// count as equal.
bool equalWhenUsed(bool used, const std::optional<Path>& a, const std::optional<Path>& b) { return !used || a == b; }

// Takes copies because it sorts them. {/k/a.bsp, /k/b.bsp} and the reverse order both sort to b, a
// and compare equal. Names only decide the order; the final comparison uses full paths, so
// /x/a.bsp and /y/a.bsp differ. Repeated entries count, since the sizes must match.
bool sameFiles(std::vector<Path> a, std::vector<Path> b) {
    if (a.size() != b.size()) return false;
    const auto byNameDescending = [](const Path& x, const Path& y) {
        return x.filename().string() > y.filename().string();
    };
    std::stable_sort(a.begin(), a.end(), byNameDescending);
    std::stable_sort(b.begin(), b.end(), byNameDescending);
    return a == b;
}

} // namespace

void encodeFileURL(Support::Encoder& encoder, const std::filesystem::path& path) {
    auto c = encoder.keyedContainer();
    c.encode("relative", "file://" + Support::percentEncoded(path.string()));
}

// Accepts a full file URL, or a relative text together with a non-null "base" record, which is
// decoded by this same function and may have a base itself. Text with a colon but no file scheme
// is taken as another kind of URL and rejected.
std::filesystem::path decodeFileURL(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto text = c.decode<std::string>("relative");
    constexpr std::string_view scheme = "file://";
    const std::string_view view(text);
    std::optional<std::string> decoded;
    // substr clamps its length, so a text shorter than the scheme simply fails the comparison.
    if (view.substr(0, scheme.size()) == scheme) {
        decoded = Support::percentDecoded(view.substr(scheme.size()));
    } else if (view.find(':') == std::string_view::npos && c.contains("base") && !c.decodeNil("base")) {
        // A path relative to a file URL, as other writers of these files store
        // URLs made from a folder: it names a file in the base's folder.
        const auto base = c.withDecoder("base", [](const Support::Decoder& d) { return decodeFileURL(d); }).string();
        // The base is cut after its last slash: with base /data/set/p.json and text ../k/a.bsp,
        // the join is /data/set/../k/a.bsp, normalized to /data/k/a.bsp. A base ending in a slash
        // is kept whole, and one without a slash contributes nothing, as npos + 1 wraps to 0. A
        // text starting with a slash ignores the base's folder.
        if (const auto relative = Support::percentDecoded(view))
            decoded = relative->starts_with('/')
                          ? *relative
                          : Path(base.substr(0, base.rfind('/') + 1) + *relative).lexically_normal().string();
    }
    // Failed percent decoding, a foreign scheme and a relative text without a base all arrive here
    // with `decoded` empty.
    if (!decoded) throw Support::DecodingError::dataCorrupted({c.codingPath(), "Invalid file URL: " + text});
    return *decoded;
}

SpiceSetup::SpiceSetup(std::optional<Support::UUID> id_, SpiceObject spacecraft_, std::optional<Path> sclkKernel_,
                       std::optional<Path> leapSecondKernel_, std::vector<Path> spKernels_, std::vector<Path> cKernels_,
                       std::vector<Path> iKernels_, std::vector<Path> fKernels_, std::vector<Path> pcKernels_,
                       std::optional<Path> metaKernel_, bool useMetaKernel_, std::optional<Path> articulationKernel_,
                       bool useArticulationKernel_)
    : id(id_ ? *id_ : Support::UUID()), spacecraft(spacecraft_), sclkKernel(std::move(sclkKernel_)),
      leapSecondKernel(std::move(leapSecondKernel_)), spKernels(std::move(spKernels_)), cKernels(std::move(cKernels_)),
      iKernels(std::move(iKernels_)), fKernels(std::move(fKernels_)), pcKernels(std::move(pcKernels_)),
      metaKernel(std::move(metaKernel_)), useMetaKernel(useMetaKernel_),
      articulationKernel(std::move(articulationKernel_)), useArticulationKernel(useArticulationKernel_) {}

// The flag is set even for an absent path; load() then throws an undefined kernel error.
SpiceSetup SpiceSetup::withMetaKernel(SpiceObject spacecraft, std::optional<Path> metaKernel) {
    return SpiceSetup(std::nullopt, spacecraft, std::nullopt, std::nullopt, {}, {}, {}, {}, {}, std::move(metaKernel),
                      true, std::nullopt, false);
}

SpiceSetup SpiceSetup::withArticulationKernel(SpiceObject spacecraft, std::optional<Path> articulationKernel) {
    return SpiceSetup(std::nullopt, spacecraft, std::nullopt, std::nullopt, {}, {}, {}, {}, {}, std::nullopt, false,
                      std::move(articulationKernel), true);
}

// The articulation kernel comes first in this parameter list but last in the constructor's. Both
// have the same type, so the compiler would not notice a swap.
SpiceSetup SpiceSetup::withArticulationAndMetaKernel(SpiceObject spacecraft, std::optional<Path> articulationKernel,
                                                     std::optional<Path> metaKernel) {
    return SpiceSetup(std::nullopt, spacecraft, std::nullopt, std::nullopt, {}, {}, {}, {}, {}, std::move(metaKernel),
                      true, std::move(articulationKernel), true);
}

std::string SpiceSetup::description() const {
    if (useMetaKernel) return "uses metakernel " + (metaKernel ? metaKernel->string() : std::string("nil"));
    // Clock, leap-second, instrument and frame kernels are left out of the counts.
    return "uses individual kernel definitions: " + std::to_string(pcKernels.size()) + " PCK, " +
           std::to_string(spKernels.size()) + " SPK, " + std::to_string(cKernels.size());
}

std::string SpiceSetup::debugDescription() const { return "spacecraft: " + spacecraft.name() + "\n" + description(); }

void SpiceSetup::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    encodeURL(c, key(K::sclkKernel), sclkKernel);
    encodeURL(c, key(K::leapSecondKernel), leapSecondKernel);
    encodeURLs(c, key(K::spkKernels), spKernels);
    encodeURLs(c, key(K::ckKernels), cKernels);
    encodeURLs(c, key(K::instrumentKernels), iKernels);
    encodeURLs(c, key(K::frameKernels), fKernels);
    encodeURLs(c, key(K::pckKernels), pcKernels);
    encodeURL(c, key(K::metaKernel), metaKernel);
    c.encode(key(K::useMetaKernel), useMetaKernel);
    encodeURL(c, key(K::articulationKernel), articulationKernel);
    c.encode(key(K::useArticulationKernel), useArticulationKernel);
    c.encode(key(K::spacecraft), int64_t(spacecraft.rawValue()));
}

SpiceSetup SpiceSetup::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    SpiceObject spacecraft = defaultSpacecraft;
    // A missing or null code keeps the default spacecraft, but an unknown number is an error and
    // does not fall back to it.
    if (const auto code = c.decodeIfPresent<int64_t>(key(K::spacecraft))) {
        const auto body = SpiceObject::fromRawValue(*code);
        if (!body)
            throw Support::DecodingError::dataCorrupted(
                {c.codingPath(), "Cannot initialize SpiceObject from invalid Int value " + std::to_string(*code)});
        spacecraft = *body;
    }
    // Some keys and members are spelled differently, for instance "instrumentKernels" for
    // iKernels. The lists share one type, so their order in the constructor call below has to be
    // checked by hand.
    auto sclk = decodeURL(c, key(K::sclkKernel));
    auto leapSeconds = decodeURL(c, key(K::leapSecondKernel));
    auto spk = decodeURLs(c, key(K::spkKernels));
    auto ck = decodeURLs(c, key(K::ckKernels));
    auto ik = decodeURLs(c, key(K::instrumentKernels));
    auto fk = decodeURLs(c, key(K::frameKernels));
    auto pck = decodeURLs(c, key(K::pckKernels));
    auto meta = decodeURL(c, key(K::metaKernel));
    const bool useMeta = c.decodeIfPresent<bool>(key(K::useMetaKernel)).value_or(false);
    auto articulation = decodeURL(c, key(K::articulationKernel));
    const bool useArticulation = c.decodeIfPresent<bool>(key(K::useArticulationKernel)).value_or(false);
    return SpiceSetup(std::nullopt, spacecraft, std::move(sclk), std::move(leapSeconds), std::move(spk), std::move(ck),
                      std::move(ik), std::move(fk), std::move(pck), std::move(meta), useMeta, std::move(articulation),
                      useArticulation);
}

// The id and the loaded state are left out, so a set that is stored and read back can equal the
// original despite its new id.
bool operator==(const SpiceSetup& a, const SpiceSetup& b) {
    if (a.spacecraft.rawValue() != b.spacecraft.rawValue()) return false;
    if (a.useMetaKernel != b.useMetaKernel || !equalWhenUsed(a.useMetaKernel, a.metaKernel, b.metaKernel)) return false;
    if (a.useArticulationKernel != b.useArticulationKernel ||
        !equalWhenUsed(a.useArticulationKernel, a.articulationKernel, b.articulationKernel))
        return false;
    // Unlike the meta and articulation kernels, these and the lists below are compared even when
    // useMetaKernel is true and load() would not read them.
    if (a.sclkKernel != b.sclkKernel || a.leapSecondKernel != b.leapSecondKernel) return false;
    return sameFiles(a.spKernels, b.spKernels) && sameFiles(a.cKernels, b.cKernels) &&
           sameFiles(a.iKernels, b.iKernels) && sameFiles(a.fKernels, b.fKernels) &&
           sameFiles(a.pcKernels, b.pcKernels);
}

} // namespace Spice
