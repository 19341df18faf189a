#pragma once
// The content area of a packet window: the field table alone or, while the
// raw-content setting is on, above the hex dump in a vertical splitter. It
// owns the content model and has it decode when shown, on a packet with
// another id, and when the project announces new packet descriptions; the
// model's decoding alert shows with one Cancel.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include "Support/core/concurrency/Subject.hpp"
#include "app/packets/DataPacket.hpp"

class QMessageBox;
class QSplitter;

namespace Corvale {

class AnalyzerViewModel;
class HexDumpView;
class PacketContentViewModel;
class PacketDataContentView;
class Project;
class Resources;

class PacketContentView : public QWidget {
    Q_OBJECT
  public:
    PacketContentView(AnalyzerViewModel& viewModel, std::shared_ptr<Project> project,
                      std::shared_ptr<Resources> resources, QWidget* parent = nullptr);
    ~PacketContentView() override;

    PacketContentViewModel& model() const { return *model_; }
    PacketDataContentView* fieldTable() const { return table_; }
    // The dump while the raw-content setting is on.
    HexDumpView* hexDump() const { return dump_; }
    QSplitter* splitter() const { return splitter_; }
    QMessageBox* alert() const { return alert_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setPacket(const std::optional<DataPacket>& packet);
    void load();
    void layOut();
    void presentAlert();

    AnalyzerViewModel& viewModel_;
    std::shared_ptr<Project> project_;
    std::shared_ptr<Resources> resources_;
    PacketContentViewModel* model_;
    QSplitter* splitter_;
    PacketDataContentView* table_;
    HexDumpView* dump_ = nullptr;
    std::optional<DataPacket> packet_;
    QPointer<QMessageBox> alert_;
    Support::Cancellable status_;
    Support::Cancellable setting_;
};

} // namespace Corvale
