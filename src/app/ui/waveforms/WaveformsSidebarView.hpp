#pragma once
// The side bar of the Event Waveforms window: the selected event's
// parameters as rows of a trailing-aligned label (90 pixels wide, secondary
// colour) and a value (100 pixels wide), grouped by dividers; without an
// event two dividers alone. Read-only; laid out again for every event and
// whenever the document's time set-up changes.

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/events/Event.hpp"

class QFormLayout;

namespace Corvale {

class TimeSetup;

class WaveformsSidebarView : public QWidget {
  public:
    explicit WaveformsSidebarView(std::shared_ptr<TimeSetup> timeSetup, QWidget* parent = nullptr);

    void setEvent(const std::optional<Event>& event);
    // The shown rows, label and value; a divider as two empty texts.
    std::vector<std::pair<QString, QString>> rows() const;

  private:
    void layOut();

    std::shared_ptr<TimeSetup> timeSetup_;
    QFormLayout* form_;
    std::optional<Event> event_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
