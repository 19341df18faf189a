#pragma once
// Where a new project's data comes from: a CCSDS packet file, a CCSDS packet
// socket or a query of the Halden database; the create-project intent names
// one.

#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class NewProjectSource { ccsdsFile, ccsdsSocket, haldenQuery };

template <> struct IntentCases<NewProjectSource> {
    static constexpr std::string_view typeName = "Project Data Source";
    // The first case's title says "Packets", its label "Packet".
    static constexpr std::array<IntentCase<NewProjectSource>, 3> rows{{
        {NewProjectSource::ccsdsFile, "ccsdsFile", "CCSDS Packets File", "CreateProjectIntent.ccsdsFile.label",
         "CCSDS Packet File...", "", ""},
        {NewProjectSource::ccsdsSocket, "ccsdsSocket", "CCSDS Packets Socket", "CreateProjectIntent.ccsdsSocket.label",
         "CCSDS Packets Socket...", "", ""},
        {NewProjectSource::haldenQuery, "haldenQuery", "Halden Query", "CreateProjectIntent.haldenQuery.label",
         "Halden Query...", "", ""},
    }};
};

} // namespace Corvale
