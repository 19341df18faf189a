// The time-of-flight conversions of whole arrays beside a plain scalar loop,
// and the identification pass of a spectrum's lines (no line-shape refits)
// beside a plain loop of the same conversions and sorted-array look-ups.
// The line types live in an in-memory reference database whose statements
// are counted while the pass runs: with every type cached it asks nothing.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchReporter.hpp"
#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/LineTypeCandidates.hpp"
#include "DovArerevid/lines/MassSpectrum+Template.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "Support/storage/MockAppDataBase.hpp"

using namespace DovArerevid;

namespace {

constexpr double shift = 1.2e-7, stretch = 1.15e-6;

// The fixed seed gives the same values for the same size and range, so an array conversion and its
// scalar loop work on identical input.
std::vector<double> randomValues(size_t n, double low, double high) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> d(low, high);
    std::vector<double> v(n);
    for (auto& x : v)
        x = d(random);
    return v;
}

void massesOfTimes(benchmark::State& state) {
    const auto times = randomValues(size_t(state.range(0)), 0, 2e-5);
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeOfFlight::masses(times, shift, stretch));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void massesScalarLoop(benchmark::State& state) {
    const auto times = randomValues(size_t(state.range(0)), 0, 2e-5);
    for (auto _ : state) {
        // Allocated inside the timed loop, so the scalar time includes allocating and zeroing the
        // output as well as the conversions.
        std::vector<double> out(times.size());
        for (size_t i = 0; i < times.size(); ++i)
            out[i] = TimeOfFlight::mass(times[i], shift, stretch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void timesOfMasses(benchmark::State& state) {
    const auto masses = randomValues(size_t(state.range(0)), 0, 300);
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeOfFlight::times(masses, shift, stretch));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void timesScalarLoop(benchmark::State& state) {
    const auto masses = randomValues(size_t(state.range(0)), 0, 300);
    for (auto _ : state) {
        std::vector<double> out(masses.size());
        for (size_t i = 0; i < masses.size(); ++i)
            out[i] = TimeOfFlight::time(masses[i], shift, stretch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// 2,000 catalog types of distinct masses (windows ± 0.3 u), 300 of them in
// the template, 200 lines at masses of catalog types.
int countStatement(unsigned, void* context, void*, void*) {
    // context is the address of the statements counter given when the trace was installed. SQLite
    // calls back as each statement starts to run, so the count is of executions, not of distinct
    // queries.
    ++*static_cast<long*>(context);
    return 0;
}

struct Identification {
    std::shared_ptr<Support::MockAppDataBase> database = std::make_shared<Support::MockAppDataBase>();
    long statements = 0;
    Chemistry::LineTypeLibrary library;
    Chemistry::SpectrumTemplate spectrumTemplate;
    Testing::TestSpectrum spectrum{shift, stretch};
    std::vector<Chemistry::LineType> types;
    Line::QualityThresholds thresholds{{4, 0.05f}, {3, 0.1f}, {2, 0.2f}, {1, 0.3f}, {0, 0.5f}};

    Identification() {
        // The tables are created and the database attached before any type is saved below, since
        // saving needs somewhere to store the types.
        database->databaseValue =
            std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Chemistry::LineTypeTable::create(*database->databaseValue);
        Chemistry::LineTypeTable::addMissingColumns(*database->databaseValue);
        Chemistry::attachReferenceDatabase(database);
        for (int i = 0; i < 2000; ++i) {
            Chemistry::LineType type;
            // Masses are 0.7 apart and windows 0.6 wide, so they never overlap: type 0 covers 0.7
            // to 1.3 and type 1 covers 1.4 to 2.0. A mass therefore matches at most one catalog
            // type.
            type.mass = 1 + 0.7 * i;
            type.massRange = {type.mass - 0.3, type.mass, type.mass + 0.3};
            type.ionType = Support::IonType::cation;
            type.weight = double(i % 3);
            type.save();
            types.push_back(type);
        }
        library.setCatalogItems(types);
        std::vector<Chemistry::TemplateType> items;
        for (int i = 0; i < 2000; i += 7) {
            Chemistry::TemplateType item(types[size_t(i)]);
            item.massMargin = 0.3;
            item.controlParameter = Chemistry::ControlParameter::none;
            items.push_back(item);
            if (items.size() == 300) break;
        }
        spectrumTemplate.setCatalogItems(items);
        LineList lines;
        for (int i = 0; i < 200; ++i) {
            auto line = Line::make();
            // The index stays within the catalog, at most 199 × 9 = 1,791, and the 0.01 offset
            // stays well inside the window. Template types are those at multiples of 7, so 29 of
            // the 200 lines, i = 0, 7, … 196, have a type in the template and the other 171 only
            // in the catalog. Both ways of finding a type are thus exercised.
            line->setTimeAtPeakValue(TimeOfFlight::time(types[size_t(i * 9)].mass + 0.01, shift, stretch));
            line->setAmplitudeValue(1);
            lines.push_back(line);
        }
        spectrum.setLines(lines);
        // Installed last, so the statements of the set-up are not counted. SQLite keeps the
        // counter's address, so the object must stay where it is while the database is in use.
        sqlite3_trace_v2(database->databaseValue->getHandle(), SQLITE_TRACE_STMT, countStatement, &statements);
    }
    // Without this, a pass would find the lines already identified by the one before. Both
    // identification benchmarks call it inside their timed loop, so its cost is on both sides of
    // the ratio.
    void unidentify() {
        for (const auto& line : spectrum.lines())
            line->lineTypeUUID.reset();
    }
};

// One set-up for all three identification benchmarks, built at the first call. They change the
// same lines, so they must not run at the same time.
Identification& identification() {
    static Identification shared;
    return shared;
}

void identifyLines(benchmark::State& state) {
    auto& setUp = identification();
    // An untimed first pass lets anything loaded on first use be loaded. The statement count is
    // read only after it, so the counter covers the repeated passes alone.
    updateMassLines(setUp.spectrum, false, setUp.thresholds, &setUp.library, &setUp.spectrumTemplate);
    const long before = setUp.statements;
    for (auto _ : state) {
        setUp.unidentify();
        updateMassLines(setUp.spectrum, false, setUp.thresholds, &setUp.library, &setUp.spectrumTemplate);
    }
    // The total over all iterations, not per pass, so even a single statement in one of them
    // shows.
    state.counters["queries"] = double(setUp.statements - before);
    size_t identified = 0;
    for (const auto& line : setUp.spectrum.lines())
        identified += line->lineTypeUUID.has_value();
    state.counters["identified"] = double(identified);
}

// The part of the pass that reads the template's and the catalog's windows.
void prepareCandidates(benchmark::State& state) {
    auto& setUp = identification();
    for (auto _ : state)
        benchmark::DoNotOptimize(LineTypeCandidates(&setUp.spectrumTemplate, &setUp.spectrum, &setUp.library));
}

void identifyPlainLoop(benchmark::State& state) {
    auto& setUp = identification();
    // The lines and the two sorted arrays are prepared outside the timed loop, so the baseline
    // pays only for conversions, look-ups and assignments.
    const auto lines = setUp.spectrum.lines();
    std::vector<std::pair<double, Support::UUID>> templateMasses, catalogMasses;
    for (const auto& item : setUp.spectrumTemplate.catalogItems())
        templateMasses.emplace_back(item.mass(), item.lineTypeUUID);
    for (const auto& type : setUp.types)
        catalogMasses.emplace_back(type.mass, type.uuid);
    std::sort(templateMasses.begin(), templateMasses.end());
    std::sort(catalogMasses.begin(), catalogMasses.end());
    // Takes the first entry at or above m − 0.3 and accepts it if it is at most m + 0.3. For m =
    // 8.01 the search starts at 7.71, passes over 7.3 and finds 8.0, which is below 8.31. The
    // first hit is also the nearest because a window has room for only one catalog mass. The
    // pointer refers into the array, which must not change while it is used.
    auto nearest = [](const std::vector<std::pair<double, Support::UUID>>& sorted, double m) -> const Support::UUID* {
        auto at = std::lower_bound(sorted.begin(), sorted.end(), std::pair(m - 0.3, Support::UUID::nil()));
        return at != sorted.end() && at->first <= m + 0.3 ? &at->second : nullptr;
    };
    for (auto _ : state) {
        setUp.unidentify();
        for (const auto& line : lines) {
            const double m = TimeOfFlight::mass(line->timeAtPeak(), shift, stretch);
            // The template has precedence; the catalog is searched only when the template has no
            // match, and a line without either stays unidentified.
            const Support::UUID* found = nearest(templateMasses, m);
            if (!found) found = nearest(catalogMasses, m);
            if (found) line->lineTypeUUID = *found;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    for (long n : {100000L, 1000000L}) {
        // Arg appends the size to the name, as in TimeOfFlight.masses/100000; the look-ups at the
        // end build their keys in that form.
        benchmark::RegisterBenchmark("TimeOfFlight.masses", massesOfTimes)->Arg(n);
        benchmark::RegisterBenchmark("ScalarLoop.mass", massesScalarLoop)->Arg(n);
        benchmark::RegisterBenchmark("TimeOfFlight.times", timesOfMasses)->Arg(n);
        benchmark::RegisterBenchmark("ScalarLoop.time", timesScalarLoop)->Arg(n);
    }
    benchmark::RegisterBenchmark("MassSpectrum.identifyLines/200", identifyLines)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LineTypeCandidates.prepare", prepareCandidates)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlainLoop.identify/200", identifyPlainLoop)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Skips a pair when either time is absent, for instance when a filter left a benchmark out.
    auto ratio = [&](const std::string& a, const std::string& b) {
        if (const auto first = reporter.seconds(a), second = reporter.seconds(b); first && second)
            std::printf("%s / %s = %.2f\n", a.c_str(), b.c_str(), *first / *second);
    };
    for (const char* n : {"100000", "1000000"}) {
        ratio(std::string("TimeOfFlight.masses/") + n, std::string("ScalarLoop.mass/") + n);
        ratio(std::string("TimeOfFlight.times/") + n, std::string("ScalarLoop.time/") + n);
    }
    ratio("MassSpectrum.identifyLines/200", "PlainLoop.identify/200");
    benchmark::Shutdown();
    return 0;
}
