#pragma once
// A DN-to-volt conversion table of an analogue-to-digital converter: for each
// amplification range the measured voltage of every DN 0 … 255; conversions
// interpolate through three neighbouring points. Tables are made in code,
// imported from the laboratory's text files, or loaded by name from the
// process-wide conversion-tables directory, where each table is one keyed
// archive file named by the table. Waveforms of conversion method `table`,
// the spectrometer, auxiliary-channel and event code convert through them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Support/core/errors/Error.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace Support {
class Encoder;
class Decoder;
class StreamReader;
} // namespace Support

namespace Waveforms {

class ConversionTableError : public Support::Error {
public:
    enum class Case {
        tableDoesNotExist,
        invalidRange,
        outOfBounds,
        archivingFailed,
        unarchivingFailed,
        // The conversion-tables directory is unset or missing.
        tablesDirectoryDoesNotExist,
        // A table name that is not one plain file name (a path, ".", "..").
        invalidTableName,
    };
    static ConversionTableError tableDoesNotExist(const std::string& name) {
        return {Case::tableDoesNotExist, "Conversion table " + name + " does not exist!"};
    }
    static ConversionTableError invalidRange() { return {Case::invalidRange, {}}; }
    static ConversionTableError outOfBounds() { return {Case::outOfBounds, {}}; }
    static ConversionTableError archivingFailed() { return {Case::archivingFailed, {}}; }
    static ConversionTableError unarchivingFailed() { return {Case::unarchivingFailed, {}}; }
    static ConversionTableError tablesDirectoryDoesNotExist() {
        return {Case::tablesDirectoryDoesNotExist, "Conversion tables'directory does not exist!"};
    }
    static ConversionTableError invalidTableName(const std::string& name) {
        return {Case::invalidTableName, "Invalid conversion table name " + name};
    }

    Case errorCase() const noexcept { return case_; }
    const std::string& message() const noexcept { return message_; }
    bool operator==(const ConversionTableError& other) const noexcept {
        return case_ == other.case_ && message_ == other.message_;
    }

private:
    ConversionTableError(Case errorCase, std::string message);
    Case case_;
    std::string message_;
};

class ConversionTable {
public:
    using Row = std::vector<float>;

    ConversionTable();
    ConversionTable(std::string name, std::string author, float version, std::vector<Row> dn2v,
                    std::vector<int64_t> baseLine);
    ConversionTable(const ConversionTable& other);
    ConversionTable& operator=(const ConversionTable& other);

    // Loads the archived table of that name from the tables directory.
    // Throws tableDoesNotExist, unarchivingFailed, tablesDirectoryDoesNotExist, invalidTableName.
    static ConversionTable named(const std::string& name);

    // The process-wide directory of archived tables (unset at start).
    static std::optional<std::filesystem::path> tablesDirectory();
    static void setTablesDirectory(std::optional<std::filesystem::path> directory);
    // Grows with every change this process makes to the tables on disk (a
    // table saved, the directory set), so that readers who keep tables in
    // memory know when to look at the files again.
    static uint64_t revision();
    // Entries of the tables directory as the file system lists them; none when
    // the directory is unset or cannot be read.
    static std::optional<std::vector<std::string>> tableNames();

    std::string name() const;
    std::string author() const;
    float version() const;
    std::vector<Row> dn2v() const;
    std::vector<int64_t> baseLine() const;
    const std::filesystem::path& url() const { return url_; }
    // The DN abscissae 0 … 255 of every row.
    static const std::vector<float>& dnRamp();
    int64_t nRange() const;

    // Archives the table into the tables directory under its name.
    // Throws archivingFailed, tablesDirectoryDoesNotExist, invalidTableName.
    void save() const;

    // Reads the laboratory's text file into this table; false when the path is
    // not a regular file, cannot be opened or read to its end (the table is then
    // unchanged), or a value does not convert (the header values read before it
    // are kept). See ConversionTable+Import.cpp.
    bool importTable(const std::filesystem::path& file);
    // The same from lines the caller opened (delimiter line feed, ASCII); the
    // reader is closed when the import returns.
    bool importTable(Support::StreamReader& reader);

    // DN → volts through row `range` (the forms without a range use row 0).
    // Throws invalidRange for a range outside the rows or a row that is not 256 long.
    float voltage(float dn, int64_t range) const;
    double voltage(double dn, int64_t range) const;
    std::vector<float> voltage(const std::vector<float>& dn, int64_t range) const;
    std::vector<float> voltage(const std::vector<uint16_t>& dn, int64_t range) const;
    float voltage(float dn) const { return voltage(dn, 0); }
    double voltage(double dn) const { return voltage(dn, 0); }
    std::vector<float> voltage(const std::vector<float>& dn) const { return voltage(dn, 0); }
    std::vector<float> voltage(const std::vector<uint16_t>& dn) const { return voltage(dn, 0); }
    std::vector<double> voltage(const std::vector<double>& dn) const;

    // Volts → fractional DN through row `range`; a voltage outside the row's
    // first and last entry (NaN included) throws outOfBounds.
    float dn(float voltage, int64_t range) const;
    double dn(double voltage, int64_t range) const;
    float dn(uint16_t voltage, int64_t range) const;
    std::vector<float> dn(const std::vector<float>& voltages, int64_t range) const;
    std::vector<double> dn(const std::vector<double>& voltages, int64_t range) const;
    float dn(float voltage) const { return dn(voltage, 0); }
    double dn(double voltage) const { return dn(voltage, 0); }
    // Truncated toward zero; a DN outside 0 … 65535 throws outOfBounds.
    std::vector<uint16_t> dnValues(const std::vector<float>& voltages) const;

    // Keys name, author, version, dn2v, baseLine (all required on reading).
    void encode(Support::Encoder& encoder) const;
    static ConversionTable decode(const Support::Decoder& decoder);

private:
    struct State {
        std::string name;
        std::string author;
        float version = 0;
        std::vector<Row> dn2v;
        std::vector<int64_t> baseLine;
    };
    template <typename F>
    decltype(auto) withRow(int64_t range, F&& body) const;
    static std::filesystem::path fileFor(const std::string& name);

    Support::Synchronized<State, std::shared_mutex> state_;
    std::filesystem::path url_;
};

} // namespace Waveforms
