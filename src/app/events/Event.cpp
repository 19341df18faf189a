/*
 * Assembles one event from its spectrum and project, almost wholly in the constructor. It first
 * gathers what the lookups need (definitions and matching packets), then calls the event's own
 * packetsInfo and waveformInfo to write the display texts, and last works out date and parameters.
 * The texts are snapshots: updateObservationParameters later renews only date, ephemeris time and
 * parameters. packetsInfo and waveformInfo lock the project on each call, while the plain waveform
 * lookups work from the members alone.
 */
#include "app/events/Event.hpp"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/classification/DustOrigin.hpp"
#include "Instruments/spectrometer/Spectrometer+AuxiliaryChannels.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "Shardmill/packet/SciDataType+Packets.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/project/Project.hpp"
#include "app/spectra/GainStageDefinitions.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "spice/SpiceValueFormat.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

namespace {

using Shardmill::InstrumentType;
using Shardmill::SciDataType;
using Waveforms::WaveformType;

// Which kinds each instrument has: the header (counted, no waveform) and the
// waveform kinds of its channels.
bool allowed(SciDataType kind, InstrumentType instrument) {
    // Headers are allowed so that packetsInfo can count them, though waveform has nothing to
    // return for them. A value outside the named kinds falls through to the final false.
    switch (kind) {
    case SciDataType::header:
    case SciDataType::lowGainWaveform:
    case SciDataType::midGainWaveform:
    case SciDataType::highGainWaveform:
    case SciDataType::ionGridWaveform:
        return instrument == InstrumentType::tavo || instrument == InstrumentType::ruma;
    case SciDataType::targetWaveform:
    case SciDataType::velocityGridWaveform:
        return instrument == InstrumentType::tavo;
    case SciDataType::targetLowGainWaveform:
    case SciDataType::targetHighGainWaveform:
        return instrument == InstrumentType::ruma;
    case SciDataType::undefined:
        return false;
    }
    return false;
}

struct Conversion {
    Support::Date date;
    double et;
};

// Turns instrument time into ephemeris time and derives the date from that result, so the two
// describe one moment. A failed conversion leaves as an exception, which the constructor catches
// and updateObservationParameters lets through.
std::optional<Conversion> convert(const Project& project, double instrumentTime) {
    const auto setup = project.spiceSetup->value();
    if (!setup || !setup->isLoaded()) return std::nullopt;
    const double et = Spice::sclk2et(instrumentTime, 1, false, setup->spacecraft);
    return Conversion{Spice::jd2date(Spice::et2jd(et)), et};
}

} // namespace

// The owner must not be null. The body reads the spectrum member because the parameter has been
// moved from, and project has to be set before the body runs because packetsInfo and waveformInfo
// lock it.
Event::Event(std::shared_ptr<Events::Spectrum> spectrumObject, const std::shared_ptr<Project>& owner)
    : spectrum(std::move(spectrumObject)), project(owner) {
    const auto catalogs = owner->catalogs.read();
    if (const auto* found = PacketHandler::CatalogData::processedEvent(spectrum->processedEventUUID(), catalogs))
        processedEvent = *found;

    const auto spectrometer = owner->spectrometer.read();
    gainStageDefinitions = Corvale::gainStageDefinitions(spectrometer);
    if (spectrometer) {
        auxiliaryDefinitions = Instruments::auxiliaryDefinitionMap(spectrometer);
        auxiliaryList_ = spectrometer->auxiliaryDefinitions.read();
    }

    // Collects the packets in the order of the spectrum's packet IDs, not in store order. An ID
    // without a stored packet is skipped silently. This has to come before the packet texts, which
    // are counted from this list.
    if (const auto packetData = owner->packetData.read()) {
        const auto list = packetData->packets();
        for (const auto& id : spectrum->packetIDs())
            for (const auto& packet : list)
                if (packet->uuid() == id) {
                    packets.push_back(packet);
                    break;
                }
    }

    const std::pair<SciDataType, std::optional<std::string>*> packetTexts[] = {
        {SciDataType::lowGainWaveform, &lowGainTofPacketsInfo},
        {SciDataType::midGainWaveform, &midGainTofPacketsInfo},
        {SciDataType::highGainWaveform, &highGainTofPacketsInfo},
        {SciDataType::targetWaveform, &targetPacketsInfo},
        {SciDataType::targetHighGainWaveform, &highGainTargetPacketsInfo},
        {SciDataType::targetLowGainWaveform, &lowGainTargetPacketsInfo},
        {SciDataType::ionGridWaveform, &ionGridPacketsInfo},
        {SciDataType::velocityGridWaveform, &velocityGridPacketsInfo},
    };
    // A kind without packets, or not on this instrument, leaves its text unset. Three packets of
    // 2500 bytes in total read "3 (2.5 KB)".
    for (const auto& [kind, text] : packetTexts)
        if (const auto info = packetsInfo(kind))
            *text = fmt::format("{} ({})", info->first, formatter.string(info->second));
    const std::pair<SciDataType, std::optional<std::string>*> waveformTexts[] = {
        {SciDataType::lowGainWaveform, &lowGainTofWaveformInfo},
        {SciDataType::midGainWaveform, &midGainTofWaveformInfo},
        {SciDataType::highGainWaveform, &highGainTofWaveformInfo},
        {SciDataType::targetWaveform, &targetWaveformInfo},
        {SciDataType::targetHighGainWaveform, &highGainTargetWaveformInfo},
        {SciDataType::targetLowGainWaveform, &lowGainTargetWaveformInfo},
        {SciDataType::ionGridWaveform, &ionGridWaveformInfo},
        {SciDataType::velocityGridWaveform, &velocityGridWaveformInfo},
    };
    // These lookups need the gain-stage and auxiliary definitions set above. A size of 1200 bytes
    // with factor 2 reads "1.2 KB (2.0)".
    for (const auto& [kind, text] : waveformTexts)
        if (const auto info = waveformInfo(kind))
            *text = fmt::format("{} ({:.1f})", formatter.string(info->first), info->second);

    const double instrumentTime = spectrum->instrumentTime();
    const auto setup = owner->spiceSetup->value();
    // With SPICE loaded the clock epoch is no fallback: a failed conversion leaves the date empty
    // even when an epoch is known. The epoch serves projects without a loaded set-up and gives a
    // date, but no ephemeris time or parameters.
    if (setup && setup->isLoaded()) {
        try {
            if (const auto converted = convert(*owner, instrumentTime)) {
                eventDate = converted->date;
                eventET = converted->et;
                if (spectrometer)
                    if (const auto observables = spectrometer->orbitObservables.read())
                        observationParameters = makeObservationParameters(*spectrum, *observables);
            }
        } catch (const std::exception& error) {
            Support::namedLogger<"Event">()->error("sclk2et failed: {}", error.what());
            // Date and ephemeris time may already be set when a later step throws, so all three
            // results are cleared together.
            eventDate.reset();
            eventET.reset();
            observationParameters.clear();
        }
    } else if (const auto epoch = owner->instrumentClockEpoch.read()) {
        eventDate = epoch->addingTimeInterval(instrumentTime);
    }
}

Support::UUID Event::id() const { return spectrum->uuid(); }

void Event::updateObservationParameters() {
    const auto owner = project.lock();
    if (!owner) return;
    // The conversion runs before any member is assigned, so an exception from it leaves the old
    // values in place. Without a spectrometer or its observables, date and time are renewed but
    // the previous parameters stay.
    const auto converted = convert(*owner, spectrum->instrumentTime());
    if (!converted) return;
    eventDate = converted->date;
    eventET = converted->et;
    if (const auto spectrometer = owner->spectrometer.read())
        if (const auto observables = spectrometer->orbitObservables.read())
            observationParameters = makeObservationParameters(*spectrum, *observables);
}

std::optional<std::pair<int64_t, int64_t>> Event::packetsInfo(SciDataType kind) const {
    const auto owner = project.lock();
    if (!owner) return std::nullopt;
    const auto instrument = owner->instrumentType();
    if (!allowed(kind, instrument)) return std::nullopt;
    const auto selected = Shardmill::SciDataTypes::packets(kind, packets, instrument);
    if (selected.empty()) return std::nullopt;
    int64_t bytes = 0;
    for (const auto& packet : selected)
        bytes += packet->totalLength();
    return std::pair{int64_t(selected.size()), bytes};
}

std::optional<std::pair<int64_t, double>> Event::waveformInfo(SciDataType kind) const {
    const auto owner = project.lock();
    if (!owner) return std::nullopt;
    if (!allowed(kind, owner->instrumentType())) return std::nullopt;
    const auto found = waveform(kind);
    if (!found || found->hasNoData()) return std::nullopt;
    // A maximum of 0 has no bit count: no text rather than a bogus size.
    const auto maximum = found->maximumDNvalue();
    if (maximum == 0) return std::nullopt;
    const auto bits = int64_t(std::log2(double(maximum)));
    const int64_t bytes = int64_t(found->amplitudes().size()) * bits / 8;
    // A waveform without a raw compression factor is reported with 1.0.
    return std::pair{bytes, found->rawCompressionFactor().value_or(1.0)};
}

Event::WaveformPtr Event::waveform(SciDataType kind) const {
    // The two enumerations order the words of the Ruma target kinds differently:
    // targetLowGainWaveform goes to lowGainTargetWaveform. Gain-stage kinds are matched by
    // waveform identifier, the other waveform kinds by auxiliary channel.
    switch (kind) {
    case SciDataType::highGainWaveform:
        return gainStageWaveform(WaveformType::highGainWaveform);
    case SciDataType::midGainWaveform:
        return gainStageWaveform(WaveformType::midGainWaveform);
    case SciDataType::lowGainWaveform:
        return gainStageWaveform(WaveformType::lowGainWaveform);
    case SciDataType::targetWaveform:
        return auxiliaryWaveform(WaveformType::targetWaveform);
    case SciDataType::targetLowGainWaveform:
        return auxiliaryWaveform(WaveformType::lowGainTargetWaveform);
    case SciDataType::targetHighGainWaveform:
        return auxiliaryWaveform(WaveformType::highGainTargetWaveform);
    case SciDataType::ionGridWaveform:
        return auxiliaryWaveform(WaveformType::ionGridWaveform);
    case SciDataType::velocityGridWaveform:
        return auxiliaryWaveform(WaveformType::velocityGridWaveform);
    case SciDataType::undefined:
    case SciDataType::header:
        return nullptr;
    }
    return nullptr;
}

// Goes from type to definition to waveform: the definition's identifier is what links it to the
// spectrum's waveforms. Null waveforms and ones without an identifier are passed over.
Event::WaveformPtr Event::gainStageWaveform(WaveformType type) const {
    for (const auto& [gain, definition] : gainStageDefinitions) {
        if (definition.waveformType != type) continue;
        for (const auto& w : spectrum->gainStageWaveforms())
            if (w && w->identifier() && *w->identifier() == definition.identifier()) return w;
        // The first definition of the type, in key order of the map, decides; a later one of the
        // same type is not tried.
        return nullptr;
    }
    return nullptr;
}

// Picks the definition by type, then asks the spectrum's auxiliary data for the waveform on that
// definition's channel. The list is searched and not auxiliaryDefinitions, because an unordered
// map has no fixed order to say which of two equal types comes first.
Event::WaveformPtr Event::auxiliaryWaveform(WaveformType type) const {
    const Instruments::WaveformDefinition* chosen = nullptr;
    for (const auto& definition : auxiliaryList_)
        if (definition.waveformType == type) {
            chosen = &definition;
            break;
        }
    if (!chosen) return nullptr;
    const auto auxiliary = spectrum->auxiliary();
    return auxiliary ? auxiliary->waveform(chosen->channel) : nullptr;
}

// Puts the origin first, for one built-in instrument and only when the spectrum has a projectile,
// then the SPICE items in their given order. Items without a value are left out.
std::vector<Event::EventParameter> Event::makeObservationParameters(const Events::Spectrum& spectrum,
                                                                    const std::vector<Spice::SpiceItem>& items) {
    std::vector<EventParameter> parameters;
    if (const auto instrument = spectrum.instrumentID();
        instrument && *instrument == Instruments::BuiltInIdentifier::qor() && spectrum.projectile())
        parameters.push_back(
            {Support::UUID(), "Origin", std::string(DovArerevid::description(spectrum.projectile()->origin()))});
    for (const auto& item : items)
        if (auto parameter = observationParameter(item, spectrum)) parameters.push_back(std::move(*parameter));
    return parameters;
}

// Evaluates the item at the ephemeris time the spectrum itself reports, not at eventET. Exceptions
// are caught here, item by item, so a failing observable is logged and loses only its own entry.
std::optional<Event::EventParameter> Event::observationParameter(const Spice::SpiceItem& item,
                                                                 const Events::Spectrum& spectrum) {
    try {
        const double et = spectrum.eventTime().getEt();
        const auto value = item.value(et);
        if (!value) return std::nullopt;
        // The value is divided by the size of the display unit: 1500 with a unit of 1000 is
        // formatted as 1.5, followed by the unit's name.
        return EventParameter{Support::UUID(), item.symbol + ":",
                              Spice::formattedValue(item.valueFormat, *value / item.unit) + " " + item.unitName};
    } catch (const std::exception& error) {
        Support::namedLogger<"Event">()->error("{}: {}", item.symbol, error.what());
        return std::nullopt;
    }
}

std::optional<InstrumentValue::InstrumentValue> Event::instrumentValue(const std::string& name) const {
    for (const auto& value : spectrum->instrumentValues())
        if (value.name && *value.name == name) return value;
    return std::nullopt;
}

// Works on the raw values: 4 and 12 give "4/12". One missing value is enough for "-".
std::string Event::triggerBlocks(const char* pre, const char* post) const {
    const auto before = instrumentValue(pre), after = instrumentValue(post);
    if (!before || !after) return "-";
    return fmt::format("{}/{}", before->rawValue, after->rawValue);
}

std::string Event::mpTriggerBlocks() const { return triggerBlocks("MP Pre-Trigger Blocks", "MP Post-Trigger Blocks"); }

std::string Event::csaTriggerBlocks() const {
    return triggerBlocks("CSA Pre-Trigger Blocks", "CSA Post-Trigger Blocks");
}

// Counts the packets whatever their kind, headers included, so the total can exceed the sum of the
// per-kind texts.
int64_t Event::totalPacketSize() const {
    int64_t total = 0;
    for (const auto& packet : packets)
        total += packet->totalLength();
    return total;
}

} // namespace Corvale
