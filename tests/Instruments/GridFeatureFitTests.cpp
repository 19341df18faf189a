/*
 * Checks the fit of grid features: the default parameters, the start values and limits derived
 * from measured estimates, and the fitted results against stored reference cases. Parameter infos
 * are shared objects that are changed in place, first by the preparation and then by the caller,
 * before they go into the fit. Speeds are in m/s, while charge and baseline are fitted in fC, so
 * values in coulombs are scaled by 1e15.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <spdlog/sinks/ostream_sink.h>

#include "Instruments/definitions/GridFeatureFit.hpp"
#include "Support/core/errors/Logging.hpp"

using namespace Instruments;

TEST(GridFeatureFit, DefaultParameters) {
    EXPECT_FALSE(defaultParameterInfos(GridFeatureType::none));
    const auto triangle = *defaultParameterInfos(GridFeatureType::triangle);
    ASSERT_EQ(triangle.size(), 3u);
    EXPECT_EQ(triangle[0]->value(), 5000);
    EXPECT_EQ(triangle[1]->limits(), (std::array<double, 2>{0.1, 100}));
    const auto qp = *defaultParameterInfos(GridFeatureType::qpTarvik);
    ASSERT_EQ(qp.size(), 7u);
    EXPECT_FALSE(qp[2]->fixed());
    // Speed, charge and baseline are free; the remaining four start out fixed.
    for (size_t i = 3; i < 7; ++i) EXPECT_TRUE(qp[i]->fixed()) << i;
    EXPECT_EQ(qp[6]->limits(), (std::array<double, 2>{-40, 40}));
    // Each call makes new objects, so limits set for one fit don't leak into another.
    EXPECT_NE(qp[0], (*defaultParameterInfos(GridFeatureType::qpTarvik))[0]);
}

TEST(GridFeatureFit, StartValuesAndLimits) {
    const std::vector<double> grids{0.3, 0.2, 0.1};
    auto p = *defaultParameterInfos(GridFeatureType::triangle);
    // The speed comes from the middle grid: 0.2 m / 40 µs = 5000 m/s, with limits 10 % to either
    // side. The noise-sized 1e-16 C becomes a baseline limit of 0.1 fC.
    parameterInfos(GridFeatureType::triangle, p, std::nullopt, grids, -40e-6, std::nullopt, 1e-16, false);
    EXPECT_DOUBLE_EQ(p[0]->value(), 5000);
    EXPECT_DOUBLE_EQ(p[0]->limits()[0], 4500);
    EXPECT_DOUBLE_EQ(p[0]->limits()[1], 5500);
    EXPECT_EQ(p[1]->value(), 1.0);
    EXPECT_NEAR(p[2]->limits()[0], -0.1, 1e-12);
    // The same infos are used again and overwritten. A charge of 2e-15 C starts at 2 fC with
    // limits 30 % to either side, 1.4 and 2.6, and 1e-15 C widens the baseline limit to 1 fC.
    parameterInfos(GridFeatureType::triangle, p, std::nullopt, grids, std::nullopt, 2e-15, 1e-15, false);
    EXPECT_DOUBLE_EQ(p[1]->value(), 2);
    EXPECT_DOUBLE_EQ(p[1]->limits()[0], 1.4);
    EXPECT_DOUBLE_EQ(p[1]->limits()[1], 2.6);
    EXPECT_DOUBLE_EQ(p[2]->limits()[1], 1);
    // With the last argument true the baseline limit is 0.1 fC, although 1e-15 C would otherwise
    // give 1.
    parameterInfos(GridFeatureType::triangle, p, std::nullopt, grids, std::nullopt, std::nullopt, 1e-15, true);
    EXPECT_DOUBLE_EQ(p[2]->limits()[1], 0.1);

    auto qp = *defaultParameterInfos(GridFeatureType::qpTarvik);
    // Here the passage time doesn't narrow the speed, whose range stays 0 to 30000.
    parameterInfos(GridFeatureType::qpTarvik, qp, std::nullopt, grids, -40e-6, std::nullopt, 1e-16, false);
    EXPECT_EQ(qp[0]->limits(), (std::array<double, 2>{0, 30000}));

    // With estimates the baseline range lies ±0.1 fC around the estimate, as without.
    parameterInfos(GridFeatureType::qpTarvik, qp, std::vector<double>{4000, 3, 0.5, 0.01, 0.02, 1, 2}, grids,
                   std::nullopt, std::nullopt, 1e-15, true);
    // The estimated speed of 4000 gets an upper limit 10 % above it, 4400. The last estimate is
    // taken over as a value, but its parameter stays fixed.
    EXPECT_DOUBLE_EQ(qp[0]->limits()[1], 4400);
    EXPECT_DOUBLE_EQ(qp[2]->limits()[0], 0.4);
    EXPECT_DOUBLE_EQ(qp[2]->limits()[1], 0.6);
    EXPECT_EQ(qp[6]->value(), 2);
    EXPECT_TRUE(qp[6]->fixed());

    // Charge and baseline are both multiplied by the factor. For the type none the values stay as
    // they are, so the factor 10 has no effect.
    std::vector<double> values{5000, 2e-15, 1e-16};
    scaleParameters(GridFeatureType::triangle, values, 1e15);
    EXPECT_DOUBLE_EQ(values[1], 2);
    EXPECT_DOUBLE_EQ(values[2], 0.1);
    scaleParameters(GridFeatureType::none, values, 10);
    EXPECT_DOUBLE_EQ(values[1], 2);
}

TEST(GridFeatureFit, AgreesWithBoundedLeastSquares) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Instruments/grid-feature-fits.json");
    ASSERT_TRUE(in);
    const auto fixture = nlohmann::json::parse(in);
    std::ostringstream logged;
    const auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
    // The bare message pattern puts the text of each message at the start of its line, which the
    // prefix test further down relies on.
    sink->set_pattern("%v");
    const auto logger = Support::logger("Instruments");
    const auto level = logger->level();
    logger->set_level(spdlog::level::info);
    logger->sinks().push_back(sink);
    // A shared pointer made with a deleter runs it at the end of the scope even though the pointer
    // is null, so the logger is restored also when an ASSERT returns early. It is declared after
    // the stream and therefore goes first, before the stream dies. Removing the last sink assumes
    // that no other was added meanwhile.
    const std::shared_ptr<void> detach(nullptr, [&](void*) {
        logger->sinks().pop_back();
        logger->set_level(level);
    });
    for (const auto& c : fixture["cases"]) {
        const auto type = c["type"] == "triangle" ? GridFeatureType::triangle : GridFeatureType::qpTarvik;
        SCOPED_TRACE(c["type"].get<std::string>());
        auto p = *defaultParameterInfos(type);
        const auto start = c["start"].get<std::vector<double>>();
        const auto lower = c["lower"].get<std::vector<double>>();
        const auto upper = c["upper"].get<std::vector<double>>();
        // Start values and limits from the fixture replace the defaults, so the fit solves the
        // same bounded problem as the reference.
        for (size_t i = 0; i < p.size(); ++i) {
            p[i]->setValue(start[i]);
            p[i]->setLimits({lower[i], upper[i]});
        }
        auto progress = Support::Progress::make(10);
        const auto result = fit(type, c["times"].get<std::vector<double>>(), c["amplitudes"].get<std::vector<double>>(),
                                p, c["grids"].get<std::vector<double>>(), progress, c["noise"].get<double>());
        ASSERT_TRUE(result);
        const auto expected = c["fitted"].get<std::vector<double>>();
        // The speed is compared relatively, within 5 m/s at 5000, the other two absolutely.
        // Parameters after the third are fixed for the trapezoid and need no comparison.
        EXPECT_NEAR(result->parameters[0], expected[0], 1e-3 * expected[0]);
        EXPECT_NEAR(result->parameters[1], expected[1], 5e-3);
        EXPECT_NEAR(result->parameters[2], expected[2], 5e-3);
        EXPECT_EQ(progress->completedUnitCount(), progress->totalUnitCount());
    }
    // Values and errors in the system's number notation: the fixed entries of
    // the trapezoid fit and their errors are whole and read "0.0".
    std::istringstream lines(logged.str());
    int fits = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("fit a: [", 0) != 0) continue;
        ++fits;
        EXPECT_NE(line.find("] errors: ["), std::string::npos) << line;
        // Each opening bracket or comma starts an entry, which runs to the next comma or closing
        // bracket. From "[1.5, 0.0]" the loop takes "1.5" and "0.0". The search continues into the
        // list of errors, and a bare "0" would fail for want of a point or exponent.
        for (size_t at = line.find('['); at != std::string::npos; at = line.find_first_of(",[", at + 1)) {
            const size_t begin = line.find_first_not_of("[, ", at);
            const std::string entry = line.substr(begin, line.find_first_of(",]", begin) - begin);
            EXPECT_NE(entry.find_first_of(".e"), std::string::npos) << entry << " in " << line;
        }
    }
    EXPECT_EQ(fits, int(fixture["cases"].size()));
    EXPECT_NE(logged.str().find(", 0.0"), std::string::npos) << logged.str();

    // With no feature there is nothing to fit: the result is empty and the progress isn't touched.
    auto none = Support::Progress::make(10);
    EXPECT_FALSE(fit(GridFeatureType::none, {0, 1}, {0, 1}, {}, {}, none, 1));
    EXPECT_EQ(none->completedUnitCount(), 0);
}

// The progress must reach its total even when the fit throws, or whoever watches it would see it
// stay unfinished. One sample stands against three free parameters.
TEST(GridFeatureFit, FailureCompletesTheProgressAndRethrows) {
    auto p = *defaultParameterInfos(GridFeatureType::triangle);
    auto progress = Support::Progress::make(10);
    // Fewer samples than free parameters cannot be fitted.
    EXPECT_ANY_THROW(fit(GridFeatureType::triangle, {-1e-4}, {0.5}, p, {0.3, 0.2, 0.1}, progress, 0.1));
    EXPECT_EQ(progress->completedUnitCount(), progress->totalUnitCount());
}
