/*
 * Stores a project source as a record whose single key is the case name, and reads it back by
 * looking for that key. Both directions use one name table in enum order.
 */
#include "app/project/ProjectSource.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace {

using Corvale::ProjectSource;

constexpr std::array<std::string_view, 3> caseNames{"file", "socket", "dataBase"};

} // namespace

void Support::Coding<ProjectSource>::encode(Support::Encoder& encoder, ProjectSource source) {
    auto c = encoder.keyedContainer();
    c.nestedKeyedContainer(caseNames[size_t(source)]);
}

// Keys that match no case are ignored. A record with "socket" gives position 1, socket; none, or
// both "file" and "socket", gives a count of 0 or 2 and throws.
ProjectSource Support::Coding<ProjectSource>::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    std::optional<ProjectSource> found;
    int count = 0;
    for (const auto& key : c.allKeys())
        for (size_t i = 0; i < caseNames.size(); ++i)
            if (caseNames[i] == key) {
                found = ProjectSource(i);
                ++count;
            }
    if (count != 1)
        throw Support::DecodingError::typeMismatch("ProjectSource",
                                                   {c.codingPath(), "Invalid number of keys found, expected one."});
    c.nestedKeyedContainer(caseNames[size_t(*found)]);
    return *found;
}
