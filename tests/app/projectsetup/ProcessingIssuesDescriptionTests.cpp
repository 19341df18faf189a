/*
 * Checks the printed form of processing issues by building each one from a case and a payload.
 */
#include <gtest/gtest.h>


#include "app/project/ProcessingIssues.hpp"

using namespace Corvale;

// The application's issues print as their fixed text followed by the payload, unchanged.
TEST(ProcessingIssuesDescription, AppendsThePayloadUnchanged) {
    namespace C = ProcessingIssueCase;
    // The separator belongs to the fixed text and differs by case: colon and blank, one blank or
    // two. It stays when the payload is empty, and line breaks inside a payload are kept. The
    // comparison is exact, so any edit to a fixed text has to be made here too.
    const struct {
        PacketHandler::ProcessingIssueCase::C issue;
        const char* payload;
        const char* text;
    } cases[] = {
        {C::wrongPacketCRC, "abc", "Wrong packet CRC abc"},
        {C::missingEventPacket, "", "Missing Event Data Packet: "},
        {C::invalidEventContent, "abc", "Invalid event data container  abc"},
        {C::wrongEventNumber, "7", "Wrong Event Nymber: 7"},
        {C::undefinedPacketAPID, "APID: 12\n  next", "Undefined packet APID: APID: 12\n  next"},
        {C::wrongTavoType, "", "Wrong TAVO Science Data Type "},
    };
    for (const auto& c : cases) {
        const ProcessingIssues issue(c.issue, c.payload);
        EXPECT_EQ(issue.description(), c.text);
    }
}
