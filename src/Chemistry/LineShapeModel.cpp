/*
 * Holds the key and display texts of the line shapes in one table, and finds a shape by its key or
 * a model by its place in a list.
 */
#include "Chemistry/LineShapeModel.hpp"

namespace Chemistry {

namespace {
struct Names {
    std::string_view key;
    std::string_view display;
};
// Entries stand in the order of Kind, whose value is the index: user is 12 and gsRinging 13.
constexpr std::array<Names, LineShapeModel::kindCount> names{{
    {"none", "None"},
    {"gs", "Gaussian"},
    {"fs", "Fraser-Suzuki"},
    {"poisson", "Poisson"},
    {"lte", "Local Thermal Equilibrium"},
    {"emg", "Positively Skewed Exponentially Modified Gaussian"},
    {"emg2", "2 Positively Skewed Exponentially Modified Gaussians"},
    {"emg3", "3 Positively Skewed Exponentially Modified Gaussians"},
    {"nsemg", "Negatively Skewed Exponentially Modified Gaussian"},
    {"hemg11", "Hyper Exponentially Modified Gaussian"},
    {"hemg22", "2nd Odrer Hyper Exponentially Modified Gaussian"},
    {"hemg33", "3rd Odrer Hyper Exponentially Modified Gaussian"},
    {"user", "User"},
    {"gsRinging", "Gaussian + Ringing"},
}};
} // namespace

std::string_view LineShapeModel::keyText(Kind kind) { return names[size_t(kind)].key; }
std::string_view LineShapeModel::displayText(Kind kind) { return names[size_t(kind)].display; }

// The match is exact. "user" gives Kind::user, but constructing a model from that kind alone
// yields none; a user model needs its UUID.
std::optional<LineShapeModel::Kind> LineShapeModel::kindFromKeyText(std::string_view text) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].key == text) return Kind(i);
    return std::nullopt;
}

// Equality includes the UUID, so two user models with different UUIDs do not match.
std::optional<int64_t> LineShapeModel::position(const LineShapeModel& model, std::span<const LineShapeModel> models) {
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == model) return int64_t(i);
    return std::nullopt;
}

} // namespace Chemistry
