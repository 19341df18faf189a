/*
 * Rethrows the captured error to read its text, since an exception_ptr gives no direct access; a
 * null one skips the rethrow.
 */
#include "PacketHandler/import/PacketHandlerAlert.hpp"

namespace PacketHandler {

PacketHandlerAlert::PacketHandlerAlert(std::string title, const std::exception_ptr& error) : title(std::move(title)) {
    try {
        if (error) std::rethrow_exception(error);
        message = "Unknown error";
    } catch (const std::exception& failure) {
        message = failure.what();
    } catch (...) {
        message = "Unknown error";
    }
}

} // namespace PacketHandler
