#pragma once
// The model behind the editor of one grid of a grid sensor: a working copy
// of the grid, one published mirror per editable field holding the bare
// numbers of its measurements in their stored units (metres, degrees,
// seconds), and whether an edit changed the copy. Loading marks nothing.
// A grid without a time constant shows 0; a time constant other than 0
// typed for it gives the grid one, in seconds.
//
//   GridDefinitionEditorModel model;
//   model.update(grid);
//   model.position.set(0.012);   // 12 mm, written into the copy, marked

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

#include "Instruments/definitions/GridDefinition.hpp"
#include "InstrumentsUI/viewmodel/InstrumentAlert.hpp"
#include "InstrumentsUI/viewmodel/Published.hpp"
#include "InstrumentsUI/viewmodel/PublishedBinding.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

class GridDefinitionEditorModel : public QObject, public PublishedOwner {
    Q_OBJECT
  public:
    enum class Field { definition, name, position, orientation, isOnGround, transmission, timeConstant, presentAlert, alert };
    Q_ENUM(Field)

    explicit GridDefinitionEditorModel(QObject* parent = nullptr);
    ~GridDefinitionEditorModel() override;

    Published<Instruments::GridDefinition> definition;
    Published<std::string> name;
    Published<double> position;
    Published<double> orientation;
    Published<bool> isOnGround;
    Published<double> transmission;
    Published<double> timeConstant;
    Published<bool> presentAlert;
    Published<std::optional<InstrumentAlert>> alert;

    bool definitionDidChange() const { return definitionDidChange_; }

    void update(const Instruments::GridDefinition& grid);
    void observeChanges();

    // A binding over one of the mirrors, told of every change of the model.
    template <typename T> ViewKit::Binding<T> binding(Published<T>& field) {
        return publishedBinding(this, field, &GridDefinitionEditorModel::changed);
    }

  signals:
    void changed(GridDefinitionEditorModel::Field field);

  private:
    void publishedWillChange(int) override {}
    void publishedDidChange(int field) override { emit changed(Field(field)); }
    void unsubscribeAll();
    template <typename T, typename Edit> void follow(Published<T>& field, Edit edit);

    bool definitionDidChange_ = false;
    // The grid was loaded without a time constant: 0 stands for none.
    bool loadedWithoutTimeConstant_ = false;
};

} // namespace InstrumentsUI
