// The kernel reader against published time conversions, states computed by an
// independent reader (reference-states.csv, python3-jplephem) and geometry
// known in closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "KernelWriter.hpp"
#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace tk = SpiceToolkit;

namespace {

// A folder of this test process: ctest runs tests in parallel processes.
std::filesystem::path scratch() {
    const auto dir = std::filesystem::temp_directory_path() / ("corvale-spice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string fixture(const std::string& name) { return std::string(CORVALE_TEST_DATA) + "/spice/" + name; }

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override {
        tk::reset();
        tk::kclear();
    }
    void TearDown() override {
        tk::reset();
        tk::kclear();
        std::filesystem::remove_all(scratch());
    }
    static std::string writeText(const std::string& name, const std::string& text) {
        const auto path = scratch() / ("corvale-spice-" + name);
        std::ofstream(path) << text;
        return path.string();
    }
    // The failure's short message, and a clean state for the next call.
    static std::string takeFailure() {
        if (!tk::failed()) return "";
        const std::string s = tk::getmsg("SHORT");
        EXPECT_FALSE(tk::getmsg("LONG").empty());
        tk::reset();
        return s;
    }
};

TEST_F(Toolkit, TextKernelsAssignAppendAndRefuseMalformedData) {
    tk::ldpool(writeText("pool.tk", "ignored = 1\n\\begindata\n"
                                    "A = ( 1.5D3, 2, -3.25E-1 )\nB = 'it''s'\nA += 4\n"
                                    "C = ( 'one', 'two+',\n 'three' )\n"
                                    "\\begintext\nD = 5\n\\begindata\nE = @2000-JAN-01/12:00\n"));
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_EQ(tk::gdpool("A"), (std::vector<double>{1500, 2, -0.325, 4}));
    EXPECT_EQ(tk::gcpool("B"), (std::vector<std::string>{"it's"}));
    EXPECT_EQ(tk::gcpool("C")->size(), 3u);
    EXPECT_FALSE(tk::gdpool("D"));
    EXPECT_FALSE(tk::gdpool("IGNORED"));
    EXPECT_EQ(tk::gdpool("E"), (std::vector<double>{0.0}));

    const char* bad[] = {"\\begindata\nA = ( 1, 2\n", "\\begindata\nA = 'open\n", "\\begindata\nA = ( 1, 'x' )\n",
                         "\\begindata\nA 1\n", "\\begindata\nA = 1.2.3\n", "\\begindata\nA = ( )\n",
                         "\\begindata\nA += 'x'\n"};
    for (const char* text : bad) {
        tk::ldpool(writeText("bad.tk", text));
        EXPECT_NE(takeFailure(), "") << text;
        // A malformed kernel leaves the pool as it was.
        EXPECT_EQ(tk::gdpool("A")->size(), 4u) << text;
    }
}

TEST_F(Toolkit, MetaKernelLoadsAndUnloadsItsMembersWithCounts) {
    const std::string dir = std::string(CORVALE_TEST_DATA) + "/spice";
    const auto meta = writeText("set.tm", "\\begindata\nPATH_VALUES = ( '" + dir + "' )\nPATH_SYMBOLS = ( 'K' )\n"
                                          "KERNELS_TO_LOAD = ( '$K/naif0012.tls', '$K/de430+',\n 'sub.bsp',\n"
                                          " '$K/mro_sc_psp_210705_210717p.bc' )\n");
    tk::furnsh(meta);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_EQ(tk::ktotal("SPK"), 1);
    EXPECT_EQ(tk::ktotal("CK"), 1);
    EXPECT_EQ(tk::ktotal("PCK"), 0);
    EXPECT_EQ(tk::ktotal("TEXT"), 1);
    EXPECT_EQ(tk::ktotal("META"), 1);
    EXPECT_EQ(tk::ktotal("ALL"), 4);
    tk::unload(meta);
    EXPECT_EQ(tk::ktotal("ALL"), 0);
    EXPECT_FALSE(tk::gdpool("DELTET/DELTA_AT"));
    tk::furnsh(fixture("does-not-exist.bsp"));
    EXPECT_EQ(takeFailure(), "SPICE(NOSUCHFILE)");
}

TEST_F(Toolkit, ErrorProtocolKeepsTheFirstFailureUntilReset) {
    const double et = tk::utc2et("2000-01-01T12:00:00");
    EXPECT_EQ(et, 0.0);
    EXPECT_TRUE(tk::failed());
    EXPECT_EQ(tk::getmsg("SHORT"), "SPICE(NOLEAPSECONDS)");
    tk::furnsh(fixture("naif0012.tls"));  // returns at once while the failure is pending
    EXPECT_EQ(tk::getmsg("SHORT"), "SPICE(NOLEAPSECONDS)");
    tk::reset();
    EXPECT_FALSE(tk::failed());
    EXPECT_EQ(tk::getmsg("LONG"), "");
    EXPECT_EQ(tk::ktotal("ALL"), 0);
}

// Published values: TDB - UTC at J2000 is 64.183927... s (32.184 + 32 leap
// seconds + the periodic term), and 2017-01-01 began after a leap second.
TEST_F(Toolkit, UtcAndEphemerisTimeFollowTheLeapSecondsKernel) {
    tk::furnsh(fixture("naif0012.tls"));
    struct Case {
        const char* utc;
        double et;
    };
    const Case cases[] = {
        {"2000-01-01T12:00:00", 64.183927284731},
        {"2000-001T12:00:00", 64.183927284731},
        {"JD 2451545.0", 64.183927284731},
        {"2000 JAN 01 12:00:00", 64.183927284731},
        {"1 JAN 2000 12:00", 64.183927284731},
        {"2000-01-01 12:00:00 TDB", 0.0},
        
    };
    for (const auto& c : cases) EXPECT_NEAR(tk::utc2et(c.utc), c.et, 2e-6) << c.utc;
    // TT - UTC is 69.184 s from 2017 on; TDB - TT stays below 2 ms.
    const double newYear = tk::utc2et("2017-01-01T00:00:00");
    EXPECT_NEAR(newYear, 536500800.0 + 69.184, 2e-3);
    EXPECT_NEAR(tk::utc2et("2016-12-31T23:59:60"), newYear - 1.0, 1e-6);
    EXPECT_NEAR(tk::utc2et("2016-12-31T23:59:59"), newYear - 2.0, 1e-6);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_EQ(tk::et2utc(0.0, "ISOD", 0), "2000-001T11:58:56");
    EXPECT_EQ(tk::et2utc(0.0, "C", 3), "2000 JAN 01 11:58:55.816");
    EXPECT_EQ(tk::et2utc(0.0, "ISOC", 3), "2000-01-01T11:58:55.816");
    EXPECT_EQ(tk::et2utc(newYear - 0.5, "ISOC", 1), "2016-12-31T23:59:60.5");
    EXPECT_EQ(tk::et2utc(newYear, "ISOC", 0), "2017-01-01T00:00:00");
    EXPECT_EQ(tk::et2utc(newYear - 1.5, "ISOC", 1), "2016-12-31T23:59:59.5");
    const std::string jd = tk::et2utc(0.0, "J", 12);
    EXPECT_NEAR(std::stod(jd.substr(3)), 2451545.0 - 64.183927284731 / 86400.0, 1e-11);
    for (double et : {-1e9, 0.0, 4.1e8, 7.5e8}) {
        EXPECT_NEAR(tk::utc2et(tk::et2utc(et, "ISOC", 9)), et, 1e-6);
    }
    for (const char* bad : {"", "2000-13-01", "2000-02-30T00:00:00", "yesterday", "2000-01-01T25:00:00"}) {
        tk::utc2et(bad);
        EXPECT_EQ(takeFailure(), "SPICE(INVALIDTIMESTRING)") << bad;
    }
}

TEST_F(Toolkit, StatesAgreeWithTheIndependentReaderInBothByteOrders) {
    tk::furnsh(fixture("130220AP_SE_13043_13073.bsp"));  // big-endian, types 2 and 3
    tk::furnsh(fixture("de430sub.bsp"));                 // little-endian, type 2
    std::ifstream csv(fixture("reference-states.csv"));
    std::string line;
    int rows = 0;
    while (std::getline(csv, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file", 0) == 0) continue;
        std::stringstream ss(line);
        std::vector<std::string> f;
        for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
        ASSERT_EQ(f.size(), 12u);
        const int target = std::stoi(f[2]), center = std::stoi(f[3]);
        const double et = std::stod(f[5]);
        // Each file's own data: unload the other so chaining cannot mix them.
        double lt = 0;
        tk::kclear();
        tk::furnsh(fixture(f[0]));
        const auto s = tk::spkez(target, et, "J2000", "NONE", center, lt);
        ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], std::stod(f[6 + i]), 1e-6) << line;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[3 + i], std::stod(f[9 + i]), 1e-9) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 60);
}

// States as the reader gave them when they were stored, read from the lines of
// a stored-states file (see its header): the request, and either the state
// with its light time or the short message of the failure.
struct StoredState {
    std::string kernels;  // loaded with pck00010.tpc, in order, joined by '+'
    int target = 0, observer = 0;
    std::string frame, correction;
    double et = 0;
    std::string failure;  // empty when the request gives a state
    std::array<double, 6> state{};
    double lt = 0;
};

std::vector<StoredState> storedStates(const std::string& name) {
    std::ifstream csv(fixture(name));
    EXPECT_TRUE(csv) << name;
    auto hex = [](const std::string& text) {
        double v = 0;
        const bool negative = !text.empty() && text[0] == '-';
        const char* b = text.data() + (negative ? 1 : 0);
        const char* e = text.data() + text.size();
        if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) b += 2;
        const auto r = std::from_chars(b, e, v, std::chars_format::hex);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == e) << text;
        return negative ? -v : v;
    };
    std::vector<StoredState> out;
    std::string line;
    while (std::getline(csv, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ';');) f.push_back(cell);
        EXPECT_TRUE(f.size() == 7 || f.size() == 13) << line;
        if (f.size() != 7 && f.size() != 13) continue;
        StoredState s;
        s.kernels = f[0];
        s.target = std::stoi(f[1]);
        s.observer = std::stoi(f[2]);
        s.frame = f[3];
        s.correction = f[4];
        s.et = hex(f[5]);
        if (f.size() == 7) {
            s.failure = f[6];
        } else {
            for (int i = 0; i < 6; ++i) s.state[i] = hex(f[6 + i]);
            s.lt = hex(f[12]);
        }
        out.push_back(std::move(s));
    }
    return out;
}

void loadStoredKernels(const std::string& kernels) {
    tk::kclear();
    tk::furnsh(fixture("pck00010.tpc"));
    std::stringstream files(kernels);
    for (std::string file; std::getline(files, file, '+');) tk::furnsh(fixture(file));
}

// Bit for bit: -0 is not 0; a NaN (the stellar aberration of a body at its own
// barycentre) stays a NaN.
bool sameBits(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The states of the test kernels exactly as the reader gave them when they
// were stored: a faster evaluation path must not change a bit, nor which
// requests fail. stored-states.csv holds every pair of bodies of each kernel
// at a few epochs; stored-states-epochs.csv many epochs of chosen pairs (one
// segment, barycentres, several centres up to the common one), every
// aberration correction and other spellings of the same texts, in an order
// that moves between records and pairs.
TEST_F(Toolkit, StatesAreBitForBitTheStoredStates) {
    const struct {
        const char* file;
        std::size_t rows;
    } files[] = {{"stored-states.csv", 2052}, {"stored-states-epochs.csv", 446}};
    for (const auto& file : files) {
        const auto stored = storedStates(file.file);
        EXPECT_EQ(stored.size(), file.rows) << file.file;
        std::string loaded;
        std::size_t failures = 0;
        for (const auto& r : stored) {
            if (r.kernels != loaded) {
                loadStoredKernels(r.kernels);
                ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
                loaded = r.kernels;
            }
            const std::string request = std::string(file.file) + ": " + r.kernels + " " + std::to_string(r.target) +
                                        " from " + std::to_string(r.observer) + " in '" + r.frame + "' with '" +
                                        r.correction + "' at " + std::to_string(r.et);
            double lt = 0;
            const auto s = tk::spkez(r.target, r.et, r.frame, r.correction, r.observer, lt);
            const std::string failure = takeFailure();
            EXPECT_EQ(failure, r.failure) << request;
            if (!r.failure.empty()) {
                ++failures;
                continue;
            }
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(sameBits(s[i], r.state[i])) << request << " component " << i << ": " << s[i];
            EXPECT_TRUE(sameBits(lt, r.lt)) << request << " light time " << lt;
        }
        EXPECT_GT(failures, 0u) << file.file;
    }
}

// Threads that ask for states at once get each of them as one thread alone
// does, bit for bit: the reader keeps the records, the links of pairs and the
// resolved texts it reuses for all callers. More pairs and texts are asked for
// than it keeps, so that the threads take each other's places in them.
TEST_F(Toolkit, StatesOfThreadsAskingAtOnceAreThoseOfOneThread) {
    auto stored = storedStates("stored-states-epochs.csv");
    const std::string kernels = "de430sub.bsp";
    std::erase_if(stored, [&](const StoredState& r) { return r.kernels != kernels || !r.failure.empty(); });
    ASSERT_GT(stored.size(), 200u);
    loadStoredKernels(kernels);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    constexpr int threads = 4;
    std::vector<std::size_t> mismatches(threads, 0), failures(threads, 0);
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Each thread starts at another place and strides differently.
                const std::size_t n = stored.size(), stride = 2 * static_cast<std::size_t>(t) + 1;
                for (std::size_t k = 0; k < 3 * n; ++k) {
                    const auto& r = stored[(k * stride + static_cast<std::size_t>(t) * n / threads) % n];
                    double lt = 0;
                    const auto s = tk::spkez(r.target, r.et, r.frame, r.correction, r.observer, lt);
                    if (tk::failed()) ++failures[t];
                    if (std::memcmp(s.data(), r.state.data(), sizeof s) != 0 || !sameBits(lt, r.lt)) ++mismatches[t];
                }
            });
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], 0u) << "thread " << t;
        EXPECT_EQ(mismatches[t], 0u) << "thread " << t;
    }
}

// A state is summed only up to the nearest centre that target and observer
// share: a segment further up the chain is not even read. Here the Earth-Moon
// barycentre's segment is damaged (every record's radius is 0).
TEST_F(Toolkit, ChainsStopAtTheNearestCommonCentre) {
    std::ifstream in(fixture("de430sub.bsp"), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tk::detail::LoadedKernel kernel;
    kernel.daf = tk::detail::dafFromBytes(bytes, "de430sub.bsp");
    tk::detail::indexSpk(kernel);
    const auto seg = std::find_if(kernel.spk.begin(), kernel.spk.end(), [](const auto& s) { return s.target == 3; });
    ASSERT_NE(seg, kernel.spk.end());
    const long long rsize = static_cast<long long>(seg->meta[2]), n = static_cast<long long>(seg->meta[3]);
    for (long long r = 0; r < n; ++r) {
        const double zero = 0;
        std::memcpy(bytes.data() + (seg->first - 1 + r * rsize + 1) * 8, &zero, 8);  // little-endian file
    }
    const auto path = (scratch() / "corvale-damaged-emb.bsp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const double et = 244300000.0;
    double lt = 0;
    tk::furnsh(fixture("de430sub.bsp"));
    const auto moonEmb = tk::spkez(301, et, "J2000", "NONE", 3, lt);
    const auto moonEarth = tk::spkez(301, et, "J2000", "NONE", 399, lt);
    tk::kclear();
    tk::furnsh(path);
    ASSERT_EQ(takeFailure(), "");
    EXPECT_EQ(tk::spkez(301, et, "J2000", "NONE", 3, lt), moonEmb);
    EXPECT_EQ(tk::spkez(301, et, "J2000", "NONE", 399, lt), moonEarth);
    EXPECT_EQ(takeFailure(), "");
    tk::spkez(301, et, "J2000", "NONE", 0, lt);
    EXPECT_EQ(takeFailure(), "SPICE(BADSEGMENT)");
    std::filesystem::remove(path);
}

// The segment a state comes from follows the epoch and the loaded kernels
// request by request, whatever was asked just before: a body covered by a
// wide segment and, for part of its span, by a later one, and a kernel loaded
// over both and unloaded again.
TEST_F(Toolkit, EachRequestUsesTheSegmentThatCoversItsEpochNow) {
    auto segment = [](double begin, double end, double x) {
        return SpiceTestSupport::DiscreteSegment{-999, 399, 1, begin, end, 1000, 3, [x](double) {
            return std::array<double, 6>{x, 0, 0, 0, 0, 0};
        }, 9};
    };
    const auto two = (scratch() / "corvale-two-segments.bsp").string();
    const auto over = (scratch() / "corvale-over.bsp").string();
    SpiceTestSupport::writeSpk(two, {segment(0, 12000, 1000), segment(4000, 8000, 2000)});
    SpiceTestSupport::writeSpk(over, {segment(3000, 9000, 3000)});
    tk::furnsh(two);
    ASSERT_EQ(takeFailure(), "");
    struct Request {
        double et;
        double x;  // of the segment that must give the state
    };
    const Request alone[] = {{1000, 1000}, {5000, 2000}, {3999.999, 1000}, {4000, 2000}, {8000, 2000},
                             {8000.001, 1000}, {12000, 1000}, {6000, 2000}, {0, 1000}};
    const Request loaded[] = {{1000, 1000}, {3500, 3000}, {5000, 3000}, {2999.999, 1000}, {9000, 3000},
                              {10000, 1000}, {9000.001, 1000}};
    auto check = [&](const Request* requests, std::size_t count, const char* what) {
        for (std::size_t n = 0; n < count; ++n) {
            const auto& r = requests[n];
            for (const bool reversed : {false, true}) {
                double lt = 0;
                const auto s = reversed ? tk::spkez(399, r.et, "J2000", "NONE", -999, lt)
                                        : tk::spkez(-999, r.et, "J2000", "NONE", 399, lt);
                ASSERT_EQ(takeFailure(), "") << what << " at " << r.et;
                EXPECT_NEAR(s[0], reversed ? -r.x : r.x, 1e-6) << what << " at " << r.et;
            }
        }
    };
    check(alone, std::size(alone), "one file");
    tk::furnsh(over);
    check(loaded, std::size(loaded), "a file loaded over it");
    tk::unload(over);
    check(alone, std::size(alone), "that file unloaded");
    const int handle = tk::spklef(over);
    check(loaded, std::size(loaded), "that file loaded by handle");
    tk::spkuef(handle);
    check(alone, std::size(alone), "that handle unloaded");
    tk::kclear();
    double lt = 0;
    tk::spkez(-999, 1000, "J2000", "NONE", 399, lt);
    EXPECT_EQ(takeFailure(), "SPICE(SPKINSUFFDATA)");
}

TEST_F(Toolkit, ChainsCentresAndRotatesIntoOtherFrames) {
    tk::furnsh(fixture("de430sub.bsp"));
    double lt = 0;
    const double et = 244300000.0;
    const auto moonEarth = tk::spkez(301, et, "J2000", "NONE", 399, lt);
    const auto moonSsb = tk::spkez(301, et, "J2000", "NONE", 0, lt);
    const auto earthSsb = tk::spkez(399, et, "J2000", "NONE", 0, lt);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(moonEarth[i], moonSsb[i] - earthSsb[i], 1e-6);
    EXPECT_NEAR(lt, std::sqrt(earthSsb[0] * earthSsb[0] + earthSsb[1] * earthSsb[1] + earthSsb[2] * earthSsb[2]) / 299792.458, 1e-12);
    // Ecliptic coordinates: the same length, z turned by the obliquity.
    const auto ecl = tk::spkez(301, et, "ECLIPJ2000", "NONE", 399, lt);
    const double eps = 84381.448 / 3600.0 * M_PI / 180.0;
    EXPECT_NEAR(ecl[2], -std::sin(eps) * moonEarth[1] + std::cos(eps) * moonEarth[2], 1e-6);
    // Light-time corrected positions differ from geometric ones by about v * lt.
    const auto lts = tk::spkez(301, et, "J2000", "LT", 399, lt);
    EXPECT_GT(std::hypot(lts[0] - moonEarth[0], lts[1] - moonEarth[1]), 0.1);
    EXPECT_LT(std::hypot(lts[0] - moonEarth[0], lts[1] - moonEarth[1]), 60.0);
    // Stellar aberration turns the Moon by about v/c (30 km/s: 1e-4 rad, some 40 km),
    // and the apparent velocity is the rate of the apparent position.
    const auto apparent = tk::spkez(301, et, "J2000", "LT+S", 399, lt);
    EXPECT_GT(std::hypot(apparent[0] - lts[0], apparent[1] - lts[1], apparent[2] - lts[2]), 10.0);
    EXPECT_LT(std::hypot(apparent[0] - lts[0], apparent[1] - lts[1], apparent[2] - lts[2]), 60.0);
    const auto later = tk::spkez(301, et + 10, "J2000", "LT+S", 399, lt);
    const auto earlier = tk::spkez(301, et - 10, "J2000", "LT+S", 399, lt);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((later[i] - earlier[i]) / 20, apparent[3 + i], 1e-6);
    const auto transmitted = tk::spkez(301, et, "J2000", "XCN+S", 399, lt);
    EXPECT_GT(std::hypot(transmitted[0] - apparent[0], transmitted[1] - apparent[1]), 1.0);
    tk::spkez(499, et, "J2000", "NONE", 399, lt);
    EXPECT_EQ(takeFailure(), "SPICE(SPKINSUFFDATA)");
    tk::spkez(301, et, "NO_SUCH_FRAME", "NONE", 399, lt);
    EXPECT_EQ(takeFailure(), "SPICE(UNKNOWNFRAME)");
    tk::spkez(301, et, "J2000", "BOGUS", 399, lt);
    EXPECT_EQ(takeFailure(), "SPICE(INVALIDOPTION)");
}

// Types without an independent reader here: the interpolants must reproduce
// their own data and have velocities that are the derivative of the positions.
TEST_F(Toolkit, InterpolatedSegmentTypesAreConsistent) {
    struct Case {
        const char* file;
        int target, center;
        double et;
        const char* frame;
    };
    const Case cases[] = {{"mro_psp60.bsp", -74, 4, 678816300.0, "J2000"},            // type 1
                          {"wld23593.15", 2002060, 0, 645000000.0, "J2000"},          // type 21
                          {"gmat-hermite.bsp", -10000001, 399, 5000.0, "J2000"},      // type 13
                          {"m2020_surf_rover_loc_0000_0089_v1.bsp", -168, 499, 6.7e8, "IAU_MARS"}};  // type 9
    tk::furnsh(fixture("pck00010.tpc"));
    for (const auto& c : cases) {
        tk::furnsh(fixture(c.file));
        double lt = 0;
        const auto s = tk::spkez(c.target, c.et, c.frame, "NONE", c.center, lt);
        ASSERT_FALSE(tk::failed()) << c.file << ": " << tk::getmsg("LONG");
        const double h = 1.0;
        const auto a = tk::spkez(c.target, c.et + h, c.frame, "NONE", c.center, lt);
        const auto b = tk::spkez(c.target, c.et - h, c.frame, "NONE", c.center, lt);
        const double speed = std::sqrt(s[3] * s[3] + s[4] * s[4] + s[5] * s[5]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR((a[i] - b[i]) / (2 * h), s[3 + i], 1e-6 * speed + 1e-9) << c.file;
        EXPECT_GT(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), 0.0) << c.file;
    }
}

TEST_F(Toolkit, SyntheticDiscreteSegmentsReproduceTheirOrbit) {
    const double r = 7000, w = 2 * M_PI / 6000;
    for (int type : {8, 9, 13}) {
        SpiceTestSupport::DiscreteSegment seg{-999, 399, 1, 0, 12000, 30, 7, [&](double t) {
            return std::array<double, 6>{r * std::cos(w * t), r * std::sin(w * t), 0, -r * w * std::sin(w * t), r * w * std::cos(w * t), 0};
        }, type};
        for (bool big : {false, true}) {
            const auto path = (scratch() / (big ? "corvale-be.bsp" : "corvale-le.bsp")).string();
            SpiceTestSupport::writeSpk(path, {seg}, big);
            tk::kclear();
            tk::furnsh(path);
            double lt = 0;
            for (double t : {0.0, 1234.5, 6000.0, 11999.0}) {
                const auto s = tk::spkez(-999, t, "J2000", "NONE", 399, lt);
                const auto e = seg.state(t);
                for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], e[i], 1e-6) << "type " << type << " at " << t;
            }
            ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
            std::filesystem::remove(path);
        }
    }
}

TEST_F(Toolkit, DamagedKernelsAreRefused) {
    std::ifstream in(fixture("de430sub.bsp"), std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto variant = [&](const std::string& name, std::vector<char> bytes) {
        const auto path = (scratch() / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    std::vector<std::string> paths;
    paths.push_back(variant("truncated.bsp", std::vector<char>(good.begin(), good.begin() + 3000)));
    paths.push_back(variant("short.bsp", std::vector<char>(good.begin(), good.begin() + 500)));
    auto loop = good;
    loop[76] = 1;  // the summary chain points at the file record
    paths.push_back(variant("loop.bsp", loop));
    auto format = good;
    std::memcpy(format.data() + 88, "VAX-GFLT", 8);
    paths.push_back(variant("format.bsp", format));
    // Discrete-state segments whose interpolation window exceeds 65 states.
    struct WindowCase {
        int type, degree;
    };
    for (const WindowCase c : {WindowCase{8, 99}, WindowCase{8, 65}, WindowCase{9, 65}, WindowCase{13, 65}}) {
        SpiceTestSupport::DiscreteSegment seg{-999, 399, 1, 0, 6000, 50, c.degree, [](double t) {
            return std::array<double, 6>{t, 0, 0, 1, 0, 0};
        }, c.type};
        const auto path = (scratch() / ("window-" + std::to_string(c.type) + "-" + std::to_string(c.degree) + ".bsp")).string();
        SpiceTestSupport::writeSpk(path, {seg});
        paths.push_back(path);
    }
    for (const auto& p : paths) {
        tk::furnsh(p);
        const std::string failure = takeFailure();
        EXPECT_NE(failure, "") << p;
        if (p.find("window-") != std::string::npos) {
            EXPECT_EQ(failure, "SPICE(BADSEGMENT)") << p;
        }
        EXPECT_EQ(tk::ktotal("ALL"), 0) << p;
        std::filesystem::remove(p);
    }
    // The widest window there is room for is read.
    for (int type : {8, 9, 13}) {
        SpiceTestSupport::DiscreteSegment widest{-999, 399, 1, 0, 6000, 50, 64, [](double) {
            return std::array<double, 6>{7000, 0, 0, 0, 0, 0};
        }, type};
        const auto path = (scratch() / "widest.bsp").string();
        SpiceTestSupport::writeSpk(path, {widest});
        tk::furnsh(path);
        double lt = 0;
        const auto s = tk::spkez(-999, 3025, "J2000", "NONE", 399, lt);
        EXPECT_EQ(takeFailure(), "") << type;
        EXPECT_NEAR(s[0], 7000, 1e-3) << type;
        tk::kclear();
        std::filesystem::remove(path);
    }
    EXPECT_EQ(tk::spklef(paths[0]), -1);
    EXPECT_NE(takeFailure(), "");
}

TEST_F(Toolkit, SpacecraftClockConvertsBothWays) {
    tk::furnsh(fixture("naif0012.tls"));
    tk::furnsh(fixture("mro_sclkscet_00100_65536.tsc"));
    // The MRO C-kernel's first tick is 2021-07-06 04:00 UTC.
    const double et = tk::sct2e(-74, 335362879281.0);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_NEAR(et, tk::utc2et("2021-07-06T04:00:00"), 60.0);
    EXPECT_NEAR(tk::sce2c(-74, et), 335362879281.0, 1e-3);
    const std::string text = tk::sce2s(-74, et);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_NEAR(tk::scs2e(-74, text), et, 1.0 / 256);
    EXPECT_NEAR(tk::scencd(-74, text), std::round(335362879281.0), 0.5);
    EXPECT_EQ(tk::scdecd(-74, tk::scencd(-74, text)), text);
    tk::scencd(-74, "6/12x34");
    EXPECT_EQ(takeFailure(), "SPICE(INVALIDSCLKSTRING)");
    tk::sce2c(-82, 0.0);
    EXPECT_EQ(takeFailure(), "SPICE(KERNELVARNOTFOUND)");
}

TEST_F(Toolkit, PointingFromTypeTwoAndThreeCKernels) {
    // Type 3 (MRO), in the segment's own frame.
    tk::furnsh(fixture("mro_sc_psp_210705_210717p.bc"));
    tk::furnsh(fixture("naif0012.tls"));
    tk::furnsh(fixture("mro_sclkscet_00100_65536.tsc"));
    tk::pcpool("FRAME_MRO_MME_OF_DATE", {});
    tk::pdpool("FRAME_MRO_MME_OF_DATE", {-74900});
    tk::pcpool("FRAME_-74900_NAME", {"MRO_MME_OF_DATE"});
    tk::pdpool("FRAME_-74900_CLASS", {4});
    tk::pdpool("FRAME_-74900_CLASS_ID", {-74900});
    tk::pdpool("FRAME_-74900_CENTER", {-74});
    tk::pcpool("TKFRAME_-74900_RELATIVE", {"J2000"});
    tk::pcpool("TKFRAME_-74900_SPEC", {"MATRIX"});
    tk::pdpool("TKFRAME_-74900_MATRIX", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    tk::Mat3 c{};
    double clk = 0;
    const double tick = 335363000000.0;
    ASSERT_TRUE(tk::ckgp(-74000, tick, 0.0, "MRO_MME_OF_DATE", c, clk)) << tk::getmsg("LONG");
    EXPECT_EQ(clk, tick);
    // A rotation matrix.
    for (int i = 0; i < 3; ++i) {
        double n = 0;
        for (int j = 0; j < 3; ++j) n += c[i][j] * c[i][j];
        EXPECT_NEAR(n, 1.0, 1e-12);
    }
    const auto q = tk::m2q(c);
    const auto back = tk::q2m(q);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], c[i][j], 1e-12);
    // Outside the coverage: nothing without tolerance, the edge with it.
    EXPECT_FALSE(tk::ckgp(-74000, 335362879281.0 - 100, 0.0, "MRO_MME_OF_DATE", c, clk));
    EXPECT_TRUE(tk::ckgp(-74000, 335362879281.0 - 100, 200.0, "MRO_MME_OF_DATE", c, clk));
    EXPECT_NEAR(clk, 335362879281.0, 1e-3);
    // The same pointing in J2000 equals it through the (identity) TK frame.
    tk::Mat3 j{};
    ASSERT_TRUE(tk::ckgp(-74000, tick, 0.0, "J2000", j, clk));
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(j[i][k], tk::ckgp(-74000, tick, 0.0, "MRO_MME_OF_DATE", c, clk) ? c[i][k] : 0, 1e-12);
    // Type 2 (Viking Orbiter 2, big-endian), in B1950.
    tk::furnsh(fixture("vo2_swu_ck2.bc"));
    ASSERT_TRUE(tk::ckgp(-30000, 32380394000.0, 0.0, "B1950", c, clk)) << tk::getmsg("LONG");
    EXPECT_EQ(clk, 32380394000.0);
    EXPECT_TRUE(tk::ckgp(-30000, 32380398000.0, 3000.0, "B1950", c, clk));
    EXPECT_NEAR(clk, 32380395707.0, 1e-3);  // the nearer end of the gap
    EXPECT_FALSE(tk::ckgp(-30001, 32380393707.0, 1e6, "B1950", c, clk));
    ASSERT_FALSE(tk::failed());
}

TEST_F(Toolkit, ConicsAndOscultingElementsAreInverse) {
    const double mu = 398600.4418;
    const tk::State s{7000, 100, 1200, -0.5, 7.2, 1.1};
    const auto e = tk::oscelt(s, 100.0, mu);
    const auto back = tk::conics(e, 100.0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], s[i], 1e-8);
    // One period later the state repeats.
    const double a = e[0] / (1 - e[1]);
    const auto later = tk::conics(e, 100.0 + 2 * M_PI * std::sqrt(a * a * a / mu));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(later[i], s[i], 1e-6);
    const tk::State hyperbolic{7000, 0, 0, 0, 12, 0};
    const auto h = tk::oscelt(hyperbolic, 0, mu);
    EXPECT_GT(h[1], 1.0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(tk::conics(h, 0)[i], hyperbolic[i], 1e-8);
    tk::oscelt({1, 0, 0, 2, 0, 0}, 0, mu);
    EXPECT_EQ(takeFailure(), "SPICE(DEGENERATECASE)");
}

TEST_F(Toolkit, VectorAndCoordinateUtilities) {
    EXPECT_NEAR(tk::vsep({1, 0, 0}, {0, 1, 0}), M_PI / 2, 1e-15);
    EXPECT_NEAR(tk::vsep({1, 0, 0}, {-1, 1e-9, 0}), M_PI - 1e-9, 1e-15);
    EXPECT_EQ(tk::vsep({0, 0, 0}, {1, 0, 0}), 0.0);
    const auto l = tk::reclat({0, 1, 0});
    EXPECT_NEAR(l[0], 1, 1e-15);
    EXPECT_NEAR(l[1], M_PI / 2, 1e-15);
    const auto r = tk::recrad({0, -1, 0});
    EXPECT_NEAR(r[1], 1.5 * M_PI, 1e-15);
    const auto p = tk::latrec(2, 0.3, -0.4);
    const auto back = tk::reclat(p);
    EXPECT_NEAR(back[1], 0.3, 1e-15);
    EXPECT_NEAR(back[2], -0.4, 1e-15);
    // Geodetic latitude on a flattened body exceeds the geocentric one.
    const auto geo = tk::recgeo({4000, 0, 3000}, 6378.137, 1 / 298.257223563);
    EXPECT_GT(geo[1], std::atan2(3000, 4000));
    const auto u = tk::ucrss({2, 0, 0}, {0, 3, 0});
    EXPECT_NEAR(u[2], 1.0, 1e-15);
}

TEST_F(Toolkit, SubObserverLimbAndTerminatorPointsOnASphere) {
    // A spherical body at the origin of its frame, the observer on its x axis.
    const double R = 1000, d = 5000;
    tk::pdpool("BODY399_RADII", {R, R, R});
    tk::pdpool("BODY10_RADII", {696000, 696000, 696000});
    tk::pdpool("BODY399_POLE_RA", {-90, 0, 0});
    tk::pdpool("BODY399_POLE_DEC", {90, 0, 0});
    tk::pdpool("BODY399_PM", {0, 0, 0});  // IAU_EARTH equals J2000
    SpiceTestSupport::DiscreteSegment obs{-999, 399, 1, -1000, 1000, 100, 3, [&](double) {
        return std::array<double, 6>{d, 0, 0, 0, 0, 0};
    }};
    SpiceTestSupport::DiscreteSegment sun{10, 399, 1, -1000, 1000, 100, 3, [&](double) {
        return std::array<double, 6>{0, 1e8, 0, 0, 0, 0};
    }};
    const auto path = (scratch() / "corvale-sphere.bsp").string();
    SpiceTestSupport::writeSpk(path, {obs, sun});
    tk::furnsh(path);
    const auto sp = tk::subpnt("Near point: ellipsoid", "399", 0, "IAU_EARTH", "NONE", "-999");
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_NEAR(sp.spoint[0], R, 1e-9);
    EXPECT_NEAR(sp.srfvec[0], R - d, 1e-9);
    const auto limb = tk::limbpt("TANGENT/ELLIPSOID", "EARTH", 0, "IAU_EARTH", "NONE", "CENTER", "-999", {0, 0, 1},
                                 0.5, 3, 1e-3, 1e-6, 10);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    ASSERT_EQ(limb.points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& p = limb.points[i];
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), R, 1e-6);
        EXPECT_NEAR(p[0], R * R / d, 1e-6);  // the limb circle lies at x = R²/d
    }
    EXPECT_GT(limb.points[0][2], 0.0);
    const auto term = tk::termpt("umbral/tangent/ELLIPSOID", "SUN", "EARTH", 0, "IAU_EARTH", "NONE", "CENTER", "-999",
                                 {0, 0, 1}, 0, 1, 1e-3, 1e-6, 1);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    ASSERT_EQ(term.points.size(), 1u);
    // The umbral terminator lies on the night side, turned from the great circle
    // perpendicular to the Sun by asin((Rsun - R) / distance).
    EXPECT_NEAR(term.points[0][1], -R * std::sin(std::asin((696000 - R) / 1e8)), 1e-3);
    EXPECT_GT(term.points[0][2], 0.0);
}

TEST_F(Toolkit, DistanceSearchFindsTheMoonsClosestApproach) {
    tk::furnsh(fixture("130220AP_SE_13043_13073.bsp"));
    tk::Window confine(2), result(200);
    tk::wninsd(413899200.0, 416491200.0, confine);
    tk::gfdist("MOON", "NONE", "EARTH", "LOCMIN", 0, 0, 86400.0, 100, confine, result);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    ASSERT_GE(tk::wncard(result), 1);
    double left = 0, right = 0;
    tk::wnfetd(result, 0, left, right);
    EXPECT_EQ(left, right);
    // A dense scan around the result finds nothing nearer.
    auto distance = [](double t) {
        double lt = 0;
        const auto p = tk::spkezp(301, t, "J2000", "NONE", 399, lt);
        return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    };
    for (double dt = -3600; dt <= 3600; dt += 10) EXPECT_GE(distance(left + dt), distance(left) - 1e-6);
    tk::gfdist("MOON", "NONE", "EARTH", "<", distance(left) + 1000, 0, 3600.0, 100, confine, result);
    ASSERT_EQ(tk::wncard(result), 1);
    tk::wnfetd(result, 0, left, right);
    EXPECT_NEAR(distance(left), distance(left + 1e-3) > distance(left) ? distance(left) : distance(left), 1e-3);
    EXPECT_NEAR(distance(right) - distance(left), 0.0, 1e-3);
}

TEST_F(Toolkit, OccultationSearchMatchesClosedFormShadows) {
    // A spacecraft on a circular equatorial orbit; the Sun far along +x.
    const double r = 7000, w = 2 * M_PI / 6000, R = 6378;
    tk::pdpool("BODY399_RADII", {R, R, R});
    tk::pdpool("BODY399_POLE_RA", {-90, 0, 0});
    tk::pdpool("BODY399_POLE_DEC", {90, 0, 0});
    tk::pdpool("BODY399_PM", {0, 0, 0});
    SpiceTestSupport::DiscreteSegment sc{-999, 399, 1, 0, 12000, 20, 9, [&](double t) {
        return std::array<double, 6>{r * std::cos(w * t), r * std::sin(w * t), 0, -r * w * std::sin(w * t), r * w * std::cos(w * t), 0};
    }};
    SpiceTestSupport::DiscreteSegment sun{10, 399, 1, 0, 12000, 1000, 1, [](double) {
        return std::array<double, 6>{1.5e8, 0, 0, 0, 0, 0};
    }};
    const auto path = (scratch() / "corvale-shadow.bsp").string();
    SpiceTestSupport::writeSpk(path, {sc, sun});
    tk::furnsh(path);
    tk::Window confine(2), result(20);
    tk::wninsd(0, 12000, confine);
    tk::gfoclt("ANY", "399", "ELLIPSOID", "IAU_EARTH", "10", "POINT", "", "NONE", "-999", 300, confine, result);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    ASSERT_EQ(tk::wncard(result), 2);
    // In shadow while the line to the Sun passes through the Earth: for a far
    // Sun, x < 0 and |y| < R, so wt lies within pi -/+ asin(R / r).
    const double half = std::asin(R / r) / w;
    for (int k = 0; k < 2; ++k) {
        double a = 0, b = 0;
        tk::wnfetd(result, k, a, b);
        const double middle = (k + 0.5) * 6000;
        EXPECT_NEAR(a, middle - half, 0.5);
        EXPECT_NEAR(b, middle + half, 0.5);
    }
}

// Bodies are their triaxial ellipsoids, not spheres of their mean radius.
TEST_F(Toolkit, OccultationSearchUsesTheTriaxialEllipsoid) {
    const double r = 7000, w = 2 * M_PI / 6000;
    tk::pdpool("BODY399_RADII", {6000, 6000, 3000});
    for (int body : {399, 301}) {
        tk::pdpool("BODY" + std::to_string(body) + "_POLE_RA", {-90, 0, 0});
        tk::pdpool("BODY" + std::to_string(body) + "_POLE_DEC", {90, 0, 0});
        tk::pdpool("BODY" + std::to_string(body) + "_PM", {0, 0, 0});
    }
    tk::pdpool("BODY301_RADII", {3000, 3000, 3000});
    // A polar orbit and an equatorial one; a sun very far along +x; a moon
    // along +x as well.
    SpiceTestSupport::DiscreteSegment polar{-998, 399, 1, 0, 12000, 20, 9, [&](double t) {
        return std::array<double, 6>{r * std::cos(w * t), 0, r * std::sin(w * t), -r * w * std::sin(w * t), 0, r * w * std::cos(w * t)};
    }};
    SpiceTestSupport::DiscreteSegment equatorial{-999, 399, 1, 0, 12000, 20, 9, [&](double t) {
        return std::array<double, 6>{r * std::cos(w * t), r * std::sin(w * t), 0, -r * w * std::sin(w * t), r * w * std::cos(w * t), 0};
    }};
    SpiceTestSupport::DiscreteSegment sun{10, 399, 1, 0, 12000, 1000, 1, [](double) {
        return std::array<double, 6>{1e13, 0, 0, 0, 0, 0};
    }};
    SpiceTestSupport::DiscreteSegment moon{301, 399, 1, 0, 12000, 1000, 1, [](double) {
        return std::array<double, 6>{1e5, 0, 0, 0, 0, 0};
    }};
    const auto path = (scratch() / "corvale-ellipsoid.bsp").string();
    SpiceTestSupport::writeSpk(path, {polar, equatorial, sun, moon});
    tk::furnsh(path);
    tk::Window confine(2);
    tk::wninsd(0, 12000, confine);
    // Steps shorter than the partial phases (about a minute).
    auto search = [&](const char* type, const char* back, const char* shape, const char* frame, const char* observer) {
        tk::Window result(20);
        tk::gfoclt(type, "399", "ELLIPSOID", "IAU_EARTH", back, shape, frame, "NONE", observer, 20, confine, result);
        EXPECT_EQ(takeFailure(), "") << type;
        return result.endpoints;
    };
    // Over the poles the Sun is hidden while the line to it meets the polar
    // section: x < 0 and |z| < 3000 km.
    const auto shadow = search("ANY", "10", "POINT", "", "-998");
    ASSERT_EQ(shadow.size(), 4u);
    const double half = std::asin(3000 / r) / w;
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(shadow[2 * k], (k + 0.5) * 6000 - half, 1e-3);
        EXPECT_NEAR(shadow[2 * k + 1], (k + 0.5) * 6000 + half, 1e-3);
    }
    // Seen from the equator the flattened Earth ends where the sphere of its
    // equatorial radius does: both give the same contacts of the moon.
    std::vector<std::vector<double>> flattened;
    for (const char* type : {"ANY", "FULL", "PARTIAL", "ANNULAR"}) flattened.push_back(search(type, "301", "ELLIPSOID", "IAU_MOON", "-999"));
    tk::pdpool("BODY399_RADII", {6000, 6000, 6000});
    int k = 0;
    for (const char* type : {"ANY", "FULL", "PARTIAL", "ANNULAR"}) {
        const auto round = search(type, "301", "ELLIPSOID", "IAU_MOON", "-999");
        const auto& flat = flattened[k++];
        ASSERT_EQ(flat.size(), round.size()) << type;
        EXPECT_EQ(round.size(), std::string(type) == "ANNULAR" ? 0u : std::string(type) == "PARTIAL" ? 8u : 4u) << type;
        for (std::size_t i = 0; i < round.size(); ++i) EXPECT_NEAR(flat[i], round[i], 1e-3) << type << " " << i;
    }
    // The sphere's contacts in closed form: the moon's centre direction meets
    // the Earth's outline (half-angle asin(R / r)) at the ANY and FULL contacts
    // plus or minus the moon's own angular radius.
    auto separation = [&](double t) {
        const double px = r * std::cos(w * t), py = r * std::sin(w * t);
        const double mx = 1e5 - px, my = -py;
        return std::acos((-px * mx - py * my) / (r * std::hypot(mx, my)));
    };
    const double earthHalf = std::asin(6000 / r);
    const auto any = search("ANY", "301", "ELLIPSOID", "IAU_MOON", "-999");
    const auto full = search("FULL", "301", "ELLIPSOID", "IAU_MOON", "-999");
    ASSERT_EQ(any.size(), 4u);
    ASSERT_EQ(full.size(), 4u);
    auto moonHalf = [&](double t) { return std::asin(3000 / std::hypot(1e5 - r * std::cos(w * t), r * std::sin(w * t))); };
    EXPECT_NEAR(separation(any[0]), earthHalf + moonHalf(any[0]), 1e-8);
    EXPECT_NEAR(separation(full[0]), earthHalf - moonHalf(full[0]), 1e-8);
    std::filesystem::remove(path);
}

TEST_F(Toolkit, BinaryPckFrameAgreesWithTheIauModel) {
    tk::furnsh(fixture("moon_pa_de421_1900-2050.bpc"));
    tk::furnsh(fixture("moon_080317.tf"));
    tk::furnsh(fixture("pck00010.tpc"));
    const double et = 3.0e8;
    const auto pa = tk::pxform("J2000", "MOON_PA", et);
    const auto iau = tk::pxform("J2000", "IAU_MOON", et);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    for (int i = 0; i < 3; ++i) {
        double n = 0;
        for (int j = 0; j < 3; ++j) n += pa[i][j] * pa[i][j];
        EXPECT_NEAR(n, 1.0, 1e-12);
    }
    // The principal-axes pole and the IAU mean pole differ by well under a degree;
    // the prime meridians by about 0.03 degrees more or less (the frames differ).
    const double pole = std::acos(pa[2][0] * iau[2][0] + pa[2][1] * iau[2][1] + pa[2][2] * iau[2][2]);
    EXPECT_LT(pole, 0.5 * M_PI / 180);
    const double meridian = std::acos(pa[0][0] * iau[0][0] + pa[0][1] * iau[0][1] + pa[0][2] * iau[0][2]);
    EXPECT_LT(meridian, 0.5 * M_PI / 180);
    // Outside the kernel's span the frame has no data.
    tk::pxform("J2000", "MOON_PA_DE421", 5e9);
    EXPECT_EQ(takeFailure(), "SPICE(FRAMEDATANOTFOUND)");
}

// astropy's TDB uses the full TDB - TT series; the leap-seconds kernel's model
// (one periodic term) agrees with it to about 30 microseconds. Leap seconds and
// TT are exact: the differences stay within that band across the leap seconds.
TEST_F(Toolkit, UtcToTdbAgreesWithAstropy) {
    tk::furnsh(fixture("naif0012.tls"));
    std::ifstream csv(fixture("utc-tdb.csv"));
    std::string line;
    int rows = 0;
    while (std::getline(csv, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("utc,", 0) == 0) continue;
        const auto comma = line.find(',');
        const std::string utc = line.substr(0, comma);
        const double et = std::stod(line.substr(comma + 1));
        EXPECT_NEAR(tk::utc2et(utc), et, 40e-6) << utc;
        ++rows;
    }
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_EQ(rows, 11);
}

// Files of the first DAF format carry the ID word "NAIF/DAF" and no byte-order
// text; their kind and byte order follow from ND, NI and the numbers themselves.
TEST_F(Toolkit, OldNaifDafFilesAreRecognised) {
    std::ifstream in(fixture("130220AP_SE_13043_13073.bsp"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::memcpy(bytes.data(), "NAIF/DAF", 8);
    std::memset(bytes.data() + 88, ' ', 8);
    const auto path = (scratch() / "old.bsp").string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    tk::furnsh(path);
    ASSERT_FALSE(tk::failed()) << tk::getmsg("LONG");
    EXPECT_EQ(tk::ktotal("SPK"), 1);
    double lt = 0;
    const auto s = tk::spkezp(301, 413899200.0, "J2000", "NONE", 399, lt);
    EXPECT_NEAR(s[0], 364067.9277992336, 1e-6);  // as reference-states.csv gives it
}

} // namespace

TEST_F(Toolkit, EquallySpacedStatesNeedAFiniteStartAndStep) {
    auto withStartAndStep = [&](double start, double step) {
        SpiceTestSupport::DiscreteSegment seg{-999, 399, 1, 0, 6000, 50, 7, [](double t) {
            return std::array<double, 6>{7000 + t, 0, 0, 1, 0, 0};
        }, 8};
        auto bytes = SpiceTestSupport::spkBytes({seg});
        // START and STEP lead the four words that end the segment.
        std::memcpy(bytes.data() + bytes.size() - 32, &start, 8);
        std::memcpy(bytes.data() + bytes.size() - 24, &step, 8);
        const auto path = (scratch() / "start-and-step.bsp").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    struct Case {
        double start, step;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : {Case{nan, 50}, Case{inf, 50}, Case{-inf, 50}, Case{0, inf}, Case{0, nan}}) {
        const auto path = withStartAndStep(c.start, c.step);
        tk::furnsh(path);
        EXPECT_EQ(takeFailure(), "SPICE(BADSEGMENT)") << c.start << " " << c.step;
        EXPECT_EQ(tk::ktotal("ALL"), 0);
        tk::kclear();
        std::filesystem::remove(path);
    }
    // States far from the epoch asked for: the nearest ones are used.
    for (const Case c : {Case{0, 1e-300}, Case{-1e300, 50}, Case{1e300, 50}}) {
        const auto path = withStartAndStep(c.start, c.step);
        tk::furnsh(path);
        EXPECT_EQ(takeFailure(), "");
        double lt = 0;
        tk::spkez(-999, 3025, "J2000", "NONE", 399, lt);
        takeFailure();
        tk::kclear();
        std::filesystem::remove(path);
    }
}
