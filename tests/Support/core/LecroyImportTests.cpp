/*
 * Builds oscilloscope trace files byte by byte and checks what the importer makes of them. A test
 * adjusts the fields of a writer, turns it into bytes, and has the fixture store them as a file
 * that the importer then reads. Intact files check byte order, sample width, scaling, coupling and
 * time stamps; shortened or mislabelled ones check which error case comes out. Since the header
 * fields and the sample bytes are set separately, a file can announce something other than what it
 * contains.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "Support/core/streams/LecroyImport.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Support::LecroyError;
using Support::LecroyImport;
using Support::VerticalCoupling;

namespace {

// Writes WaveSurfer trace files: an 11-byte prefix, the 346-byte descriptor,
// the blocks it announces and the sample array, in either byte order.
struct TraceWriter {
    // Set this before calling words, which lays out the samples in the order that holds at that
    // moment.
    bool bigEndian = false;
    uint16_t commType = 1;
    int64_t waveDescriptor = 346;
    // Lengths in bytes. All but resDesc1 move the start of the samples.
    int64_t userText = 0, trigTimeArray = 0, risTimeArray = 0, resArray1 = 0, resDesc1 = 0;
    float verticalGain = 0.001f, verticalOffset = 0, maxValue = 1.5f, minValue = -1.5f;
    float horizInterval = 2e-9f, probeAtt = 10;
    double horizOffset = -1e-6;
    double triggerSeconds = 12.25;
    uint8_t minutes = 6, hours = 5, days = 4, months = 3;
    uint16_t years = 2021;
    uint16_t vertCoupling = 2;
    std::vector<uint8_t> samples;
    // An explicit value makes the header announce a length that differs from the bytes that
    // follow.
    std::optional<int64_t> waveArray1; // defaults to the sample bytes' size

    template <typename T>
    void put(std::vector<uint8_t>& out, size_t offset, T value) const {
        // The copy has the byte order of the host, so the reversal yields big-endian fields on a
        // little-endian machine. Offsets count from the descriptor, hence the 11 added for the
        // prefix. The caller names T, because its size decides how many bytes are overwritten.
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (bigEndian) std::reverse(bytes, bytes + sizeof(T));
        std::copy(bytes, bytes + sizeof(T), out.begin() + static_cast<std::ptrdiff_t>(11 + offset));
    }
    void text(std::vector<uint8_t>& out, size_t offset, const std::string& s) const {
        std::copy(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(11 + offset));
    }

    std::vector<uint8_t> bytes() const {
        // Everything starts as zero, so fields not written below read as 0 and short texts are
        // padded with zero bytes.
        std::vector<uint8_t> out(11 + 346, 0);
        std::copy_n("#9000001234", 11, out.begin());
        text(out, 0, "WAVEDESC");
        text(out, 16, "LECROY_2_3");
        put<uint16_t>(out, 32, commType);
        // The order flag is itself written in the chosen order. Its big-endian value 0 has the
        // same two bytes either way; the little-endian 1 is stored as 01 00.
        put<uint16_t>(out, 34, bigEndian ? 0 : 1);
        put<uint32_t>(out, 36, uint32_t(waveDescriptor));
        put<uint32_t>(out, 40, uint32_t(userText));
        put<uint32_t>(out, 44, uint32_t(resDesc1));
        put<uint32_t>(out, 48, uint32_t(trigTimeArray));
        put<uint32_t>(out, 52, uint32_t(risTimeArray));
        put<uint32_t>(out, 56, uint32_t(resArray1));
        put<uint32_t>(out, 60, uint32_t(waveArray1.value_or(int64_t(samples.size()))));
        text(out, 76, "WaveSurfer");
        put<uint32_t>(out, 92, 4711u);
        // The count is in samples, not bytes: 16-bit data halves the size, and an odd byte is lost
        // in the division, 2001 / 2 = 1000.
        put<uint32_t>(out, 116, uint32_t(samples.size() / (commType == 1 ? 2 : 1)));
        put<float>(out, 156, verticalGain);
        put<float>(out, 160, verticalOffset);
        put<float>(out, 164, maxValue);
        put<float>(out, 168, minValue);
        put<uint16_t>(out, 172, commType == 1 ? 16 : 8);
        put<float>(out, 176, horizInterval);
        put<double>(out, 180, horizOffset);
        text(out, 196, "V");
        text(out, 244, "S");
        put<double>(out, 296, triggerSeconds);
        put<uint8_t>(out, 304, minutes);
        put<uint8_t>(out, 305, hours);
        put<uint8_t>(out, 306, days);
        put<uint8_t>(out, 307, months);
        put<uint16_t>(out, 308, years);
        put<uint16_t>(out, 326, vertCoupling);
        put<float>(out, 328, probeAtt);
        put<uint16_t>(out, 344, 2);
        // The blocks between descriptor and samples, filled with a marker byte.
        out.resize(size_t(11 + waveDescriptor + userText + trigTimeArray + risTimeArray + resArray1), 0x5A);
        // The samples go in untouched by put, so they must already be in the right byte order.
        out.insert(out.end(), samples.begin(), samples.end());
        return out;
    }

    // 16-bit samples in the writer's byte order.
    void words(const std::vector<int16_t>& values) {
        samples.clear();
        for (int16_t v : values) {
            const auto u = uint16_t(v);
            if (bigEndian) {
                samples.push_back(uint8_t(u >> 8));
                samples.push_back(uint8_t(u));
            } else {
                samples.push_back(uint8_t(u));
                samples.push_back(uint8_t(u >> 8));
            }
        }
    }
};

class LecroyImportTest : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a path returned earlier then leads to the newest
    // bytes. The temporary stream closes the file at the end of the statement, before the importer
    // opens it.
    std::filesystem::path write(const std::vector<uint8_t>& bytes) {
        auto path = dir_ / "trace.trc";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Returns the case of the LecroyError that the conversion throws; an exception of another type
    // passes through and fails the test. If nothing is thrown, the failure is recorded and the
    // return value is only a filler, one that no caller here expects.
    LecroyError::Case failure(const std::vector<uint8_t>& bytes) {
        try {
            (void)LecroyImport().convert(write(bytes), false);
        } catch (const LecroyError& error) {
            return error.errorCase();
        }
        ADD_FAILURE() << "no LecroyError";
        return LecroyError::Case::fileAccessFailed;
    }

    TelemetryWriter::TemporaryDirectory dir_;
};

} // namespace

TEST_F(LecroyImportTest, ReadsBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        TraceWriter writer;
        writer.bigEndian = bigEndian;
        writer.verticalOffset = 0.5f;
        writer.words({-32768, 0, 1000, 32767});
        const auto path = write(writer.bytes());

        const auto header = LecroyImport().readHeader(path);
        EXPECT_EQ(header.COMM_ORDER, bigEndian ? 0 : 1);
        EXPECT_EQ(header.COMM_TYPE, 1);
        EXPECT_EQ(header.WAVE_DESCRIPTOR, 346);
        EXPECT_EQ(header.INSTRUMENT_NUMBER, 4711);
        // The 11-byte prefix plus the 346-byte descriptor, with no blocks in between.
        EXPECT_EQ(header.sampleArrayOffset(), 357);
        EXPECT_EQ(header.DESCRIPTOR_NAME, std::string("WAVEDESC") + std::string(8, '\0'));

        const auto plain = LecroyImport().convert(path, false);
        ASSERT_EQ(plain.amplitudes.size(), 4u) << bigEndian;
        // An amplitude is raw * gain - offset, so the offset is subtracted: 1000 * 0.001 - 0.5 =
        // 0.5, and a raw 0 gives -0.5.
        EXPECT_EQ(plain.amplitudes[0], -32768.0f * 0.001f - 0.5f);
        EXPECT_EQ(plain.amplitudes[1], -0.5f);
        EXPECT_EQ(plain.amplitudes[2], 1000.0f * 0.001f - 0.5f);
        EXPECT_EQ(plain.startTime, -1e-6);
        // The file stores a float, and widening it does not give the Double 2e-9, so the expected
        // value takes the same route.
        EXPECT_EQ(plain.samplingTime, double(2e-9f));
        EXPECT_EQ(plain.range, (std::array<float, 2>{-1.5f, 1.5f}));
        EXPECT_EQ(plain.verticalCoupling, VerticalCoupling::dc1MOhm);
        EXPECT_EQ(plain.probeAttenuation, 10);
        ASSERT_TRUE(plain.timeStamp);
        EXPECT_EQ(plain.timeStamp->timeIntervalSince1970(), 1614834372.25); // 2021-03-04T05:06:12.25Z

        // Inversion negates the finished amplitude, offset included: -0.5 becomes 0.5.
        const auto inverted = LecroyImport().convert(path, true);
        for (size_t i = 0; i < plain.amplitudes.size(); ++i)
            EXPECT_EQ(inverted.amplitudes[i], -plain.amplitudes[i]);
    }
}

TEST_F(LecroyImportTest, ScalesTheExtremeSample) {
    TraceWriter writer;
    // The int16_t range ends at 32767, so -32768 has no positive counterpart there. The inverted
    // result of 32.768 requires the sign to change in a wider type or after scaling.
    writer.words({-32768});
    const auto trace = LecroyImport().convert(write(writer.bytes()), false);
    EXPECT_FLOAT_EQ(trace.amplitudes[0], -32.768f);
    EXPECT_FLOAT_EQ(LecroyImport().convert(write(writer.bytes()), true).amplitudes[0], 32.768f);
}

TEST_F(LecroyImportTest, SampleWidthsAndOffsets) {
    // 8-bit samples after long blocks: the array starts far beyond one 1024-byte skip.
    TraceWriter bytesWriter;
    bytesWriter.commType = 0;
    bytesWriter.userText = 1500;
    bytesWriter.trigTimeArray = 160;
    bytesWriter.resDesc1 = 99999; // not part of the offset
    bytesWriter.verticalGain = 0.5f;
    // The samples begin at 11 + 346 + 1500 + 160 = 2017. Bytes are signed: 0x80 is -128 and gives
    // -64 at a gain of 0.5, 0xFF is -1 and gives -0.5.
    bytesWriter.samples = {0x80, 0xFF, 0x00, 0x7F};
    auto trace = LecroyImport().convert(write(bytesWriter.bytes()), false);
    EXPECT_EQ(trace.amplitudes, (std::vector<float>{-64, -0.5f, 0, 63.5f}));

    // An odd 16-bit array drops its last byte.
    TraceWriter odd;
    odd.words(std::vector<int16_t>(1000, 7));
    odd.samples.push_back(0x01);
    EXPECT_EQ(LecroyImport().convert(write(odd.bytes()), false).amplitudes.size(), 1000u);
}

TEST_F(LecroyImportTest, CouplingsAndTimeStamps) {
    struct Case {
        uint16_t raw;
        VerticalCoupling coupling;
    };
    for (const auto& c : {Case{0, VerticalCoupling::dc50Ohms}, Case{1, VerticalCoupling::ground},
                          Case{2, VerticalCoupling::dc1MOhm}, Case{3, VerticalCoupling::ground},
                          Case{4, VerticalCoupling::ac1MOhm}}) {
        TraceWriter writer;
        // The writer has no samples here, so this also requires an empty trace to convert without
        // an error.
        writer.vertCoupling = c.raw;
        EXPECT_EQ(LecroyImport().convert(write(writer.bytes()), false).verticalCoupling, c.coupling) << c.raw;
    }
    TraceWriter unknown;
    unknown.vertCoupling = 5;
    EXPECT_EQ(failure(unknown.bytes()), LecroyError::Case::headerError);

    TraceWriter nonFinite;
    // A time that cannot be computed costs only the time stamp; the conversion itself still
    // succeeds.
    nonFinite.triggerSeconds = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(LecroyImport().convert(write(nonFinite.bytes()), false).timeStamp);
    TraceWriter rollover; // month 13 is January of the next year
    rollover.months = 13;
    rollover.days = 1;
    rollover.hours = rollover.minutes = 0;
    rollover.triggerSeconds = 0;
    EXPECT_EQ(LecroyImport().convert(write(rollover.bytes()), false).timeStamp->iso8601String(), "2022-01-01T00:00:00Z");
}

TEST_F(LecroyImportTest, DamagedFiles) {
    TraceWriter writer;
    writer.words({1, 2, 3, 4});
    auto whole = writer.bytes();

    auto cutInDescriptor = whole;
    cutInDescriptor.resize(11 + 200);
    EXPECT_EQ(failure(cutInDescriptor), LecroyError::Case::headerError);
    auto cutInField = whole;
    // The last field takes bytes 344 and 345 of the descriptor, so a length of 345 leaves only its
    // first half.
    cutInField.resize(11 + 345); // the last field loses a byte
    EXPECT_EQ(failure(cutInField), LecroyError::Case::headerError);

    auto cutInSamples = whole;
    // The header still announces 8 sample bytes and 7 are there. An odd length that the header
    // does announce is accepted, as tested above.
    cutInSamples.resize(whole.size() - 1);
    EXPECT_EQ(failure(cutInSamples), LecroyError::Case::incompleteFile);
    // The sink keeps a reference to this stream, so it is declared before the importer and
    // destroyed after it. The whole text is compared, so exactly one message may be logged before
    // the exception.
    std::ostringstream log;
    LecroyImport import{std::make_shared<spdlog::logger>("lecroy-test", std::make_shared<spdlog::sinks::ostream_sink_st>(log))};
    import.logger->set_pattern("%l %v");
    EXPECT_THROW((void)import.convert(write(cutInSamples), false), LecroyError);
    EXPECT_EQ(log.str(), "error Incomplete wavesurfer file\n");

    // A damaged length is refused without reading or reserving that much.
    writer.waveArray1 = 0xFFFFFFF0;
    EXPECT_EQ(failure(writer.bytes()), LecroyError::Case::incompleteFile);

    // A file that cannot be opened gives a std::system_error, whereas passing no path at all is a
    // LecroyError, so callers have two types to handle.
    EXPECT_THROW((void)LecroyImport().convert(dir_ / "missing.trc", false), std::system_error);
    try {
        (void)LecroyImport().convert(std::nullopt, false);
        FAIL();
    } catch (const LecroyError& error) {
        EXPECT_EQ(error.errorCase(), LecroyError::Case::fileAccessFailed);
        EXPECT_STREQ(error.what(), "fileAccessFailed");
    }
}
