/*
 * Turns a recorded trace file into scaled amplitudes with their time base, time stamp and vertical
 * settings. readHeader reads the descriptor in one byte order and, if COMM_ORDER asks for it, a
 * second time in the other. convert then opens a new reader in the order found, skips to the
 * samples, reads them whole and applies gain and offset. Short fields, an unknown coupling and
 * missing samples are thrown as LecroyError.
 */
#include "Support/core/streams/LecroyImport.hpp"

#include <algorithm>
#include <cmath>

#include "Support/core/streams/Reader.hpp"

namespace Support {

namespace {

const char* lecroyCaseName(LecroyError::Case errorCase) {
    switch (errorCase) {
    case LecroyError::Case::fileAccessFailed: return "fileAccessFailed";
    case LecroyError::Case::headerError: return "headerError";
    case LecroyError::Case::incompleteFile: return "incompleteFile";
    }
    return "unknown";
}

// Reads the descriptor field by field; a field that does not come whole ends
// the descriptor with headerError.
class HeaderReader {
public:
    explicit HeaderReader(Reader& reader) : reader_(reader) {}

    // The declared type of the header member decides how many bytes are taken from the file, so
    // changing a type in WaveSurferHeader moves all fields after it.
    template <typename T>
    void field(T& value) {
        check(reader_.read(value), sizeof(T));
    }
    // The value takes 4 bytes in the file, although the member has 64 bits.
    void longField(int64_t& value) {
        value = 0;
        check(reader_.readInt(value), 4);
    }
    void text(std::string& value, int64_t length) { check(reader_.read(value, length), length); }
    void skip(int64_t length) { check(reader_.offset(length), length); }

private:
    // Compares the count the reader reports with the full width, so a file that ends inside a
    // field is not accepted with a partial value.
    void check(int64_t count, int64_t expected) {
        if (count != expected) throw LecroyError(LecroyError::Case::headerError);
    }
    Reader& reader_;
};

// The calls follow the file's layout, and no field is found by an offset of its own. Adding,
// dropping or swapping a line therefore shifts everything after it.
void readDescriptor(Reader& reader, WaveSurferHeader& h) {
    HeaderReader r(reader);
    r.skip(WaveSurferHeader::prefixLength);
    r.text(h.DESCRIPTOR_NAME, 16);
    r.text(h.TEMPLATE_NAME, 16);
    r.field(h.COMM_TYPE);
    r.field(h.COMM_ORDER);
    r.longField(h.WAVE_DESCRIPTOR);
    r.longField(h.USER_TEXT);
    r.longField(h.RES_DESC1);
    r.longField(h.TRIGTIME_ARRAY);
    r.longField(h.RIS_TIME_ARRAY);
    r.longField(h.RES_ARRAY1);
    r.longField(h.WAVE_ARRAY_1);
    r.longField(h.WAVE_ARRAY_2);
    // Steps over bytes the header has no member for; without it INSTRUMENT_NAME would start 8
    // bytes too early.
    r.skip(8);
    r.text(h.INSTRUMENT_NAME, 16);
    r.longField(h.INSTRUMENT_NUMBER);
    r.text(h.TRACE_LABEL, 16);
    r.skip(4);
    r.longField(h.WAVE_ARRAY_COUNT);
    r.longField(h.PNTS_PER_SCREEN);
    r.longField(h.FIRST_VALID_PNT);
    r.longField(h.LAST_VALID_PNT);
    r.longField(h.FIRST_POINT);
    r.longField(h.SPARSING_FACTOR);
    r.longField(h.SEGMENT_INDEX);
    r.longField(h.SUBARRAY_COUNT);
    r.longField(h.SWEEPS_PER_ACQ);
    r.field(h.POINTS_PER_PAIR);
    r.field(h.PAIR_OFFSET);
    r.field(h.VERTICAL_GAIN);
    r.field(h.VERTICAL_OFFSET);
    r.field(h.MAX_VALUE);
    r.field(h.MIN_VALUE);
    r.field(h.NOMINAL_BITS);
    r.field(h.NOM_SUBARRAY_COUNT);
    r.field(h.HORIZ_INTERVAL);
    r.field(h.HORIZ_OFFSET);
    r.field(h.PIXEL_OFFSET);
    r.text(h.VERTUNIT, 48);
    r.text(h.HORUNIT, 48);
    r.field(h.HORIZ_UNCERTAINTY);
    r.field(h.TRIGGER_TIME_SECONDS);
    r.field(h.TRIGGER_TIME_MINUTES);
    r.field(h.TRIGGER_TIME_HOURS);
    r.field(h.TRIGGER_TIME_DAYS);
    r.field(h.TRIGGER_TIME_MONTHS);
    r.field(h.TRIGGER_TIME_YEARS);
    r.skip(2);
    r.field(h.ACQ_DURATION);
    r.field(h.RECORD_TYPE);
    r.field(h.PROCESSING_DONE);
    r.skip(2);
    r.field(h.RIS_SWEEPS);
    r.field(h.TIMEBASE);
    r.field(h.VERT_COUPLING);
    r.field(h.PROBE_ATT);
    r.field(h.FIXED_VERT_GAIN);
    r.field(h.BANDWIDTH_LIMIT);
    r.field(h.VERTICAL_VERNIER);
    r.field(h.ACQ_VERT_OFFSET);
    r.field(h.WAVE_SOURCE);
}

// Each call gives a new reader, so a second pass starts from the beginning of the file. No path
// gives no reader, which the callers report as fileAccessFailed.
std::unique_ptr<Reader> makeReader(const std::optional<std::filesystem::path>& url, bool bigEndian,
                                   const std::shared_ptr<spdlog::logger>& logger) {
    if (!url) return nullptr;
    return Reader::open(url, bigEndian, logger);
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as the end of the year before, which puts the leap day last. For
    // 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135,080; 4 * 146,097 + 135,080
    // - 719,468 is 0.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first: year -1 belongs to era
    // -1 with yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March as 0, and the formula gives the days before each: April is 1, and
    // (153 + 2) / 5 is 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The trigger time in UTC. Out-of-range components carry over as a calendar
// does (month 13 is January of the next year, day 0 the last of the month
// before); seconds that are not finite or too large give no time stamp.
std::optional<Date> triggerTime(const WaveSurferHeader& h) {
    const double seconds = h.TRIGGER_TIME_SECONDS;
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e15) return std::nullopt;
    // Rounding down keeps the fraction from being negative: 12.25 gives 12 and 250,000,000
    // nanoseconds, -0.25 gives -1 and 750,000,000.
    const double whole = std::floor(seconds);
    const double nanoseconds = std::trunc((seconds - whole) * 1e9);
    // Month 13 of 2020 has index 12 and becomes January 2021; month 0 has index -1 and becomes
    // December 2019.
    const int64_t monthIndex = int64_t(h.TRIGGER_TIME_MONTHS) - 1;
    const int64_t year = int64_t(h.TRIGGER_TIME_YEARS) + (monthIndex >= 0 ? monthIndex / 12 : -1);
    const int64_t month = ((monthIndex % 12) + 12) % 12 + 1;
    // The day is added to the first of the month as a plain count, so April 31 comes out as May 1.
    const int64_t days = daysFromCivil(year, month, 1) + int64_t(h.TRIGGER_TIME_DAYS) - 1;
    const double unixSeconds = double(days * 86400 + int64_t(h.TRIGGER_TIME_HOURS) * 3600 +
                                      int64_t(h.TRIGGER_TIME_MINUTES) * 60) +
                               whole + nanoseconds / 1e9;
    return Date::fromTimeIntervalSince1970(unixSeconds);
}

// Values 1 and 3 both mean ground. A value outside the list gives none, and convert then refuses
// the file.
std::optional<VerticalCoupling> coupling(uint16_t value) {
    switch (value) {
    case 0: return VerticalCoupling::dc50Ohms;
    case 1: return VerticalCoupling::ground;
    case 2: return VerticalCoupling::dc1MOhm;
    case 3: return VerticalCoupling::ground;
    case 4: return VerticalCoupling::ac1MOhm;
    default: return std::nullopt;
    }
}

} // namespace

LecroyError::LecroyError(Case errorCase) : Error(lecroyCaseName(errorCase), lecroyCaseName(errorCase)), case_(errorCase) {}

WaveSurferHeader LecroyImport::readHeader(const std::optional<std::filesystem::path>& waveSurferFile) const {
    WaveSurferHeader header;
    // The first pass reads least significant byte first. Its other values may be wrong, but a
    // COMM_ORDER of zero reads the same in both orders and so decides reliably.
    auto reader = makeReader(waveSurferFile, false, logger);
    if (!reader) throw LecroyError(LecroyError::Case::fileAccessFailed);
    readDescriptor(*reader, header);
    // COMM_ORDER 0 (two zero bytes in either order) marks a trace stored most
    // significant byte first: read it again in that order.
    if (header.COMM_ORDER == 0) {
        reader = makeReader(waveSurferFile, true, logger);
        if (!reader) throw LecroyError(LecroyError::Case::fileAccessFailed);
        // Starts from an empty header, so nothing from the pass in the wrong order remains.
        header = WaveSurferHeader();
        readDescriptor(*reader, header);
    }
    return header;
}

LecroyImport::Result LecroyImport::convert(const std::optional<std::filesystem::path>& waveSurferFile,
                                           bool inverted) const {
    const WaveSurferHeader h = readHeader(waveSurferFile);
    const bool bigEndian = h.COMM_ORDER == 0;
    // Settled before the samples are read, so an unknown coupling costs no long read.
    const auto verticalCoupling = coupling(h.VERT_COUPLING);
    if (!verticalCoupling) throw LecroyError(LecroyError::Case::headerError);

    auto reader = makeReader(waveSurferFile, bigEndian, logger);
    if (!reader) throw LecroyError(LecroyError::Case::fileAccessFailed);

    // Logs and returns the error for the caller to throw, so both loops below report a short file
    // alike.
    auto incomplete = [&] {
        if (logger && logger->should_log(spdlog::level::err)) logger->error("Incomplete wavesurfer file");
        return LecroyError(LecroyError::Case::incompleteFile);
    };

    // Skip to the samples in steps the reader's work buffer allows.
    for (int64_t remaining = h.sampleArrayOffset(); remaining > 0;) {
        const int64_t step = std::min(remaining, Reader::workBufferSize);
        if (reader->offset(step) != step) throw incomplete();
        remaining -= step;
    }
    // Read in blocks, so a damaged length cannot ask for more memory than the file holds.
    std::vector<uint8_t> bytes;
    constexpr int64_t block = 1 << 20;
    // WAVE_ARRAY_1 is a length in bytes: 2,500,000 are read as two blocks of 1,048,576 and one of
    // 402,848. Zero or less reads nothing and leaves the amplitudes empty.
    for (int64_t remaining = h.WAVE_ARRAY_1; remaining > 0;) {
        std::vector<uint8_t> part;
        const int64_t want = std::min(remaining, block);
        const int64_t count = reader->read(part, want);
        bytes.insert(bytes.end(), part.begin(), part.end());
        if (count != want) throw incomplete();
        remaining -= want;
    }

    Result result;
    // Type 1 has two bytes to a sample; any other value is read as one signed byte each.
    if (h.COMM_TYPE == 1) {
        // An odd last byte is dropped: 5 bytes give 2 samples.
        result.amplitudes.resize(bytes.size() / 2);
        for (size_t i = 0; i < result.amplitudes.size(); ++i) {
            const uint8_t first = bytes[2 * i], second = bytes[2 * i + 1];
            // The bytes FF 38 in a big-endian file form 0xFF38, which as a signed word is -200; a
            // little-endian file holds the same sample as 38 FF.
            const auto word = bigEndian ? uint16_t(first << 8 | second) : uint16_t(second << 8 | first);
            result.amplitudes[i] = static_cast<float>(static_cast<int16_t>(word));
        }
    } else {
        result.amplitudes.resize(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            result.amplitudes[i] = static_cast<float>(static_cast<int8_t>(bytes[i]));
    }
    // Inverting changes the sign of both terms, and so of the whole result. With gain 0.5, offset
    // 1 and a raw value of 10, the amplitude is 4, or -4 when inverted.
    const float a = inverted ? -h.VERTICAL_GAIN : h.VERTICAL_GAIN;
    const float b = inverted ? h.VERTICAL_OFFSET : -h.VERTICAL_OFFSET;
    for (float& amplitude : result.amplitudes) amplitude = amplitude * a + b;

    result.startTime = h.HORIZ_OFFSET;
    result.samplingTime = h.HORIZ_INTERVAL;
    result.timeStamp = triggerTime(h);
    // Copied as the header holds them; the gain, offset and inversion above are not applied to
    // these limits.
    result.range = {h.MIN_VALUE, h.MAX_VALUE};
    result.verticalCoupling = *verticalCoupling;
    result.probeAttenuation = h.PROBE_ATT;
    return result;
}

} // namespace Support
