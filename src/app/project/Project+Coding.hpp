#pragma once
// The project's record with its two large parts left out: "spectra" holds an
// empty array and "packetData" null, every other key as Project::encode
// writes it. A save fills the two in while the document is written, so that
// it never holds the coding tree of every spectrum and packet at once.

#include "Support/core/coding/Encoder.hpp"

namespace Corvale {

class Project;

void encodeRecordOutline(const Project& project, Support::Encoder& encoder);

} // namespace Corvale
