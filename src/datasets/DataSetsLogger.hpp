#pragma once
// The data-set module's one logger, labelled "DataSets"; its lines carry the
// category "DataSet" after the label.

#include <string_view>

#include "Support/core/errors/Logging.hpp"

namespace DataSets::DataSetsLogger {

inline constexpr std::string_view category = "DataSet";

inline std::shared_ptr<spdlog::logger> logger() {
    static const auto shared = [] {
        auto made = Support::namedLogger<"DataSets">();
        made->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%n] [DataSet] [%l] %v");
        return made;
    }();
    return shared;
}

} // namespace DataSets::DataSetsLogger
