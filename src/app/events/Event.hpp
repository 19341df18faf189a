#pragma once
// One dust-impact event as the event-waveform window shows it: its spectrum
// joined with the on-board processed event from the project's catalogs, the
// science packets it was assembled from, its date and ephemeris time, the
// observation parameters worked out through SPICE, and for each waveform kind
// texts of how many packets and bytes carried it and how large it is. The
// event holds its project weakly: it never keeps a closed document alive, and
// what needs the project gives nothing once the project is gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/Gain.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer+AuxiliaryChannels.hpp"
#include "PacketHandler/processed/StoreProcessedEvent.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/packet/SciDataType.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/WaveformType.hpp"
#include "app/events/ByteCountFormatter.hpp"
#include "spice/SpiceItem.hpp"

namespace Events {
class Spectrum;
}
namespace Waveforms {
class Waveform;
}

namespace Corvale {

class Project;

class Event {
  public:
    // One parameter shown beside the waveforms.
    struct EventParameter {
        Support::UUID id;
        std::string name;
        std::string value;
    };
    using WaveformPtr = std::shared_ptr<Waveforms::Waveform>;

    // The event of a spectrum of the project. A failed SPICE conversion is
    // logged and leaves the date, ephemeris time and parameters empty.
    Event(std::shared_ptr<Events::Spectrum> spectrum, const std::shared_ptr<Project>& project);

    Support::UUID id() const;

    // Recomputes date, ephemeris time and parameters through SPICE (nothing
    // without the project or a loaded SPICE set-up). Throws `SpiceError`,
    // leaving the event as it was.
    void updateObservationParameters();

    // (packet count, bytes) of the event's packets of a kind; none when the
    // kind does not exist for the instrument or has no packets.
    std::optional<std::pair<int64_t, int64_t>> packetsInfo(Shardmill::SciDataType kind) const;
    // (storage bytes, compression factor) of the kind's waveform.
    std::optional<std::pair<int64_t, double>> waveformInfo(Shardmill::SciDataType kind) const;
    WaveformPtr waveform(Shardmill::SciDataType kind) const;
    WaveformPtr gainStageWaveform(Waveforms::WaveformType type) const;
    WaveformPtr auxiliaryWaveform(Waveforms::WaveformType type) const;

    static std::vector<EventParameter> makeObservationParameters(const Events::Spectrum& spectrum,
                                                                 const std::vector<Spice::SpiceItem>& items);
    static std::optional<EventParameter> observationParameter(const Spice::SpiceItem& item,
                                                              const Events::Spectrum& spectrum);

    // The first of the spectrum's instrument values of that name.
    std::optional<InstrumentValue::InstrumentValue> instrumentValue(const std::string& name) const;
    // "pre/post" of the MP (CSA) trigger block counts, "-" without both.
    std::string mpTriggerBlocks() const;
    std::string csaTriggerBlocks() const;
    // The bytes of all the event's packets.
    int64_t totalPacketSize() const;

    std::shared_ptr<Events::Spectrum> spectrum;
    std::optional<PacketHandler::ProcessedEvent> processedEvent;
    std::weak_ptr<Project> project;
    std::optional<Support::Date> eventDate;
    std::optional<double> eventET;
    std::vector<EventParameter> observationParameters;
    std::vector<Shardmill::PacketPointer> packets;
    std::optional<std::string> lowGainTofPacketsInfo;
    std::optional<std::string> midGainTofPacketsInfo;
    std::optional<std::string> highGainTofPacketsInfo;
    std::optional<std::string> highGainTargetPacketsInfo;
    std::optional<std::string> lowGainTargetPacketsInfo;
    std::optional<std::string> targetPacketsInfo;
    std::optional<std::string> ionGridPacketsInfo;
    std::optional<std::string> velocityGridPacketsInfo;
    std::optional<std::string> lowGainTofWaveformInfo;
    std::optional<std::string> midGainTofWaveformInfo;
    std::optional<std::string> highGainTofWaveformInfo;
    std::optional<std::string> highGainTargetWaveformInfo;
    std::optional<std::string> lowGainTargetWaveformInfo;
    std::optional<std::string> targetWaveformInfo;
    std::optional<std::string> ionGridWaveformInfo;
    std::optional<std::string> velocityGridWaveformInfo;
    ByteCountFormatter formatter;
    std::map<Instruments::Gain, Instruments::GainStageDefinition> gainStageDefinitions;
    std::unordered_map<Instruments::AuxiliaryChannel, Instruments::WaveformDefinition> auxiliaryDefinitions;

  private:
    // The spectrometer's auxiliary definitions in list order: of several of one type the first is taken.
    std::vector<Instruments::WaveformDefinition> auxiliaryList_;
    std::string triggerBlocks(const char* pre, const char* post) const;
};

} // namespace Corvale
