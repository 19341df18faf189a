/*
 * Reads the decoder's name, version and build from a property list and resolves the folders of its
 * definition files below the resources directory. The identity is loaded once on first use and
 * shared by the three accessors, where a missing or unreadable file yields empty strings. The
 * directory functions consult the disk on each call and throw urlResourceError, except
 * xmlResourcesDirectory, which only composes a path.
 */
#include "PacketDecoder/PacketDecoderInfo.hpp"

#include <fstream>
#include <iterator>
#include <mutex>

#include <plist/plist.h>

#include "PacketDecoder/definitions/InstrumentType+XML.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "Support/core/streams/Paths.hpp"

namespace PacketDecoder::PacketDecoderInfo {

namespace fs = std::filesystem;
using Shardmill::InstrumentType;

namespace {

struct Identity {
    std::string name, version, build;
};

// Gives an empty string when the key is missing or its value is not a string.
std::string stringEntry(plist_t dictionary, const char* key) {
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    char* value = nullptr;
    // libplist hands out an allocated copy, which the caller must free; the node itself still
    // belongs to the dictionary.
    plist_get_string_val(node, &value);
    std::string result = value ? value : "";
    free(value);
    return result;
}

const Identity& identity() {
    // A function-local static is initialised once, even with concurrent first callers, and the
    // returned references stay valid. Later changes to the file go unseen until a restart.
    static const Identity loaded = [] {
        Identity result;
        std::error_code error;
        const auto path = Support::Paths::resourcesDirectory() / "PacketDecoder" / "Info.plist";
        std::ifstream file(path, std::ios::binary);
        if (!file) return result;
        const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Stays null when parsing fails, which the checks below turn into an empty identity.
        plist_t root = nullptr;
        plist_from_memory(contents.data(), uint32_t(contents.size()), &root);
        if (root && plist_get_node_type(root) == PLIST_DICT) {
            result.name = stringEntry(root, "CFBundleName");
            result.version = stringEntry(root, "CFBundleShortVersionString");
            result.build = stringEntry(root, "CFBundleVersion");
        }
        if (root) plist_free(root);
        return result;
    }();
    return loaded;
}

} // namespace

const std::string& name() { return identity().name; }
const std::string& version() { return identity().version; }
const std::string& build() { return identity().build; }

fs::path bundleDirectory() {
    const auto directory = Support::Paths::resourcesDirectory() / "PacketDecoder";
    std::error_code error;
    // The error_code overload reports a failed query as false instead of throwing
    // filesystem_error, so callers meet one error type.
    if (!fs::is_directory(directory, error))
        throw PacketDecoderError(PacketDecoderError::Case::urlResourceError, std::nullopt,
                                 "unable to find bundle named PacketDecoder_PacketDecoder");
    return directory;
}

std::optional<fs::path> xmlResourcesDirectory(InstrumentType instrument) {
    const auto folder = packetXMLFolder(instrument);
    if (!folder) return std::nullopt;
    return Support::Paths::resourcesDirectory() / "PacketDecoder" / *folder;
}

fs::path xmlDirectory(InstrumentType instrument, std::string_view fswFolderName) {
    const auto folder = packetXMLFolder(instrument);
    const std::string instrumentName(Shardmill::description(instrument));
    // Tested before bundleDirectory, so an instrument without definitions gets this message even
    // when the whole resources folder is missing.
    if (!folder)
        throw PacketDecoderError(PacketDecoderError::Case::urlResourceError, std::nullopt,
                                 "Instrument " + instrumentName + " does not provide XML definitions");
    const auto directory = bundleDirectory() / *folder / std::string(fswFolderName);
    std::error_code error;
    if (!fs::is_directory(directory, error))
        throw PacketDecoderError(PacketDecoderError::Case::urlResourceError, std::nullopt,
                                 "Directory " + std::string(fswFolderName) +
                                     " does not exist in bundle for instrument " + instrumentName);
    return directory;
}

// The folder name is fixed, so adding a newer release means changing it here.
fs::path xmlDirectory(InstrumentType instrument) { return xmlDirectory(instrument, "FSW 9"); }

} // namespace PacketDecoder::PacketDecoderInfo
