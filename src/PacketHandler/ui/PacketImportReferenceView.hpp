#pragma once
// The reference tab: the line-type catalog, spectrum template,
// composition-type catalog and target of the project the import makes.

#include <QComboBox>
#include <QWidget>

#include <memory>

#include "PacketHandler/import/PacketImportViewModel.hpp"

namespace PacketHandler {

class PacketImportReferenceView : public QWidget {
    Q_OBJECT
  public:
    PacketImportReferenceView(std::shared_ptr<PacketImportViewModel> model, QWidget* parent = nullptr);
    void refresh();

  private:
    struct Picker {
        QComboBox* box;
        const PacketImportViewModel::References* list;
        std::string (PacketImportViewModel::*read)() const;
        void (PacketImportViewModel::*write)(const std::string&);
    };
    std::shared_ptr<PacketImportViewModel> model_;
    bool refreshing_ = false;
    std::vector<Picker> pickers_;
};

} // namespace PacketHandler
