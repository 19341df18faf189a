#pragma once
// The editor model of the artefact dialog: a working copy of the edited
// artefact region (same uuid and flat amplitude) and published mirrors of its
// name, start and end. Each mirror value that reaches the wiring is written
// into the copy; the first one that differs from the copy's value raises
// `definitionDidChange`, which is never cleared.
//
//   ArtefactDefinitionEditorModel model;
//   model.update(region);          // a new working copy, nothing raised
//   model.end.set(2.5e-4);         // the copy's end, definitionDidChange true
//   hand(model.definition());      // not the object given to update()

#include <QObject>

#include <memory>
#include <string>

#include "InstrumentsUI/viewmodel/Published.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"

namespace InstrumentsUI {

class ArtefactDefinitionEditorModel : public QObject, public PublishedOwner {
    Q_OBJECT
  public:
    enum class Field { definition, start, end, name };

    explicit ArtefactDefinitionEditorModel(QObject* parent = nullptr);

    Published<std::shared_ptr<Waveforms::ArtefactDefinition>> definition;
    Published<double> start; // seconds
    Published<double> end;   // seconds
    Published<std::string> name;

    bool definitionDidChange = false;

    // A new working copy of `given` (which is not changed), its values into
    // the mirrors, then observeChanges().
    void update(const Waveforms::ArtefactDefinition& given);
    void observeChanges();

  signals:
    void willChange();
    void changed(ArtefactDefinitionEditorModel::Field field);

  private:
    void publishedWillChange(int) override { emit willChange(); }
    void publishedDidChange(int field) override { emit changed(Field(field)); }
};

} // namespace InstrumentsUI
