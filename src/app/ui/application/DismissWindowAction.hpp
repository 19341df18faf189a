#pragma once
// Closes every top-level window whose identifier (object name) is the given
// text; windows without an identifier are passed over.

#include <QString>

namespace Corvale {

struct DismissWindowAction {
    void operator()(const QString& identifier) const;
};

} // namespace Corvale
