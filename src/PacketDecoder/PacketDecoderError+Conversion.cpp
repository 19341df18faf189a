/*
 * Turns a captured exception into a decoder error by rethrowing it and sorting it by type. The
 * specific handlers stand before std::exception, which would otherwise take the errors derived
 * from it.
 */
#include "PacketDecoder/PacketDecoderError.hpp"

#include "Shardmill/base/ShardmillError.hpp"

namespace PacketDecoder {

// The pointer must not be null, as std::rethrow_exception requires.
PacketDecoderError PacketDecoderError::from(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PacketDecoderError& decoderError) {
        return decoderError;
    } catch (const Shardmill::ShardmillError& libraryError) {
        // Same case names, same payloads.
        const auto mapped = caseNamed(Shardmill::ShardmillError::info(libraryError.errorCase()).name);
        // A library case without a namesake here becomes unknownError and carries what() instead
        // of the bare payload text.
        return PacketDecoderError(mapped.value_or(Case::unknownError), libraryError.instrument(),
                                  mapped ? libraryError.text() : libraryError.what());
    } catch (const CancellationError&) {
        return PacketDecoderError(Case::cancellationError);
    } catch (const std::exception& other) {
        return PacketDecoderError(Case::unknownError, std::nullopt, other.what());
    } catch (...) {
        return PacketDecoderError(Case::unknownError, std::nullopt, "unrecognised error");
    }
}

} // namespace PacketDecoder
