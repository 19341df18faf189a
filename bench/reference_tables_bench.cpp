// Saving a line-type library of 5,000 line types into a reference database
// file: every member written (existence test, then insert) and the member
// list stored, once in autocommit mode (every statement its own transaction)
// and once inside one savepoint, as the library writes run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchReporter.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"

namespace {

namespace fs = std::filesystem;
using namespace Chemistry;

// The process number keeps two runs at the same time from sharing a database. The file is removed
// at the end of main.
const fs::path file = fs::temp_directory_path() / ("reference-tables-bench-" + std::to_string(::getpid()) + ".sqlite");

// Built once and shared by both benchmarks. main calls it first, so that building the molecules
// never falls into a timed part.
const std::vector<LineType>& members() {
    static const std::vector<LineType> list = [] {
        std::vector<LineType> made;
        made.reserve(5000);
        for (int i = 0; i < 5000; ++i) {
            LineType l;
            // The formula repeats every 80 members, because 40 divides 80, while the mass differs
            // for each. Member 85 gets "C!L6!NH!L7!N", the same as member 5.
            const std::string formula = "C!L" + std::to_string(i % 40 + 1) + "!NH!L" + std::to_string(i % 80 + 2) + "!N";
            l.molecule = Molecule::ofDescriptiveString(formula, 0);
            l.descriptiveString = formula;
            l.mass = double(i);
            made.push_back(std::move(l));
        }
        return made;
    }();
    return list;
}

// An empty pair of tables with the library's row.
Support::UUID freshTables(SQLite::Database& db) {
    // Dropping the tables first removes the rows of the previous iteration, so that every
    // existence test again finds nothing and each member is inserted.
    LineTypeTable::drop(db);
    LineTypeLibraryTable::drop(db);
    LineTypeTable::create(db);
    LineTypeTable::addMissingColumns(db);
    LineTypeLibraryTable::create(db);
    const Support::UUID library;
    db.exec("INSERT INTO LineTypeLibrary VALUES ('" + library.uuidString() +
            "', '', 'bench', NULL, 'bench', 3.2, 0, 0, 0, 0, '2020-01-01T00:00:00.000', '', NULL, 1, NULL,"
            " 'Default', NULL, '', 0)");
    // The caller needs this identifier to write the members under the row just inserted.
    return library;
}

void save(benchmark::State& state, bool inSavepoint) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (auto _ : state) {
        state.PauseTiming();
        const auto library = freshTables(db);
        state.ResumeTiming();
        // Both branches write the same members. Inside the savepoint the statements are committed
        // together when it is released, otherwise one by one.
        if (inSavepoint)
            ChemistryTable::inSavepoint(db, "bench", [&] { LineTypeLibraryTable::writeMembers(members(), library, db); });
        else
            LineTypeLibraryTable::writeMembers(members(), library, db);
    }
    state.counters["lineTypes"] = double(members().size());
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 leaves a level already set in the environment untouched.
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    (void)members();
    benchmark::RegisterBenchmark("LibrarySave.savepoint/5000", save, true)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LibrarySave.autocommit/5000", save, false)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio needs both times, so a filtered run prints nothing. For example, 0.5 s against 10
    // s prints 0.050 and 20.0x.
    if (const auto ours = reporter.seconds("LibrarySave.savepoint"), baseline = reporter.seconds("LibrarySave.autocommit");
        ours && baseline)
        std::printf("LibrarySave.savepoint / LibrarySave.autocommit = %.3f (%.1fx faster)\n", *ours / *baseline,
                    *baseline / *ours);
    benchmark::Shutdown();
    // The database object is local to save(), so it is gone before its file is deleted.
    fs::remove(file);
    return 0;
}
