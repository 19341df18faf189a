// Writes the sample telemetry file that ships with Corvale: three hours of a
// Tavo instrument (flight software 9) with health and status, hardware
// housekeeping and event-message packets, Rice-coded dust events and a
// science catalog of them, all made by the project's telemetry writer.
//
//   corvale-make-sample OUTPUT [SECONDS]

#include <cstdlib>
#include <iostream>

#include "TelemetryWriter/TavoSampleMission.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: corvale-make-sample OUTPUT [SECONDS]\n";
        return 2;
    }
    const uint32_t duration = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 10'800;
    TelemetryWriter::TelemetryFile file;
    TelemetryWriter::TavoSampleMission mission;
    mission.append(file, duration);
    mission.appendCatalog(file);
    file.write(argv[1]);
    std::cout << "wrote " << file.size() << " bytes with " << mission.eventsWritten() << " events to " << argv[1]
              << "\n";
    return 0;
}
