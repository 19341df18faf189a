#pragma once
// The model behind the observation editor dialog: a working copy of one
// SpiceItem (an observation parameter), one published mirror per edited field,
// and the pick lists of primary bodies, targets, observers and frames. Every
// new value of a mirror is written into the copy at once and marks the copy
// as changed (`definitionDidChange`, never cleared); the first write after
// loading counts even when it repeats the loaded value, later repeats are
// dropped. Two rules adjust other fields through their own mirrors:
//
// - choosing another observable sets the unit factor and unit name (radii of
//   the primary body for distances, degrees, km/s, per cent) and names an
//   unnamed item after the observable;
// - choosing another primary body rebuilds the targets and observers around
//   it (resetting a target or observer no longer listed) and, for a distance,
//   makes the unit follow the new body as choosing the observable would.
//
// The factors are kilometres per unit: an event shows the value computed in
// kilometres divided by the factor. Main thread only.
//
//   ObservationDefinitionEditorModel model;
//   model.update(item, Spice::SpiceObject::tavoHost, Spice::SpiceObject::saturn);
//   model.observable.set(Spice::SpiceItem::Observable::distance);   // 60330 "RS" with the primary saturn

#include <QObject>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "InstrumentsUI/viewmodel/InstrumentAlert.hpp"
#include "InstrumentsUI/viewmodel/Published.hpp"
#include "spice/SpiceItem.hpp"

namespace InstrumentsUI {

class ObservationDefinitionEditorModel : public QObject, public PublishedOwner {
    Q_OBJECT

  public:
    using Observable = Spice::SpiceItem::Observable;
    enum class Field {
        definition,
        name,
        symbol,
        observable,
        unit,
        unitName,
        valueFormat,
        frame,
        target,
        primary,
        observer,
        presentAlert,
        alert
    };

    explicit ObservationDefinitionEditorModel(QObject* parent = nullptr);

    Published<Spice::SpiceItem> definition;
    Published<std::string> name;
    Published<std::string> symbol;
    Published<Observable> observable;
    Published<double> unit;
    Published<std::string> unitName;
    Published<std::string> valueFormat;
    Published<Spice::SpiceFrame> frame;
    Published<Spice::SpiceObject> target;
    Published<Spice::SpiceObject> primary;
    Published<Spice::SpiceObject> observer;
    Published<bool> presentAlert;
    Published<std::optional<InstrumentAlert>> alert;

    std::vector<Spice::SpiceObject> primaries;
    std::vector<Spice::SpiceObject> targets;
    std::vector<Spice::SpiceObject> observers;
    std::vector<Spice::SpiceFrame> frames;
    Spice::SpiceObject spacecraft;
    Spice::SpiceObject frameOrigin; // kept for the dialog; no rule reads it

    bool definitionDidChange() const { return definitionDidChange_; }

    // Loads a copy of `item` and starts the write-back; writes nothing back itself.
    void update(const Spice::SpiceItem& item, Spice::SpiceObject spacecraft, Spice::SpiceObject frameOrigin);
    void observeChanges();

    // What a picker offers: the list, and after it the chosen value when the
    // list lacks it (a loaded item may name a body outside its lists).
    template <typename T> static std::vector<T> choices(const std::vector<T>& list, const T& chosen) {
        auto shown = list;
        if (std::find(shown.begin(), shown.end(), chosen) == shown.end()) shown.push_back(chosen);
        return shown;
    }
    // The unit factor and name of a distance measured around `primary`.
    static std::pair<double, std::string> distanceUnit(Spice::SpiceObject primary);
    // The observables whose unit is a length around the primary body.
    static bool isDistance(Observable observable);

  signals:
    void changed();

  private:
    void publishedWillChange(int) override {}
    void publishedDidChange(int) override { emit changed(); }

    void observableDidChange(Observable observable);
    void primaryDidChange(Spice::SpiceObject primary);
    // The targets or observers around `primary`, after the given leading entries.
    static std::vector<Spice::SpiceObject> around(std::vector<Spice::SpiceObject> leading, Spice::SpiceObject primary);
    // "None", the five directions, then the bodies around `primary`.
    static std::vector<Spice::SpiceObject> targetsAround(Spice::SpiceObject primary);

    bool definitionDidChange_ = false;
};

} // namespace InstrumentsUI
