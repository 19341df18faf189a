#pragma once
// What the three event kinds assembled from science packets (`TavoEvent`,
// `RumaEvent`, `QorEvent`) share: the callback through which their
// extraction reports plain-text findings to the user (sample counts, Rice
// diagnostics). The callback is called synchronously on the extractor's
// worker thread.

#include <functional>
#include <string>

namespace Shardmill {

using EventReportHandler = std::function<void(const std::string&)>;

} // namespace Shardmill
