#pragma once
// The peak-profile model of a time-of-flight line: thirteen built-in shapes
// and a user-defined model named by its UUID. Each case has a key text (the
// name its keyed coding uses, equal to the case name) and an English display
// text (its description, used in messages).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "Support/core/UUID.hpp"

namespace Chemistry {

class LineShapeModel {
public:
    enum class Kind { none, gs, fs, poisson, lte, emg, emg2, emg3, nsemg, hemg11, hemg22, hemg33, user, gsRinging };
    static constexpr size_t kindCount = 14;

    constexpr LineShapeModel(Kind kind = Kind::none) : kind_(kind == Kind::user ? Kind::none : kind) {}
    static LineShapeModel user(const Support::UUID& id) {
        LineShapeModel model;
        model.kind_ = Kind::user;
        model.userID_ = id;
        return model;
    }

    Kind kind() const { return kind_; }
    // The UUID of a user model; none for the built-in ones.
    const std::optional<Support::UUID>& userID() const { return userID_; }

    static std::string_view keyText(Kind kind);
    static std::optional<Kind> kindFromKeyText(std::string_view text);
    static std::string_view displayText(Kind kind);
    std::string_view keyText() const { return keyText(kind_); }
    std::string_view description() const { return displayText(kind_); }

    friend bool operator==(const LineShapeModel&, const LineShapeModel&) = default;

    // The position of the first equal model in the list.
    static std::optional<int64_t> position(const LineShapeModel& model, std::span<const LineShapeModel> models);

private:
    Kind kind_ = Kind::none;
    std::optional<Support::UUID> userID_;
};

} // namespace Chemistry
