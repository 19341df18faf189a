#pragma once
// A small synthetic solar system for the wrapper's tests: written as an SPK of
// discrete states and a text kernel of constants, so that every answer is
// known in closed form. The Earth is a sphere of 6000 km at the barycentre with
// its pole along J2000 z; the Sun lies far along +x; the Qor host circles the
// Earth at 50000 km in its equator; the Tavo host follows an ellipse.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "toolkit/KernelWriter.hpp"
#include "spice/Spice.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace SpiceTestSky {

constexpr double earthRadius = 6000.0;
constexpr double gmEarth = 398600.4418;
constexpr double orbitRadius = 50000.0;
constexpr double sunDistance = 1.5e8;
constexpr double span = 240000.0;
inline double omega() { return std::sqrt(gmEarth / (orbitRadius * orbitRadius * orbitRadius)); }

// The ellipse of the Tavo host: perifocal distance 6500 km, eccentricity 0.3, periapsis at t = 0.
inline std::array<double, 8> ellipse() { return {6500.0, 0.3, 0.2, 0.0, 0.0, 0.0, 0.0, gmEarth}; }
inline double ellipsePeriod() {
    const double a = 6500.0 / 0.7;
    return 2 * M_PI * std::sqrt(a * a * a / gmEarth);
}

inline std::string fixture(const std::string& name) { return std::string(CORVALE_TEST_DATA) + "/spice/" + name; }

// A folder of this test process: ctest runs tests in parallel processes.
inline std::filesystem::path scratch() {
    const auto dir = std::filesystem::temp_directory_path() / ("corvale-spice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string write(const std::string& name, const std::string& text) {
    const auto path = scratch() / ("corvale-sky-" + name);
    std::ofstream(path) << text;
    return path.string();
}

// Writes the kernels and a meta-kernel that loads them with the leap seconds.
inline std::string metaKernel() {
    using SpiceTestSupport::DiscreteSegment;
    const double w = omega();
    const auto qor = DiscreteSegment{-82, 399, 1, -10, span, 60, 9, [w](double t) {
        return std::array<double, 6>{orbitRadius * std::cos(w * t), orbitRadius * std::sin(w * t), 0,
                                     -orbitRadius * w * std::sin(w * t), orbitRadius * w * std::cos(w * t), 0};
    }};
    const auto tavo = DiscreteSegment{-1103, 399, 1, -10, span, 20, 9, [](double t) {
        return SpiceToolkit::conics(ellipse(), t);
    }};
    const auto earth = DiscreteSegment{399, 0, 1, -10, span, 1000, 1, [](double) { return std::array<double, 6>{}; }};
    const auto sun = DiscreteSegment{10, 0, 1, -10, span, 1000, 1, [](double) {
        return std::array<double, 6>{sunDistance, 0, 0, 0, 0, 0};
    }};
    const auto spk = (scratch() / "corvale-sky.bsp").string();
    SpiceTestSupport::writeSpk(spk, {qor, tavo, earth, sun});
    const auto constants = write("constants.tpc", "\\begindata\n"
        "BODY399_RADII = ( 6000 6000 6000 )\nBODY399_RADIUS = ( 6000 )\nBODY399_GM = ( 398600.4418 )\n"
        "BODY399_POLE_RA = ( -90 0 0 )\nBODY399_POLE_DEC = ( 90 0 0 )\nBODY399_PM = ( 0 0 0 )\n"
        "BODY10_RADII = ( 696000 696000 696000 )\nBODY10_GM = ( 132712440041.9394 )\n");
    return write("set.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + fixture("naif0012.tls") + "', '" + spk + "', '" + constants + "' )\n");
}

// The sky's meta-kernel with a type-1 clock for spacecraft −`code`: two
// fields of 4294967296 and 65536 ticks, tick 0 at `start` (the text of a
// number of seconds TDB), one second a count.
inline std::string metaKernelWithClock(int code, const std::string& start, const std::string& clockName,
                                       const std::string& metaName) {
    const auto sky = metaKernel();
    const auto n = std::to_string(code);
    const auto clock = write(clockName,
        "\\begindata\nSCLK_KERNEL_ID = ( @2000-01-01 )\nSCLK_DATA_TYPE_" + n + " = ( 1 )\n"
        "SCLK01_TIME_SYSTEM_" + n + " = ( 1 )\nSCLK01_N_FIELDS_" + n + " = ( 2 )\nSCLK01_MODULI_" + n +
        " = ( 4294967296 65536 )\nSCLK01_OFFSETS_" + n + " = ( 0 0 )\nSCLK01_OUTPUT_DELIM_" + n +
        " = ( 2 )\nSCLK_PARTITION_START_" + n + " = ( 0 )\nSCLK_PARTITION_END_" + n +
        " = ( 2.8147497671065E+14 )\nSCLK01_COEFFICIENTS_" + n + " = ( 0 " + start + " 1 )\n");
    std::ifstream in(sky);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.rfind(" )"), 2, ", '" + clock + "' )");
    return write(metaName, text);
}

} // namespace SpiceTestSky
