#pragma once
// The record classes of a packet family, one per packet type that has records
// (each class names its type in `kind`), and the two ways every family makes
// them from a packet type: from a CCSDS packet and from field values (the
// family's factory). A new record kind is a new class in the family's list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/packet/PacketTypeTable.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

template <typename Base, typename... Records>
struct RecordKinds {
    using Type = std::common_type_t<decltype(Records::kind)...>;

    // Whether there is one class for each packet type after `undefined`, in
    // the order of the family's table.
    static constexpr bool followsTable() {
        constexpr Type kinds[] = {Records::kind...};
        const auto& rows = PacketTypeRows<Type>::rows;
        if (rows.size() != sizeof...(Records) + 1) return false;
        for (size_t i = 0; i < sizeof...(Records); ++i)
            if (rows[i + 1].type != kinds[i]) return false;
        return true;
    }

    // What `make.template operator()<R>()` answers for the record class R of
    // `type`; `Result{}` for a type without a record class.
    template <typename Result, typename Make>
    static Result with(Type type, Make&& make) {
        Result result{};
        (void)((type == Records::kind && (result = make.template operator()<Records>(), true)) || ...);
        return result;
    }

    // The record of `type` built from a CCSDS packet (with the kind's checks); null
    // for a type without a record class.
    static std::unique_ptr<Base> record(Type type, const CCSDS& ccsds) {
        return with<std::unique_ptr<Base>>(type, [&]<typename Record>() { return std::make_unique<Record>(ccsds); });
    }

    // The record of the kind `apid` names, made from field values; an APID of
    // no kind with records throws `ShardmillError.undefinedPacketAPID` with the
    // APID in decimal.
    static std::unique_ptr<Base> memberwise(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag flag,
                                            int64_t count, int64_t length, std::vector<uint8_t> data,
                                            std::optional<double> time, uint32_t seconds, uint16_t subSeconds,
                                            int64_t packetCount) {
        const auto type = PacketTypeList<Type>::fromAPID(apid);
        auto made = type ? with<std::unique_ptr<Base>>(*type,
                                                       [&]<typename Record>() {
                                                           return std::make_unique<Record>(
                                                               uuid, flag, count, length, std::move(data), time,
                                                               seconds, subSeconds, packetCount);
                                                       })
                         : nullptr;
        if (!made) throw ShardmillError::undefinedPacketAPID(std::to_string(apid));
        return made;
    }
};

} // namespace Shardmill
