/*
 * Loads a named reference case from a JSON file into a FitCase, and supplies the free start
 * descriptions and the error catcher that the shape tests use. Each call of fitCase reads and
 * parses the file anew and returns its own copy, so a test may change its case without affecting
 * others. An unknown name throws, which fails the test that asked for it.
 */
#pragma once
// The scipy references of the line-shape fits (tests/data/DovArerevid/lineshape,
// written by make_fits.py there) and small builders shared by the shape tests.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Chemistry/lines/ShapeInfo.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/JSONDecoder.hpp"

namespace DovArerevid::Testing {

// The LineShapeError that `run` throws; a failure of the test when it throws none.
inline LineShapeError caughtLineShapeError(const std::function<void()>& run) {
    // Another kind of exception is not caught and reaches GoogleTest as a failure. The error
    // returned at the end merely completes the function; the recorded failure stands even if a
    // caller compares with it.
    try {
        run();
    } catch (const LineShapeError& error) {
        return error;
    }
    ADD_FAILURE() << "no LineShapeError";
    return LineShapeError::timeOutError();
}

// Parameters and sigmas belong together by index, as do times, amplitudes and curve.
struct FitCase {
    std::string name;
    bool poisson = false;
    double countsPerUnit = 1;
    double noise = 0;
    std::vector<double> times;
    std::vector<float> amplitudes;
    std::vector<double> start, parameters, sigmas, curve;
    double reducedChi2 = 0;
};

inline std::vector<double> numbers(const Support::CodingValue& value) {
    std::vector<double> result;
    for (const auto& element : value.array())
        result.push_back(element.numberAsDouble());
    return result;
}

inline FitCase fitCase(const std::string& name) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/DovArerevid/lineshape/lineshape_fits.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto tree = Support::JSONDecoder().decode<Support::CodingValue>(text.str());
    for (const auto& entry : tree.dictionary().find("cases")->array()) {
        const auto& d = entry.dictionary();
        if (d.find("name")->string() != name) continue;
        FitCase c;
        c.name = name;
        c.poisson = d.find("poisson")->boolean();
        c.countsPerUnit = d.find("countsPerUnit")->numberAsDouble();
        c.noise = d.find("noise")->numberAsDouble();
        c.times = numbers(*d.find("times"));
        // Stored as double but fitted as float, so the samples are narrowed here once for all
        // tests.
        for (const double a : numbers(*d.find("amplitudes")))
            c.amplitudes.push_back(float(a));
        c.start = numbers(*d.find("start"));
        c.parameters = numbers(*d.find("parameters"));
        c.sigmas = numbers(*d.find("sigmas"));
        c.curve = numbers(*d.find("curve"));
        c.reducedChi2 = d.find("reducedChi2")->numberAsDouble();
        return c;
    }
    throw std::runtime_error("no fit case " + name);
}

// Free descriptions with the given start values.
inline LineShape::ParameterInfos freeInfos(const std::vector<double>& values) {
    LineShape::ParameterInfos infos;
    for (const double v : values) {
        // A separate object for each value: the list holds shared pointers, and one common object
        // would give all parameters the last value.
        auto info = std::make_shared<Chemistry::ShapeInfo>();
        info->setValue(v);
        infos.push_back(info);
    }
    return infos;
}

} // namespace DovArerevid::Testing
