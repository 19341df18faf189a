#pragma once
// What a record of an event's non-spectral channels announces while it is
// processed: a step started (with the progress it reports to), was
// cancelled, finished, failed, or is about to perform a named step. The
// accelerator record publishes `AcceleratorProcessingStatus`, the auxiliary
// record `AuxiliaryProcessingStatus`; both are this shape.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

enum class ProcessingStatusCase { startedProcessing, canceledProcessing, finishedProcessing, caughtError, willPerform };

template <typename Record>
class ProcessingStatus {
public:
    using Case = ProcessingStatusCase;

    static ProcessingStatus startedProcessing(std::shared_ptr<Support::Progress> progress) {
        ProcessingStatus s(Case::startedProcessing);
        s.progress_ = std::move(progress);
        return s;
    }
    static ProcessingStatus canceledProcessing(std::shared_ptr<Record> record) {
        ProcessingStatus s(Case::canceledProcessing);
        s.record_ = std::move(record);
        return s;
    }
    static ProcessingStatus finishedProcessing(std::shared_ptr<Record> record) {
        ProcessingStatus s(Case::finishedProcessing);
        s.record_ = std::move(record);
        return s;
    }
    static ProcessingStatus caughtError(std::exception_ptr error, std::shared_ptr<Record> record) {
        ProcessingStatus s(Case::caughtError);
        s.error_ = std::move(error);
        s.record_ = std::move(record);
        return s;
    }
    static ProcessingStatus willPerform(std::string name) {
        ProcessingStatus s(Case::willPerform);
        s.name_ = std::move(name);
        return s;
    }

    Case statusCase() const { return case_; }
    // The progress of startedProcessing; null for the other cases.
    const std::shared_ptr<Support::Progress>& progress() const { return progress_; }
    // The error of caughtError; null for the other cases.
    const std::exception_ptr& error() const { return error_; }
    // The step name of willPerform; absent for the other cases.
    const std::optional<std::string>& willPerformName() const { return name_; }
    // The record of canceledProcessing, finishedProcessing and caughtError.
    const std::shared_ptr<Record>& record() const { return record_; }

private:
    explicit ProcessingStatus(Case c) : case_(c) {}
    Case case_;
    std::shared_ptr<Support::Progress> progress_;
    std::exception_ptr error_;
    std::optional<std::string> name_;
    std::shared_ptr<Record> record_;
};

} // namespace DovArerevid
