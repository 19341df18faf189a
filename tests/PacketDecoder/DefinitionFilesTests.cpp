/*
 * Pins which definition file each tested entry point belongs to, and how enum cases are found from
 * their raw names.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/definitions/RumaXML.hpp"
#include "PacketDecoder/definitions/TavoXML.hpp"

using namespace PacketDecoder;

TEST(DefinitionFiles, EntryPointsBelongToOneFile) {
    EXPECT_EQ(xml(RumaXMLEntryPoint::scienceEntryPoint), RumaXML::sciencePackets);
    EXPECT_EQ(xml(RumaXMLEntryPoint::adcRegisterEntryPoint), RumaXML::sciencePackets);
    EXPECT_EQ(xml(RumaXMLEntryPoint::ftableEntryPoint), RumaXML::telemetryPackets);
    EXPECT_EQ(xml(TavoXMLEntryPoint::catalogHeaderFSW8EntryPoint), TavoXML::sciencePackets);
    EXPECT_EQ(xml(TavoXMLEntryPoint::tableEntryPoint), TavoXML::telemetryPackets);
    EXPECT_EQ(xml(TavoXMLEntryPoint::statusEntryPoint), TavoXML::statusPackets);
    // The sum over the files equals the number of cases when each entry point is listed under
    // exactly one file. One left out, or one listed twice, shifts it by one.
    size_t listed = 0;
    for (auto file : Support::allCases<TavoXML>()) listed += entryPoints(file).size();
    EXPECT_EQ(listed, Support::allCases<TavoXMLEntryPoint>().size());
}

TEST(DefinitionFiles, NamesAreExact) {
    EXPECT_EQ(Support::fromRaw<RumaXMLEntryPoint>(std::string_view("rma_adcreg_hk_frame")),
              RumaXMLEntryPoint::adcRegisterEntryPoint);
    // Raw names match by exact case, and below a name with its extension finds nothing either.
    EXPECT_FALSE(Support::fromRaw<RumaXMLEntryPoint>(std::string_view("RMA_adcreg_hk_frame")));
    EXPECT_EQ(Support::fromRaw<TavoXML>(std::string_view("tavo_statuspkt")), TavoXML::statusPackets);
    EXPECT_FALSE(Support::fromRaw<TavoXML>(std::string_view("tavo_statuspkt.xml")));
}
