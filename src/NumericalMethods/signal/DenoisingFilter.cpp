/*
 * Holds one noise-filter choice with its parameters as a value that can be compared, hashed,
 * encoded and run. The case decides which of the stored fields count, and comparison, hash and
 * coding all follow that same rule. Running it hands the data either directly to the Lee filter or
 * to a NoiseFilter of the same case.
 */
#include "NumericalMethods/signal/DenoisingFilter.hpp"

#include <array>
#include <functional>

#include "NumericalMethods/signal/NoiseFilter.hpp"

namespace NumericalMethods {

namespace {
// Indexed by the numeric value of Case, in both encode and decode. The order must match the
// enumeration, and changing a name makes stored settings unreadable.
constexpr std::array<const char*, 5> caseNames{"none", "smooth", "lee", "median", "wavelet"};
}

std::vector<DenoisingFilter> DenoisingFilter::allCases() {
    return {none(), smooth(2), lee(2), median(2), wavelet(WlWaveletType::symlet, 8)};
}

std::optional<int> DenoisingFilter::parameter() const {
    if (case_ == Case::none) return std::nullopt;
    return parameter_;
}

std::optional<WlWaveletType> DenoisingFilter::waveletType() const {
    if (case_ != Case::wavelet) return std::nullopt;
    return type_;
}

std::string DenoisingFilter::description() const {
    // The cast requires both Case enumerations to number their filters alike; applied depends on
    // this too.
    return NoiseFilter(static_cast<NoiseFilter::Case>(case_)).description();
}

// Fields that a case doesn't use are ignored, so the filler values set by the factories never
// decide the result.
bool DenoisingFilter::operator==(const DenoisingFilter& other) const {
    if (case_ != other.case_) return false;
    if (case_ == Case::none) return true;
    if (case_ == Case::wavelet && type_ != other.type_) return false;
    return parameter_ == other.parameter_;
}

// Feeds in exactly the fields that operator== compares, so equal settings get equal hashes. A
// field added to one must be added to the other.
std::size_t DenoisingFilter::hashValue() const {
    std::size_t h = std::hash<int>()(static_cast<int>(case_));
    auto feed = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    if (case_ == Case::wavelet) feed(std::hash<int64_t>()(Support::rawValue(type_)));
    if (case_ != Case::none) feed(std::hash<int>()(parameter_));
    return h;
}

void DenoisingFilter::encode(Support::Encoder& encoder) const {
    auto outer = encoder.keyedContainer();
    // The nested container is opened for none as well, so that its key is written with an empty
    // object and decode can find it.
    auto nested = outer.nestedKeyedContainer(caseNames[static_cast<std::size_t>(case_)]);
    if (case_ == Case::wavelet) {
        nested.encode("_0", type_);
        nested.encode("_1", parameter_);
    } else if (case_ != Case::none) {
        nested.encode("_0", parameter_);
    }
}

DenoisingFilter DenoisingFilter::decode(const Support::Decoder& decoder) {
    const auto outer = decoder.keyedContainer();
    std::optional<std::size_t> found;
    int count = 0;
    for (const auto& key : outer.allKeys())
        for (std::size_t i = 0; i < caseNames.size(); ++i)
            if (key == caseNames[i]) {
                found = i;
                ++count;
            }
    // Unknown keys are skipped, but exactly one known case name must be present: an object with
    // both lee and median is rejected, as is an empty one.
    if (count != 1)
        throw Support::DecodingError::typeMismatch(
            "DenoisingFilter", {outer.codingPath(), "Invalid number of keys found, expected one.", nullptr});
    const auto kind = static_cast<Case>(*found);
    const auto nested = outer.nestedKeyedContainer(caseNames[*found]);
    switch (kind) {
    case Case::none: return none();
    case Case::wavelet: {
        const auto type = nested.decode<WlWaveletType>("_0");
        return wavelet(type, nested.decode<int>("_1"));
    }
    // smooth, lee and median share one layout with a single integer; haar only fills the unused
    // family.
    default: return {kind, nested.decode<int>("_0"), WlWaveletType::haar};
    }
}

std::vector<float> DenoisingFilter::applied(const std::vector<float>& data, std::optional<float> offset,
                                            bool replicateEdges, int level, WlThresholding threshold,
                                            float scale) const {
    if (data.size() < 4) return data;
    if (case_ == Case::lee) {
        // The Lee filter works in place, so it gets a copy. This branch uses only the half-width
        // and offset; replicateEdges, level, threshold and scale have no effect on it.
        std::vector<float> filtered = data;
        NoiseFilter::offsetLeeFilter(filtered, parameter_, offset, {}, "NumericalMethods.DenoisingFilter");
        return filtered;
    }
    const NoiseFilter filter(static_cast<NoiseFilter::Case>(case_));
    // parameter_ is passed twice, the second time beside type_, because the one stored integer is
    // a width for smooth and median but the order for a wavelet.
    return filter.applied(data, parameter_, offset, replicateEdges, level, type_, parameter_, threshold, {}, scale);
}

} // namespace NumericalMethods
