#pragma once
// Any error of auxiliary-channel processing as an AuxiliaryProcessingError:
// the auxiliary record's conversion, with the errors of the synchronous fitter
// taken as fitter errors too ("Fatal MPFit error - …" and the like).

#include <exception>

#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"

namespace Events {

DovArerevid::AuxiliaryProcessingError auxiliaryProcessingError(const std::exception_ptr& error);

} // namespace Events
