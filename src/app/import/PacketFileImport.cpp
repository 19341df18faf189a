/*
 * Carries the import choices between the preferences and an import set-up, and turns the end of an
 * import into an outcome. importSetup() and storeSetup() mirror each other key by key, so a choice
 * added to one has to be added to the other, or it will not survive to the next import. finish()
 * stores first and makes the project second. The socket import builds on the same functions and
 * replaces the fields in which it differs.
 */
#include "app/import/PacketFileImport.hpp"

#include "app/project/Project+PacketHandler.hpp"

namespace Corvale::PacketFileImport {

namespace P = Preferences;

PacketHandler::PacketImportSetup importSetup(const PreferenceManager& preferences) {
    PacketHandler::PacketImportSetup setup;
    // Fixed here rather than read, and storeSetup() does not write it, so a socket import leaves
    // no trace of its source in the next file import.
    setup.source = PacketHandler::PacketImportSetup::Source::file;
    setup.instrument = preferences.get(P::packetImportInstrument);
    setup.instrumentVersion = preferences.get(P::packetImportInstrumentVersion);
    setup.fsw = preferences.get(P::packetImportFSW);
    setup.missionPhase = preferences.get(P::packetImportMissionPhase);
    setup.isSFDUWrapped = preferences.get(P::packetImportIsSFDUWrapped);
    setup.hasUmsHeader = preferences.get(P::packetImportHasUmsHeader);
    setup.isBDSEmulator = preferences.get(P::packetImportIsBDSEmulator);
    setup.isADP = preferences.get(P::packetImportIsADP);
    setup.projectName = preferences.get(P::packetImportProjectName);
    setup.instrumentLaunchTime = preferences.get(P::packetInstrumentLaunchTime);
    setup.instrumentEpoch = preferences.get(P::packetImportInstrumentClockEpoch);
    setup.instrumentTimezone = preferences.get(P::packetImportInstrumentTimezone);
    setup.dataSource = preferences.get(P::packetImportDataSource);
    // The preference and the set-up hold the bookmark in different byte containers, hence the copy
    // here and the reverse one in storeSetup().
    if (auto bookmark = preferences.get(P::packetImportSourceBookmark))
        setup.dataSourceBookmark = std::vector<uint8_t>(bookmark->begin(), bookmark->end());
    setup.metaKernel = preferences.get(P::packetImportMetaKernel);
    return setup;
}

void storeSetup(PreferenceManager& preferences, const PacketHandler::PacketImportSetup& setup) {
    preferences.set(P::packetImportInstrument, setup.instrument);
    preferences.set(P::packetImportInstrumentVersion, setup.instrumentVersion);
    preferences.set(P::packetImportFSW, setup.fsw);
    preferences.set(P::packetImportMissionPhase, setup.missionPhase);
    preferences.set(P::packetImportIsSFDUWrapped, setup.isSFDUWrapped);
    preferences.set(P::packetImportHasUmsHeader, setup.hasUmsHeader);
    preferences.set(P::packetImportIsBDSEmulator, setup.isBDSEmulator);
    preferences.set(P::packetImportIsADP, setup.isADP);
    preferences.set(P::packetImportProjectName, setup.projectName);
    preferences.set(P::packetInstrumentLaunchTime, setup.instrumentLaunchTime);
    preferences.set(P::packetImportInstrumentClockEpoch, setup.instrumentEpoch);
    preferences.set(P::packetImportInstrumentTimezone, setup.instrumentTimezone);
    preferences.set(P::packetImportDataSource, setup.dataSource);
    // Stays empty when the set-up has no bookmark, and is passed on even then instead of skipping
    // the preference.
    std::optional<Support::Data> bookmark;
    if (setup.dataSourceBookmark) bookmark.emplace(*setup.dataSourceBookmark);
    preferences.set(P::packetImportSourceBookmark, bookmark);
    preferences.set(P::packetImportMetaKernel, setup.metaKernel);
}

PacketFileImportOutcome finish(PreferenceManager& preferences, const PacketHandler::PacketImportSetup& setup,
                               const std::optional<PacketHandler::PacketImportViewModel::Result>& result) {
    // Stands before the check for results and outside the try block, so the choices are stored
    // even when the window closed without results or the project cannot be made. An exception from
    // storing itself goes to the caller and not into the outcome.
    storeSetup(preferences, setup);
    if (!result) return {};
    try {
        auto project = makeProject(result->packets, result->events, result->catalogs, result->adp, setup);
        // Inside the try block as well: if this step throws, the project already made is dropped
        // and the outcome holds only the error.
        applyFlightSpiceSetup(*project, setup);
        return {std::move(project), nullptr};
    } catch (...) {
        return {nullptr, std::current_exception()};
    }
}

} // namespace Corvale::PacketFileImport
