/*
 * Loads a regression reference set by name and pairs it with the formula it is to be fitted to.
 * The loader opens the file, looks up the model, then walks the text once, switching from header
 * parsing to data parsing at the data heading. A missing file and an unknown name are both
 * reported by exceptions. The returned set owns its data and keeps no link to the file.
 */
#pragma once
// The NIST StRD nonlinear regression reference sets used to check the fitter:
// reads NIST's text format (start values, certified values and standard
// deviations, residual sum of squares, data) and supplies each set's model.

#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace NistReference {

// Entry i of the four parameter vectors belongs to b[i], and x[i] pairs with y[i]. The model gets
// a bare pointer and does no length check, so b must hold as many values as the formula reads: two
// for Misra1a, eight for Gauss1.
struct Dataset {
    std::string name;
    std::vector<double> start1, start2, certified, certifiedDeviation;
    double residualSumOfSquares = 0;
    std::vector<double> x, y;
    std::function<double(double x, const double* b)> model;
};

inline std::function<double(double, const double*)> modelOf(const std::string& name) {
    using std::exp;
    using std::pow;
    if (name == "Misra1a") return [](double x, const double* b) { return b[0] * (1 - exp(-b[1] * x)); };
    if (name == "Chwirut2") return [](double x, const double* b) { return exp(-b[0] * x) / (b[1] + b[2] * x); };
    if (name == "Lanczos3")
        return [](double x, const double* b) {
            return b[0] * exp(-b[1] * x) + b[2] * exp(-b[3] * x) + b[4] * exp(-b[5] * x);
        };
    if (name == "Gauss1")
        return [](double x, const double* b) {
            // An exponential decay plus two Gaussian peaks with centres b[3] and b[6]. The widths
            // enter as squares without the usual factor 2, so b[4] and b[7] are not standard
            // deviations.
            return b[0] * exp(-b[1] * x) + b[2] * exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4])) +
                   b[5] * exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7]));
        };
    if (name == "DanWood") return [](double x, const double* b) { return b[0] * pow(x, b[1]); };
    if (name == "Thurber")
        return [](double x, const double* b) {
            const double x2 = x * x, x3 = x2 * x;
            // The constant term of the denominator is fixed at 1; otherwise scaling both
            // polynomials together would leave the parameters undetermined.
            return (b[0] + b[1] * x + b[2] * x2 + b[3] * x3) / (1 + b[4] * x + b[5] * x2 + b[6] * x3);
        };
    if (name == "MGH09")
        return [](double x, const double* b) { return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]); };
    if (name == "Eckerle4")
        return [](double x, const double* b) {
            const double z = (x - b[2]) / b[1];
            return (b[0] / b[1]) * exp(-0.5 * z * z);
        };
    throw std::invalid_argument("unknown NIST set " + name);
}

inline Dataset load(const std::string& directory, const std::string& name) {
    std::ifstream file(directory + "/" + name + ".dat");
    if (!file) throw std::runtime_error("missing NIST set " + name);
    Dataset set;
    set.name = name;
    set.model = modelOf(name);
    std::string line;
    bool inData = false;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        // Once the data heading has been seen, header rules no longer apply. Lines without two
        // leading numbers, such as blank ones, are skipped.
        if (inData) {
            std::istringstream values(line);
            double yValue, xValue;
            // The file lists the response before the predictor, so y is read first.
            if (values >> yValue >> xValue) {
                set.y.push_back(yValue);
                set.x.push_back(xValue);
            }
        } else if (first.size() > 1 && first[0] == 'b' && std::isdigit(static_cast<unsigned char>(first[1])) &&
                   second == "=") {
            double start1, start2, certified, deviation;
            // Values are stored only when all four were read, which keeps the parameter vectors
            // equally long.
            if (fields >> start1 >> start2 >> certified >> deviation) {
                set.start1.push_back(start1);
                set.start2.push_back(start2);
                set.certified.push_back(certified);
                set.certifiedDeviation.push_back(deviation);
            }
        } else if (line.rfind("Residual Sum of Squares:", 0) == 0) {
            set.residualSumOfSquares = std::stod(line.substr(line.find(':') + 1));
        } else if (first == "Data:" && second == "y") {
            std::string third, rest;
            // The heading must be exactly "Data: y x". Requiring that no fourth word follows stops
            // other lines that begin with "Data:" from starting the data early.
            if (fields >> third && third == "x" && !(fields >> rest)) inData = true;
        }
    }
    return set;
}

} // namespace NistReference
