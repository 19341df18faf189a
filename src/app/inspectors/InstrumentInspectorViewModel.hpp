#pragma once
// The texts of the side bar's instrument inspector: the family and version
// of the project's spectrometer definition, its kind, the display name of
// the instrument's flight software and the instrument clock epoch (year, day
// of year and time with milliseconds, in the project's time zone). Worked
// out once, when the model is made.
//
// Flight software: Tavo shows "FSW version <n>" for a stored version 1 to 9
// and "FSW version 9" otherwise; Qor the version's name, "FSW 10.0" for none
// or an unknown one; Ruma always "FSW version 9"; other instruments
// "Unknown".

#include <memory>
#include <string>

namespace Corvale {

class Project;

class InstrumentInspectorViewModel {
  public:
    explicit InstrumentInspectorViewModel(std::shared_ptr<Project> project);

    std::string family;
    std::string version;
    std::string fswVersion;
    // "Unknown", "Linear" or "Reflectron".
    std::string spectrometerType;
    // Empty while the project has no clock epoch.
    std::string clockEpoch;
    std::shared_ptr<Project> project;

    // Whether the "Clock Epoch" line is shown: asked of the project each time.
    bool hasClockEpoch() const;
};

} // namespace Corvale
