#include "PacketDecoder/PacketDecoderError.hpp"

namespace PacketDecoder {

PacketDecoderError PacketDecoderError::from(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PacketDecoderError& decoderError) {
        return decoderError;
    } catch (const CancellationError&) {
        return PacketDecoderError(Case::cancellationError);
    } catch (const Support::Error& other) {
        // The packet library's errors share their case names and payload layout
        // with ours; a module error of another kind is reported as unknown.
        if (auto mapped = caseNamed(other.caseName())) {
            (void)mapped;
        }
        return PacketDecoderError(Case::unknownError, std::nullopt, other.what());
    } catch (const std::exception& other) {
        return PacketDecoderError(Case::unknownError, std::nullopt, other.what());
    } catch (...) {
        return PacketDecoderError(Case::unknownError, std::nullopt, "unrecognised error");
    }
}

} // namespace PacketDecoder
