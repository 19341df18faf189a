#pragma once
// The side bar's instrument inspector: under "Instrument" the family,
// version and flight software of the project's definition, and the clock
// epoch while the project has one (asked again whenever the view is shown).

#include <memory>

#include "app/inspectors/InstrumentInspectorViewModel.hpp"
#include "app/ui/document/InspectorView.hpp"

namespace Corvale {

class InstrumentInspectorView : public InspectorView {
    Q_OBJECT
  public:
    explicit InstrumentInspectorView(std::shared_ptr<Project> project, QWidget* parent = nullptr);

    const InstrumentInspectorViewModel& model() const { return model_; }
    void rebuild();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    InstrumentInspectorViewModel model_;
};

} // namespace Corvale
