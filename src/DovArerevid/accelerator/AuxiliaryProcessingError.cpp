/*
 * Builds the errors of the auxiliary evaluation and turns foreign exceptions into them. One table,
 * textsOf, supplies each case's name, description prefix and alert title; the constructor joins
 * prefix and text for the base error, while the alert functions serve the title and the bare text
 * separately. The from function maps a caught exception, fit errors in particular, to one of these
 * cases.
 */
#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"

#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/AsyncMPFit.hpp"

namespace DovArerevid {

namespace {

using C = AuxiliaryProcessingError::Case;

// The pointers refer to string literals, which live for the whole program, so the struct can be
// returned by value.
struct CaseTexts {
    const char* name;
    const char* descriptionPrefix; // followed by the text, or the whole description
    const char* title;
};

CaseTexts textsOf(C errorCase) {
    switch (errorCase) {
    case C::insufficientData: return {"insufficientData", "Insufficient data: ", "Insufficient data"};
    case C::fitError: return {"fitError", "Failed to perform fit: ", "Failed to perform fit"};
    case C::conversionTableError:
        return {"conversionTableError", "Conversion table error: ", "Failed to load DN conversion table"};
    case C::dnConversionError: return {"dnConversionError", "DN conversion failed: ", "DN conversion failed"};
    case C::somethingWentWrong: return {"somethingWentWrong", "Something went wrong: ", "Something went wrong"};
    case C::fitConstraintsNotProvided:
        return {"fitConstraintsNotProvided", "Fit constraints have not been provided", "Failed to perform fit"};
    case C::failedToShiftTimeFrame:
        return {"failedToShiftTimeFrame", "Failed to shift time frame", "Failed to shift time frame"};
    }
    // Reached only by a value outside the listed cases, which then reads as somethingWentWrong.
    return {"somethingWentWrong", "Something went wrong: ", "Something went wrong"};
}

// The two excluded cases have a complete description as their prefix. A new case without text
// needs an entry here and in alertMessage as well as in textsOf.
bool carriesText(C errorCase) { return errorCase != C::fitConstraintsNotProvided && errorCase != C::failedToShiftTimeFrame; }

} // namespace

// The base is initialized before the members, so its arguments use the parameter errorCase, not
// case_, and copy the text before it is moved into text_. The text is stored even for cases whose
// description omits it.
AuxiliaryProcessingError::AuxiliaryProcessingError(Case errorCase, std::string text,
                                                   std::shared_ptr<NumericalMethods::ParameterInfo> parameter)
    : Support::Error(textsOf(errorCase).name,
                     std::string(textsOf(errorCase).descriptionPrefix) + (carriesText(errorCase) ? text : "")),
      case_(errorCase), text_(std::move(text)), parameter_(std::move(parameter)) {}

AuxiliaryProcessingError AuxiliaryProcessingError::valueOutOfBounds(double value, const std::string& table) {
    return dnConversionError(NumericalMethods::doubleDescription(value) + " is out of bounds for conversion table " +
                             table);
}

AuxiliaryProcessingError AuxiliaryProcessingError::valuesOutOfBounds(double a, double b, const std::string& table) {
    const double pair[] = {a, b};
    return dnConversionError(NumericalMethods::doublesDescription(pair) + " are out of bounds for conversion table " +
                             table);
}

std::string AuxiliaryProcessingError::alertTitle() const { return textsOf(case_).title; }

std::optional<std::string> AuxiliaryProcessingError::alertMessage() const {
    if (case_ == C::failedToShiftTimeFrame) return std::nullopt;
    if (case_ == C::fitConstraintsNotProvided) return std::string("Fit constraints have not been provided");
    // The title already says what the prefix says, so only the text is returned: insufficientData
    // with "no samples" has that as its message and "Insufficient data: no samples" as its
    // description.
    return text_;
}

// The pointer must hold an exception, since rethrowing a null one is undefined behavior. The first
// matching handler wins, so the specific types stand before std::exception.
AuxiliaryProcessingError AuxiliaryProcessingError::from(const std::exception_ptr& error) {
    using FitCase = NumericalMethods::AsyncMPFit::MPFitError::Case;
    try {
        std::rethrow_exception(error);
    } catch (const AuxiliaryProcessingError& e) {
        // An error of this type comes back with its case and text unchanged, so passing through
        // here twice adds no second prefix.
        return e;
    } catch (const NumericalMethods::AsyncMPFit::MPFitError& e) {
        switch (e.errorCase()) {
        case FitCase::fatal: return fitError("Fatal MPFit error - " + e.message());
        case FitCase::failedInfiniteParameter: return fitError("Fit failed due to infinite parameter - " + e.message());
        case FitCase::failedError: return fitError("Fit method failed - " + e.message());
        case FitCase::failedImproperInputParameters:
            // The only fit case that also hands on the parameter concerned.
            return fitError("Improper MPFit input parameters - " + e.message(), e.parameter());
        case FitCase::canceled: return fitError("Canceled fit - " + e.message());
        }
        return fitError(e.message());
    } catch (const std::exception& e) {
        return somethingWentWrong(std::string("Unknown error: ") + e.what());
    } catch (...) {
        // Catches thrown values that do not derive from std::exception, such as an int, which
        // offer no message to quote.
        return somethingWentWrong("Unknown error: unknown exception");
    }
}

} // namespace DovArerevid
