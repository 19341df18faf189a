/*
 * Reads the JSON line at the head of a file and turns it into a record, or just measures that
 * line. Both entry points collect the bytes up to the first line feed; reading then parses them,
 * renames the top-level keys from snake case to camel case and hands the result to the same decode
 * that mirrors encode. Failures to open, read or find the line feed keep their own error, while
 * parsing and decoding failures become a decoding error.
 */
#include "Shardmill/framing/AccountabilityDataProduct.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "Shardmill/base/ShardmillError.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/streams/InputStream.hpp"

namespace Shardmill {

namespace {

// The bytes before the first line feed; only as much of the file is read as it takes.
std::vector<uint8_t> metadataBlock(const std::optional<std::filesystem::path>& url) {
    auto stream = url ? Support::InputStream::file(*url, 16 * 1024) : nullptr;
    if (!stream) throw ShardmillError::invalidURL();
    stream->open();
    if (stream->streamError()) throw ShardmillError::invalidURL();
    std::vector<uint8_t> block;
    std::array<uint8_t, 4096> chunk;
    while (true) {
        const int64_t count = stream->readSome(chunk.data(), static_cast<int64_t>(chunk.size()));
        if (count < 0) throw ShardmillError::invalidURL();
        if (count == 0) throw ShardmillError::adpWrongMetaDataLength("failed to identify end of metadata block");
        const auto end = chunk.begin() + count;
        // The search stops at the bytes just read, since the rest of the buffer may hold data from
        // an earlier pass.
        const auto lineFeed = std::find(chunk.begin(), end, uint8_t{0x0A});
        // Without a line feed the whole chunk is added; with one, the bytes before it. A feed at
        // index 300 of a second chunk, after a full first one, gives 4096 + 300 = 4396 bytes. A
        // feed as the very first byte gives an empty block.
        block.insert(block.end(), chunk.begin(), lineFeed);
        if (lineFeed != end) return block;
    }
}

// aid_hex → aidHex; leading and trailing underscores stay.
std::string fromSnakeCase(const std::string& key) {
    const auto first = key.find_first_not_of('_');
    if (first == std::string::npos) return key;
    const auto last = key.find_last_not_of('_');
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = first; i <= last; ++i) {
        if (key[i] == '_') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected.
            word.clear();
        } else {
            word.push_back(key[i]);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    // A key of one word is returned untouched, so "aidHex" keeps its capital instead of being
    // lowered to "aidhex". Keys already in camel case therefore pass.
    if (words.size() <= 1) return key;
    std::string joined;
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t i = 0; i < words[w].size(); ++i) {
            const auto c = static_cast<unsigned char>(words[w][i]);
            joined.push_back(static_cast<char>(w > 0 && i == 0 ? std::toupper(c) : std::tolower(c)));
        }
    }
    // For "_end_sclk_", first is 1 and last is 8, so the outer underscores are put back around
    // "endSclk". Repeated inner underscores count as one separator.
    return key.substr(0, first) + joined + key.substr(last + 1);
}

} // namespace

int64_t AccountabilityDataProduct::metadataLength(const std::optional<std::filesystem::path>& url) {
    return static_cast<int64_t>(metadataBlock(url).size());
}

AccountabilityDataProduct AccountabilityDataProduct::read(const std::optional<std::filesystem::path>& url) {
    const auto block = metadataBlock(url);
    try {
        Support::CodingValue root = Support::JSONDecoder::parse(
            std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
        if (root.kind() == Support::CodingValue::Kind::dictionary) {
            Support::CodingValue::Dictionary converted;
            // Only top-level keys are converted; the keys inside the clock maps stay as written.
            // If two keys convert to the same name, the later one replaces the earlier.
            for (auto& [key, value] : root.dictionary()) converted.insertOrAssign(fromSnakeCase(key), std::move(value));
            root = Support::CodingValue(std::move(converted));
        }
        return Support::decodeFromValue<AccountabilityDataProduct>(root);
    } catch (const Support::DecodingError& error) {
        throw ShardmillError::adpDecodingError(error.localizedDescription());
    } catch (const ShardmillError&) {
        throw;
    } catch (const std::exception& error) {
        throw ShardmillError::adpDecodingError(error.what());
    }
}

void AccountabilityDataProduct::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("created", created);
    c.encode("aid", aid);
    c.encode("aidHex", aidHex);
    c.encode("version", version);
    c.encode("status", status);
    c.encode("comment", comment);
    c.encode("startSclk", startSclk);
    c.encode("endSclk", endSclk);
}

// The keys must match those in encode and be the camel case names, because read converts the keys
// before calling this.
AccountabilityDataProduct AccountabilityDataProduct::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    AccountabilityDataProduct record;
    c.decode("created", record.created);
    c.decode("aid", record.aid);
    c.decode("aidHex", record.aidHex);
    c.decode("version", record.version);
    c.decode("status", record.status);
    c.decode("comment", record.comment);
    c.decode("startSclk", record.startSclk);
    c.decode("endSclk", record.endSclk);
    return record;
}

} // namespace Shardmill
