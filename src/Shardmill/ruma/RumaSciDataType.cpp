#include "Shardmill/ruma/RumaSciDataType.hpp"

namespace Shardmill {

uint8_t rawValue(RumaSciDataType type) { return static_cast<uint8_t>(Support::rawValue(type)); }

std::string_view description(RumaSciDataType type) { return Support::text(type); }

std::optional<RumaSciDataType> RumaSciDataTypes::fromRawValue(int64_t raw) {
    return Support::fromRaw<RumaSciDataType>(raw);
}

} // namespace Shardmill
