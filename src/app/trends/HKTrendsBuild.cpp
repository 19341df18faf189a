/*
 * Turns the captured selection into finished plot data: values are fetched from the cache channel
 * by channel, the series are computed in parallel, and the result is ordered and given its time
 * range. Each parallel pass writes to its own slot of vectors sized beforehand, so no lock is
 * needed.
 */
#include "app/trends/HKTrendsBuild.hpp"

#include <tbb/parallel_for.h>

#include "Support/core/concurrency/CancellationError.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

using DataPlot::PlotRange;

HKTrendsPlotData HKTrendsBuild::build(std::stop_token stop) const {
    std::vector<CommandEvent> commands;
    if (showCommands) commands = project->commands->commandEvents();
    const size_t count = channels.size();
    std::vector<std::vector<HkValue>> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = project->hk->values(channels[i], timeSetup.get(), stop);
    // Last look at the stop: one that arrives during the parallel part below no longer ends the
    // build.
    if (stop.stop_requested()) throw Support::CancellationError();
    std::vector<HKTrendsPlotData::PlotData> series(count);
    std::vector<std::exception_ptr> errors(count);
    tbb::parallel_for(size_t(0), count, [&](size_t i) {
        const auto& channel = channels[i];
        try {
            PlotRange yUser;
            // The range is scaled like the values, so with a scale of 0.001 a range of 0 to 5000
            // becomes 0 to 5.
            if (channel.range.size() >= 2) yUser = {channel.range[0] * channel.scale, channel.range[1] * channel.scale};
            std::vector<double> x(values[i].size()), y(values[i].size());
            for (size_t k = 0; k < values[i].size(); ++k) {
                x[k] = values[i][k].generationJD;
                y[k] = values[i][k].value * channel.scale;
            }
            const auto found = configs.find(channel.key);
            const auto config = found == configs.end() ? std::nullopt : std::optional(found->second);
            series[i] = HKTrendsPlotData::PlotData::make(int64_t(i), x, y, commands, timeSetup.get(), channel, config,
                                                         theme, yUser, automaticYRange);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    });
    // Errors are held back until all passes are done; the one rethrown belongs to the first
    // failing channel in selection order, not the first in time.
    for (const auto& error : errors)
        if (error) std::rethrow_exception(error);
    HKTrendsPlotData data{Support::UUID(), theme, std::move(series), PlotRange()};
    data.finishPlotData();
    return data;
}

} // namespace Corvale
