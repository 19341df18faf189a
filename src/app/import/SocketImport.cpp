/*
 * Adapts the file import's settings functions to a live stream, adding the socket and on-site flag
 * and keeping the file's own choices out of the way. The work of storing and of making the project
 * stays in PacketFileImport.
 */
#include "app/import/SocketImport.hpp"

#include "app/settings/PreferenceManager.hpp"

namespace Corvale::SocketImport {

namespace P = Preferences;

PacketHandler::PacketImportSetup importSetup(const PreferenceManager& preferences) {
    auto setup = PacketFileImport::importSetup(preferences);
    setup.source = PacketHandler::PacketImportSetup::Source::socket;
    setup.socket = preferences.get(P::packetImportSocket);
    setup.isOnSite = preferences.get(P::packetImportIsOnSite);
    // PacketFileImport::importSetup() has just filled these three from the file import's
    // preferences; a stream starts without them.
    setup.dataSource.reset();
    setup.dataSourceBookmark.reset();
    setup.metaKernel.reset();
    return setup;
}

PacketFileImportOutcome finish(PreferenceManager& preferences, const PacketHandler::PacketImportSetup& setup,
                               const std::optional<PacketHandler::PacketImportViewModel::Result>& result) {
    // The file import's data source and meta kernel stay; the flight set-up reads the stored kernel.
    auto stored = setup;
    // storeSetup() writes these keys whatever they hold, so the fields emptied by importSetup()
    // would replace the file import's choices. Putting the stored values into the copy makes that
    // write leave them unchanged.
    stored.dataSource = preferences.get(P::packetImportDataSource);
    if (auto bookmark = preferences.get(P::packetImportSourceBookmark))
        stored.dataSourceBookmark = std::vector<uint8_t>(bookmark->begin(), bookmark->end());
    else
        stored.dataSourceBookmark.reset();
    stored.metaKernel = preferences.get(P::packetImportMetaKernel);
    // storeSetup() does not write the socket, so it is stored here, before the project is made.
    preferences.set(P::packetImportSocket, setup.socket);
    return PacketFileImport::finish(preferences, stored, result);
}

} // namespace Corvale::SocketImport
