#pragma once
// The parameter rows of the Event Waveforms side bar for one event: identity
// and time, observation geometry, detector voltages, trigger settings (Tavo
// and Ruma), packets and waveforms, separated by dividers. Which rows appear
// depends on the instrument type of the event's project; a missing
// instrument value reads "-". The Qt side bar lays them out.

#include <string>
#include <vector>

namespace Corvale {

class Event;
class TimeSetup;

struct WaveformsSidebarRow {
    std::string label;
    std::string value;
    bool divider = false; // a divider instead of a row

    friend bool operator==(const WaveformsSidebarRow&, const WaveformsSidebarRow&) = default;
};

// Starts and ends with a divider; without an event the two dividers alone.
std::vector<WaveformsSidebarRow> waveformsSidebarRows(const Event* event, const TimeSetup* timeSetup);

} // namespace Corvale
