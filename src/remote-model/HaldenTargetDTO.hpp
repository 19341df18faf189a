/*
 * Describes one target as a plain aggregate, with fields() giving the key of each member. Name and
 * kind are plain members and the rest is optional, so a target can be recorded with little known
 * about it.
 */
#pragma once
// The impact-target record of the remote research database (name, kind,
// material, solvent and solutes); the data-set record nests it under
// "impactTarget".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct HaldenTargetDTO {
    std::optional<Support::UUID> id;
    std::string name;
    TargetType type{};
    // The material is free text, whereas the solvent and the solutes below are UUIDs.
    std::optional<std::string> material;
    std::optional<std::string> serial;
    std::optional<std::string> contaminations;
    std::optional<Support::UUID> solvent;
    // Up to three solutes sit in numbered pairs instead of a list. Each half of a pair is optional
    // by itself, so a solute may be set without its molarity; test both before using them
    // together. An unset molarity is not the same as 0.0.
    std::optional<Support::UUID> solute1;
    std::optional<double> solute1Molarity;
    std::optional<Support::UUID> solute2;
    std::optional<double> solute2Molarity;
    std::optional<Support::UUID> solute3;
    std::optional<double> solute3Molarity;
    std::optional<std::string> info;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    static constexpr auto fields() {
        using R = HaldenTargetDTO;
        // The keys carry the same numbers as the members; a further solute needs two members and
        // two entries here.
        return std::tuple(
            field("id", &R::id), field("name", &R::name), field("type", &R::type), field("material", &R::material),
            field("serial", &R::serial), field("contaminations", &R::contaminations), field("solvent", &R::solvent),
            field("solute1", &R::solute1), field("solute1Molarity", &R::solute1Molarity), field("solute2", &R::solute2),
            field("solute2Molarity", &R::solute2Molarity), field("solute3", &R::solute3),
            field("solute3Molarity", &R::solute3Molarity), field("info", &R::info), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenTargetDTO>;
