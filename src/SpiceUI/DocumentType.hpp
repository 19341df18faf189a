#pragma once
// The file types of the kernel choosers of the SPICE set-up view: each a
// file dialog name filter of the extensions one chooser accepts. Meta and
// articulation kernels share the text type.

#include <filesystem>

#include <QString>
#include <QStringList>

namespace SpiceUI {

class DocumentType {
  public:
    explicit DocumentType(QStringList extensions);

    // "*.tm *.txt" for meta and articulation kernels.
    static const DocumentType& text();
    static const DocumentType& sclk();        // "*.tsc"
    static const DocumentType& leapSeconds(); // "*.tls"
    static const DocumentType& pck();         // "*.tpc *.bpc"
    static const DocumentType& spk();         // "*.bsp"
    static const DocumentType& ck();          // "*.bc"

    const QStringList& extensions() const { return extensions_; }
    // The patterns of the file dialog's name filter, "*.tpc *.bpc".
    QString nameFilter() const;
    // Whether the chooser offers a file of this name.
    bool accepts(const std::filesystem::path& file) const;

  private:
    QStringList extensions_;
};

} // namespace SpiceUI
