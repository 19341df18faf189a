/*
 * Defines the two records nested in an event, each with a conversion from raw values and a table
 * of wire keys. The auxiliary record gathers its many inputs in a Raw struct, while the line
 * record takes its few as arguments. Both conversions return a finished value that an event then
 * carries in its auxiliary and lines vectors.
 */
#pragma once
// The wire records that the Qor instruments' event database nests in its
// event record: one auxiliary waveform (`QORAuxiliaryDTO`) and one line of an
// event's spectrum (`QORLineDTO`). Both keep the database's integer codes and
// text forms as they come, and each has an initialiser from the database's
// raw column values (`fromRaw`).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

// The vectors wfSwitch, fitParameters and fitParameterUncertainties cannot show a gap or an absent
// list, while the optional grids can be absent.
struct QORAuxiliaryDTO {
    std::string name;
    int64_t length = 0;
    std::string amplitude;
    std::optional<std::string> dnAmplitude;
    std::string time;
    std::optional<double> maximumAmplitude;
    std::optional<double> baseline;
    std::optional<double> rmsNoise;
    std::optional<double> timeAt10PercentAmplitude;
    std::optional<double> timeAt90PercentAmplitude;
    std::optional<double> timeAtMaximumAmplitude;
    std::optional<int64_t> preProcessingDenoising;
    std::optional<int64_t> preProcessingShrinking;
    std::vector<int64_t> wfSwitch;
    std::vector<double> fitParameters;
    // Its size can differ from that of fitParameters, since gaps are dropped from each separately;
    // check both before pairing them by index.
    std::vector<double> fitParameterUncertainties;
    std::optional<int64_t> fitModel;
    // Comes from the raw fit value alone; neither fitModel nor the presence of parameters plays a
    // part.
    bool isFitted = false;
    // False also covers a missing raw value, so it does not prove that clipping was examined.
    bool isClipped = false;
    std::optional<double> amplitudeFactor;
    // The elements are plain doubles, so there are no gaps to drop and fromRaw moves both grids
    // over whole.
    std::optional<std::vector<double>> gridTimes;
    std::optional<std::vector<double>> gridAmplitudes;
    std::optional<double> mass;
    std::optional<double> speed;
    std::optional<double> radius;

    // The database's raw values, in its column order.
    struct Raw {
        std::string name;
        int64_t length = 0;
        std::string amplitude;
        std::optional<std::string> dnAmplitude;
        // Any other present value, such as 0, sets isClipped. This is the opposite sense to fit
        // below, where 1 sets the flag.
        std::optional<int64_t> clipping; // 1 means not clipped
        std::optional<double> maximumAmplitude;
        // Follows maximumAmplitude here but precedes it in the outer record, so the two structs
        // cannot be filled from one positional list.
        std::string time;
        std::optional<double> baseline, rmsNoise, timeAt10PercentAmplitude, timeAt90PercentAmplitude,
            timeAtMaximumAmplitude;
        std::optional<int64_t> preProcessingDenoising, preProcessingShrinking;
        std::vector<std::optional<int64_t>> wfSwitch;
        std::vector<std::optional<double>> fitParameters, fitParameterUncertainties;
        std::optional<int64_t> fitModel;
        std::optional<int64_t> fit; // 1 means fitted
        std::optional<double> amplitudeFactor;
        std::optional<std::vector<double>> gridTimes, gridAmplitudes;
        std::optional<double> mass, speed, radius;
    };
    // Missing array elements are dropped; fitted exactly when `fit` is 1;
    // clipped exactly when `clipping` is present and not 1.
    static QORAuxiliaryDTO fromRaw(Raw raw);

    // The derived isFitted and isClipped are listed, not the raw fit and clipping codes, so the
    // original integers cannot be recovered from the wire form. Each string is a wire key and must
    // stay as it is when a member is renamed.
    static constexpr auto fields() {
        using R = QORAuxiliaryDTO;
        return std::tuple(field("name", &R::name), field("length", &R::length), field("amplitude", &R::amplitude),
                          field("dnAmplitude", &R::dnAmplitude), field("time", &R::time),
                          field("maximumAmplitude", &R::maximumAmplitude), field("baseline", &R::baseline),
                          field("rmsNoise", &R::rmsNoise),
                          field("timeAt10PercentAmplitude", &R::timeAt10PercentAmplitude),
                          field("timeAt90PercentAmplitude", &R::timeAt90PercentAmplitude),
                          field("timeAtMaximumAmplitude", &R::timeAtMaximumAmplitude),
                          field("preProcessingDenoising", &R::preProcessingDenoising),
                          field("preProcessingShrinking", &R::preProcessingShrinking), field("wfSwitch", &R::wfSwitch),
                          field("fitParameters", &R::fitParameters),
                          field("fitParameterUncertainties", &R::fitParameterUncertainties),
                          field("fitModel", &R::fitModel), field("isFitted", &R::isFitted),
                          field("isClipped", &R::isClipped), field("amplitudeFactor", &R::amplitudeFactor),
                          field("gridTimes", &R::gridTimes), field("gridAmplitudes", &R::gridAmplitudes),
                          field("mass", &R::mass), field("speed", &R::speed), field("radius", &R::radius));
    }
};

// The order of the members matters: fromRaw builds the record by position, so a new or moved
// member has to be matched in its initialiser list.
struct QORLineDTO {
    // Optional in the record, although fromRaw takes a plain integer and therefore sets it for
    // each line it builds.
    std::optional<int64_t> id;
    std::optional<std::string> lineType;
    // A double that began as a float when built by fromRaw, so it carries only single precision: a
    // raw 0.1 reads as about 0.100000001490116. Compare such values with a tolerance.
    std::optional<double> timeAtPeak;
    std::optional<double> timesAtLeftFWHM; // one value, although the key is plural
    std::optional<double> timesAtRightFWHM;
    // This and amplitudeAtPeak stay single precision, so fromRaw passes them through without
    // widening.
    std::optional<float> amplitude;
    std::optional<double> machNumber;
    std::optional<float> amplitudeAtPeak;
    std::optional<int64_t> quality;
    std::optional<double> area;

    // The database's single-precision values, widened where the record holds doubles.
    static QORLineDTO fromRaw(int64_t id, std::optional<std::string> lineType, std::optional<float> timeAtPeak,
                              std::optional<float> timesAtLeftFWHM, std::optional<float> timesAtRightFWHM,
                              std::optional<float> amplitude, std::optional<float> machNumber,
                              std::optional<float> amplitudeAtPeak, std::optional<int64_t> quality,
                              std::optional<float> area);

    // The keys repeat the member names exactly, including the plural in the two FWHM keys, and an
    // entry takes its type from its member, so changing float to double here would also change the
    // type being coded.
    static constexpr auto fields() {
        using R = QORLineDTO;
        return std::tuple(field("id", &R::id), field("lineType", &R::lineType), field("timeAtPeak", &R::timeAtPeak),
                          field("timesAtLeftFWHM", &R::timesAtLeftFWHM),
                          field("timesAtRightFWHM", &R::timesAtRightFWHM), field("amplitude", &R::amplitude),
                          field("machNumber", &R::machNumber), field("amplitudeAtPeak", &R::amplitudeAtPeak),
                          field("quality", &R::quality), field("area", &R::area));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::QORAuxiliaryDTO>;
// An extern declaration keeps each including source from instantiating the coder again, so a
// record declared this way needs its matching definition in the one place that compiles it, or
// linking can fail.
extern template struct HaldenModels::RecordCoder<HaldenModels::QORLineDTO>;
