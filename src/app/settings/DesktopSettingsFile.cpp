/*
 * Locates the desktop application's INI file and copies its settings into a store, line by line.
 * Each [General] entry passes through three layers: escapes become characters, characters become
 * bytes without their @ByteArray( ) wrapper, and the property list reader turns the bytes into a
 * value. An entry that fails at one layer is skipped and reading goes on with the next line.
 */
#include "app/settings/DesktopSettingsFile.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/IntegerText.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Corvale {

namespace fs = std::filesystem;

namespace {

using Support::hexDigitValue;

// One UTF-8 sequence at `i` as its code point (a malformed byte as itself).
uint32_t codePoint(const std::string& text, size_t& i) {
    const auto byte = uint8_t(text[i++]);
    int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    // A byte below 0xC0, or a sequence cut off by the end of the text, is returned as it is, with
    // `i` moved on by one only.
    if (more == 0 || i + size_t(more) > text.size()) return byte;
    // The mask keeps the lead byte's payload bits. For C3 A9 that is 3, then (3 << 6) | 0x29 =
    // 0xE9.
    uint32_t value = byte & (0x3F >> more);
    for (; more > 0; --more) value = (value << 6) | (uint8_t(text[i++]) & 0x3F);
    return value;
}

// The characters of an INI value as QSettings writes it: quoted parts,
// backslash escapes (\x with any number of hex digits, octal digits, the C
// letters), a ';' outside quotes starting a comment. None for a list (a ','
// outside quotes), which no setting of ours is.
std::optional<std::vector<uint32_t>> unescaped(const std::string& text) {
    std::vector<uint32_t> out;
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            ++i;
        } else if (c == '\\' && i + 1 < text.size()) {
            const char e = text[i + 1];
            i += 2;
            switch (e) {
            case 'a': out.push_back(7); break;
            case 'b': out.push_back(8); break;
            case 'f': out.push_back(12); break;
            case 'n': out.push_back(10); break;
            case 'r': out.push_back(13); break;
            case 't': out.push_back(9); break;
            case 'v': out.push_back(11); break;
            case 'x': {
                // The number runs to the first character that is no hex digit: \x41 gives 4 * 16 +
                // 1 = 65, and \x without digits gives 0.
                uint32_t value = 0;
                while (i < text.size() && hexDigitValue(text[i]) >= 0)
                    value = value * 16 + uint32_t(hexDigitValue(text[i++]));
                out.push_back(value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Octal works the same way: \101 gives (1 * 8 + 0) * 8 + 1 = 65.
                    uint32_t value = uint32_t(e - '0');
                    while (i < text.size() && text[i] >= '0' && text[i] <= '7') value = value * 8 + uint32_t(text[i++] - '0');
                    out.push_back(value);
                } else {
                    // An escaped quote or backslash stands for itself and does not switch
                    // `quoted`.
                    out.push_back(uint8_t(e));
                }
            }
        } else if (!quoted && c == ';') {
            break;
        } else if (!quoted && c == ',') {
            return std::nullopt;
        } else {
            out.push_back(codePoint(text, i));
        }
    }
    return out;
}

// Also strips the '\r' that a CRLF line keeps after std::getline.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A key as QSettings writes it: %XX escapes of other characters.
std::string unescapedKey(const std::string& key) {
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        // %20 becomes 2 * 16 + 0 = 32, a space; a '%' without two hex digits after it is kept.
        if (key[i] == '%' && i + 2 < key.size() && hexDigitValue(key[i + 1]) >= 0 && hexDigitValue(key[i + 2]) >= 0) {
            out.push_back(char(hexDigitValue(key[i + 1]) * 16 + hexDigitValue(key[i + 2])));
            i += 2;
        } else {
            out.push_back(key[i]);
        }
    }
    return out;
}

} // namespace

// A variable set to the empty string counts as unset. CORVALE_HOME names the folder that holds the
// file itself, with no "Corvale" level added.
fs::path desktopSettingsFile() {
    if (const char* home = std::getenv("CORVALE_HOME"); home && *home) return fs::path(home) / "Corvale.ini";
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config";
    return config / "Corvale" / "Corvale.ini";
}

bool readDesktopSettings(const fs::path& file, SettingsStore& store) {
    std::error_code error;
    if (!fs::exists(file, error)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    static constexpr std::string_view opening = "@ByteArray(";
    std::string section, line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text.front() == '[' && text.back() == ']') {
            section = text.substr(1, text.size() - 2);
            continue;
        }
        // The application's settings have no groups: they live in [General].
        if (section != "General") continue;
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = unescapedKey(trimmed(text.substr(0, equals)));
        const auto characters = unescaped(trimmed(text.substr(equals + 1)));
        // Demands the opening and at least one more character, so that the prefix view and the
        // payload length below stay within `bytes`.
        if (!characters || characters->size() < opening.size() + 1) continue;
        std::vector<uint8_t> bytes;
        bytes.reserve(characters->size());
        // Each character has to stand for one byte; one above 0xFF would lose its upper bits in
        // the cast, so it rules the entry out.
        bool latin1 = true;
        for (const auto c : *characters) {
            latin1 = latin1 && c <= 0xFF;
            bytes.push_back(uint8_t(c));
        }
        if (!latin1 || std::string_view(reinterpret_cast<const char*>(bytes.data()), opening.size()) != opening ||
            bytes.back() != ')')
            continue;
        // @ByteArray(ab) has 14 characters: the payload starts at 11 and is 14 - 11 - 1 = 2 bytes
        // long.
        try {
            store.setValue(key, Support::PropertyListSerialization::valueFromBinary(
                                    std::span<const uint8_t>(bytes.data() + opening.size(),
                                                             bytes.size() - opening.size() - 1)));
        } catch (const std::exception&) {
            // Not one of ours: left out, as the application leaves it out.
        }
    }
    // Reaching the end sets only eofbit and failbit; bad() reports a real read error, after which
    // the settings already copied stay in the store.
    return !in.bad();
}

} // namespace Corvale
