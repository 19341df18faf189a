#include "app/project/Project+PacketHandler.hpp"

#include <string_view>
#include <vector>

#include "app/time/DateFormat.hpp"

namespace Corvale {

std::optional<Support::Date> startTime(const std::optional<std::string>& projectName) {
    if (!projectName) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view rest(*projectName);
    while (true) {
        const auto cut = rest.find('_');
        const auto piece = rest.substr(0, cut);
        if (!piece.empty()) pieces.push_back(piece);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (pieces.size() < 5) return std::nullopt;
    const auto p = std::span(pieces).last(5);
    const std::string text = std::string(p[0]) + "-" + std::string(p[1]) + "/" + std::string(p[2]) + ":" +
                             std::string(p[3]) + ":" + std::string(p[4]) + ".000";
    return makeDateFormatter(DateFormat::doyLong, std::string("UTC"), "en_US_POSIX").date(text);
}

void applyFlightSpiceSetup(Project& project, const PacketHandler::PacketImportSetup& setup) {
    if (setup.missionPhase != PacketHandler::MissionPhase::flight) return;
    Spice::SpiceObject spacecraft;
    bool articulation = false;
    switch (project.instrumentType()) {
    case Shardmill::InstrumentType::tavo:
        spacecraft = Spice::SpiceObject::tavoHost;
        break;
    case Shardmill::InstrumentType::qor:
        spacecraft = Spice::SpiceObject::qorHost;
        articulation = true;
        break;
    case Shardmill::InstrumentType::ruma:
        spacecraft = Spice::SpiceObject::rumaHost;
        break;
    default:
        return;
    }
    project.spiceSetup->send(Spice::SpiceSetup(std::nullopt, spacecraft, std::nullopt, std::nullopt, {}, {}, {}, {},
                                               {}, setup.metaKernel, true, std::nullopt, articulation));
}

} // namespace Corvale
