/*
 * Converts an account to a JSON object and back, refusing a missing member and one of the wrong
 * type with the same error.
 */
#include "core/main/wallet_account.h"

#include "platform/errors/errors.h"

namespace zuvo::core {

namespace json = platform::json;

json::Value WalletAccount::toJson() const {
    json::Map map;
    map.set("id", id);
    map.set("name", name);
    map.set("address", address);
    return map;
}

WalletAccount WalletAccount::fromJson(const json::Value& value) {
    if (!value.isMap()) throw platform::errors::FormatError("An account is not a JSON object");
    const auto text = [&](const char* member) {
        const json::Value* field = value.find(member);
        if (!field || !field->isString()) {
            throw platform::errors::FormatError(std::string("An account's \"") + member + "\" is not a text");
        }
        return field->asString();
    };
    // The order must follow the struct's fields: all three are strings, so a swap would still
    // compile.
    return WalletAccount{text("id"), text("name"), text("address")};
}

} // namespace zuvo::core
