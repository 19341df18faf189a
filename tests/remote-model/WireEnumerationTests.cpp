/*
 * Pins the numbers and texts of the remote model's enumerations and flag sets to values written
 * out here. Each enumeration goes through checkEnumeration, which compares its EnumTable with a
 * list and sends the numbers through the record coders in a one-field Holder, so they are read and
 * written as inside a record. Numbers outside the table must fail at that field, whereas flag sets
 * keep their bits. Lookups by name and descriptive texts are checked directly, without JSON. The
 * tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "remote-model/CompressionAlgorithm.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/FlagSets.hpp"
#include "remote-model/InstrumentEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/ModelEnumerations.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;

namespace {

// A record with one field, to read and write an enumeration as records do.
template <typename E> struct Holder {
    // Value-initialised, so a default Holder is well defined before decoding fills it. The struct
    // stays an aggregate, which lets the tests write Holder<E>{value}.
    E v{};
    // The one-entry table makes the key v the path of the errors checked below. The field is not
    // optional, so null is an error and not an absent value.
    static constexpr auto fields() { return std::tuple(field("v", &Holder::v)); }
};

// Every case with its raw value, in declaration order, against the services'
// tables; each writes its number and reads back; each failing number is
// dataCorrupted at the field.
template <typename E>
void checkEnumeration(std::vector<std::pair<E, int64_t>> cases, std::vector<std::string> failing) {
    SCOPED_TRACE(Support::EnumTable<E>::name);
    // Stops on a length mismatch, because the loop indexes the table by positions of the list.
    // This also catches a case added to the table but not to the list. Only this call ends; the
    // next enumeration is still checked.
    ASSERT_EQ(Support::EnumTable<E>::entries.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto [value, raw] = cases[i];
        // Position and raw value are separate matters: SpectrometerPolarity has positive first
        // with 1 and negative second with 0.
        EXPECT_EQ(Support::EnumTable<E>::entries[i].value, value) << "declaration order at " << i;
        EXPECT_EQ(int64_t(rawValue(value)), raw);
        EXPECT_EQ(fromRawValue<E>(raw), value);
        // Spelled without spaces, exactly as encode writes it, since the next line compares text.
        // WaveformType::other gives {"v":100}.
        const std::string json = "{\"v\":" + std::to_string(raw) + "}";
        EXPECT_EQ(encode(Holder<E>{value}), json);
        EXPECT_EQ(decode<Holder<E>>(json).v, value);
    }
    // The failing values are JSON fragments and not integers, so that the lists can also hold
    // quoted texts, 1.5, true and numbers too large for int64_t.
    for (const auto& text : failing) {
        SCOPED_TRACE(text);
        const auto error = decodingError<Holder<E>>("{\"v\":" + text + "}");
        ASSERT_TRUE(error);
        // The kind is the same for an unlisted number and for a value of another JSON type, so
        // "linear" and true end here as 3 and -1 do.
        EXPECT_EQ(error->kind(), Support::DecodingError::Kind::dataCorrupted) << error->what();
        EXPECT_EQ(error->codingPath().description(), "v");
    }
    const auto null = decodingError<Holder<E>>("{\"v\":null}");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->kind(), Support::DecodingError::Kind::valueNotFound);
}

// True when the call compiles for E. The call is only checked, not run, and a type without
// fromName makes the concept false instead of breaking the build.
template <typename E>
concept HasFromName = requires {
    fromName<E>("");
};
template <typename E>
concept ListsCases = requires {
    allCases<E>();
};

} // namespace

TEST(WireEnumeration, InstrumentAndChannelEnumerations) {
    // 3 is the first number after the last case. The text "linear" spells the identifier of a real
    // case, yet only numbers are accepted in JSON.
    checkEnumeration<SpectrometerType>(
        {{SpectrometerType::unknown, 0}, {SpectrometerType::linear, 1}, {SpectrometerType::reflectron, 2}},
        {"3", "-1", "\"linear\""});
    checkEnumeration<SensorType>({{SensorType::unknown, 0},
                                  {SensorType::multiplier, 1},
                                  {SensorType::microChannelPlate, 2},
                                  {SensorType::channeltron, 3}},
                                 {"4", "-1"});
    checkEnumeration<SpectrometerPolarity>(
        {{SpectrometerPolarity::positive, 1}, {SpectrometerPolarity::negative, 0}, {SpectrometerPolarity::dual, 2}},
        {"3", "-1"});
    checkEnumeration<ReferenceTime>(
        {{ReferenceTime::spectrum, 0}, {ReferenceTime::triggerTime, 1}, {ReferenceTime::spectrometer, 2}}, {"3"});
    checkEnumeration<EventDataSource>({{EventDataSource::unknown, 0},
                                       {EventDataSource::ccsdsPackets, 1},
                                       {EventDataSource::scopeData, 2},
                                       {EventDataSource::csvData, 3}},
                                      {"4"});
    // The raw values run from 0 to 10 and then jump to 100, so 11 and 99 try both ends of the gap
    // and 101 the number after it. 128 is the first number past a signed byte, and 1.5 is not an
    // integer.
    checkEnumeration<WaveformType>({{WaveformType::undefined, 0},
                                    {WaveformType::highGainWaveform, 1},
                                    {WaveformType::midGainWaveform, 2},
                                    {WaveformType::lowGainWaveform, 3},
                                    {WaveformType::velocityGridWaveform, 4},
                                    {WaveformType::targetWaveform, 5},
                                    {WaveformType::ionGridWaveform, 6},
                                    {WaveformType::highGainTargetWaveform, 7},
                                    {WaveformType::lowGainTargetWaveform, 8},
                                    {WaveformType::accelerationGridWaveform, 9},
                                    {WaveformType::secondaryTargetWaveform, 10},
                                    {WaveformType::other, 100}},
                                   {"11", "99", "101", "-1", "128", "1.5"});
    // The cases start at 1, so 0 is refused like any other unlisted number. The last failing value
    // is 2^64 - 1, which does not fit int64_t and would turn into -1 if its bits were kept.
    checkEnumeration<AuxiliaryChannel>({{AuxiliaryChannel::wf1, 1},
                                        {AuxiliaryChannel::wf2, 2},
                                        {AuxiliaryChannel::wf3, 3},
                                        {AuxiliaryChannel::wf4, 4},
                                        {AuxiliaryChannel::wf5, 5},
                                        {AuxiliaryChannel::wf6, 6},
                                        {AuxiliaryChannel::wf7, 7},
                                        {AuxiliaryChannel::wf8, 8},
                                        {AuxiliaryChannel::undefined, 999}},
                                       {"0", "9", "998", "1000", "-1", "18446744073709551615"});
    checkEnumeration<ElectrodeType>({{ElectrodeType::electrode, 0}, {ElectrodeType::grid, 1}}, {"2"});
    checkEnumeration<SignalType>({{SignalType::collection, 0}, {SignalType::influence, 1}}, {"2"});
    checkEnumeration<RawDataSource>({{RawDataSource::dnSignal, 0}, {RawDataSource::waveform, 1}}, {"2"});
    checkEnumeration<RawDataConversionMethod>(
        {{RawDataConversionMethod::none, 0}, {RawDataConversionMethod::factor, 1}, {RawDataConversionMethod::table, 2}},
        {"3"});
    // 256 has a zero low byte. Cut to eight bits before the lookup it would pass as undefined, so
    // the full number has to be compared.
    checkEnumeration<OperationMode>({{OperationMode::undefined, 0}, {OperationMode::flyby, 1}}, {"2", "256"});
}

TEST(WireEnumeration, ModelEnumerations) {
    checkEnumeration<BackgroundModel>({{BackgroundModel::none, 0},
                                       {BackgroundModel::flat, 1},
                                       {BackgroundModel::userAssigned, 2},
                                       {BackgroundModel::constrainedSplines, 3}},
                                      {"4", "-1"});
    checkEnumeration<NoiseModel>({{NoiseModel::gaussian, 0}, {NoiseModel::poisson, 1}}, {"2"});
    // The numbers cover 0 to 12 and 14, but not in declaration order. 13 is a hole inside the
    // range, which a check of the smallest and largest value alone would let through.
    checkEnumeration<LineShapeModel>({{LineShapeModel::none, 0},
                                      {LineShapeModel::gs, 11},
                                      {LineShapeModel::gsRinging, 14},
                                      {LineShapeModel::fs, 3},
                                      {LineShapeModel::poisson, 4},
                                      {LineShapeModel::lte, 1},
                                      {LineShapeModel::emg, 2},
                                      {LineShapeModel::emg2, 6},
                                      {LineShapeModel::emg3, 7},
                                      {LineShapeModel::nsemg, 5},
                                      {LineShapeModel::hemg11, 8},
                                      {LineShapeModel::hemg22, 9},
                                      {LineShapeModel::hemg33, 10},
                                      {LineShapeModel::user, 12}},
                                     {"13", "15", "-1"});
    checkEnumeration<WaveformModel>({{WaveformModel::none, 0},
                                     {WaveformModel::noShielding, 1},
                                     {WaveformModel::noShieldingImageCharge, 2},
                                     {WaveformModel::noShieldingImageChargeFlatTarget, 7},
                                     {WaveformModel::shielding, 3},
                                     {WaveformModel::shieldingImageCharge, 4},
                                     {WaveformModel::userModel, 5},
                                     {WaveformModel::diffuse, 11},
                                     {WaveformModel::onePulseDiffuse, 8},
                                     {WaveformModel::twoPulsesDiffuse, 9},
                                     {WaveformModel::threePulsesDiffuse, 10}},
                                    {"6", "12", "-1"});
    checkEnumeration<TrendingModel>({{TrendingModel::none, 0},
                                     {TrendingModel::sine, 1},
                                     {TrendingModel::sineLinear, 2},
                                     {TrendingModel::powerLaw, 3},
                                     {TrendingModel::linear, 4},
                                     {TrendingModel::tavoCSA, 5}},
                                    {"6"});
}

TEST(WireEnumeration, EventSampleAndClassificationEnumerations) {
    // 256 would become targetImpact if only its low byte were read. "0" is a valid number in
    // quotes and true could be taken for 1; both must be refused, so no conversion from other JSON
    // types is allowed.
    checkEnumeration<EventType>({{EventType::targetImpact, 0},
                                 {EventType::gridImpact, 1},
                                 {EventType::wallImpact, 2},
                                 {EventType::qdImpact, 3},
                                 {EventType::missingQd, 4},
                                 {EventType::noise, 5},
                                 {EventType::multipleQd, 6},
                                 {EventType::detectorImpact, 7},
                                 {EventType::altTargetImpact, 8},
                                 {EventType::test, 9},
                                 {EventType::wrongQd, 10}},
                                {"11", "-1", "256", "\"0\"", "true"});
    // Not interchangeable with DustSource below, though the names overlap: 2 is accelerator here
    // and laser there.
    checkEnumeration<ImpactType>({{ImpactType::unknown, 0},
                                  {ImpactType::space, 1},
                                  {ImpactType::accelerator, 2},
                                  {ImpactType::laser, 3},
                                  {ImpactType::waterBeam, 4},
                                  {ImpactType::iceAccelerator, 5}},
                                 {"6"});
    checkEnumeration<DustSource>(
        {{DustSource::space, 0}, {DustSource::accelerator, 1}, {DustSource::laser, 2}, {DustSource::waterBeam, 3}},
        {"4"});
    checkEnumeration<TargetType>({{TargetType::metal, 0}, {TargetType::ice, 1}}, {"2"});
    checkEnumeration<IonType>({{IonType::anion, 1}, {IonType::cation, 0}, {IonType::undefined, 2}}, {"3", "-1"});
    // 13 is free, and fattyAcidFragment with 19 is declared ahead of organicCluster with 18. The
    // list has to keep that order, as entries are compared by position.
    checkEnumeration<MoleculeCategory>({{MoleculeCategory::undefined, 0},
                                        {MoleculeCategory::waterCluster, 1},
                                        {MoleculeCategory::saltWaterCluster, 2},
                                        {MoleculeCategory::metalCluster, 3},
                                        {MoleculeCategory::carboxylicAcid, 4},
                                        {MoleculeCategory::aminoAcid, 5},
                                        {MoleculeCategory::fattyAcid, 6},
                                        {MoleculeCategory::metal, 7},
                                        {MoleculeCategory::hydrogenCluster, 8},
                                        {MoleculeCategory::carbonCluster, 9},
                                        {MoleculeCategory::metalOxide, 10},
                                        {MoleculeCategory::organicWaterCluster, 11},
                                        {MoleculeCategory::alkaliMetal, 12},
                                        {MoleculeCategory::hydrocarbon, 14},
                                        {MoleculeCategory::peptide, 15},
                                        {MoleculeCategory::functionalGroup, 16},
                                        {MoleculeCategory::aminoAcidFragment, 17},
                                        {MoleculeCategory::fattyAcidFragment, 19},
                                        {MoleculeCategory::organicCluster, 18},
                                        {MoleculeCategory::metalWaterCluster, 20},
                                        {MoleculeCategory::cluster, 21},
                                        {MoleculeCategory::ammoniaCluster, 22},
                                        {MoleculeCategory::heavyWaterCluster, 23},
                                        {MoleculeCategory::heavyAmmoniaCluster, 24},
                                        {MoleculeCategory::heavyOrganicCluster, 25},
                                        {MoleculeCategory::pah, 26}},
                                       {"13", "27", "-1"});
    // Declared from best to worst, so the numbers fall from 5 to 0 while the index rises: index 0
    // holds excellent, raw value 5.
    checkEnumeration<Quality>({{Quality::excellent, 5},
                               {Quality::veryGood, 4},
                               {Quality::good, 3},
                               {Quality::fair, 2},
                               {Quality::fail, 1},
                               {Quality::notApplicable, 0}},
                              {"6"});
    checkEnumeration<SnapshotSource>({{SnapshotSource::undefined, 0},
                                      {SnapshotSource::state, 1},
                                      {SnapshotSource::event, 2},
                                      {SnapshotSource::catalog, 3}},
                                     {"4"});
    checkEnumeration<StatusSource>(
        {{StatusSource::undefined, 0}, {StatusSource::packets, 1}, {StatusSource::reconstruct, 2}}, {"3"});
    // The four values are those of the two-bit sequence flags in a CCSDS packet header; 4 would
    // need a third bit.
    checkEnumeration<CCSDSSequenceFlag>({{CCSDSSequenceFlag::continuationSegment, 0},
                                         {CCSDSSequenceFlag::firstSegment, 1},
                                         {CCSDSSequenceFlag::lastSegment, 2},
                                         {CCSDSSequenceFlag::unsegmented, 3}},
                                        {"4"});
    checkEnumeration<CompressionAlgorithm>({{CompressionAlgorithm::none, 0},
                                            {CompressionAlgorithm::lzfse, 1},
                                            {CompressionAlgorithm::zlib, 2},
                                            {CompressionAlgorithm::lz4, 3},
                                            {CompressionAlgorithm::lzma, 4}},
                                           {"5", "-1"});
}

// fromName compares the text with the names of the type and, when none matches, returns a case
// fixed for that type, so callers get no error to handle. Letter case matters: "laser" is found,
// "Laser" is not.
TEST(WireEnumeration, NamesFallBackAndNeverFail) {
    // The name of gsRinging is gs+R. Its identifier is no name, so the next lookup falls back to
    // none.
    EXPECT_EQ(fromName<LineShapeModel>("gs+R"), LineShapeModel::gsRinging);
    EXPECT_EQ(fromName<LineShapeModel>("gsRinging"), LineShapeModel::none);
    EXPECT_EQ(fromName<ImpactType>("Laser"), ImpactType::unknown);
    EXPECT_EQ(fromName<ImpactType>("laser"), ImpactType::laser);
    EXPECT_EQ(fromName<SpectrometerPolarity>("Positive"), SpectrometerPolarity::positive);
    EXPECT_EQ(fromName<SpectrometerPolarity>("negative"), SpectrometerPolarity::negative);
    EXPECT_EQ(fromName<DustSource>(""), DustSource::accelerator);
    EXPECT_EQ(fromName<IonType>("cation"), IonType::cation);
    EXPECT_EQ(fromName<IonType>("undefined"), IonType::undefined);
    // The capital letter prevents a match, and the result is undefined with raw value 2: a
    // fallback need not be the case numbered 0.
    EXPECT_EQ(fromName<IonType>("Anion"), IonType::undefined);
    EXPECT_EQ(fromName<Quality>("notApplicable"), Quality::notApplicable);
    // The result is waveform, raw value 1, although the text differs from the identifier dnSignal
    // only in letter case.
    EXPECT_EQ(fromName<RawDataSource>("DNSignal"), RawDataSource::waveform);
    EXPECT_EQ(fromName<EventDataSource>("unknown"), EventDataSource::unknown);
    EXPECT_EQ(fromName<AuxiliaryChannel>("wf8"), AuxiliaryChannel::wf8);
    EXPECT_EQ(fromName<AuxiliaryChannel>("WF8"), AuxiliaryChannel::undefined);
    EXPECT_EQ(fromName<AuxiliaryChannel>("wf9"), AuxiliaryChannel::undefined);
    EXPECT_EQ(fromName<TrendingModel>("Sine"), TrendingModel::none);
    EXPECT_EQ(fromName<WaveformType>("other"), WaveformType::other);
    EXPECT_EQ(fromName<OperationMode>("flyby"), OperationMode::flyby);
    EXPECT_EQ(fromName<CCSDSSequenceFlag>("x"), CCSDSSequenceFlag::unsegmented);
    EXPECT_EQ(fromName<MoleculeCategory>("pah"), MoleculeCategory::pah);
    // Enumerations without name texts offer no fromName, those without case lists no allCases.
    static_assert(!HasFromName<CompressionAlgorithm> && !HasFromName<ReferenceTime> && HasFromName<IonType>);
    // Both refused types still have EnumTable entries, which checkEnumeration reads above; what
    // they lack is allCases.
    static_assert(!ListsCases<WaveformType> && !ListsCases<CCSDSSequenceFlag> && ListsCases<Quality>);
    EXPECT_EQ(allCases<AuxiliaryChannel>().back(), AuxiliaryChannel::undefined);
    // allCases follows declaration order, so index 2 is gsRinging, whose raw value is 14.
    EXPECT_EQ(allCases<LineShapeModel>().at(2), LineShapeModel::gsRinging);
}

TEST(WireEnumeration, CompressionAlgorithmTexts) {
    EXPECT_EQ(id(CompressionAlgorithm::lzma), 4);
    EXPECT_EQ(description(CompressionAlgorithm::none), "None");
    EXPECT_EQ(description(CompressionAlgorithm::lzfse), "Lempel\u2013Ziv Finite State Entropy");
    EXPECT_EQ(description(CompressionAlgorithm::zlib), "ZLIB");
    EXPECT_EQ(description(CompressionAlgorithm::lz4), "LZ4");
    EXPECT_EQ(description(CompressionAlgorithm::lzma), "Lempel\u2013Ziv\u2013Markov chain algorithm");
}

TEST(FlagSets, KeepEveryBitAndFollowSetAlgebra) {
    // Bit 63 is the sign bit of the 64-bit raw value, so this set is written as -2^63, a negative
    // number, and must be read back without loss.
    const CalibrationState sign = CalibrationState::bit63;
    EXPECT_EQ(encode(Holder<CalibrationState>{sign}), "{\"v\":-9223372036854775808}");
    EXPECT_EQ(decode<Holder<CalibrationState>>("{\"v\":-9223372036854775808}").v, sign);
    EXPECT_TRUE(CalibrationState(0).isEmpty());
    EXPECT_EQ(CalibrationState::bit30.rawValue(), 1073741824);

    // 5 is 1 + 4, the bits of clipped and notIncludesT90.
    WaveformIssues issues(5);
    EXPECT_TRUE(issues.contains(WaveformIssues::clipped));
    EXPECT_TRUE(issues.contains(WaveformIssues::notIncludesT90));
    EXPECT_FALSE(issues.contains(WaveformIssues::notIncludesMaximum));
    EXPECT_FALSE(issues.insert(WaveformIssues::clipped).first);
    EXPECT_EQ(issues.rawValue(), 5);
    EXPECT_TRUE(issues.insert(WaveformIssues::lateTrigger).first);
    // remove returns only the part that was present. lateTrigger, which is 8, had just taken the
    // set from 5 to 13, while nonImpact was not in it; the result is 8 and the set is back at 5.
    EXPECT_EQ(issues.remove(WaveformIssues{WaveformIssues::lateTrigger, WaveformIssues::nonImpact})->rawValue(), 8);
    EXPECT_FALSE(issues.remove(WaveformIssues::nonImpact));
    // update returns what was there before: nothing the first time, when 64 is added to 5, and the
    // flag itself the second time, when the set stays at 69.
    EXPECT_FALSE(issues.update(WaveformIssues::lowResolution));
    EXPECT_EQ(issues.update(WaveformIssues::lowResolution)->rawValue(), 64);
    EXPECT_EQ(issues.rawValue(), 69);
    EXPECT_TRUE(WaveformIssues(1).isSubset(issues));
    EXPECT_TRUE(issues.isSuperset(WaveformIssues(4)));
    EXPECT_TRUE(issues.isDisjoint(WaveformIssues(2)));
    // 69 and 65 share 64 and 1, so only 4 is left.
    EXPECT_EQ(issues.symmetricDifference(WaveformIssues(65)).rawValue(), 4);

    // 129 is 128 + 1. The set finds clipped and still writes back the 128, so no bit is dropped on
    // the way, unlike an unlisted enumeration number, which is refused.
    const auto unnamed = decode<Holder<WaveformIssues>>("{\"v\":129}").v;
    EXPECT_TRUE(unnamed.contains(WaveformIssues::clipped));
    EXPECT_EQ(encode(Holder<WaveformIssues>{unnamed}), "{\"v\":129}");
    EXPECT_TRUE(decodingError<Holder<WaveformIssues>>("{\"v\":1.5}"));
}
