#pragma once
// The steps that raise a reference database from schema version 23 to 33:
// for each starting version, the column that tells whether the step's change
// is already there, the columns it adds and its log texts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Corvale::ReferenceMigration {

// A column a step adds: table, name and SQL declaration.
struct AddedColumn {
    std::string_view table;
    std::string_view column;
    std::string_view declaration;
    // Logged (default level) right after this column was added; empty for none.
    std::string_view addedLog = {};
};

// One step, from `from` to `from + 1`.
struct Step {
    int32_t from;
    std::optional<AddedColumn> probe; // table and column only
    std::span<const AddedColumn> columns;
    std::string_view changedLog;      // default level, when the probe column was missing
    std::string_view changedLogError; // error level, after changedLog (step 28)
    std::string_view presentLog;      // error level, when the probe column was there
};

// The ten steps in order, from 23 up to 32.
std::span<const Step> steps();

} // namespace Corvale::ReferenceMigration
