/*
 * Builds alerts from failures; the exception pointer form rethrows to reach the exception and
 * passes it to the other form.
 */
#include "app/models/CorvaleAlert.hpp"

#include "app/project/CorvaleError.hpp"
#include "app/project/ProjectError.hpp"

namespace Corvale {

CorvaleAlert CorvaleAlert::make(std::string title, const std::exception& error) {
    std::string message;
    if (const auto* project = dynamic_cast<const ProjectError*>(&error))
        message = project->details();
    else
        message = error.what();
    return CorvaleAlert{Support::UUID(), std::move(title), std::move(message)};
}

CorvaleAlert CorvaleAlert::make(std::string title, const std::exception_ptr& error) {
    try {
        // A null pointer throws nothing and, like a thrown value not derived from std::exception,
        // ends at "Unknown error".
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return make(std::move(title), thrown);
    } catch (...) {
    }
    return CorvaleAlert{Support::UUID(), std::move(title), "Unknown error"};
}

} // namespace Corvale
