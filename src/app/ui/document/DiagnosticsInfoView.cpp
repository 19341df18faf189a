#include "app/ui/document/DiagnosticsInfoView.hpp"

#include <QCoreApplication>

namespace Corvale {

DiagnosticsInfoView::DiagnosticsInfoView(QWidget* parent) : InspectorView(parent) {
    setObjectName("DiagnosticsInfoView");
    addHeading(QCoreApplication::translate("DiagnosticsInfoView", "Diagnostics"));
    addDivider();
    addStretch();
}

} // namespace Corvale
