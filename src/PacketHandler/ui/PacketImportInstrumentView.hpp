#pragma once
// The instrument tab: the instrument family, its stored version and the
// flight software that wrote the data, each edited through the window's undo
// stack; a change of the flight software loads its packet definitions.

#include <QComboBox>
#include <QUndoStack>
#include <QWidget>

#include <memory>

#include "PacketHandler/import/PacketImportViewModel.hpp"

namespace PacketHandler {

class PacketImportInstrumentView : public QWidget {
    Q_OBJECT
  public:
    PacketImportInstrumentView(std::shared_ptr<PacketImportViewModel> model, QUndoStack& undo,
                               QWidget* parent = nullptr);
    void refresh();

    QComboBox* instrument() const { return instrument_; }
    QComboBox* version() const { return version_; }
    QComboBox* fsw() const { return fsw_; }

  private:
    std::shared_ptr<PacketImportViewModel> model_;
    QUndoStack& undo_;
    bool refreshing_ = false;
    int64_t loadedFSW_ = -1;
    Shardmill::InstrumentType loadedInstrument_ = Shardmill::InstrumentType::unknown;
    QComboBox* instrument_;
    QComboBox* version_;
    QComboBox* fsw_;
};

} // namespace PacketHandler
