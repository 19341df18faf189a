/*
 * Defines the application's file types as shared constants, each built on first use and kept until
 * exit, and derives dialog filters and file names from them.
 */
#include "app/document/DocumentType.hpp"

#include <filesystem>

namespace Corvale {

const DocumentType& DocumentType::project() {
    static const DocumentType type{"application/x-corvale-project", {"pack"}, "Corvale Project"};
    return type;
}
const DocumentType& DocumentType::pdf() {
    static const DocumentType type{"application/pdf", {"pdf"}, "PDF Document"};
    return type;
}
const DocumentType& DocumentType::csv() {
    static const DocumentType type{"text/csv", {"csv"}, "CSV Text"};
    return type;
}
const DocumentType& DocumentType::json() {
    static const DocumentType type{"application/json", {"json"}, "JSON Text"};
    return type;
}

std::string DocumentType::filter() const {
    std::string text = description + " (";
    for (size_t i = 0; i < extensions.size(); ++i)
        text += (i ? " *." : "*.") + extensions[i];
    return text + ")";
}

std::string DocumentType::withExtension(const std::string& path) const {
    const auto extension = std::filesystem::path(path).extension().string();
    for (const auto& known : extensions)
        if (extension == "." + known) return path;
    return path + "." + extensions.front();
}

} // namespace Corvale
