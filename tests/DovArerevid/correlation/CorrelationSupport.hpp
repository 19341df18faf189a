/*
 * Supplies the correlation tests with templates and reference data. A template is built in three
 * steps: savedLineType stores a line type, templateType wraps it with a detection probability and
 * trigger flag, and makeTemplate collects the items. The remaining functions read a JSON file and
 * pick numbers out of its top-level dictionary by key.
 */
#pragma once
// Line types known to the look-up by UUID, templates of them and the
// fixture reader for the correlation tests.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/samples/TemplateType.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/JSONDecoder.hpp"

namespace DovArerevid::Testing {

inline Chemistry::LineType savedLineType(double mass, Support::IonType ionType = Support::IonType::cation,
                                         const std::string& name = "") {
    Chemistry::LineType type;
    type.mass = mass;
    type.massRange = {mass - 0.5, mass, mass + 0.5};
    type.ionType = ionType;
    // The default name cuts the mass to an integer: 16 becomes m16, which the log test expects,
    // while 0.25 and 0.49 both become m0.
    type.shortName = name.empty() ? "m" + std::to_string(int(mass)) : name;
    type.descriptiveString = type.shortName;
    type.unknownStructure = true;
    // Saving comes last, when the fields are filled, and before the type is used in a template
    // that refers to it by UUID.
    type.save();
    return type;
}

inline Chemistry::TemplateType templateType(double mass, double detectionProbability = 1.0,
                                            Support::IonType ionType = Support::IonType::cation,
                                            bool canTrigger = false) {
    Chemistry::TemplateType item(savedLineType(mass, ionType));
    item.detectionProbability = detectionProbability;
    item.canTrigger = canTrigger;
    return item;
}

inline std::shared_ptr<Chemistry::SpectrumTemplate> makeTemplate(std::vector<Chemistry::TemplateType> items) {
    auto spectrumTemplate = std::make_shared<Chemistry::SpectrumTemplate>();
    spectrumTemplate->setCatalogItems(std::move(items));
    return spectrumTemplate;
}

inline Support::CodingValue fixture(const std::string& name) {
    // CORVALE_TEST_DATA has to be defined by the build as a string holding the data directory. A
    // file that cannot be opened leaves the text empty, so the trouble shows up at the decoder.
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/DovArerevid/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return Support::JSONDecoder().decode<Support::CodingValue>(text.str());
}

// The key must exist, since the result of find is dereferenced at once.
inline const Support::CodingValue& entry(const Support::CodingValue& dictionary, const char* key) {
    return *dictionary.dictionary().find(key);
}

inline double number(const Support::CodingValue& dictionary, const char* key) {
    return entry(dictionary, key).numberAsDouble();
}

// Keeps the order of the array, which lets tests pair two lists by index, such as masses and
// detection probabilities.
inline std::vector<double> numbers(const Support::CodingValue& dictionary, const char* key) {
    std::vector<double> out;
    for (const auto& v : entry(dictionary, key).array())
        out.push_back(v.numberAsDouble());
    return out;
}

} // namespace DovArerevid::Testing
