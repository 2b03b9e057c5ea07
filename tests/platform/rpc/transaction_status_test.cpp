/*
 * Checks two decoders that turn JSON from a node into typed values: one for transaction statuses,
 * one for the runtime version. The status test runs a table of JSON texts through one loop and
 * compares kind, type and block hash. A status that is not recognised becomes unknown instead of
 * throwing, while the version decoder throws on anything that is not an object.
 */
#include "platform/rpc/runtime_version_info.h"
#include "platform/rpc/transaction_status.h"

#include "platform/errors/errors.h"

#include <gtest/gtest.h>

namespace {
using namespace zuvo::platform;
using rpc::TransactionStatus;
using Kind = TransactionStatus::Kind;

TEST(TransactionStatus, MapsEveryShapeTheNodeSends) {
    const std::string h = "0x" + std::string(64, 'a');
    struct Case {
        const char* json;
        Kind kind;
        std::string type;
        // Empty when blockHash() must give nothing, either because the status carries no hash or
        // because its hash is not a block's.
        std::optional<std::string> blockHash;
    };
    // An unrecognised string is kept as the type, so its text is not lost. A map with two keys and
    // a bare number offer no single name, so their type stays empty.
    const Case cases[] = {
        {R"("future")", Kind::future, "future", std::nullopt},
        {R"("ready")", Kind::ready, "ready", std::nullopt},
        {R"({"broadcast":["peer1","peer2"]})", Kind::broadcast, "broadcast", std::nullopt},
        {R"({"inBlock":"0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", Kind::inBlock, "inBlock", h},
        {R"({"retracted":"0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", Kind::retracted, "retracted", h},
        {R"({"finalityTimeout":"0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", Kind::finalityTimeout,
         "finalityTimeout", h},
        {R"({"finalized":"0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", Kind::finalized, "finalized", h},
        // Usurped carries the replacing transaction's hash, not a block.
        {R"({"usurped":"0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", Kind::usurped, "usurped",
         std::nullopt},
        {R"("dropped")", Kind::dropped, "dropped", std::nullopt},
        {R"("invalid")", Kind::invalid, "invalid", std::nullopt},
        {R"("somethingNew")", Kind::unknown, "somethingNew", std::nullopt},
        {R"({"inBlock":"0x01","finalized":"0x02"})", Kind::unknown, "", std::nullopt},
        {R"(7)", Kind::unknown, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto status = TransactionStatus::fromJson(json::parse(c.json));
        EXPECT_EQ(status.kind, c.kind) << c.json;
        EXPECT_EQ(status.type, c.type) << c.json;
        EXPECT_EQ(status.blockHash(), c.blockHash) << c.json;
    }
}

TEST(RuntimeVersionInfo, ReadsTheObjectAndRefusesOtherShapes) {
    const auto info = rpc::RuntimeVersionInfo::fromJson(json::parse(
        R"({"specName":"zuvo","implName":"zuvo-node","authoringVersion":1,"specVersion":15,"implVersion":2,"apis":[],"transactionVersion":1,"stateVersion":1})"));
    EXPECT_EQ(info.specName, "zuvo");
    EXPECT_EQ(info.specVersion, 15u);
    EXPECT_EQ(info.transactionVersion, 1u);
    EXPECT_EQ(info.implVersion, 2u);
    // The decoded object is kept in raw, so members without a check of their own here, such as
    // apis, stay reachable.
    EXPECT_TRUE(info.raw.contains("apis"));
    // All three texts parse as valid JSON, so the exception comes from fromJson and not from the
    // parser.
    for (const char* text : {"null", R"("zuvo")", "[1,2]"}) {
        EXPECT_THROW(rpc::RuntimeVersionInfo::fromJson(json::parse(text)), errors::StateError) << text;
    }
}

} // namespace
