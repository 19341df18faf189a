#pragma once
// The side bar's data-set inspector: "Project File" (file, creation and
// change times, size) and "Packets" (the total and one row per packet type
// that occurs). Its texts are those of the model made with the view.

#include <memory>

#include "app/inspectors/DataSetInspectorViewModel.hpp"
#include "app/ui/document/InspectorView.hpp"

namespace Corvale {

class DataSetInspectorView : public InspectorView {
    Q_OBJECT
  public:
    explicit DataSetInspectorView(std::shared_ptr<Project> project, QWidget* parent = nullptr);

    const DataSetInspectorViewModel& model() const { return model_; }

  private:
    DataSetInspectorViewModel model_;
};

} // namespace Corvale
