/*
 * Hands out one shared instance per extension, each built on its first call, so the telemetry list
 * can copy the others without depending on the order in which statics are initialized.
 */
#include "PacketHandler/import/DocumentType.hpp"

namespace PacketHandler {

const DocumentType& DocumentType::spl() {
    static const DocumentType type("spl");
    return type;
}

const DocumentType& DocumentType::dat() {
    static const DocumentType type("dat");
    return type;
}

const DocumentType& DocumentType::bin() {
    static const DocumentType type("bin");
    return type;
}

const DocumentType& DocumentType::txt() {
    static const DocumentType type("txt");
    return type;
}

const std::vector<DocumentType>& DocumentType::telemetryTypes() {
    static const std::vector<DocumentType> types{spl(), dat(), bin()};
    return types;
}

} // namespace PacketHandler
