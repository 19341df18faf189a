#pragma once
// Record filters of the remote research database: a tree of constraints,
// each level joined by `and` or `or`. Sent as JSON text in the query item
// "filter" (codes for relation, table and operator, the value always text),
// or read for its event-time bounds by the instrument event database. Text
// forms: a constraint "table:field op value", a filter its constraints joined
// by the relation's symbol in brackets, then its sub-filters back to back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/WireEnumeration.hpp"

namespace HaldenQuery {

enum class HaldenQueryRelation { and_, or_ };
enum class HaldenQueryOperator {
    equal, notEqual, greaterThan, greaterThanOrEqual, lessThan, lessThanOrEqual, subset, contains, approximate,
};
enum class HaldenQueryTable {
    compositionType, dataSet, event, instrument, line, lineType, material, target, waveformDefinition, waveform,
    orbit, processing, snapshot, status, packet,
};

std::string_view symbol(HaldenQueryRelation relation);
std::string_view symbol(HaldenQueryOperator op);
std::string_view name(HaldenQueryTable table);
// The nine operator symbols in code order.
std::vector<std::string_view> operatorSymbols();

struct HaldenQueryConstraint {
    HaldenQueryTable table = HaldenQueryTable::event;
    std::string field;
    HaldenQueryOperator op = HaldenQueryOperator::equal;
    std::string value;

    static HaldenQueryConstraint make(HaldenQueryTable table, std::string field, HaldenQueryOperator op,
                                      std::string value) {
        return {table, std::move(field), op, std::move(value)};
    }
    // Typed values become text: doubles shortest round-trip, integers decimal,
    // dates their day alone in the short date style of the user's locale and
    // time zone, lists joined by ", ".
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator, double);
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator, int64_t);
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator, Support::Date);
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator, const std::vector<int64_t>&);
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator, const std::vector<double>&);
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator,
                                      const std::vector<Support::Date>&);
    static HaldenQueryConstraint make(HaldenQueryTable, std::string, HaldenQueryOperator,
                                      const std::vector<Support::UUID>&);

    std::string description() const;
    friend bool operator==(const HaldenQueryConstraint&, const HaldenQueryConstraint&) = default;

    static constexpr auto fields() {
        using HaldenModels::field;
        return std::tuple(field("table", &HaldenQueryConstraint::table), field("field", &HaldenQueryConstraint::field),
                          field("operator", &HaldenQueryConstraint::op), field("value", &HaldenQueryConstraint::value));
    }
};

struct HaldenQueryFilter {
    HaldenQueryRelation relation = HaldenQueryRelation::and_;
    std::vector<HaldenQueryConstraint> constraints;
    std::vector<HaldenQueryFilter> subFilters;

    std::string description() const;
    // The filter's JSON text.
    std::string jsonString() const;
    static HaldenQueryFilter fromJSON(std::string_view json);
    friend bool operator==(const HaldenQueryFilter&, const HaldenQueryFilter&) = default;

    static constexpr auto fields() {
        using HaldenModels::field;
        return std::tuple(field("relation", &HaldenQueryFilter::relation),
                          field("constraints", &HaldenQueryFilter::constraints),
                          field("subFilters", &HaldenQueryFilter::subFilters));
    }
};

// Shortest decimal text that reads back as the same double ("0.25", "1.0").
std::string shortestText(double value);

} // namespace HaldenQuery

template <> struct Support::EnumTable<HaldenQuery::HaldenQueryRelation> {
    using E = HaldenQuery::HaldenQueryRelation;
    static constexpr std::string_view name = "HaldenQueryRelation";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int64_t>, 2> entries{{{E::and_, 0, "and"}, {E::or_, 1, "or"}}};
};

template <> struct Support::EnumTable<HaldenQuery::HaldenQueryOperator> {
    using E = HaldenQuery::HaldenQueryOperator;
    static constexpr std::string_view name = "HaldenQueryOperator";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int64_t>, 9> entries{{
        {E::equal, 0, "="}, {E::notEqual, 1, "\u2260"}, {E::greaterThan, 2, ">"},
        {E::greaterThanOrEqual, 3, "\u2265"}, {E::lessThan, 4, "<"}, {E::lessThanOrEqual, 5, "\u2264"},
        {E::subset, 6, "~"}, {E::contains, 7, "\u2282"}, {E::approximate, 8, "\u2248"},
    }};
};

template <> struct Support::EnumTable<HaldenQuery::HaldenQueryTable> {
    using E = HaldenQuery::HaldenQueryTable;
    static constexpr std::string_view name = "HaldenQueryTable";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int64_t>, 15> entries{{
        {E::compositionType, 0, "compositionType"}, {E::dataSet, 1, "dataSet"}, {E::event, 2, "event"},
        {E::instrument, 3, "instrument"}, {E::line, 4, "line"}, {E::lineType, 5, "lineType"},
        {E::material, 6, "material"}, {E::target, 7, "target"}, {E::waveformDefinition, 8, "waveformDefinition"},
        {E::waveform, 9, "waveform"}, {E::orbit, 10, "orbit"}, {E::processing, 11, "processing"},
        {E::snapshot, 12, "snapshot"}, {E::status, 13, "status"}, {E::packet, 14, "packet"},
    }};
};

// Compiled once, in HaldenQueryFilter.cpp.
extern template struct HaldenModels::RecordCoder<HaldenQuery::HaldenQueryConstraint>;
extern template struct HaldenModels::RecordCoder<HaldenQuery::HaldenQueryFilter>;
