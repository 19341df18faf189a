#pragma once
// One viewer window (Packets, Housekeeping Trends, Instrument Events,
// Executed Commands, Event Waveforms, Event Catalog): it shows the content
// its kind's factory makes for the document it chooses, and chooses again
// whenever the application model announces a change (a document opened or
// closed, another current document, a document that finished loading).
// Without a document to show the window is empty. It never closes itself. GUI thread only.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "Support/core/values/UUID.hpp"
#include "app/appmodel/ViewerDocumentChoice.hpp"
#include "app/appmodel/WindowLocator.hpp"
#include "app/ui/viewers/ViewerContext.hpp"

namespace Corvale {

class CorvaleAppModel;

class ViewerWindow : public QWidget {
    Q_OBJECT
  public:
    using ContentFactory = std::function<QWidget*(const ViewerContext&)>;

    // `locator` is none for a window opened by its identifier alone.
    ViewerWindow(WindowLocatorKind kind, std::optional<Support::UUID> locator, CorvaleAppModel& appModel,
                 ContentFactory factory);

    WindowLocatorKind kind() const { return kind_; }
    const std::optional<Support::UUID>& locator() const { return locator_; }
    ViewerDocumentChoice::Form form() const { return choice_.form; }
    const std::shared_ptr<Project>& project() const { return choice_.project; }
    // What the window shows; an empty widget named "emptyViewer" without a document.
    QWidget* content() const { return content_; }

    // Chooses the document again; a new content only when the choice changed.
    void evaluate();

  signals:
    void contentChanged();

  private:
    WindowLocatorKind kind_;
    std::optional<Support::UUID> locator_;
    CorvaleAppModel& appModel_;
    ContentFactory factory_;
    ViewerDocumentChoice choice_;
    QWidget* content_ = nullptr;
    bool evaluated_ = false;
};

} // namespace Corvale
