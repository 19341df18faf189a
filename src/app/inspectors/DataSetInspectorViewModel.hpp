#pragma once
// The texts of the side bar's data-set inspector: the project file (name,
// creation and change times in UTC, size) and the project's packets (their
// total and, for the project's instrument family, the number of each packet
// type that occurs, in the family's type order). Worked out once, when the
// model is made; the inspector shows that snapshot for its life.
//
//   Corvale::DataSetInspectorViewModel model(project);
//   model.numberOfPacketTypes;   // {{"Health & Status", "12"}, {"Accountability Data", "3"}}

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvale {

class Project;

class DataSetInspectorViewModel {
  public:
    explicit DataSetInspectorViewModel(std::shared_ptr<Project> project);

    std::string created;
    std::string modified;
    // The file's name cut before its first "."; "-" for a project never saved.
    std::string fileName;
    // The recorded file size as a byte count (0 bytes when none is recorded).
    std::string fileSize;
    std::string aid;
    bool hasPackets = false;
    // "-" without a packet store.
    std::string numberOfPackets;
    // (type name, count) for each type with packets.
    std::vector<std::pair<std::string, std::string>> numberOfPacketTypes;
    std::shared_ptr<Project> project;
};

} // namespace Corvale
