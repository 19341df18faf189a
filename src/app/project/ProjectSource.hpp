#pragma once
// Where a project's data came from: a telemetry `file`, a network `socket`
// or the remote research `dataBase`. Stored in the project document as a
// record with one key, the case name, holding an empty record.

#include "Support/core/coding/Coding.hpp"

namespace Corvale {

enum class ProjectSource { file, socket, dataBase };

} // namespace Corvale

template <> struct Support::Coding<Corvale::ProjectSource> {
    static void encode(Support::Encoder& encoder, Corvale::ProjectSource source);
    static Corvale::ProjectSource decode(const Support::Decoder& decoder);
};
