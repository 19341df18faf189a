#pragma once
// The file types of the application: project documents ("pack", the MIME
// type the shared-mime-info entry installs) and the PDF, CSV and JSON
// exports. Each gives the name filter of the open and save dialogs.
//
//   QFileDialog::getSaveFileName(window, "Export", {}, QString::fromStdString(DocumentType::csv().filter()));

#include <string>
#include <vector>

namespace Corvale {

struct DocumentType {
    std::string mimeType;
    std::vector<std::string> extensions;
    std::string description;

    static const DocumentType& project();
    static const DocumentType& pdf();
    static const DocumentType& csv();
    static const DocumentType& json();

    // "Corvale Project (*.pack)".
    std::string filter() const;
    // The path with the first extension added when it has none of them.
    std::string withExtension(const std::string& path) const;
};

} // namespace Corvale
