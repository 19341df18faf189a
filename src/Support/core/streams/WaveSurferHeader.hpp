#pragma once
// The waveform descriptor of a LeCroy WaveSurfer trace file, field by field
// under LeCroy's names. It follows an 11-byte prefix; the raw sample array
// begins WAVE_DESCRIPTOR + USER_TEXT + TRIGTIME_ARRAY + RIS_TIME_ARRAY +
// RES_ARRAY1 bytes after the descriptor's start. The descriptor's 32-bit
// "long" fields are unsigned and held in signed 64-bit integers; texts keep
// their whole fixed width, padding included.

#include <cstdint>
#include <string>

namespace Support {

struct WaveSurferHeader {
    std::string DESCRIPTOR_NAME;
    std::string TEMPLATE_NAME;
    uint16_t COMM_TYPE = 0;  // 1: 16-bit samples, else 8-bit
    uint16_t COMM_ORDER = 0; // 0: most significant byte first, 1: least significant first
    int64_t WAVE_DESCRIPTOR = 0;
    int64_t USER_TEXT = 0;
    int64_t RES_DESC1 = 0;
    int64_t TRIGTIME_ARRAY = 0;
    int64_t RIS_TIME_ARRAY = 0;
    int64_t RES_ARRAY1 = 0;
    int64_t WAVE_ARRAY_1 = 0;
    int64_t WAVE_ARRAY_2 = 0;
    std::string INSTRUMENT_NAME;
    int64_t INSTRUMENT_NUMBER = 0;
    std::string TRACE_LABEL;
    int64_t WAVE_ARRAY_COUNT = 0;
    int64_t PNTS_PER_SCREEN = 0;
    int64_t FIRST_VALID_PNT = 0;
    int64_t LAST_VALID_PNT = 0;
    int64_t FIRST_POINT = 0;
    int64_t SPARSING_FACTOR = 0;
    int64_t SEGMENT_INDEX = 0;
    int64_t SUBARRAY_COUNT = 0;
    int64_t SWEEPS_PER_ACQ = 0;
    uint16_t POINTS_PER_PAIR = 0;
    uint16_t PAIR_OFFSET = 0;
    float VERTICAL_GAIN = 0;
    float VERTICAL_OFFSET = 0;
    float MAX_VALUE = 0;
    float MIN_VALUE = 0;
    uint16_t NOMINAL_BITS = 0;
    uint16_t NOM_SUBARRAY_COUNT = 0;
    float HORIZ_INTERVAL = 0;
    double HORIZ_OFFSET = 0;
    double PIXEL_OFFSET = 0;
    std::string VERTUNIT;
    std::string HORUNIT;
    float HORIZ_UNCERTAINTY = 0;
    double TRIGGER_TIME_SECONDS = 0;
    uint8_t TRIGGER_TIME_MINUTES = 0;
    uint8_t TRIGGER_TIME_HOURS = 0;
    uint8_t TRIGGER_TIME_DAYS = 0;
    uint8_t TRIGGER_TIME_MONTHS = 0;
    uint16_t TRIGGER_TIME_YEARS = 0;
    float ACQ_DURATION = 0;
    uint16_t RECORD_TYPE = 0;
    uint16_t PROCESSING_DONE = 0;
    uint16_t RIS_SWEEPS = 0;
    uint16_t TIMEBASE = 0;
    uint16_t VERT_COUPLING = 0;
    float PROBE_ATT = 0;
    uint16_t FIXED_VERT_GAIN = 0;
    uint16_t BANDWIDTH_LIMIT = 0;
    float VERTICAL_VERNIER = 0;
    float ACQ_VERT_OFFSET = 0;
    uint16_t WAVE_SOURCE = 0;

    // Bytes before the descriptor in the file.
    static constexpr int64_t prefixLength = 11;
    // File offset of the raw sample array.
    int64_t sampleArrayOffset() const {
        return prefixLength + WAVE_DESCRIPTOR + USER_TEXT + TRIGTIME_ARRAY + RIS_TIME_ARRAY + RES_ARRAY1;
    }
};

} // namespace Support
