#pragma once
// The side bar's diagnostics panel: its heading, nothing more yet.

#include "app/ui/document/InspectorView.hpp"

namespace Corvale {

class DiagnosticsInfoView : public InspectorView {
    Q_OBJECT
  public:
    explicit DiagnosticsInfoView(QWidget* parent = nullptr);
};

} // namespace Corvale
