/*
 * Keeps one shared list of extensions per kind of kernel file and turns it into wildcard patterns,
 * which serve both as the dialog's filter and as the test of a file name.
 */
#include "SpiceUI/DocumentType.hpp"

#include <QDir>

namespace SpiceUI {

DocumentType::DocumentType(QStringList extensions) : extensions_(std::move(extensions)) {}

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the reference.
const DocumentType& DocumentType::text() {
    static const DocumentType type({"tm", "txt"});
    return type;
}
const DocumentType& DocumentType::sclk() {
    static const DocumentType type({"tsc"});
    return type;
}
const DocumentType& DocumentType::leapSeconds() {
    static const DocumentType type({"tls"});
    return type;
}
const DocumentType& DocumentType::pck() {
    static const DocumentType type({"tpc", "bpc"});
    return type;
}
const DocumentType& DocumentType::spk() {
    static const DocumentType type({"bsp"});
    return type;
}
const DocumentType& DocumentType::ck() {
    static const DocumentType type({"bc"});
    return type;
}

QString DocumentType::nameFilter() const {
    QStringList patterns;
    for (const auto& extension : extensions_)
        patterns << "*." + extension;
    return patterns.join(' ');
}

// QDir::match splits the filter at its spaces and ignores case, so "A.TPC" passes "*.tpc *.bpc".
// The directory part is left out.
bool DocumentType::accepts(const std::filesystem::path& file) const {
    return QDir::match(nameFilter(), QString::fromStdString(file.filename().string()));
}

} // namespace SpiceUI
