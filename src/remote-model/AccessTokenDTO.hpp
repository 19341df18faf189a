#pragma once
// The records of the account operations of both remote databases: the token
// route's answer (a bearer token with its expiry and issuer), a registration
// token with the rights it grants, and user credentials as a request body.
// Their dates travel in the coder's date form (milliseconds since 1970 with
// the remote-database client's coders). Token and password texts are secrets:
// nothing here logs or prints them.

#include <optional>
#include <string>

#include "Support/core/values/Date.hpp"
#include "remote-model/HaldenPermissions.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct AccessTokenDTO {
    std::string accessToken;
    Support::Date expiresAt;
    std::string issuer;

    static constexpr auto fields() {
        return std::tuple(field("accessToken", &AccessTokenDTO::accessToken),
                          field("expiresAt", &AccessTokenDTO::expiresAt), field("issuer", &AccessTokenDTO::issuer));
    }
};

struct RegistrationTokenDTO {
    Support::Date validUntil;
    HaldenPermissions permissions;
    bool superuser = false;
    std::optional<std::string> token;

    static constexpr auto fields() {
        return std::tuple(field("validUntil", &RegistrationTokenDTO::validUntil),
                          field("permissions", &RegistrationTokenDTO::permissions),
                          field("superuser", &RegistrationTokenDTO::superuser),
                          field("token", &RegistrationTokenDTO::token));
    }
};

struct UserContent {
    std::string name;
    std::string password;

    static constexpr auto fields() {
        return std::tuple(field("name", &UserContent::name), field("password", &UserContent::password));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::AccessTokenDTO>;
extern template struct HaldenModels::RecordCoder<HaldenModels::RegistrationTokenDTO>;
extern template struct HaldenModels::RecordCoder<HaldenModels::UserContent>;
