#pragma once
// The seven intents of the application as one value, and a performed intent
// as the intent service holds it: a fresh upper-case UUID text per posting
// and the intent with its parameter values. Two handled intents are equal
// when their ids are.

#include <string>
#include <variant>

#include "app/intents/CreateProjectIntent.hpp"
#include "app/intents/ExportDataIntent.hpp"
#include "app/intents/HaldenDBIntent.hpp"
#include "app/intents/ImportDataIntent.hpp"
#include "app/intents/OpenDataViewerIntent.hpp"
#include "app/intents/OpenDialogIntent.hpp"
#include "app/intents/OpenWindowIntent.hpp"

namespace Corvale {

using AppIntent = std::variant<CreateProjectIntent, OpenDialogIntent, ImportDataIntent, ExportDataIntent,
                               OpenDataViewerIntent, OpenWindowIntent, HaldenDBIntent>;

// A posted intent.
struct HandledIntent {
    std::string id;
    AppIntent intent;

    // A new id for the intent.
    static HandledIntent make(AppIntent intent) { return {Support::UUID().uuidString(), std::move(intent)}; }
    friend bool operator==(const HandledIntent& a, const HandledIntent& b) { return a.id == b.id; }
};

} // namespace Corvale
