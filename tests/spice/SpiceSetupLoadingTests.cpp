// Loading a project's kernel set into the kernel pool and unloading it, over
// small text kernels written here and the SPK and CK fixtures.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "SpiceTestSky.hpp"
#include "TestLog/LogCapture.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/setup/SpiceSetup.hpp"
#include "spice/setup/SpiceUIError.hpp"
#include "spice/toolkit/Toolkit.hpp"

using namespace Spice;
using Path = SpiceSetup::Path;
using SpiceTestSky::fixture;

namespace {

// The spacecraft in force before every table case. It differs from the Tavo host that the loaded
// sets name, so a switched spacecraft can be told from a restored one.
const SpiceObject before = SpiceObject::qorHost;

// The kernel pool, the toolkit's error status and the current spacecraft outlive any one
// SpiceSetup. Each test therefore starts and ends with clear(), and the scratch folder is removed
// only after the pool has let go of the files in it.
class SpiceSetupLoading : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override {
        clear();
        std::filesystem::remove_all(SpiceTestSky::scratch());
    }
    // Also called between the cases of a table, so that a case can neither pass nor fail because
    // of kernels, a pending error or a spacecraft left by the case before it.
    static void clear() {
        SpiceKernelPool::unloadMetaKernel();
        SpiceKernelPool::unloadArticulationKernel();
        for (const auto& [url, handle] : SpiceKernelPool::spkHandles())
            SpiceKernelPool::unloadSpk(url);
        for (const auto& [url, handle] : SpiceKernelPool::ckHandles())
            SpiceKernelPool::unloadCk(url);
        for (const auto& [url, handle] : SpiceKernelPool::pckHandles())
            SpiceKernelPool::unloadPck(url);
        // An error may still be signalled here, such as the one UnloadFailuresNameTheKernel
        // injects; resetting the status keeps it from showing up in the next case's first toolkit
        // call.
        SpiceToolkit::reset();
        SpiceToolkit::kclear();
        setErrorHandling();
        setSpacecraft(before);
    }
};

// A set with empty lists, no named kernels and both use flags off. Tests assign only the fields
// they are about, so a failure can be traced to those fields.
SpiceSetup individual() {
    return SpiceSetup(std::nullopt, SpiceObject::tavoHost, std::nullopt, std::nullopt, {}, {}, {}, {}, {}, std::nullopt,
                      false, std::nullopt, false);
}

// scratch() creates the folder but nothing writes this file, so a load fails because of the file
// itself and not because of its folder.
Path missing(const std::string& name) { return SpiceTestSky::scratch() / name; }
Path moonSpk() { return fixture("de430sub.bsp"); }
Path ck() { return fixture("vo2_swu_ck2.bc"); }
Path text(const std::string& name, const std::string& body) { return SpiceTestSky::write(name, body); }
// SCLK_DATA_TYPE_1103 doubles as a marker: the loading test looks this variable up in the pool to
// see whether a rolled-back text kernel is really gone. The number matches the Tavo host, which is
// stored as -1103.
Path clockKernel() {
    return text("tavo.tsc", "\\begindata\nSCLK_KERNEL_ID = ( @2000-01-01 )\nSCLK_DATA_TYPE_1103 = ( 1 )\n");
}
// Enough to be loaded and unloaded as a kernel, but without the DELTET/DELTA_AT table it cannot
// convert UTC. Tests that convert times use the naif0012.tls fixture instead.
Path leapSeconds() { return text("leap.tls", "\\begindata\nDELTET/DELTA_T_A = ( 32.184 )\n"); }
Path constants() { return text("constants.tpc", "\\begindata\nBODY399_RADII = ( 6000 6000 6000 )\n"); }
// Not an SPK at all: the toolkit refuses it.
Path brokenSpk() { return text("broken.bsp", "\\begindata\nX = ( 1 )\n"); }
// One line holding a UTC time and an angle. Reading it needs leap seconds in the pool, so a set
// with only this file fails with a time conversion error. The reader test asks one hour after the
// entry's time and expects 10 for the 10.5 written here.
Path articulation() { return text("articulation.txt", "2004-07-01T00:00:00 10.5\n"); }

// Probes whether an SPK with the Moon is in force, at a moment in late September 2007. The
// synthetic sky holds no Moon, so with its meta kernel alone this stays false, and true means that
// moonSpk() is in effect.
bool moonKnown() {
    try {
        spkezp(SpiceObject::moon, 244300000.0, "J2000", "NONE", SpiceObject::earth);
        return true;
    } catch (const SpiceError&) {
        return false;
    }
}

} // namespace

// The loading rules and their errors: what is thrown, what is left in the pool
// and what is logged.
TEST_F(SpiceSetupLoading, LoadsInOrderAndUndoesAFailedLoad) {
    struct LoadCase {
        const char* name;
        // A function rather than a finished set, so that the small kernels are written when the
        // case runs.
        std::function<SpiceSetup()> setup;
        // Empty when the load must succeed.
        std::optional<SpiceUIError::Case> error;
        std::string message;          // the error's text, a prefix of it when it ends in a path
        std::string spiceMessagePart; // a part of the carried SpiceError's message
        std::vector<std::string> logs;
    };
    const LoadCase cases[] = {
        {"nothing to load", individual, std::nullopt, "", "", {}},
        {"meta kernel used but not named",
         [] {
             auto s = SpiceSetup::withMetaKernel(SpiceObject::tavoHost, std::nullopt);
             // The listed SPK gives the rollback check something to find: moonKnown() must be
             // false although the set names the Moon's kernel.
             s.spKernels = {moonSpk()};
             return s;
         },
         SpiceUIError::Case::undefinedKernel,
         "Undefined meta kernel!",
         "",
         {"Meta kernel is not defined!"}},
        {"meta kernel missing",
         [] { return SpiceSetup::withMetaKernel(SpiceObject::tavoHost, missing("none.tm")); },
         SpiceUIError::Case::loadingError,
         "Failed to load meta kernel from " + missing("none.tm").string(),
         "none.tm",
         {}},
        {"individual kernels",
         [] {
             auto s = individual();
             s.sclkKernel = clockKernel();
             s.leapSecondKernel = leapSeconds();
             // The last two files do not exist, yet the load is expected to succeed: names ending
             // in .TPC or .pck are passed over, and only the .tpc file appears in the expected
             // log.
             s.pcKernels = {constants(), Path("/nowhere/c.TPC"), Path("/nowhere/d.pck")};
             s.spKernels = {moonSpk()};
             s.cKernels = {ck()};
             // Instrument and frame kernels are carried by the set but not loaded here; an attempt
             // to load either of these missing files would make the case fail.
             s.iKernels = {Path("/nowhere/i.ti")};
             s.fKernels = {Path("/nowhere/f.tf")};
             return s;
         },
         std::nullopt,
         "",
         "",
         {"loaded SCLK corvale-sky-tavo.tsc", "loaded leap seconds kernel corvale-sky-leap.tls",
          "loaded PCK corvale-sky-constants.tpc"}},
        {"binary PCKs before text PCKs",
         [] {
             auto s = individual();
             // Both files are missing and the text kernel is listed first, so an error that names
             // b.bpc shows that the binary one was tried first.
             s.pcKernels = {missing("a.tpc"), missing("b.bpc")};
             return s;
         },
         SpiceUIError::Case::loadingError,
         "Failed to load PCK",
         "b.bpc",
         {}},
        {"SCLK missing",
         [] {
             auto s = individual();
             s.sclkKernel = missing("c.tsc");
             return s;
         },
         SpiceUIError::Case::loadingError,
         "Failed to load SCLK from " + missing("c.tsc").string(),
         "c.tsc",
         {}},
        {"leap seconds missing",
         [] {
             auto s = individual();
             // The clock kernel loads before the leap seconds fail, which gives the later look-up
             // of SCLK_DATA_TYPE_1103 a text kernel that must have been removed again.
             s.sclkKernel = clockKernel();
             s.leapSecondKernel = missing("l.tls");
             return s;
         },
         SpiceUIError::Case::loadingError,
         "Failed to load leap seconds kernel from " + missing("l.tls").string(),
         "l.tls",
         {}},
        {"CK missing after an SPK",
         [] {
             auto s = individual();
             // This SPK loads before the CK fails, so moonKnown() tells whether the rollback also
             // reaches binary kernels.
             s.spKernels = {moonSpk()};
             s.cKernels = {missing("x.bc")};
             return s;
         },
         SpiceUIError::Case::loadingError,
         "Failed to load CK",
         "x.bc",
         {}},
        {"articulation kernel used but not named",
         [] { return SpiceSetup::withArticulationKernel(SpiceObject::tavoHost, std::nullopt); },
         SpiceUIError::Case::undefinedKernel,
         "Undefined Articulation kernel!",
         "",
         {"Articulation kernel is not defined!"}},
        {"articulation kernel missing after an SPK",
         [] {
             // Found missing before any toolkit call reports it: the error has a kind of its own,
             // names only the file and carries no SpiceError.
             auto s = SpiceSetup::withArticulationKernel(SpiceObject::tavoHost, missing("x.bc"));
             s.spKernels = {moonSpk()};
             return s;
         },
         SpiceUIError::Case::kernelDoesNotExist,
         "Articulation Kernel x.bc does not exist!",
         "",
         {}},
        {"articulation kernel is a folder",
         [] { return SpiceSetup::withArticulationKernel(SpiceObject::tavoHost, SpiceTestSky::scratch()); },
         SpiceUIError::Case::loadingError,
         "Time conversion error",
         "Articulation data not found",
         {}},
        {"articulation kernel without leap seconds",
         [] { return SpiceSetup::withArticulationKernel(SpiceObject::tavoHost, articulation()); },
         SpiceUIError::Case::loadingError,
         "Time conversion error",
         "",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Opened after clear(), so that whatever the clean-up logs is not counted as a line of
        // this case.
        TestLog::LogCapture log("SpiceUI.SpiceSetup", spdlog::level::info);
        auto setup = c.setup();
        std::optional<SpiceUIError> thrown;
        try {
            setup.load();
        } catch (const SpiceUIError& error) {
            thrown = error;
        }
        // The assertion ends the test on a mismatch, which keeps the branch below from
        // dereferencing an empty error kind.
        ASSERT_EQ(thrown.has_value(), c.error.has_value()) << (thrown ? thrown->message() : "");
        if (thrown) {
            EXPECT_EQ(thrown->kind(), *c.error);
            EXPECT_EQ(thrown->message(), c.message);
            // Among the kinds in this table only loadingError comes from a toolkit failure. An
            // undefined or non-existent kernel is detected by the set itself and has no toolkit
            // error to carry.
            EXPECT_EQ(thrown->spiceError().has_value(), c.error == SpiceUIError::Case::loadingError);
            if (!c.spiceMessagePart.empty())
                EXPECT_NE(thrown->spiceError()->message.find(c.spiceMessagePart), std::string::npos)
                    << thrown->spiceError()->message;
            EXPECT_FALSE(setup.isLoaded());
            EXPECT_EQ(spacecraft(), before) << "the previous spacecraft is back";
            EXPECT_FALSE(moonKnown()) << "what the failed load had loaded is unloaded";
            EXPECT_FALSE(SpiceToolkit::gdpool("SCLK_DATA_TYPE_1103")) << "nor are its text kernels left in the pool";
        } else {
            EXPECT_TRUE(setup.isLoaded());
            EXPECT_EQ(spacecraft(), SpiceObject::tavoHost);
            // The Moon's SPK is the only one listed by a set that succeeds, so the answer follows
            // the list: false for "nothing to load", true for "individual kernels".
            EXPECT_EQ(moonKnown(), !setup.spKernels.empty());
        }
        for (const auto& line : c.logs)
            EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
        // Only a successful load without expected lines must be silent; failing cases may log more
        // than the table lists.
        if (c.logs.empty() && !thrown) EXPECT_TRUE(log.lines().empty()) << log.text();
    }
}

TEST_F(SpiceSetupLoading, FailingSecondOfThreeSpksLeavesThePoolAsBefore) {
    // A meta kernel and an SPK loaded before: the failed load must not take them away.
    SpiceKernelPool::loadMetaKernel(SpiceTestSky::metaKernel());
    const Path other = fixture("mro_psp60.bsp");
    SpiceKernelPool::loadSpk(other);
    // Counted after the earlier kernels are in, so the same total after the failure means that
    // nothing was added and nothing taken away.
    const int kernels = ktotal(SpiceKernelType::all);
    auto setup = individual();
    // The leap seconds the meta kernel loaded, listed again.
    setup.leapSecondKernel = Path(fixture("naif0012.tls"));
    // The broken file sits in the middle on purpose: the SPK before it has to be unloaded again,
    // and the one after it and the CK must never be reached.
    setup.spKernels = {moonSpk(), brokenSpk(), fixture("130220AP_SE_13043_13073.bsp")};
    setup.cKernels = {ck()};
    try {
        setup.load();
        FAIL();
    } catch (const SpiceUIError& error) {
        EXPECT_EQ(error.kind(), SpiceUIError::Case::loadingError);
        EXPECT_EQ(error.message(), "Failed to load SPK");
        ASSERT_TRUE(error.spiceError());
        EXPECT_NE(error.spiceError()->message.find("broken.bsp"), std::string::npos);
    }
    EXPECT_FALSE(setup.isLoaded());
    EXPECT_EQ(ktotal(SpiceKernelType::all), kernels);
    EXPECT_EQ(spacecraft(), before);
    EXPECT_FALSE(SpiceKernelPool::isSpkLoaded(moonSpk()));
    EXPECT_FALSE(SpiceKernelPool::isSpkLoaded(fixture("130220AP_SE_13043_13073.bsp"))) << "never attempted";
    EXPECT_FALSE(SpiceKernelPool::isCkLoaded(ck())) << "never attempted";
    EXPECT_TRUE(SpiceKernelPool::isSpkLoaded(other));
    EXPECT_TRUE(SpiceKernelPool::isMetaKernelLoaded());
    EXPECT_NO_THROW(utc2et("2000-01-01T12:00:00")) << "the leap seconds are still loaded";

    // The same set loaded again over an SPK that was already loaded keeps that one.
    SpiceKernelPool::loadSpk(moonSpk());
    // The rollback may undo only what this attempt added. The Moon's SPK was there first, so it
    // has to survive although the failing set lists it too.
    EXPECT_THROW(setup.load(), SpiceUIError);
    EXPECT_TRUE(SpiceKernelPool::isSpkLoaded(moonSpk()));
}

TEST_F(SpiceSetupLoading, FailedMetaKernelLoadBringsBackThePreviousOne) {
    const auto previous = SpiceTestSky::metaKernel();
    auto first = SpiceSetup::withMetaKernel(SpiceObject::rumaHost, Path(previous));
    first.load();
    const int kernels = ktotal(SpiceKernelType::all);
    // The missing articulation kernel makes this load fail, while its meta kernel names the Moon's
    // SPK. If any of that meta kernel stayed in force, moonKnown() below would return true.
    auto second = SpiceSetup::withArticulationAndMetaKernel(
        SpiceObject::tavoHost, missing("a.txt"),
        text("other.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + moonSpk().string() + "' )\n"));
    EXPECT_THROW(second.load(), SpiceUIError);
    EXPECT_EQ(SpiceKernelPool::metaKernel(), Path(previous));
    EXPECT_EQ(ktotal(SpiceKernelType::all), kernels);
    // The first set's spacecraft and not `before`: a failed load returns to the state just ahead
    // of it, which first.load() had already changed.
    EXPECT_EQ(spacecraft(), SpiceObject::rumaHost);
    EXPECT_FALSE(moonKnown());
}

TEST_F(SpiceSetupLoading, UnloadsItsOwnKernelsOnly) {
    const auto meta = SpiceTestSky::metaKernel();
    auto loaded = SpiceSetup::withMetaKernel(SpiceObject::tavoHost, Path(meta));
    loaded.load();
    // Another set naming another meta kernel leaves the loaded one alone.
    auto other = SpiceSetup::withMetaKernel(SpiceObject::tavoHost, text("other.tm", "\\begindata\nA = ( 1 )\n"));
    // Never loaded by anyone, so unloading this set must cope with an absent SPK as well as with a
    // meta kernel that is not its own.
    other.spKernels = {moonSpk()};
    other.unload();
    EXPECT_EQ(SpiceKernelPool::metaKernel(), Path(meta));
    EXPECT_TRUE(SpiceKernelPool::isMetaKernelLoaded());
    loaded.unload();
    EXPECT_FALSE(loaded.isLoaded());
    EXPECT_FALSE(SpiceKernelPool::metaKernel());
    // Unloading the meta kernel also takes out the leap seconds, SPK and constants it had pulled
    // in, so no kernel is counted any more.
    EXPECT_EQ(ktotal(SpiceKernelType::all), 0);

    // Individual kernels never loaded still count as unloaded, in loading order.
    TestLog::LogCapture log("SpiceUI.SpiceSetup", spdlog::level::info);
    auto never = individual();
    never.spKernels = {missing("s.bsp")};
    never.cKernels = {missing("c.bc")};
    never.unload();
    // Compared as a whole, so both the order, SPK before CK, and the absence of further lines are
    // checked. Neither file exists, and still no error is raised.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"unloaded SPK s.bsp", "unloaded CK c.bc"}));

    auto kernels = individual();
    // One binary kernel of each kind. After the unload each kind is checked by its own query,
    // since one kind being gone says nothing about the others.
    kernels.pcKernels = {fixture("moon_pa_de421_1900-2050.bpc")};
    kernels.spKernels = {moonSpk()};
    kernels.cKernels = {ck()};
    kernels.load();
    EXPECT_TRUE(moonKnown());
    kernels.unload();
    EXPECT_FALSE(kernels.isLoaded());
    EXPECT_FALSE(moonKnown());
    EXPECT_FALSE(SpiceKernelPool::isPckLoaded(fixture("moon_pa_de421_1900-2050.bpc")));
    EXPECT_FALSE(SpiceKernelPool::isCkLoaded(ck()));
}

// A toolkit failure while unloading ends the unload at that kernel, names it
// and keeps the set loaded.
TEST_F(SpiceSetupLoading, UnloadFailuresNameTheKernel) {
    struct UnloadCase {
        // Puts a single kernel into an otherwise empty set, so the first toolkit call of the
        // unload that can fail belongs to that kernel and the message must name it.
        std::function<void(SpiceSetup&)> fill;
        SpiceUIError::Case error;
        std::string message;
    };
    const UnloadCase cases[] = {
        {[](SpiceSetup& s) { s.sclkKernel = clockKernel(); }, SpiceUIError::Case::unloadingError,
         "Failed to unload SCLK corvale-sky-tavo.tsc"},
        {[](SpiceSetup& s) { s.leapSecondKernel = leapSeconds(); }, SpiceUIError::Case::unloadingError,
         "Failed to unload leap seconds kernel corvale-sky-leap.tls"},
        {[](SpiceSetup& s) { s.pcKernels = {fixture("moon_pa_de421_1900-2050.bpc")}; },
         SpiceUIError::Case::unloadingError, "Failed to unload PCK moon_pa_de421_1900-2050.bpc"},
        {[](SpiceSetup& s) { s.pcKernels = {constants()}; }, SpiceUIError::Case::unloadingError,
         "Failed to unload PCK corvale-sky-constants.tpc"},
        {[](SpiceSetup& s) { s.spKernels = {moonSpk()}; }, SpiceUIError::Case::unloadingError,
         "Failed to unload SPK de430sub.bsp"},
        {[](SpiceSetup& s) { s.cKernels = {ck()}; }, SpiceUIError::Case::unloadingError,
         "Failed to unload CK vo2_swu_ck2.bc"},
        {[](SpiceSetup& s) {
             // The meta kernel reports differently from the rest: its kind is spiceError, its
             // message names no file, and the failure is also logged.
             s.useMetaKernel = true;
             s.metaKernel = Path(SpiceTestSky::metaKernel());
         },
         SpiceUIError::Case::spiceError, "Failed to unload kernel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        clear();
        auto setup = individual();
        c.fill(setup);
        setup.load();
        TestLog::LogCapture log("SpiceUI.SpiceSetup", spdlog::level::info);
        // Signalled after a successful load, so the pending error is met by the unload itself.
        // setmsg comes first because sigerr raises the error with the long message set by then.
        SpiceToolkit::setmsg("injected failure");
        SpiceToolkit::sigerr("SPICE(INJECTED)");
        try {
            setup.unload();
            ADD_FAILURE() << "unloaded";
        } catch (const SpiceUIError& error) {
            EXPECT_EQ(error.kind(), c.error);
            EXPECT_EQ(error.message(), c.message);
            ASSERT_TRUE(error.spiceError());
            EXPECT_NE(error.spiceError()->message.find("injected failure"), std::string::npos);
        }
        // A failed unload must leave the set marked as loaded, so that its owner does not take the
        // kernels for gone.
        EXPECT_TRUE(setup.isLoaded());
        const std::vector<std::string> logged =
            c.error == SpiceUIError::Case::spiceError ? std::vector<std::string>{"Failed to unload kernel"}
                                                      : std::vector<std::string>{};
        // Exact equality also rules out an "unloaded ..." line for a kernel whose unload failed.
        EXPECT_EQ(log.lines(), logged);
    }
}

// Another thread querying while sets load sees the pool before or after a
// load, never between two of its steps: each load here fails on its second
// SPK, so its first SPK and its spacecraft must never be seen.
TEST_F(SpiceSetupLoading, QueriesOfOtherThreadsNeverSeeAPartlyLoadedSet) {
    // Loaded directly into the pool and not through a set, so no rollback below owns it. The
    // articulation files and the reader's utc2et calls depend on it.
    furnsh(fixture("naif0012.tls"));
    // The articulation table of a set loaded before stays in force.
    auto loaded = SpiceSetup::withArticulationKernel(before, articulation());
    loaded.load();
    const double angleTime = utc2et("2004-07-01T01:00:00");
    ASSERT_EQ(SpiceKernelPool::getArticulation(angleTime), 10);
    auto setup = individual();
    setup.spKernels = {moonSpk(), brokenSpk()};
    // Fails on its articulation kernel's second line.
    auto articulated = SpiceSetup::withArticulationKernel(
        SpiceObject::tavoHost, text("bad-articulation.txt", "2004-07-01T00:00:00 1\nnot-a-time 5\n"));
    articulated.spKernels = {moonSpk()};
    // Shared between the two threads without a lock, hence the atomics.
    std::atomic<bool> done{false};
    std::atomic<int> sawPartial{0}, queries{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (spacecraft() != before) ++sawPartial;
            if (moonKnown()) ++sawPartial;
            try {
                if (SpiceKernelPool::getArticulation(angleTime) != 10) ++sawPartial;
            } catch (const SpiceError&) {
                // A throw counts as partial too: it would mean that the old table had been dropped
                // before the new one was known to be good.
                ++sawPartial;
            }
            // UTC noon is 32 leap seconds plus 32.184 s behind this time scale, which gives
            // 64.184. The tolerance leaves room for the small periodic term.
            EXPECT_NEAR(utc2et("2000-01-01T12:00:00"), 64.184, 1e-3);
            ++queries;
        }
    });
    // Even rounds fail on the SPK, odd ones on the articulation file. The loop runs at least 300
    // times and goes on until the reader has finished 50 passes, so a thread that starts late
    // still overlaps with the loads.
    for (int i = 0; i < 300 || queries.load() < 50; ++i)
        EXPECT_THROW((i % 2 ? articulated : setup).load(), SpiceUIError);
    done = true;
    reader.join();
    EXPECT_EQ(sawPartial.load(), 0);
}
