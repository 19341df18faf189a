#pragma once
// The independent reference values of tests/data/Chemistry, made once by the
// scripts beside them (python3-periodictable, numpy, scipy).

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

// A JSON file of tests/data/Chemistry.
inline nlohmann::json chemistryFixture(const std::string& name) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Chemistry/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

inline const nlohmann::json& chemistryReference() {
    static const nlohmann::json reference = chemistryFixture("chemistry-reference.json");
    return reference;
}
