/*
 * Identifies waveform models and translates them to and from names, list indexes, sort positions
 * and encoded form. A constant table answers for the built-in models, while user models live in
 * one shared, synchronized list and are numbered after the built-in ones by their place in it. A
 * user model's index and sort index therefore change when setUserModels stores a different order,
 * and the list must be set before lookups can find its models. The index, name and sort functions
 * come in pairs that read the same table in opposite directions.
 */
#include "Waveforms/models/WaveformModel.hpp"

#include <random>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/formatting/CanonicalText.hpp"

namespace Waveforms {

namespace {

using C = WaveformModel::Case;

// One row per case. index and sortIndex are two separate numberings of the same built-in models:
// diffuse has index 10 but sorts at 2.
struct CaseInfo {
    C value;
    std::string_view caseName;
    std::string_view name;
    int64_t index;
    int64_t sortIndex;
};

// In declaration order (the order of keys, equality and hashing).
constexpr std::array<CaseInfo, 12> caseTable{{
    {C::none, "none", "None", 0, 0},
    {C::noShielding, "noShielding", "Impact Plasma", 1, 1},
    {C::noShieldingImageCharge, "noShieldingImageCharge", "Impact Plasma + Image Charge", 2, 6},
    {C::shielding, "shielding", "Shielded Impact Plasma", 3, 7},
    {C::shieldingImageCharge, "shieldingImageCharge", "Shielded Impact Plasma + Image Charge", 4, 8},
    {C::userModel, "userModel", "User Model", -1, -1},
    {C::noShieldingImageChargeFlatTarget, "noShieldingImageChargeFlatTarget", "Impact Plasma + Image Charge (Flat)",
     5, 9},
    {C::diffuse, "diffuse", "Diffuse", 10, 2},
    {C::onePulseDiffuse, "onePulseDiffuse", "Pulse + Diffuse", 7, 3},
    {C::twoPulsesDiffuse, "twoPulsesDiffuse", "Two Pulses + Diffuse", 8, 4},
    {C::threePulsesDiffuse, "threePulsesDiffuse", "Three Pulses + Diffuse", 9, 5},
    {C::triangularGridFeature, "triangularGridFeature", "Triangular Grid Feature", 6, 10},
}};

// The enum value is used directly as the row number, so the table must keep the order of the enum
// or models would get each other's names.
const CaseInfo& info(C c) { return caseTable[size_t(c)]; }

// A local static is built on first use, so the list exists even when another static initialiser
// asks for it.
Support::Synchronized<std::vector<WaveformModel>>& userModelStore() {
    static Support::Synchronized<std::vector<WaveformModel>> store;
    return store;
}

// The position of a user model in the user list.
std::optional<size_t> userPosition(const WaveformModel& model) {
    // Searches a copy of the list, so a concurrent setUserModels cannot change it during the loop.
    const auto users = WaveformModel::userModels();
    for (size_t i = 0; i < users.size(); ++i)
        if (users[i] == model) return i;
    return std::nullopt;
}

} // namespace

std::string_view WaveformModel::caseName() const { return info(case_).caseName; }
std::string WaveformModel::name() const { return std::string(info(case_).name); }

const std::vector<WaveformModel>& WaveformModel::builtInModels() {
    static const std::vector<WaveformModel> models = [] {
        std::vector<WaveformModel> list;
        for (const auto& c : caseTable)
            if (c.value != C::userModel) list.emplace_back(c.value);
        return list;
    }();
    return models;
}

// Returns a snapshot; changing it has no effect on the shared list.
std::vector<WaveformModel> WaveformModel::userModels() { return userModelStore().read(); }
void WaveformModel::setUserModels(std::vector<WaveformModel> models) { userModelStore().write(std::move(models)); }

std::vector<WaveformModel> WaveformModel::allCases() {
    auto all = builtInModels();
    for (auto& m : userModels()) all.push_back(m);
    return all;
}

std::vector<std::string> WaveformModel::selectableNames() {
    std::vector<std::string> names;
    for (const auto& m : allCases())
        if (!m.isTriangularGridFeature()) names.push_back(m.label());
    return names;
}

// User models follow the 11 built-in ones, so the first has index 11. One that is missing from the
// list gets 0, the same number as the none case.
int64_t WaveformModel::index() const {
    if (!isUserModel()) return info(case_).index;
    const auto at = userPosition(*this);
    return at ? int64_t(builtInModels().size() + *at) : 0;
}

// The built-in indexes cover 0 to 10 without a gap. The range test also keeps out -1, which the
// table gives the user case as a mark for having no fixed index.
std::optional<WaveformModel> WaveformModel::fromIndex(int64_t index) {
    if (index >= 0 && index <= 10) {
        for (const auto& c : caseTable)
            if (c.index == index) return WaveformModel(c.value);
    }
    const int64_t builtIn = int64_t(builtInModels().size());
    const auto users = userModels();
    if (index >= builtIn && index < builtIn + int64_t(users.size())) return users[size_t(index - builtIn)];
    return std::nullopt;
}

int64_t WaveformModel::sortIndex() const {
    if (!isUserModel()) return info(case_).sortIndex;
    const auto at = userPosition(*this);
    return at ? int64_t(builtInModels().size() + *at) : 0;
}

// Unlike fromIndex, an unknown position gives a default-constructed model instead of an empty
// result.
WaveformModel WaveformModel::fromSortIndex(int64_t sortIndex) {
    if (sortIndex >= 0 && sortIndex <= 10) {
        for (const auto& c : caseTable)
            if (c.sortIndex == sortIndex) return WaveformModel(c.value);
    }
    const int64_t builtIn = int64_t(builtInModels().size());
    const auto users = userModels();
    if (sortIndex >= builtIn && sortIndex < builtIn + int64_t(users.size())) return users[size_t(sortIndex - builtIn)];
    return WaveformModel();
}

std::optional<WaveformModel> WaveformModel::fromName(std::string_view name) {
    // Every model name is in composed form: the text is composed once and then
    // compared byte by byte.
    const Support::CanonicalText wanted(name);
    // Built-in models are tried first, so a user model with the same label is never reached by
    // name.
    for (const auto& m : builtInModels())
        if (wanted.matches(m.name())) return m;
    for (const auto& m : userModels())
        if (wanted.matches(m.label())) return m;
    return std::nullopt;
}

WaveformModel WaveformModel::random() {
    // Each thread has its own generator, so calls from several threads need no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both ends count, so this draws 1 to 10. That leaves out none at 0, and each number drawn has
    // a row in the table, which is why the result can be dereferenced.
    const int64_t index = std::uniform_int_distribution<int64_t>(1, int64_t(builtInModels().size()) - 1)(generator);
    return *fromIndex(index);
}

std::optional<size_t> WaveformModel::firstIndex(const WaveformModel& model, const std::vector<WaveformModel>& models) {
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == model) return i;
    return std::nullopt;
}

std::optional<WaveformModel> WaveformModel::fromCompat(std::optional<WaveformModelCompat> compat) {
    if (!compat) return std::nullopt;
    // The compat value carries no ID, so there is no telling which user model was meant and a
    // default model stands in. Text that matches no case ends the same way.
    if (*compat == WaveformModelCompat::userModel) return WaveformModel();
    const std::string_view name = Support::text(*compat);
    for (const auto& c : caseTable)
        if (c.caseName == name) return WaveformModel(c.value);
    return WaveformModel();
}

// The reverse of fromCompat, matched through the case name. User models give nothing.
std::optional<WaveformModelCompat> WaveformModel::compat() const {
    if (isUserModel()) return std::nullopt;
    return Support::fromText<WaveformModelCompat>(caseName());
}

size_t WaveformModel::hash() const {
    size_t h = size_t(case_) * 1099511628211ull;
    // The ID counts only for user models, so two of them get different hashes in general while a
    // built-in model depends on its case alone.
    if (isUserModel() && userModelID_) h ^= std::hash<Support::UUID>()(*userModelID_);
    return h;
}

// Writes one key, the case name, holding a nested container. It is empty for built-in models and
// holds the ID under "_0" for a user model, with the nil UUID when no ID is set.
void WaveformModel::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    auto payload = c.nestedKeyedContainer(caseName());
    if (isUserModel()) payload.encode("_0", userModelID_.value_or(Support::UUID::nil()));
}

WaveformModel WaveformModel::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    std::optional<C> found;
    int count = 0;
    for (const auto& key : c.allKeys()) {
        for (const auto& entry : caseTable)
            if (entry.caseName == key) {
                found = entry.value;
                ++count;
            }
    }
    // Only keys that name a case are counted. None or two of them is an error, while an unknown
    // key beside a known one is ignored.
    if (count != 1)
        throw Support::DecodingError::typeMismatch("WaveformModel",
                                                   {c.codingPath(), "Invalid number of keys found, expected one."});
    const auto payload = c.nestedKeyedContainer(info(*found).caseName);
    if (*found == C::userModel) return userModel(payload.decode<Support::UUID>("_0"));
    return WaveformModel(*found);
}

} // namespace Waveforms
