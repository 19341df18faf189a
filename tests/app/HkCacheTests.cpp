#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stop_token>
#include <thread>

#include "Extraction/ExtractionFixtures.hpp"
#include "HousekeepingFixtures.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

namespace {

using HousekeepingFixtures::channel;

// Status packets one second apart on a clock whose epoch is 2001-01-01.
struct TavoFixture : HousekeepingFixtures::TavoTime {
    std::vector<Shardmill::PacketPointer> packets;
    HkCache cache;

    explicit TavoFixture(int count = 50, std::vector<HKChannel> channels = {channel("BOARDTEMP")},
                         const PacketDecoder::ContentDictionary* content = nullptr,
                         const PacketDecoder::PacketItemTypes* types = nullptr) {
        const auto& d = ExtractionFixtures::tavo();
        for (int i = 0; i < count; ++i) {
            ExtractionFixtures::Status s;
            s.sequenceCount = uint16_t(i);
            s.seconds = uint32_t(1000 + i);
            s.adc.fill(uint16_t(2100 + i));
            packets.push_back(ExtractionFixtures::statusPacket(s));
        }
        cache.configure(InstrumentType::tavo, std::move(channels), content ? *content : d.content,
                        types ? *types : d.types, d.states, d.converters);
        cache.load(packets, &timeSetup, 1, stopped());
    }
    // A stopped load keeps the packets and extracts nothing.
    static std::stop_token stopped() {
        static std::stop_source source = [] {
            std::stop_source s;
            s.request_stop();
            return s;
        }();
        return source.get_token();
    }
};

HkValue sample(double jd, double value) {
    HkValue v;
    v.generationJD = jd;
    v.value = value;
    return v;
}

} // namespace

TEST(HkCache, ConcurrentRequestsShareOneExtraction) {
    TavoFixture f;
    std::atomic<int> extractions{0};
    std::vector<HkValue> second;
    std::thread other;
    f.cache.setExtractionObserver([&](const std::string&) {
        if (++extractions == 1)
            other = std::thread([&] { second = f.cache.values(channel("BOARDTEMP"), &f.timeSetup); });
    });
    const auto first = f.cache.values(channel("BOARDTEMP"), &f.timeSetup);
    other.join();
    EXPECT_EQ(extractions.load(), 1);
    ASSERT_EQ(first.size(), 50u);
    ASSERT_EQ(second.size(), 50u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].id, second[i].id);
    // Later requests are answered from the table.
    EXPECT_EQ(f.cache.values(channel("BOARDTEMP"), &f.timeSetup).size(), 50u);
    EXPECT_EQ(extractions.load(), 1);
}

TEST(HkCache, AFailureSticksUntilTheNextLoad) {
    const HousekeepingFixtures::WideDefinitions broken;
    TavoFixture f(5, {channel("WIDE")}, &broken.content, &broken.types);
    int extractions = 0;
    f.cache.setExtractionObserver([&](const std::string&) { ++extractions; });
    const auto failure = [&] {
        try {
            f.cache.values(channel("WIDE"), &f.timeSetup);
        } catch (const CorvaleError& error) {
            EXPECT_EQ(error.errorCase(), CorvaleError::Case::channelExtractionFailed);
            return error.text();
        }
        ADD_FAILURE() << "no failure";
        return std::string();
    };
    EXPECT_FALSE(failure().empty()); // the cause's text
    EXPECT_EQ(failure(), "");        // remembered, not tried again
    EXPECT_EQ(extractions, 1);
    EXPECT_FALSE(f.cache.values("WIDE"));
    const auto loaded = f.cache.load(f.packets, &f.timeSetup, 1);
    ASSERT_TRUE(std::holds_alternative<CorvaleError>(loaded));
    EXPECT_EQ(std::get<CorvaleError>(loaded).errorCase(), CorvaleError::Case::channelExtractionFailed);
    EXPECT_EQ(extractions, 2);
}

TEST(HkCache, AStoppedRequestEndsOnlyItsWaitAndTheKeyIsExtractedAgain) {
    TavoFixture f;
    std::stop_source stop;
    int extractions = 0;
    f.cache.setExtractionObserver([&](const std::string&) {
        if (++extractions == 1) stop.request_stop(); // the window closes as the extraction starts
    });
    EXPECT_THROW(f.cache.values(channel("BOARDTEMP"), &f.timeSetup, stop.get_token()), Support::CancellationError);
    EXPECT_FALSE(f.cache.values("BOARDTEMP"));
    // Not failed: the next request extracts and gets the values.
    EXPECT_EQ(f.cache.values(channel("BOARDTEMP"), &f.timeSetup).size(), 50u);
    EXPECT_EQ(extractions, 2);
    // A request already stopped starts nothing.
    std::stop_source again;
    again.request_stop();
    EXPECT_THROW(f.cache.values(channel("HEATERCURR"), &f.timeSetup, again.get_token()), Support::CancellationError);
    EXPECT_EQ(extractions, 2);
}

TEST(HkCache, LoadKeepsAtMostTheFirstBatchInFlight) {
    std::vector<HKChannel> channels;
    for (int i = 0; i < 40; ++i)
        channels.push_back(channel(i % 2 ? "BOARDTEMP" + std::to_string(i) : "K" + std::to_string(i)));
    channels[0] = channel("BOARDTEMP");
    TavoFixture f(20, channels);
    std::mutex mutex;
    std::vector<std::string> started;
    // The channel index of each request and how many requests had ended as it started.
    std::vector<std::pair<size_t, size_t>> doneAtStart;
    f.cache.setExtractionObserver([&](const std::string& key) {
        size_t done = 0;
        for (const auto& c : channels)
            done += f.cache.values(c.key).has_value();
        const auto index = size_t(std::find_if(channels.begin(), channels.end(),
                                               [&](const HKChannel& c) { return c.key == key; }) -
                                  channels.begin());
        std::lock_guard lock(mutex);
        started.push_back(key);
        doneAtStart.emplace_back(index, done);
    });
    const auto loaded = f.cache.load(f.packets, &f.timeSetup, 1);
    ASSERT_TRUE(std::holds_alternative<int64_t>(loaded));
    EXPECT_EQ(std::get<int64_t>(loaded), 40);
    ASSERT_EQ(started.size(), 40u);
    std::set<std::string> unique(started.begin(), started.end());
    EXPECT_EQ(unique.size(), 40u);
    // The request of channel k starts only after k - 1 requests have ended: two in flight at most.
    for (const auto& [index, done] : doneAtStart)
        EXPECT_GE(done + 1, index) << index;
    EXPECT_EQ(f.cache.values("BOARDTEMP")->size(), 20u);

    // Fewer channels than the batch, none, and a load that was stopped before it began.
    TavoFixture one(3, {channel("BOARDTEMP")});
    EXPECT_EQ(std::get<int64_t>(one.cache.load(one.packets, &one.timeSetup, 5)), 1);
    TavoFixture none(3, {});
    EXPECT_EQ(std::get<int64_t>(none.cache.load(none.packets, &none.timeSetup, 1)), 0);
    EXPECT_EQ(std::get<int64_t>(one.cache.load(one.packets, &one.timeSetup, 1, TavoFixture::stopped())), 0);
    EXPECT_FALSE(one.cache.values("BOARDTEMP"));
}

TEST(HkCache, QorKeepsItsPacketsAndGivesEmptyLists) {
    TavoFixture f(4);
    const auto& d = ExtractionFixtures::tavo();
    f.cache.configure(InstrumentType::qor, {channel("BOARDTEMP")}, d.content, d.types, d.states, d.converters);
    const auto loaded = f.cache.load({}, &f.timeSetup, 1);
    EXPECT_EQ(std::get<int64_t>(loaded), 1);
    EXPECT_EQ(f.cache.packetCount(), 4u);
    EXPECT_TRUE(f.cache.values("BOARDTEMP")->empty());
}

TEST(HkCache, NearestSampleAndStatistics) {
    HkCache cache;
    // Binary fractions of a day, so that equal distances are exactly equal.
    const double t = 2460000.5;
    const double d = 1.0 / 64;
    const double q = 1.0 / 256;
    // Packet order is not time order; two samples share a day.
    cache.add({sample(t + d, 1), sample(t - d, 2), sample(t + q, 3), sample(t - q, 4), sample(t - q, 5),
               sample(t + 3.5 * q, 6)},
              channel("V"));
    struct Case {
        double time;
        double tolerance;
        std::optional<double> value;
    };
    const Case cases[] = {
        {t, d, 3},            // 3 and 4/5 equally near: the earliest in packet order
        {t - q, d, 4},        // of two samples at the same day, the earlier
        {t + 3.25 * q, d, 6}, // the nearest
        {t, q, std::nullopt}, // both bounds are exclusive
        {t + 2 * d, d, std::nullopt},
        {t + 1.5 * d, d, 1},
    };
    for (const auto& c : cases) {
        const auto found = cache.value("V", c.time, c.tolerance);
        EXPECT_EQ(found ? std::optional(found->value) : std::nullopt, c.value) << (c.time - t) / q;
    }
    EXPECT_FALSE(cache.value("missing", t, d));

    // Statistics: samples strictly less than 10 s from the time, at least 7.
    HkCache stats;
    std::vector<HkValue> values;
    const double second = 1.0 / 86400;
    for (int i = -6; i <= 6; ++i)
        values.push_back(sample(t + i * 1.5 * second, double(i * i)));
    values.push_back(sample(t + 10 * second, 1000));
    values.push_back(sample(t - 10 * second, 1000));
    stats.add(values, channel("V"));
    const auto moments = stats.statistics("V", t, 20);
    ASSERT_TRUE(moments);
    std::vector<double> kept;
    for (int i = -6; i <= 6; ++i)
        kept.push_back(double(i * i));
    const double mean = std::accumulate(kept.begin(), kept.end(), 0.0) / double(kept.size());
    double squares = 0;
    for (const double v : kept)
        squares += (v - mean) * (v - mean);
    EXPECT_NEAR((*moments)[0], mean, 1e-12);
    EXPECT_NEAR((*moments)[1], std::sqrt(squares / double(kept.size() - 1)), 1e-12);
    // Seven samples within the window give moments, six give none.
    EXPECT_TRUE(stats.statistics("V", t, 2 * 4.6));  // i in -3...3
    EXPECT_FALSE(stats.statistics("V", t, 2 * 4.4)); // i in -2...2 and ±3 outside
    HkCache six;
    six.add(std::vector<HkValue>(values.begin(), values.begin() + 6), channel("V"));
    EXPECT_FALSE(six.statistics("V", t, 1e6));
}
