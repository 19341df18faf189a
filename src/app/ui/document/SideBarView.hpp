#pragma once
// The document window's side bar: a bar of four icon buttons ("doc",
// "gearshape", "paperplane", "magnifyingglass") over the inspector they
// choose: the data set, the instrument, SPICE and diagnostics. A new side
// bar shows the data-set inspector, and its inspectors are made with it, so
// each showing of the side bar works their texts out afresh.

#include <QWidget>

#include <array>
#include <memory>

#include "app/inspectors/SpiceInspectorViewModel.hpp"

class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace Corvale {

class AnalyzerDocumentModel;
class Project;

class SideBarView : public QWidget {
    Q_OBJECT
  public:
    enum class Inspectors { dataSet, instrument, spice, diagnostics };
    static constexpr std::array<Inspectors, 4> allInspectors{Inspectors::dataSet, Inspectors::instrument,
                                                             Inspectors::spice, Inspectors::diagnostics};
    // The button's symbol name.
    static QString symbolName(Inspectors inspector);

    SideBarView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                SpiceInspectorViewModel::KernelCount count = SpiceInspectorViewModel::toolkitCount(),
                QWidget* parent = nullptr);

    Inspectors selectedTab() const { return selected_; }
    void setSelectedTab(Inspectors inspector);
    QToolButton* button(Inspectors inspector) const { return buttons_[size_t(inspector)]; }
    QWidget* inspector(Inspectors inspector) const;
    QWidget* currentInspector() const;

  signals:
    void selectedTabChanged(Corvale::SideBarView::Inspectors inspector);

  private:
    void colourButtons();

    Inspectors selected_ = Inspectors::dataSet;
    std::array<QToolButton*, 4> buttons_{};
    QStackedWidget* stack_ = nullptr;
};

} // namespace Corvale
