/*
 * Shows the model's texts and lays them out again whenever the model reports a change. The side
 * bar's visibility drives the subscription: the document model's signal and each show event both
 * end in follow(), which subscribes or unsubscribes the model. Work the model hands over is queued
 * on the application object and so runs later, from that object's event loop.
 */
#include "app/ui/document/SpiceInspectorView.hpp"

#include <QMetaObject>
#include <QCoreApplication>

#include "app/ui/document/AnalyzerDocumentModel.hpp"

namespace Corvale {

SpiceInspectorView::SpiceInspectorView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                                       SpiceInspectorViewModel::KernelCount count, QWidget* parent)
    : InspectorView(parent), documentModel_(documentModel),
      model_(
          std::move(project),
          [](std::function<void()> work) {
              // Queued on the application, which outlives every view; the
              // model drops work that arrives after it has gone.
              QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
          },
          std::move(count)) {
    setObjectName("SpiceInspectorView");
    model_.onChange = [this] { rebuild(); };
    connect(&documentModel_, &AnalyzerDocumentModel::sideBarVisibleChanged, this,
            [this](bool visible) { follow(visible); });
    rebuild();
}

void SpiceInspectorView::showEvent(QShowEvent* event) {
    InspectorView::showEvent(event);
    // A view made while the side bar is already visible may get no signal, so the state is read
    // here as well. subscribe() can therefore be called again without an unsubscribe() in between.
    follow(documentModel_.isSideBarVisible());
}

void SpiceInspectorView::follow(bool sideBarVisible) {
    if (sideBarVisible)
        model_.subscribe();
    else
        model_.unsubscribe();
}

void SpiceInspectorView::rebuild() {
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    clear();
    addHeading("Spice");
    addRow("Mission Phase", q(model_.missionPhase));
    if (!model_.hasSetup) {
        addRow("Spice Setup", "None");
        addRow("Spice Loaded", "No");
    } else {
        addRow("Spice Loaded", q(model_.isSpiceLoaded));
        addDivider();
        if (model_.usesMetakernel) {
            addRow("Meta Kernel", q(model_.metaKernel));
            addRow("SPK #", q(model_.spkNumber));
            addRow("CK #", q(model_.ckNumber));
            addRow("PCK #", q(model_.pckNumber));
        }
    }
    addDivider();
    addStretch();
    // The constructor's own rebuild() emits this before anyone can have connected, so an observer
    // has to read the first texts itself.
    emit updated();
}

} // namespace Corvale
