#pragma once
// The side bar's diagnostics inspector: a "Diagnostics" heading over an
// empty section and a divider, pushed to the top of the inspector area, the
// same whatever the document holds.

#include "app/ui/document/InspectorView.hpp"

namespace Corvale {

class DiagnosticsInfoView : public InspectorView {
    Q_OBJECT
  public:
    explicit DiagnosticsInfoView(QWidget* parent = nullptr);
};

} // namespace Corvale
