#pragma once
// The collector of import issues: reports from any thread, kept in the order
// they arrived. The remote-database integration keeps one and hands it to
// the instrument code as its InstrumentImportIssues.

#include <vector>

#include "Instruments/definitions/InstrumentError.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "app/import/ImportIssue.hpp"

namespace Corvale {

class ImportIssues : public Instruments::InstrumentImportIssues {
  public:
    void addDamagedWaveform(const Support::UUID& id, const std::string& text) override {
        issues_.modify([&](auto& list) { list.push_back({ImportIssue::Case::damagedWaveform, id, text}); });
    }
    std::vector<ImportIssue> issues() const { return issues_.read(); }

  private:
    Support::Synchronized<std::vector<ImportIssue>> issues_;
};

} // namespace Corvale
