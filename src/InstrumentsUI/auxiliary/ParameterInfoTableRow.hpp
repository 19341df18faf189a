#pragma once
// The rows of the auxiliary waveform editor's two tables. A grid row holds a
// copy of one grid of the grid sensor; a parameter row wraps one fit
// parameter of the waveform model (an object shared with the editor's working
// copy of the definition) and edits it in place through its accessors: each
// setter announces the change on the row, writes the parameter through its
// own guarded setter and then calls `refresh` once.
//
//   auto row = ParameterInfoTableRow::make(info, [model] { model->markChanged(); });
//   row->setLeftLimit(1e-6);   // willChange, the parameter's lower bound, refresh

#include <memory>
#include <string>

#include "Instruments/definitions/GridDefinition.hpp"
#include "InstrumentsUI/rows/TableRow.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"

namespace InstrumentsUI {

// One grid of the grid sensor, identified by the grid's uuid; its text is
// the grid's description. The row itself never calls `refresh`.
class GridDefinitionTableRow : public TableRow {
    Q_OBJECT
  public:
    GridDefinitionTableRow(Instruments::GridDefinition definition, std::function<void()> refresh)
        : TableRow(std::move(refresh)), definition_(std::move(definition)) {}
    static std::shared_ptr<GridDefinitionTableRow> make(Instruments::GridDefinition definition,
                                                        std::function<void()> refresh = {}) {
        return std::make_shared<GridDefinitionTableRow>(std::move(definition), std::move(refresh));
    }

    const Instruments::GridDefinition& definition() const { return definition_; }
    void setDefinition(Instruments::GridDefinition definition) {
        emit willChange();
        definition_ = std::move(definition);
        emit definitionChanged();
    }
    Support::UUID id() const { return definition_.uuid(); }
    std::string displayText() const { return definition_.description(); }

  private:
    Instruments::GridDefinition definition_;
};

class ParameterInfoTableRow : public TableRow {
    Q_OBJECT
  public:
    using Info = std::shared_ptr<NumericalMethods::ParameterInfo>;

    ParameterInfoTableRow(Info info, std::function<void()> refresh) : TableRow(std::move(refresh)), info_(std::move(info)) {}
    static std::shared_ptr<ParameterInfoTableRow> make(Info info, std::function<void()> refresh = {}) {
        return std::make_shared<ParameterInfoTableRow>(std::move(info), std::move(refresh));
    }

    const Info& info() const { return info_; }
    Support::UUID id() const { return info_->uuid(); }

    // An absent name reads as the empty text; the empty text is stored as an empty name.
    std::string name() const { return info_->name().value_or(std::string()); }
    void setName(const std::string& name);
    double value() const { return info_->value(); }
    void setValue(double value);
    bool fixed() const { return info_->fixed(); }
    void setFixed(bool fixed);
    bool leftLimited() const { return info_->limited()[0]; }
    void setLeftLimited(bool on) { setLimited(0, on); }
    double leftLimit() const { return info_->limits()[0]; }
    void setLeftLimit(double bound) { setLimit(0, bound); }
    bool rightLimited() const { return info_->limited()[1]; }
    void setRightLimited(bool on) { setLimited(1, on); }
    double rightLimit() const { return info_->limits()[1]; }
    void setRightLimit(double bound) { setLimit(1, bound); }

  private:
    template <typename Write> void edit(Write write);
    // One entry (0 the lower, 1 the upper bound) of the flags or the limits; the other keeps its value.
    void setLimited(size_t side, bool on);
    void setLimit(size_t side, double bound);
    Info info_;
};

} // namespace InstrumentsUI
