/*
 * Sorts a captured exception by rethrowing it into catch clauses, so the pointer must hold one.
 */
#include "events/auxiliary/AuxiliaryErrors.hpp"

#include "NumericalMethods/fitting/AsyncMPFit.hpp"
#include "NumericalMethods/fitting/MPFitError.hpp"

namespace Events {

DovArerevid::AuxiliaryProcessingError auxiliaryProcessingError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const NumericalMethods::MPFitError& e) {
        // Rebuilt as the asynchronous fitter's error type, with case, message and parameter kept,
        // before the conversion.
        return DovArerevid::AuxiliaryProcessingError::from(std::make_exception_ptr(
            NumericalMethods::AsyncMPFit::MPFitError(e.errorCase(), e.message(), e.parameter())));
    } catch (...) {
        return DovArerevid::AuxiliaryProcessingError::from(error);
    }
}

} // namespace Events
