#pragma once
// The problems met while packets became events, as the application names
// them: the one type the event records and the packet store share (sixteen
// cases, their texts and their stored form "rawValue", "associatedValue").
// The application knows cases 14 and 15 as `wrongDataContent` and
// `wrongTavoType` (ProcessingIssueCase).

#include "PacketHandler/errors/ProcessingIssues.hpp"

namespace Corvale {

using ProcessingIssues = PacketHandler::ProcessingIssues;
namespace ProcessingIssueCase = PacketHandler::ProcessingIssueCase;

} // namespace Corvale
