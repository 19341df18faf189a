#pragma once
// The classification record of an event, kept optionally by the spectrum
// object: the evaluated type value `mlType`, seven further type values, the
// reference flag and a user type identifier. Every evaluation has an identity:
// made without one, it gets a fresh UUID. Keyed form: "id", "isMlReference",
// "mlType", "mlType0" … "mlType6", "userTypeID", every key always written (an
// absent value as null); "id" and "isMlReference" are required.

#include <array>
#include <optional>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Events {

class Evaluation {
  public:
    using TypeValues = std::array<std::optional<double>, 7>; // mlType0 … mlType6

    Evaluation(std::optional<Support::UUID> id, std::optional<double> mlType, TypeValues mlTypes, bool isMlReference,
               std::optional<Support::UUID> userTypeID);

    const std::optional<Support::UUID>& id() const { return id_; }
    const std::optional<double>& mlType() const { return mlType_; }
    // mlType0 … mlType6 by number.
    const std::optional<double>& mlTypeValue(size_t number) const { return mlTypes_.at(number); }
    const TypeValues& mlTypes() const { return mlTypes_; }
    bool isMlReference() const { return isMlReference_; }
    const std::optional<Support::UUID>& userTypeID() const { return userTypeID_; }

    void encode(Support::Encoder& encoder) const;
    static Evaluation decode(const Support::Decoder& decoder);

  private:
    std::optional<Support::UUID> id_;
    std::optional<double> mlType_;
    TypeValues mlTypes_;
    bool isMlReference_ = false;
    std::optional<Support::UUID> userTypeID_;
};

} // namespace Events
