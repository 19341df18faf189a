#pragma once
// Helpers of the accelerator and auxiliary-channel tests: waveforms from
// samples, a private temporary directory, and Python reading what we wrote.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "Waveforms/Waveform.hpp"

namespace AcceleratorTest {

// Stored-amplitude samples from t0 every dt, conversion by factor.
inline std::shared_ptr<Waveforms::Waveform> waveform(std::vector<float> samples, double t0, double dt, int64_t id = 0,
                                                     float conversionFactor = 1) {
    return Waveforms::Waveform::make(std::move(samples), std::nullopt, {t0}, {dt}, Support::UUID(), id, "",
                                     Waveforms::RawDataSource::waveform, Waveforms::RawDataConversionMethod::factor,
                                     conversionFactor, "");
}

// A directory of its own under the system's temporary folder, removed with the object.
class TemporaryDirectory {
public:
    TemporaryDirectory()
        : path_(std::filesystem::temp_directory_path() / ("dovarerevid-" + Support::UUID().uuidString())) {
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What /usr/bin/python3 prints running `script` with the path of a file holding `bytes` as argv[1].
inline std::string python(const std::string& script, const std::vector<uint8_t>& bytes) {
    const TemporaryDirectory directory;
    const auto file = directory.path() / "input";
    const auto program = directory.path() / "read.py";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(program) << script << "\n";
    const std::string command = "/usr/bin/python3 " + program.string() + " " + file.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

} // namespace AcceleratorTest

#include <mutex>

#include "DovArerevid/accelerator/Accelerator.hpp"

namespace AcceleratorTest {

// The statuses a record publishes, as short texts: "started", the step names,
// "canceled", "finished", "error".
class StatusLog {
public:
    explicit StatusLog(DovArerevid::Accelerator& record)
        : subscription_(record.processingStatusSubject().sink([this](const DovArerevid::AcceleratorProcessingStatus& s) {
              std::lock_guard lock(mutex_);
              using C = DovArerevid::ProcessingStatusCase;
              switch (s.statusCase()) {
              case C::startedProcessing: texts_.push_back("started"); break;
              case C::canceledProcessing: texts_.push_back("canceled"); break;
              case C::finishedProcessing: texts_.push_back("finished"); break;
              case C::caughtError: texts_.push_back("error"); break;
              case C::willPerform: texts_.push_back(*s.willPerformName()); break;
              }
          })) {}
    std::vector<std::string> texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    Support::Cancellable subscription_;
};

} // namespace AcceleratorTest
