#pragma once
// The shipped sample imported and saved as a project document ("Sample
// run.pack") in a temporary folder, for the tests that open it as a user would.

#include <QString>
#include <QTemporaryDir>

#include <fstream>

#include "../SampleImport.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/import/TelemetryFileImport.hpp"

namespace SampleDocument {

inline QString write(const QTemporaryDir& directory) {
    static const auto bytes = [] {
        SampleImport::ReferenceDatabase database;
        Corvale::TelemetryFileImport import;
        import.setup = SampleImport::sampleSetup();
        import.projectName = "Sample run";
        return Corvale::CorvaleDocument::fileData(*import.run(SampleImport::sampleFile()));
    }();
    const auto file = directory.filePath("Sample run.pack");
    std::ofstream(file.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

} // namespace SampleDocument
