#pragma once
// The side bar's diagnostics inspector: a "Diagnostics" header over
// an empty section and a divider, pushed to the top of the inspector area,
// the same whatever the document holds.

#include <QWidget>

namespace Corvale {

class DiagnosticsInfoView : public QWidget {
    Q_OBJECT
  public:
    explicit DiagnosticsInfoView(QWidget* parent = nullptr);
};

} // namespace Corvale
