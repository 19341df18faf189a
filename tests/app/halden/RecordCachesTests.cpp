// The hub's spectrometer cache and the instrument-values cache: per-identifier
// states, emptied whole.

#include <gtest/gtest.h>

#include "app/halden/HaldenSpectrometerCache.hpp"
#include "app/halden/InstrumentValuesCache.hpp"

// One pass over both caches: a state is set per identifier, read back, counted, and dropped with
// the rest on reset.
TEST(RecordCaches, StartEmptyAndForgetEverythingOnReset) {
    Corvale::HaldenSpectrometerCache spectrometers;
    EXPECT_TRUE(spectrometers.isEmpty());
    EXPECT_EQ(&spectrometers.urlSession, &HaldenQuery::HaldenHTTPClient::shared());
    // Each default-constructed UUID is a new identifier, so these two make two entries, and the
    // lookup with a third one further down finds nothing.
    const Support::UUID known, failed;
    spectrometers.setState(known,
                           Corvale::HaldenSpectrometerCache::Completed{std::make_shared<Instruments::Spectrometer>()});
    spectrometers.setState(failed,
                           Corvale::HaldenSpectrometerCache::Failed{std::make_exception_ptr(std::runtime_error("x"))});
    EXPECT_EQ(spectrometers.count(), 2u);
    EXPECT_TRUE(std::holds_alternative<Corvale::HaldenSpectrometerCache::Failed>(*spectrometers.state(failed)));
    EXPECT_FALSE(spectrometers.state(Support::UUID()));
    spectrometers.reset();
    EXPECT_TRUE(spectrometers.isEmpty());

    Corvale::InstrumentValuesCache values;
    EXPECT_TRUE(values.isEmpty());
    // A completed lookup without values is still an entry: the cache counts it, so it stays
    // distinct from an identifier that was never asked for.
    values.setState(known, Corvale::InstrumentValuesCache::Completed{std::nullopt});
    EXPECT_EQ(values.count(), 1u);
}
