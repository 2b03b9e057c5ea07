/*
 * Builds the messages for an unknown variant index and for an unsupported value, and throws them
 * as GeneralError for the enum walks in define.h.
 */
#include "generated/zuvo/engine/errors.h"

#include "platform/errors/errors.h"

#include <string>

namespace zuvo::generated::engine {

void throwInvalidVariantIndex(std::string_view typeName, unsigned index) {
    // Type `Call` with index 9 gives: Call: Invalid variant index: "9".
    throw platform::errors::GeneralError(std::string(typeName) + ": Invalid variant index: \"" + std::to_string(index) +
                                         "\"");
}

void throwUnsupported(std::string_view typeName, std::string_view valueText, std::string_view valueTypeName) {
    throw platform::errors::GeneralError(std::string(typeName) + ": Unsupported \"" + std::string(valueText) +
                                         "\" of type \"" + std::string(valueTypeName) + "\"");
}

} // namespace zuvo::generated::engine
