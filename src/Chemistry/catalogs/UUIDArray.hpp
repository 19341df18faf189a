#pragma once
// The chemistry tables keep their member lists in the reference database's
// shared identifier-list column type.

#include "Support/storage/UUIDArray.hpp"

namespace Chemistry {

using UUIDArray = Support::UUIDArray;

} // namespace Chemistry
