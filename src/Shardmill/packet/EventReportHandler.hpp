#pragma once
// The callback through which an event's extraction and its waveform decoding
// report plain-text findings to the user (sample counts, Rice diagnostics),
// called synchronously on the extractor's worker thread.

#include <functional>
#include <string>

namespace Shardmill {

using EventReportHandler = std::function<void(const std::string&)>;

} // namespace Shardmill
