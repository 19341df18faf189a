/*
 * Checks compression and decompression of packet payloads, first within C++ and then against
 * Python's own zlib, lzma and LZ4 modules. A shared set of four payloads is run through each
 * supported algorithm and must come back unchanged, while damaged, oversized or unsupported input
 * must raise CompressionError. The last two tests exchange whole packet records as JSON in both
 * directions, so the base64 data, the algorithm code and the compressed format have to agree at
 * once.
 */
#include <random>

#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "Support/core/coding/CodingBase64.hpp"
#include "remote-model/HaldenModelsError.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/PayloadCodec.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;

namespace {

using Bytes = std::vector<uint8_t>;

// The name is used only to label failures.
struct Payload {
    const char* name;
    Bytes bytes;
};

// The order matters: other tests take the 1 MiB payload as payloads()[3].
std::vector<Payload> payloads() {
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes noise(64 * 1024);
    for (auto& byte : noise)
        byte = uint8_t(random());
    Bytes repetitive(1 << 20);
    // The first term repeats every 91 bytes and the second every 5, so the pattern recurs every
    // 455 bytes and compresses well. For example, i = 7 gives 1 + 2 = 3.
    for (size_t i = 0; i < repetitive.size(); ++i)
        repetitive[i] = uint8_t((i / 7) % 13 + (i % 5));
    return {{"empty", {}}, {"one byte", {0x2A}}, {"64 KiB random", noise}, {"1 MiB repetitive", repetitive}};
}

// LZFSE is left out because both directions refuse it, which has a test of its own.
constexpr CompressionAlgorithm codecs[] = {CompressionAlgorithm::none, CompressionAlgorithm::zlib,
                                           CompressionAlgorithm::lz4, CompressionAlgorithm::lzma};

// Copies into a vector so that the result can be compared with the original payload.
Bytes bytesOf(const Support::Data& data) { return Bytes(data.begin(), data.end()); }

} // namespace

TEST(PayloadCodec, RoundTripsEveryPayload) {
    for (const auto& payload : payloads())
        for (const auto algorithm : codecs) {
            SCOPED_TRACE(std::string(payload.name) + " " + std::string(description(algorithm)));
            const auto compressed = compress(algorithm, payload.bytes);
            EXPECT_EQ(bytesOf(decompress(algorithm, compressed)), payload.bytes);
            // The size singles out the repetitive payload, which must shrink below 104857 bytes.
            // The none algorithm is exempt because it does not shrink anything.
            if (payload.bytes.size() == (1u << 20) && algorithm != CompressionAlgorithm::none)
                EXPECT_LT(compressed.size(), payload.bytes.size() / 10);
        }
    // Zero bytes of input are accepted and give zero bytes, even though the compressed form of an
    // empty payload need not be empty.
    for (const auto algorithm : codecs)
        EXPECT_TRUE(decompress(algorithm, Bytes{}).empty());
    // An absent input gives an absent result, which is different from an empty one.
    EXPECT_FALSE(decompress(CompressionAlgorithm::zlib, std::optional<Support::Data>()));

    // A megabyte goes out as several LZ4 blocks in the frame.
    const auto frame = compress(CompressionAlgorithm::lz4, payloads()[3].bytes);
    const std::string text(frame.begin(), frame.end());
    EXPECT_TRUE(text.starts_with("bv41"));
    EXPECT_TRUE(text.ends_with("bv4$"));
    size_t blocks = 0;
    // Steps past each four-byte mark and searches for the next. The same bytes could turn up
    // inside compressed data, so the count is only checked from below.
    for (size_t at = text.find("bv41"); at != std::string::npos; at = text.find("bv41", at + 4))
        ++blocks;
    // 1 MiB divided by 64 KiB is 16, so blocks covering more than 64 KiB each would fail here.
    EXPECT_GE(blocks, 16u);
    // Incompressible input is stored.
    const auto stored = compress(CompressionAlgorithm::lz4, Bytes{1});
    EXPECT_TRUE(std::string(stored.begin(), stored.end()).starts_with("bv4-"));
}

TEST(PayloadCodec, LZFSEIsRefusedBothWays) {
    // Both directions share one message, so only caseName tells which of them failed.
    for (const bool decompressing : {false, true}) {
        try {
            if (decompressing)
                (void)decompress(CompressionAlgorithm::lzfse, Bytes{1, 2, 3});
            else
                (void)compress(CompressionAlgorithm::lzfse, Bytes{1, 2, 3});
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler and fails the test as well.
            FAIL();
        } catch (const CompressionError& error) {
            EXPECT_STREQ(error.what(), "LZFSE is not supported on this platform");
            EXPECT_EQ(error.caseName(), decompressing ? "uncompressionFailed" : "compressionFailed");
        }
    }
}

TEST(PayloadCodec, DamagedInputAndOversizedOutputFail) {
    const Bytes original = payloads()[3].bytes;
    for (const auto algorithm : {CompressionAlgorithm::zlib, CompressionAlgorithm::lz4, CompressionAlgorithm::lzma}) {
        SCOPED_TRACE(std::string(description(algorithm)));
        const auto compressed = compress(algorithm, original);
        // For LZ4, one byte is less than a block mark, five bytes stop inside the lengths, and
        // dropping the last byte breaks the closing bv4$. A frame without its end mark must
        // therefore be refused, even if its blocks are complete.
        for (const size_t keep : {size_t(1), size_t(5), compressed.size() / 2, compressed.size() - 1}) {
            const Bytes truncated(compressed.begin(), compressed.begin() + ptrdiff_t(keep));
            EXPECT_THROW((void)decompress(algorithm, truncated), CompressionError) << keep;
        }
        // A fixed sequence that starts 13, 110, 207, 48, because the sum wraps at 256.
        Bytes garbage(300);
        for (size_t i = 0; i < garbage.size(); ++i)
            garbage[i] = uint8_t(i * 97 + 13);
        EXPECT_THROW((void)decompress(algorithm, garbage), CompressionError);
        // Output beyond the limit stops decompression.
        EXPECT_THROW((void)decompress(algorithm, compressed, 100000), CompressionError);
        // The limit is inclusive: output of exactly that size passes.
        EXPECT_EQ(decompress(algorithm, compressed, original.size()).size(), original.size());
    }
    // The limit also holds when nothing is compressed: ten bytes do not fit into nine.
    EXPECT_THROW((void)decompress(CompressionAlgorithm::none, Bytes(10), 9), CompressionError);
    // An LZ4 block that claims more output than it holds.
    const Bytes lying = {'b', 'v', '4', '1', 0xFF, 0xFF, 0xFF, 0x7F, 4, 0, 0, 0, 0x40, 1, 2, 3, 'b', 'v', '4', '$'};
    EXPECT_THROW((void)decompress(CompressionAlgorithm::lz4, lying), CompressionError);
}

namespace {

// A packet record carrying `payload` compressed with `algorithm`.
HaldenPacketDTO packetRecord(CompressionAlgorithm algorithm, const Bytes& payload, int64_t count) {
    HaldenPacketDTO record;
    record.id = Support::UUID();
    record.instrumentID = *Support::UUID::parse("0A0B0C0D-0000-4000-8000-000000000008");
    record.apid = 1424;
    record.sequenceCount = count;
    record.sequenceFlag = CCSDSSequenceFlag::unsegmented;
    // The length is that of the payload before compression, not of the data stored below.
    record.length = int64_t(payload.size());
    record.packetGenerationTime = 7.5e8 + double(count);
    // 1.7e9 seconds must reach the JSON as 1700000000000 milliseconds, which the script asserts.
    record.packetGenerationUTCTime = Support::Date::fromTimeIntervalSince1970(1.7e9);
    record.data = compress(algorithm, payload);
    record.compression = algorithm;
    record.isScienceData = true;
    record.updatedAt = Support::Date::now();
    return record;
}

} // namespace

TEST(PayloadCodec, PythonReadsPacketRecordsCorvaleWrote) {
    // The two lists run in parallel: originals[i] is the uncompressed payload of records[i].
    std::vector<HaldenPacketDTO> records;
    std::vector<std::string> originals;
    int64_t count = 0;
    for (const auto& payload : payloads())
        for (const auto algorithm : codecs) {
            // The running count becomes sequenceCount, which the script prints when a payload
            // differs, so the failing payload and algorithm can be worked out.
            records.push_back(packetRecord(algorithm, payload.bytes, count++));
            originals.push_back(Support::base64Encode(payload.bytes));
        }
    struct Document {
        std::vector<HaldenPacketDTO> records;
        std::vector<std::string> originals;
        static constexpr auto fields() {
            return std::tuple(field("records", &Document::records), field("originals", &Document::originals));
        }
    };
    // The script gets the JSON as a file named by its first argument. It undoes each algorithm
    // without the C++ code: zlib data is raw deflate (wbits=-15), and each LZ4 block may refer
    // back to the last 64 KiB of output, hence the dict argument. The count is printed only after
    // each assertion has held.
    const auto output = runPython(R"(
import base64, json, lz4.block, lzma, struct, sys, zlib

def lz4_unframe(data):
    out, pos = bytearray(), 0
    while True:
        magic = data[pos:pos + 4]; pos += 4
        if magic == b'bv4$':
            return bytes(out)
        if magic == b'bv41':
            decoded, encoded = struct.unpack_from('<II', data, pos); pos += 8
            out += lz4.block.decompress(data[pos:pos + encoded], uncompressed_size=decoded, dict=bytes(out[-65536:]))
            pos += encoded
        elif magic == b'bv4-':
            (size,) = struct.unpack_from('<I', data, pos); pos += 4
            out += data[pos:pos + size]; pos += size
        else:
            raise ValueError(magic)

document = json.load(open(sys.argv[1]))
readers = {0: lambda d: d, 2: lambda d: zlib.decompress(d, wbits=-15) if d else b'',
           3: lz4_unframe, 4: lambda d: lzma.decompress(d, format=lzma.FORMAT_XZ)}
for record, original in zip(document['records'], document['originals'], strict=True):
    data = base64.b64decode(record['data'], validate=True)
    assert readers[record['compression']](data) == base64.b64decode(original), record['sequenceCount']
    assert record['packetGenerationUTCTime'] == 1700000000000 and 'orderedID' not in record
print(len(document['records']))
)",
                                  encode(Document{records, originals}));
    EXPECT_EQ(output, std::to_string(records.size()) + "\n");
}

TEST(PayloadCodec, CorvaleReadsPacketRecordsPythonWrote) {
    // Python compresses with zlib (raw, level 5), xz and LZ4 blocks in the
    // frame (the second block referring to the first), and lists the originals.
    const auto output = runPython(R"(
import base64, json, lz4.block, lzma, random, struct, sys, zlib
random.seed(3)
payloads = [b'', b'\x2a', bytes(random.getrandbits(8) for _ in range(70000)),
            bytes((i // 7) % 13 + i % 5 for i in range(300000))]

def deflate(d):
    c = zlib.compressobj(5, zlib.DEFLATED, -15)
    return c.compress(d) + c.flush()

def lz4_frame(d):
    out, block, previous = bytearray(), 65536, b''
    for start in range(0, len(d), block):
        chunk = d[start:start + block]
        packed = lz4.block.compress(chunk, store_size=False, dict=previous)
        out += b'bv41' + struct.pack('<II', len(chunk), len(packed)) + packed
        previous = chunk
    return bytes(out + b'bv4$')

writers = {0: lambda d: d, 2: deflate, 3: lz4_frame, 4: lambda d: lzma.compress(d, format=lzma.FORMAT_XZ)}
records, originals = [], []
for n, payload in enumerate(payloads):
    for code, write in writers.items():
        records.append({'instrumentID': '0a0b0c0d-0000-4000-8000-000000000008', 'apid': 1424, 'sequenceCount': n,
                        'sequenceFlag': 3, 'length': len(payload), 'packetGenerationTime': 12.5,
                        'packetGenerationUTCTime': 1700000000000, 'data': base64.b64encode(write(payload)).decode(),
                        'compression': code, 'isScienceData': True, 'isCatalogData': False,
                        'isStatusData': False, 'isMemoryData': False, 'isLog': False, 'orderedID': len(records)})
        originals.append(base64.b64encode(payload).decode())
print(json.dumps({'records': records, 'originals': originals}))
)",
                                  "");
    ASSERT_TRUE(output);
    struct Document {
        std::vector<HaldenPacketDTO> records;
        // Read as Data, so the decoder undoes the base64 and the payloads compare as bytes.
        std::vector<Support::Data> originals;
        static constexpr auto fields() {
            return std::tuple(field("records", &Document::records), field("originals", &Document::originals));
        }
    };
    const auto document = decode<Document>(*output);
    // Four payloads times four algorithms.
    ASSERT_EQ(document.records.size(), 16u);
    for (size_t i = 0; i < document.records.size(); ++i) {
        const auto& record = document.records[i];
        SCOPED_TRACE(i);
        // The record's data is optional; if it were missing, the result would be absent and
        // unequal to the original.
        EXPECT_EQ(decompress(record.compression, record.data), document.originals[i]);
        EXPECT_EQ(record.orderedID, int64_t(i));
    }
}
