/*
 * Holds the identity of the models: one constant table gives each kind its texts, numbers and
 * parameter layout, and a mutex-guarded list adds the user models. Lookups scan the table first
 * and then a copy of that list, so a user model's number is just its place in the list and changes
 * when the list is replaced. Coding goes by key text or UUID instead and does not depend on that
 * order. The parameter layout at the end is what the peak, area and time calculations index with.
 */
#include "Chemistry/lines/LineShapeModel.hpp"

#include <mutex>

namespace Chemistry {

namespace {

using Kind = LineShapeModel::Kind;

// `index` and `position` are separate numberings of the same models: `emg` has index 2 but
// position 5. The amplitude is the last parameter of a block except for `gsRinging`, where it is
// number 2 of 5. An amplitudeIndex of -1 means the row has none.
struct Row {
    std::string_view key;
    std::string_view display;
    std::string_view abbreviation;
    int64_t index;
    int64_t position;
    int64_t parameterCount;
    int64_t amplitudeIndex;
};
// In declaration order.
constexpr std::array<Row, LineShapeModel::kindCount> rows{{
    {"none", "None", "", 0, 0, 0, -1},
    {"gs", "Gaussian", "G", 11, 1, 3, 2},
    {"fs", "Fraser-Suzuki", "FS", 3, 2, 4, 3},
    {"poisson", "Poisson", "P", 4, 3, 4, 3},
    {"lte", "Local Thermal Equilibrium", "LTE", 1, 4, 3, 2},
    {"emg", "Positively Skewed Exponentially Modified Gaussian", "EMG", 2, 5, 4, 3},
    {"emg2", "2 Positively Skewed Exponentially Modified Gaussians", "EMG2", 6, 6, 6, 5},
    {"emg3", "3 Positively Skewed Exponentially Modified Gaussians", "EMG3", 7, 7, 9, 8},
    {"nsemg", "Negatively Skewed Exponentially Modified Gaussian", "EMG-", 5, 8, 4, 3},
    {"hemg11", "Hyper Exponentially Modified Gaussian", "HEMG11", 8, 9, 6, 5},
    {"hemg22", "2nd Odrer Hyper Exponentially Modified Gaussian", "HEMG2", 9, 10, 10, 9},
    {"hemg33", "3rd Odrer Hyper Exponentially Modified Gaussian", "HEMG3", 10, 11, 16, 15},
    {"user", "User", "USER", 0, 0, 0, -1},
    {"gsRinging", "Gaussian + Ringing", "G+R", 12, 12, 5, 2},
}};
// Both numberings of the built-in models end at 12, so user models follow directly. Another
// built-in model would need this raised, which would change the meaning of user model numbers
// already stored.
constexpr int64_t firstUserNumber = 13;

// Uses the enum value as a subscript, so the rows must stay in the order of Kind.
const Row& row(Kind kind) { return rows[size_t(kind)]; }

// The mutex guards `models`, which is read and replaced only through userModels and setUserModels.
struct Registry {
    std::mutex mutex;
    std::vector<LineShapeModel> models;
};
Registry& registry() {
    // A function-local static is constructed on first use, and the language makes that
    // construction thread-safe.
    static Registry shared;
    return shared;
}

std::optional<int64_t> registryPlace(const LineShapeModel& model) {
    const auto models = LineShapeModel::userModels();
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == model) return int64_t(i);
    return std::nullopt;
}

} // namespace

LineShapeModel LineShapeModel::fromCompat(LineShapeModelCompat compat) {
    // Goes through the key text, so it does not rely on the two enums having equal values. The
    // dereference requires every compat text to be a key in the table.
    return LineShapeModel(*kindFromKeyText(Support::text(compat)));
}

std::string_view LineShapeModel::keyText(Kind kind) { return row(kind).key; }
std::string_view LineShapeModel::displayText(Kind kind) { return row(kind).display; }
std::string_view LineShapeModel::abbreviation() const { return row(kind_).abbreviation; }

std::optional<Kind> LineShapeModel::kindFromKeyText(std::string_view text) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == text) return Kind(i);
    return std::nullopt;
}

// The generic "User" row is skipped because it carries no UUID. User models all describe
// themselves as "User", so that text yields the first one registered.
std::optional<LineShapeModel> LineShapeModel::fromDescription(std::string_view text) {
    if (text.empty() || text == "None") return LineShapeModel();
    for (size_t i = 0; i < rows.size(); ++i)
        if (Kind(i) != Kind::user && rows[i].display == text) return LineShapeModel(Kind(i));
    for (const auto& model : userModels())
        if (model.description() == text) return model;
    return std::nullopt;
}

// The third registered user model gets 13 + 2 = 15. An unregistered one gets 0, the same number as
// `none`, so it cannot be recovered from its index.
int64_t LineShapeModel::index() const {
    if (kind_ != Kind::user) return row(kind_).index;
    const auto place = registryPlace(*this);
    return place ? firstUserNumber + *place : 0;
}

// The user row also holds 0, so it is skipped and 0 means `none`. An unknown number returns no
// value here, while fromPosition falls back to `none`.
std::optional<LineShapeModel> LineShapeModel::fromIndex(int64_t index) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (Kind(i) != Kind::user && rows[i].index == index) return LineShapeModel(Kind(i));
    const auto models = userModels();
    if (index >= firstUserNumber && index - firstUserNumber < int64_t(models.size()))
        return models[size_t(index - firstUserNumber)];
    return std::nullopt;
}

int64_t LineShapeModel::position() const {
    if (kind_ != Kind::user) return row(kind_).position;
    const auto place = registryPlace(*this);
    return place ? firstUserNumber + *place : 0;
}

LineShapeModel LineShapeModel::fromPosition(int64_t position) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (Kind(i) != Kind::user && rows[i].position == position) return LineShapeModel(Kind(i));
    const auto models = userModels();
    if (position >= firstUserNumber && position - firstUserNumber < int64_t(models.size()))
        return models[size_t(position - firstUserNumber)];
    return LineShapeModel();
}

// The order differs from both Kind and the positions: `gsRinging` comes right after `gs`.
// Kind::user is absent because the constructor would turn it into `none`.
const std::vector<LineShapeModel>& LineShapeModel::builtInModels() {
    static const std::vector<LineShapeModel> models{Kind::none,   Kind::gs,     Kind::gsRinging, Kind::fs,
                                                    Kind::poisson, Kind::lte,   Kind::emg,       Kind::emg2,
                                                    Kind::emg3,   Kind::nsemg,  Kind::hemg11,    Kind::hemg22,
                                                    Kind::hemg33};
    return models;
}

// Returns a copy made under the lock, so callers can iterate without holding it while another
// thread replaces the list.
std::vector<LineShapeModel> LineShapeModel::userModels() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.models;
}

// Replaces the whole list. The order given here decides the index and position of each user model.
void LineShapeModel::setUserModels(std::vector<LineShapeModel> models) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.models = std::move(models);
}

std::vector<LineShapeModel> LineShapeModel::allModels() {
    auto models = builtInModels();
    const auto users = userModels();
    models.insert(models.end(), users.begin(), users.end());
    return models;
}

std::vector<std::string> LineShapeModel::modelNames() {
    std::vector<std::string> names;
    for (const auto& model : allModels()) names.emplace_back(model.description());
    return names;
}

std::vector<std::string> LineShapeModel::abbreviations() {
    std::vector<std::string> names;
    for (const auto& model : allModels()) names.emplace_back(model.abbreviation());
    return names;
}

// Element p names the model at position p, which works because the built-in positions fill 0 to 12
// without gaps. Each lookup reads the registry again, so if the list shrinks meanwhile the missing
// places read "None".
std::vector<std::string> LineShapeModel::modelNamesByPosition() {
    std::vector<std::string> names;
    const int64_t count = firstUserNumber + int64_t(userModels().size());
    for (int64_t p = 0; p < count; ++p) names.emplace_back(fromPosition(p).description());
    return names;
}

std::vector<std::string> LineShapeModel::abbreviationsByPosition() {
    std::vector<std::string> names;
    const int64_t count = firstUserNumber + int64_t(userModels().size());
    for (int64_t p = 0; p < count; ++p) names.emplace_back(fromPosition(p).abbreviation());
    return names;
}

size_t LineShapeModel::hashValue() const {
    size_t h = std::hash<int>()(int(kind_));
    // Mixes in the UUID so that user models, which share one kind, hash apart. Built-in models
    // have no UUID and hash by kind alone, which agrees with the equality operator.
    if (userID_) h ^= std::hash<Support::UUID>()(*userID_) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

void LineShapeModel::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    auto nested = c.nestedKeyedContainer(keyText());
    // The UUID is present here because only user() can set this kind, and it sets both together.
    // Built-in models leave the nested container empty.
    if (kind_ == Kind::user) nested.encode("_0", *userID_);
}

// Keys that match no kind are ignored, so {"gs":{},"x":{}} still reads as `gs`. No known key, or
// two of them, is an error.
LineShapeModel LineShapeModel::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    std::optional<Kind> found;
    size_t count = 0;
    for (const auto& key : c.allKeys())
        if (auto kind = kindFromKeyText(key)) {
            found = kind;
            ++count;
        }
    if (count != 1)
        throw Support::DecodingError::typeMismatch(
            "LineShapeModel", {c.codingPath(), "Invalid number of keys found, expected one."});
    auto nested = c.nestedKeyedContainer(keyText(*found));
    if (*found == Kind::user) return user(nested.decode<Support::UUID>("_0"));
    return LineShapeModel(*found);
}

std::optional<int64_t> LineShapeModel::position(const LineShapeModel& model, std::span<const LineShapeModel> models) {
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == model) return int64_t(i);
    return std::nullopt;
}

int64_t LineShapeModel::parameterCount() const { return row(kind_).parameterCount; }

int64_t LineShapeModel::tofIndex() const {
    if (kind_ == Kind::none)
        throw LineShapeModelError::inproperProfileFitParameters("LineShapeModel.tofIndex: undefined for model .none");
    return 0;
}

int64_t LineShapeModel::amplitudeIndex() const {
    if (kind_ == Kind::none)
        throw LineShapeModelError::inproperProfileFitParameters(
            "LineShapeModel.amplitudeIndex: undefined for model .none");
    // The user row holds -1, which callers would cast to a huge size_t, so user models are given
    // index 1 here instead.
    return kind_ == Kind::user ? 1 : row(kind_).amplitudeIndex;
}

} // namespace Chemistry
