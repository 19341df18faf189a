#pragma once
// The model of the project set-up dialog. It mirrors the editable settings
// of a document's project and keeps a copy of that project (same
// identifier, own boxes, shared packets and spectrometer); every edit goes
// into the copy at once, never into the document's project. OK settles the
// copy's SPICE set-up and hands the copy on; Cancel drops the model with its
// copy. A setter given the value the model already holds changes nothing
// and announces nothing.
//
// A project without a data-set identifier shows 0 and its copy keeps none
// until the identifier is edited (or assigned from the packets).
//
// GUI thread only; logs nothing.
//
//   ProjectViewModel model(document.project());
//   model.setExperimenter("K. Example");          // into the copy
//   model.commit([](auto copy) { viewModel.reinitProject(copy); });

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Support/core/values/Date.hpp"
#include "app/time/InstrumentTimezone.hpp"
#include "app/time/MissionPhase.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace Corvale {

class Project;

class ProjectViewModel : public QObject {
    Q_OBJECT
  public:
    using Completion = std::function<void(std::shared_ptr<Project>)>;

    explicit ProjectViewModel(const std::shared_ptr<Project>& project, QObject* parent = nullptr);

    // The copy the edits go into.
    const std::shared_ptr<Project>& project() const { return project_; }

    const std::string& projectName() const { return projectName_; }
    void setProjectName(const std::string& name);
    Support::Date generated() const { return generated_; }
    void setGenerated(Support::Date date);
    Support::Date changed() const { return changed_; }
    void setChanged(Support::Date date);
    const std::string& projectDescription() const { return projectDescription_; }
    void setProjectDescription(const std::string& text);
    const std::string& experimenter() const { return experimenter_; }
    void setExperimenter(const std::string& text);
    const std::string& producer() const { return producer_; }
    void setProducer(const std::string& text);
    MissionPhase missionPhase() const { return missionPhase_; }
    void setMissionPhase(MissionPhase phase);
    const std::optional<Support::Date>& instrumentStartTime() const { return instrumentStartTime_; }
    void setInstrumentStartTime(std::optional<Support::Date> date);
    // Clearing it leaves the copy's launch time as it was.
    const std::optional<double>& instrumentLaunchTime() const { return instrumentLaunchTime_; }
    void setInstrumentLaunchTime(std::optional<double> seconds);
    const std::optional<Support::Date>& clockEpoch() const { return clockEpoch_; }
    void setClockEpoch(std::optional<Support::Date> date);
    InstrumentTimezone timeZone() const { return timeZone_; }
    void setTimeZone(InstrumentTimezone zone);
    bool multipleDataSets() const { return multipleDataSets_; }
    void setMultipleDataSets(bool multiple);
    int64_t dataSetIdentifier() const { return dataSetIdentifier_; }
    void setDataSetIdentifier(int64_t identifier);
    // The identifier the copy holds; none takes it back to having none
    // (shown as 0), as undoing the first edit of an absent identifier does.
    std::optional<int64_t> storedDataSetIdentifier() const;
    void setStoredDataSetIdentifier(std::optional<int64_t> identifier);
    // The display name of the flight-software version; empty for none. A
    // text that names no version of the copy's instrument gives none.
    const std::string& fswVersion() const { return fswVersion_; }
    void setFswVersion(const std::string& name);
    // Reaches the copy on commit() only.
    const Spice::SpiceSetup& spiceSetup() const { return spiceSetup_; }
    void setSpiceSetup(const Spice::SpiceSetup& setup);

    // Whether the copy's spectrometer needs SPICE data and it is in flight:
    // the space tab is offered and OK keeps the SPICE set-up.
    bool keepsSpiceSetup() const;
    // Whether the copy holds an accountability data product.
    bool hasAdp() const;
    // Whether the copy came from the remote database.
    bool isDataBaseProject() const;

    // The start and launch times the copy's packets give; nothing changes
    // when they give none.
    void estimateInstrumentStartTime();
    // The data-set identifier of the copy's packets; several (or none) raise
    // multipleDataSets, which this never lowers.
    void assignDatasetIdentifier();
    // Settles the copy's SPICE set-up (kept only by keepsSpiceSetup()), then
    // calls the completion, when given, once with the copy.
    void commit(const Completion& completion);

  signals:
    // After any property changed.
    void modelChanged();

  private:
    template <typename T, typename Write> void assign(T& field, const T& value, Write write);

    std::shared_ptr<Project> project_;
    std::string projectName_;
    Support::Date generated_;
    Support::Date changed_;
    std::string projectDescription_;
    std::string experimenter_;
    std::string producer_;
    MissionPhase missionPhase_ = MissionPhase::development;
    std::optional<Support::Date> instrumentStartTime_;
    std::optional<double> instrumentLaunchTime_;
    std::optional<Support::Date> clockEpoch_;
    InstrumentTimezone timeZone_ = InstrumentTimezone::utc;
    bool multipleDataSets_ = false;
    int64_t dataSetIdentifier_ = 0;
    std::string fswVersion_;
    Spice::SpiceSetup spiceSetup_;
};

} // namespace Corvale
