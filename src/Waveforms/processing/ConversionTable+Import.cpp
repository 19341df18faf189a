// The laboratory's conversion-table text files: "key = value" header lines
// (author, version, model, channel, range, baseline) and a data block between
// begin_data and end_data of "DN voltage" lines, 256 per range. Lines are split
// at line feed only and read as ASCII; keys are found anywhere in a line.
// Only a regular file is read, and a file that cannot be read to its end
// leaves the table unchanged.

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Waveforms/WaveformsLog.hpp"
#include "Support/core/streams/StreamReader.hpp"
#include "Waveforms/processing/ConversionTable.hpp"

namespace Waveforms {

namespace {

// An optional sign and one or more decimal digits, nothing else, within 64 bits.
std::optional<int64_t> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t start = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        start = 1;
    }
    const std::string_view digits = text.substr(start);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (negative) {
        if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return std::nullopt;
        return magnitude == uint64_t(std::numeric_limits<int64_t>::max()) + 1 ? std::numeric_limits<int64_t>::min()
                                                                              : -int64_t(magnitude);
    }
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(magnitude);
}

// The C-locale float grammar over the whole text; empty text and leading white space fail.
std::optional<float> parseFloat(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    const std::string copy(text);
    if (copy.find('\0') != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

bool contains(std::string_view line, std::string_view key) { return line.find(key) != std::string_view::npos; }

// The rest of the line after the first " = ".
std::string_view valueOf(std::string_view line) {
    const size_t at = line.find(" = ");
    return at == std::string_view::npos ? std::string_view() : line.substr(at + 3);
}

} // namespace

bool ConversionTable::importTable(const std::filesystem::path& file) {
    // A directory or a device would read as an empty table, a FIFO would block.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    auto reader = Support::StreamReader::fromPath(file, "\n", Support::StreamReader::Encoding::ascii, 4096);
    if (!reader) return false;
    return importTable(*reader);
}

bool ConversionTable::importTable(Support::StreamReader& reader) {
    auto log = moduleLog();
    std::string model, channel;
    int64_t expectedRanges = 0;
    std::vector<Row> rows;
    size_t current = 0;
    bool inData = false;
    // Header values wait here until the import ends: a read error leaves the
    // table as it was, a bad value keeps those read before it.
    std::optional<std::string> author;
    std::optional<float> version;
    std::vector<int64_t> baseLine;
    auto keepHeader = [&] {
        state_.withLock([&](State& s) {
            if (author) s.author = std::move(*author);
            if (version) s.version = *version;
            s.baseLine.insert(s.baseLine.end(), baseLine.begin(), baseLine.end());
        });
    };
    auto fail = [&](const std::string& message) {
        log->error(message);
        keepHeader();
        reader.close();
        return false;
    };
    while (auto next = reader.nextLine()) {
        const std::string_view line = *next;
        const bool assigns = contains(line, " = ");
        if (contains(line, "author") && assigns) author = std::string(valueOf(line));
        if (contains(line, "version") && assigns) {
            const auto value = parseFloat(valueOf(line));
            if (!value) return fail("importTable: Could not convert version!");
            version = *value;
        }
        if (contains(line, "channel ") && assigns) channel = std::string(valueOf(line));
        if (contains(line, "model ") && assigns) model = std::string(valueOf(line));

        if (contains(line, "range")) {
            if (!assigns) continue;
            const auto value = parseInteger(valueOf(line));
            if (!value) return fail("Could not convert nRange!");
            expectedRanges = *value;
        } else if (contains(line, "baseline")) {
            if (!assigns) continue;
            const auto value = parseInteger(valueOf(line));
            if (!value) return fail("Could not convert baseline!");
            baseLine.push_back(*value);
        } else if (contains(line, "begin_data")) {
            rows.emplace_back();
            inData = true;
        } else if (contains(line, "end_data")) {
            break;
        } else if (inData && contains(line, " ")) {
            const size_t space = line.find(' ');
            const std::string_view dnText = line.substr(0, space), vText = line.substr(space + 1);
            const auto v = parseFloat(vText);
            const auto dn = parseInteger(dnText);
            if (!v || !dn)
                return fail("Could not convert dn: " + std::string(dnText) + " or v: " + std::string(vText) + "!");
            rows[current].push_back(*v);
            if (*dn == 255 && int64_t(current) + 1 < expectedRanges) {
                rows.emplace_back();
                ++current;
            }
        }
    }
    if (const auto& error = reader.readError()) {
        log->error("importTable: Could not read the file: {}", error->message());
        reader.close();
        return false;
    }
    const std::string name = model + "." + channel;
    keepHeader();
    state_.withLock([&](State& s) {
        s.name = name;
        s.dn2v = std::move(rows);
    });
    log->debug("name: {}", name);
    reader.close();
    return true;
}

} // namespace Waveforms
