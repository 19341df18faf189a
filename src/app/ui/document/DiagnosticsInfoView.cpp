#include "app/ui/document/DiagnosticsInfoView.hpp"

namespace Corvale {

DiagnosticsInfoView::DiagnosticsInfoView(QWidget* parent) : InspectorView(parent) {
    setObjectName("DiagnosticsInfoView");
    addHeading("Diagnostics");
    addStretch();
}

} // namespace Corvale
