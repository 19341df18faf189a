#include "Shardmill/base/InstrumentType.hpp"

namespace Shardmill {

std::string_view description(InstrumentType instrument) { return Support::text(instrument); }

std::optional<InstrumentType> instrumentType(std::string_view name) {
    if (name == "Unknown") return std::nullopt;
    return Support::fromText<InstrumentType>(name);
}

} // namespace Shardmill
