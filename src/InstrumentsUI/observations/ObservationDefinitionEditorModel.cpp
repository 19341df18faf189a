/*
 * Keeps a working copy of a SpiceItem in step with the mirrors a dialog edits. A write to a mirror
 * reaches its subscriber, which stores the value into the copy; the subscribers of the observable
 * and the primary body also run a rule that sets further mirrors, and those changes take the same
 * path. update() has to come first: it loads the mirrors with the subscriptions off and then
 * starts them. The pick lists are plain vectors that announce nothing, so a view reads them again
 * when a mirror reports a change.
 */
#include "InstrumentsUI/observations/ObservationDefinitionEditorModel.hpp"

#include <QPointer>

namespace InstrumentsUI {

namespace {

using Spice::SpiceFrame;
using Spice::SpiceObject;
using O = Spice::SpiceItem::Observable;

// Kilometres per unit of the radii the distances are shown in.
constexpr double jupiterRadius = 71398.0;
constexpr double saturnRadius = 60330.0;
constexpr double astronomicalUnit = 149597870.7;

std::vector<SpiceObject> primaryChoices() {
    std::vector<SpiceObject> list{SpiceObject::unknown};
    const auto& origins = SpiceObject::origins();
    list.insert(list.end(), origins.begin(), origins.end());
    return list;
}

// The editor view hides its Target row for the same five observables, so a change here belongs in
// its refresh() too.
bool hasTargetList(O observable) {
    return observable != O::distance && observable != O::semiMajorAxis && observable != O::excentricity &&
           observable != O::inclination && observable != O::heightAboveSymmetryPlane;
}

bool hasObserverList(O observable) { return observable != O::sensitiveArea && observable != O::incidenceAngle; }

} // namespace

// The target and observer lists stay empty, and no mirror writes into definition, until update()
// has run.
ObservationDefinitionEditorModel::ObservationDefinitionEditorModel(QObject* parent)
    : QObject(parent), definition(this, int(Field::definition)), name(this, int(Field::name)),
      symbol(this, int(Field::symbol)), observable(this, int(Field::observable), O::none),
      unit(this, int(Field::unit), 1.0), unitName(this, int(Field::unitName), "RS"),
      valueFormat(this, int(Field::valueFormat), "%.1f"), frame(this, int(Field::frame), SpiceFrame::iau_saturn),
      target(this, int(Field::target), SpiceObject::saturn), primary(this, int(Field::primary), SpiceObject::saturn),
      observer(this, int(Field::observer), SpiceObject::tavoHost), presentAlert(this, int(Field::presentAlert), false),
      alert(this, int(Field::alert)),
      primaries(primaryChoices()), frames{SpiceFrame::undefined, SpiceFrame::j2000,      SpiceFrame::eclipj2000,
                                          SpiceFrame::b1950,     SpiceFrame::eclipb1950, SpiceFrame::iau_jupiter,
                                          SpiceFrame::iau_saturn},
      spacecraft(SpiceObject::tavoHost), frameOrigin(SpiceObject::saturn) {}

// A barycenter shares the unit of its planet, and a body without a case is measured in plain
// kilometres. Around saturn, 603300 km divided by 60330 shows as 10 RS.
std::pair<double, std::string> ObservationDefinitionEditorModel::distanceUnit(SpiceObject body) {
    switch (body.value()) {
    case SpiceObject::jupiterBarycenter:
    case SpiceObject::jupiter:
        return {jupiterRadius, "RJ"};
    case SpiceObject::saturnBarycenter:
    case SpiceObject::saturn:
        return {saturnRadius, "RS"};
    case SpiceObject::sun:
        return {astronomicalUnit, "AU"};
    default:
        return {1.0, "km"};
    }
}

bool ObservationDefinitionEditorModel::isDistance(Observable o) {
    return o == O::distance || o == O::semiMajorAxis || o == O::altitude || o == O::heightAboveSymmetryPlane;
}

std::vector<SpiceObject> ObservationDefinitionEditorModel::around(std::vector<SpiceObject> leading, SpiceObject body) {
    const auto bodies = SpiceObject::system(body);
    leading.insert(leading.end(), bodies.begin(), bodies.end());
    return leading;
}

// The leading unknown is also the value primaryDidChange() falls back to, so a reset target is in
// the list.
std::vector<SpiceObject> ObservationDefinitionEditorModel::targetsAround(SpiceObject body) {
    std::vector<SpiceObject> leading{SpiceObject::unknown};
    const auto& directions = SpiceObject::pseudoDirections();
    leading.insert(leading.end(), directions.begin(), directions.end());
    return around(std::move(leading), body);
}

void ObservationDefinitionEditorModel::update(const Spice::SpiceItem& item, SpiceObject sc, SpiceObject origin) {
    // The old subscriptions go first; otherwise loading would count as editing, mark the copy as
    // changed and let the rules overwrite the loaded unit.
    for (auto* field : {&name, &symbol, &unitName, &valueFormat})
        field->unsubscribe();
    observable.unsubscribe();
    unit.unsubscribe();
    frame.unsubscribe();
    for (auto* field : {&target, &primary, &observer})
        field->unsubscribe();

    spacecraft = sc;
    frameOrigin = origin;
    definition.set(item);
    name.set(item.name);
    symbol.set(item.symbol);
    observable.set(item.observable);
    unit.set(item.unit);
    unitName.set(item.unitName);
    valueFormat.set(item.valueFormat);
    target.set(item.target);
    targets = targetsAround(item.primary);
    observer.set(item.observer);
    observers = around({SpiceObject::unknown, sc}, item.primary);
    primary.set(item.primary);
    frame.set(item.frame);
    observeChanges();
}

void ObservationDefinitionEditorModel::observeChanges() {
    // The subscribers hold a QPointer, which turns null with the model, so a late call returns
    // without touching it.
    QPointer<ObservationDefinitionEditorModel> self(this);
    // Stores a value into the working copy and marks it; `before` and
    // `after` are the field's rule, run around the store.
    const auto writeBack = [self]<typename T>(T Spice::SpiceItem::*member, std::function<void(const T&)> before = {},
                                              std::function<void(const T&)> after = {}) {
        return [self, member, before, after](const T& value) {
            if (!self) return;
            if (before) before(value);
            // The copy is taken after `before` has run, because that rule may have written other
            // fields into definition; an earlier copy would put their old values back.
            auto copy = self->definition();
            copy.*member = value;
            self->definition.set(std::move(copy));
            if (after) after(value);
            self->definitionDidChange_ = true;
        };
    };
    // Only the value present on subscribing is skipped: the first write after
    // loading is written back even when it repeats it.
    constexpr bool deliverFirstWrite = true;
    name.subscribe(writeBack(&Spice::SpiceItem::name), deliverFirstWrite);
    symbol.subscribe(writeBack(&Spice::SpiceItem::symbol), deliverFirstWrite);
    // The std::function is spelled out because T is deduced from this argument too, and a bare
    // lambda would not match. The rule runs before the store, so definition() still holds the
    // previous observable.
    observable.subscribe(writeBack(&Spice::SpiceItem::observable, std::function<void(const O&)>([self](const O& o) {
                             if (self) self->observableDidChange(o);
                         })),
                         deliverFirstWrite);
    unit.subscribe(writeBack(&Spice::SpiceItem::unit), deliverFirstWrite);
    unitName.subscribe(writeBack(&Spice::SpiceItem::unitName), deliverFirstWrite);
    valueFormat.subscribe(writeBack(&Spice::SpiceItem::valueFormat), deliverFirstWrite);
    frame.subscribe(writeBack(&Spice::SpiceItem::frame), deliverFirstWrite);
    target.subscribe(writeBack(&Spice::SpiceItem::target), deliverFirstWrite);
    // This rule runs after the store: the mirrors it sets write into a copy that already holds the
    // new primary body.
    primary.subscribe(writeBack(&Spice::SpiceItem::primary, {},
                                std::function<void(const SpiceObject&)>([self](const SpiceObject& body) {
                                    if (self) self->primaryDidChange(body);
                                })),
                      deliverFirstWrite);
    observer.subscribe(writeBack(&Spice::SpiceItem::observer), deliverFirstWrite);
}

void ObservationDefinitionEditorModel::observableDidChange(Observable chosen) {
    // Choosing the same observable again keeps a unit set by hand: a distance in km with factor 1
    // does not go back to 60330 and RS.
    if (chosen == observable()) return; // the mirror still holds the previous observable
    if (isDistance(chosen)) {
        // The local `name` hides the mirror of that name inside this branch; here it is the unit
        // name, such as RJ with 71398 for jupiter.
        const auto [factor, name] = distanceUnit(definition().primary);
        unit.set(factor);
        unitName.set(name);
    } else if (chosen == O::angle || chosen == O::positionLongitude || chosen == O::positionLatitude ||
               chosen == O::inclination) {
        unit.set(1.0);
        unitName.set("°");
    } else if (chosen == O::impactSpeed || chosen == O::scSpeed) {
        unit.set(1.0);
        unitName.set("km/s");
    } else if (chosen == O::sensitiveArea) {
        unit.set(1.0);
        unitName.set("%");
    }
    // Only an empty name is filled, so the name given by a first choice stays when another
    // observable follows.
    if (definition().name.empty()) name.set(Spice::SpiceItem::displayName(chosen));
}

void ObservationDefinitionEditorModel::primaryDidChange(SpiceObject body) {
    const O current = definition().observable;
    if (hasTargetList(current)) {
        targets = targetsAround(body);
        // An unlisted target becomes unknown, while an unlisted observer falls back to the
        // spacecraft; both values stand at the front of their lists.
        if (std::find(targets.begin(), targets.end(), target()) == targets.end()) target.set(SpiceObject::unknown);
    }
    if (hasObserverList(current)) {
        observers = around({SpiceObject::unknown, spacecraft}, body);
        if (std::find(observers.begin(), observers.end(), observer()) == observers.end()) observer.set(spacecraft);
    }
    // A distance is shown in radii of its primary body: a new body, a new unit.
    if (isDistance(current)) {
        // Going from saturn to the sun turns 60330 and RS into 149597870.7 and AU, and replaces a
        // factor typed by hand as well.
        const auto [factor, name] = distanceUnit(body);
        unit.set(factor);
        unitName.set(name);
    }
}

} // namespace InstrumentsUI
