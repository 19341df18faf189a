/*
 * Keeps one definition value and six separately published fields in agreement. update() cuts the
 * subscriptions, loads the value and the fields, and has observeChanges() subscribe again; after
 * that a new field value flows through its subscriber into the definition.
 */
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditorModel.hpp"

#include <QPointer>
#include <QString>

namespace InstrumentsUI {

namespace {

// Plain equality for the index and the type; for strings overload resolution prefers the
// non-template version below.
template <typename T> bool same(const T& a, const T& b) { return a == b; }

// Two canonically equivalent texts ("é" composed or decomposed) are one name.
bool same(const std::string& a, const std::string& b) {
    if (a == b) return true;
    return QString::fromStdString(a).normalized(QString::NormalizationForm_C) ==
           QString::fromStdString(b).normalized(QString::NormalizationForm_C);
}

// Fills the definition until the first update(), since the published value needs something to
// start with.
Instruments::ElectrodeDefinition blankDefinition() {
    return Instruments::ElectrodeDefinition(0, std::nullopt, 0, "", "", "", "", Instruments::ElectrodeType::other);
}

} // namespace

ElectrodeDefinitionEditorModel::ElectrodeDefinitionEditorModel(QObject* parent)
    : QObject(parent), definition(this, int(Field::definition), blankDefinition()), index(this, int(Field::index), 0),
      name(this, int(Field::name)), shortName(this, int(Field::shortName)), symbol(this, int(Field::symbol)),
      unit(this, int(Field::unit)), type(this, int(Field::type), Instruments::ElectrodeType::other) {}

void ElectrodeDefinitionEditorModel::update(const Instruments::ElectrodeDefinition& electrode) {
    for (auto* field : {&name, &shortName, &symbol, &unit})
        field->unsubscribe();
    type.unsubscribe();
    index.unsubscribe();
    // Complete before any field is set, so the loaded values stay the same even if the argument
    // refers to the model's own definition.
    const Instruments::ElectrodeDefinition copy(electrode.id, electrode.uuid, electrode.index, electrode.name,
                                                electrode.shortName, electrode.symbol, electrode.unit, electrode.type);
    definition.set(copy);
    index.set(copy.index);
    name.set(copy.name);
    shortName.set(copy.shortName);
    symbol.set(copy.symbol);
    unit.set(copy.unit);
    type.set(copy.type);
    observeChanges();
}

void ElectrodeDefinitionEditorModel::observeChanges() {
    QPointer<ElectrodeDefinitionEditorModel> self(this);
    // One write-back per mirror: a differing value marks the copy, then the
    // value is stored whatever it is.
    const auto writeBack = [self]<typename T>(Published<T>& field, T Instruments::ElectrodeDefinition::*member) {
        // The guard covers a subscriber that runs after the model is gone.
        field.subscribe([self, member](const T& value) {
            if (!self) return;
            auto copy = self->definition();
            // Must compare before the value is stored, and raise the flag before definition.set(),
            // so that whoever reacts to the new definition already sees it. With index 3, setting
            // 3 leaves the flag alone and setting 4 raises it.
            if (!same(copy.*member, value)) self->definitionDidChange_ = true;
            copy.*member = value;
            self->definition.set(std::move(copy));
        });
    };
    using D = Instruments::ElectrodeDefinition;
    writeBack(name, &D::name);
    writeBack(shortName, &D::shortName);
    writeBack(symbol, &D::symbol);
    writeBack(unit, &D::unit);
    writeBack(type, &D::type);
    writeBack(index, &D::index);
}

} // namespace InstrumentsUI
