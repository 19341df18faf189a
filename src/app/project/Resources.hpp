#pragma once
// The instrument resources of one open document: the packet descriptions of
// its instrument and flight software read through the packet decoder (command
// dictionary, packet content definitions, item types, states and
// converters) and the housekeeping channels built from them. The document's
// packet viewers decode with these tables, and the cache set-up hands them to
// the project's commands cache, housekeeping cache and command history, so
// the XML definitions are read once per load. Needs no display: the command
// line calls the same two steps as the document window.
//
// Failures never leave the calls: each becomes `alert`, toggles
// `presentAlert` and is sent on `alerts`, so that no failure is lost while a
// view is still showing the previous one. Thread-safe: every table and the
// alert state are boxes; the loaders run without any lock held.
//
//   auto resources = std::make_shared<Corvale::Resources>();
//   resources->loadPacketDescriptions(project);   // the tables, `project->resources`
//   resources->setUpCaches(project);              // commands, housekeeping, history

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/project/Locked.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

class Resources : public std::enable_shared_from_this<Resources> {
  public:
    // The flight software whose packet descriptions are read (Qor has none).
    using DescriptionsFSW = std::variant<Shardmill::TavoFSW, Shardmill::RumaFSW>;

    // The packet decoder's loaders; each reads its definition files again.
    // Tests put failing or counting ones in their place.
    struct Loaders {
        std::function<PacketDecoder::PacketItemTypes(Shardmill::InstrumentType, DescriptionsFSW)> types;
        std::function<PacketDecoder::PacketItemStates(Shardmill::InstrumentType, DescriptionsFSW)> states;
        std::function<PacketDecoder::PacketItemConverters(Shardmill::InstrumentType, DescriptionsFSW)> converters;
        std::function<PacketDecoder::CommandDictionary(Shardmill::InstrumentType, DescriptionsFSW)> commands;
        std::function<PacketDecoder::ContentDictionary(Shardmill::InstrumentType, DescriptionsFSW,
                                                       const PacketDecoder::PacketItemTypes&)>
            content;
        // The command dictionary the cache set-up loads, for any instrument's
        // flight software (the decoder refuses instruments without one).
        std::function<PacketDecoder::CommandDictionary(Shardmill::InstrumentType, Project::FlightSoftware)>
            cacheCommands;

        // The packet decoder's own loaders.
        static Loaders packetStore();
    };

    Resources() : Resources(Loaders::packetStore()) {}
    explicit Resources(Loaders loaders);

    Locked<PacketDecoder::CommandDictionary> commands;
    Locked<PacketDecoder::ContentDictionary> packets;
    Locked<PacketDecoder::PacketItemTypes> types;
    Locked<PacketDecoder::PacketItemStates> states;
    Locked<PacketDecoder::PacketItemConverters> converters;
    Locked<std::vector<HKChannel>> hkChannels;
    Locked<bool> presentAlert{false};
    Locked<std::optional<CorvaleAlert>> alert;
    Locked<Shardmill::InstrumentType> instrument{Shardmill::InstrumentType::tavo};
    Locked<std::optional<int64_t>> fswVersion;
    // Every alert, as it is raised.
    const std::shared_ptr<Support::Subject<CorvaleAlert>> alerts = std::make_shared<Support::Subject<CorvaleAlert>>();

    // Loads the descriptions of the project's instrument and flight software
    // (Tavo versions 1 to 9, version 9 otherwise; Ruma version 9), four loads
    // side by side and the content definitions as soon as the item types are
    // in; then, between packetDictionariesWillChange and
    // packetDictionariesDidChange, replaces every table and becomes the
    // project's `resources`. Qor gets empty tables and version 0; Hek and
    // unknown instruments change nothing but `instrument` and `fswVersion`.
    // A failure (or stop) of any load keeps every table ("Failed to load
    // packet descriptions").
    void loadPacketDescriptions(const std::shared_ptr<Project>& project, std::stop_token stop = {});

    // Configures the project's commands cache, housekeeping cache and command
    // history with these tables and a command dictionary loaded once, then
    // extracts commands, housekeeping channels and command history from the
    // project's packets in this order. A dictionary that cannot be loaded
    // (Qor, Hek and unknown instruments have none) ends it with "Failed to
    // load <instrument> command and HK data"; a failed extraction is shown and
    // the next one runs; a cancelled one stops the rest.
    void setUpCaches(const std::shared_ptr<Project>& project, std::stop_token stop = {});

    // "TAVO", "QOR", "RUMA", "HEK", "Unknown".
    static std::string instrumentName(Shardmill::InstrumentType instrument);

  private:
    void showAlert(std::string title, const std::exception& error);

    Loaders loaders_;
};

} // namespace Corvale
