#pragma once
// A file type the import's open panels accept, made from one file-name
// extension: "spl", "dat" and "bin" for telemetry files (in that order),
// "txt" for the SPICE meta-kernel.

#include <string>
#include <vector>

namespace PacketHandler {

struct DocumentType {
    explicit DocumentType(std::string fileExtension) : extensions{std::move(fileExtension)} {}

    std::vector<std::string> extensions;

    // The pattern of an open panel's name filter: "*.spl".
    std::string pattern() const { return "*." + extensions.front(); }

    static const DocumentType& spl();
    static const DocumentType& dat();
    static const DocumentType& bin();
    static const DocumentType& txt();
    // spl, dat, bin.
    static const std::vector<DocumentType>& telemetryTypes();
};

} // namespace PacketHandler
