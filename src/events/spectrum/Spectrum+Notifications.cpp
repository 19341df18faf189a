/*
 * Supplies the notification names and the logger of spectra. Each name is a function-local static
 * built from frameworkID() on first use, so there is no dependence on initialisation order between
 * source files. The returned references stay valid while the program runs, and changing the prefix
 * changes the four names together.
 */
#include "events/spectrum/Spectrum.hpp"

namespace Events {

const std::string& Spectrum::frameworkID() {
    static const std::string id = "com.tarvik.Events.Event";
    return id;
}

const std::string& Spectrum::dynodeDataWillChange() {
    static const std::string name = frameworkID() + ".dynodeDataWillChange";
    return name;
}

const std::string& Spectrum::dynodeDataDidChange() {
    static const std::string name = frameworkID() + ".dynodeDataDidChange";
    return name;
}

const std::string& Spectrum::integralWillChange() {
    static const std::string name = frameworkID() + ".integralWillChange";
    return name;
}

const std::string& Spectrum::integralDidChange() {
    static const std::string name = frameworkID() + ".integralDidChange";
    return name;
}

const std::shared_ptr<spdlog::logger>& Spectrum::log() { return Support::namedLogger<"Event.Spectrum">(); }

} // namespace Events
