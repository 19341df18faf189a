#pragma once
// The independent reference values of tests/data/Chemistry (made by
// make_chemistry_reference.py with python3-periodictable and numpy).

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

inline const nlohmann::json& chemistryReference() {
    static const nlohmann::json reference = [] {
        std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Chemistry/chemistry-reference.json");
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str());
    }();
    return reference;
}
