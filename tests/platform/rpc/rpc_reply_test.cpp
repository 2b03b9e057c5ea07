/*
 * Checks how JSON from a node is turned into error texts, replies and runtime version numbers,
 * without any connection. Each test is a table whose rows are parsed from literal JSON and
 * compared with the expected outcome. In the version table, a row that should be refused names the
 * member at fault, and the expected message is built from that name.
 */
#include "platform/errors/errors.h"
#include "platform/rpc/rpc_reply.h"
#include "platform/rpc/runtime_version_info.h"

#include <gtest/gtest.h>

namespace {
using namespace zuvo::platform;
namespace json = zuvo::platform::json;

TEST(RpcError, TextFormCarriesTheNodesReasonFromItsData) {
    // A data string is appended as it is, an object as its JSON text, and null counts the same as
    // no data at all, so no empty reason appears before the code.
    struct Case {
        const char* error;
        std::string text;
    } cases[] = {
        {R"({"code":1010,"message":"Invalid Transaction","data":"Transaction is outdated"})",
         "Invalid Transaction: Transaction is outdated (code 1010)"},
        {R"({"code":1010,"message":"Invalid Transaction","data":{"reason":"Inability to pay some fees"}})",
         R"(Invalid Transaction: {"reason":"Inability to pay some fees"} (code 1010))"},
        {R"({"code":-32000,"message":"Unknown block"})", "Unknown block (code -32000)"},
        {R"({"code":-32000,"message":"Unknown block","data":null})", "Unknown block (code -32000)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rpc::RpcError::fromJson(json::parse(c.error)).text(), c.text) << c.error;
    }
}

TEST(RpcReply, AnErrorMemberOfNullIsNoError) {
    // The error flag depends on the member's value and not just on its presence. A result of null
    // without an error is still a success, so a caller has to ask hasError() and cannot infer
    // failure from a null result.
    struct Case {
        const char* message;
        bool error;
        json::Value result;
    } cases[] = {
        {R"({"id":0,"jsonrpc":"2.0","result":"ZUVO","error":null})", false, "ZUVO"},
        {R"({"id":0,"jsonrpc":"2.0","result":"ZUVO"})", false, "ZUVO"},
        {R"({"id":0,"jsonrpc":"2.0","result":null})", false, json::Value()},
        {R"({"id":0,"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"}})", true, json::Value()},
    };
    for (const auto& c : cases) {
        const rpc::RpcReply reply = rpc::RpcReply::fromMessage(json::parse(c.message).asMap());
        EXPECT_EQ(reply.hasError(), c.error) << c.message;
        EXPECT_EQ(reply.result, c.result) << c.message;
    }
}

TEST(RuntimeVersionInfo, SignedVersionNumbersAreTheNodesOwnOrTheReadFails) {
    // The largest accepted value is 4294967295, which is 2^32 - 1; one more is refused and not
    // wrapped to 0. Strings are read as decimal or, with 0x, as hex, so "0x2" gives 2, but "1x"
    // fails as a whole. 15.0 is refused although its value is whole, and so are null, true and a
    // missing member.
    struct Case {
        const char* version;
        uint32_t spec = 0;
        uint32_t tx = 0;
        std::string failure;  // empty: read
    } cases[] = {
        {R"({"specVersion":15,"transactionVersion":1})", 15, 1, ""},
        {R"({"specVersion":"15","transactionVersion":"0x2"})", 15, 2, ""},
        {R"({"specVersion":4294967295,"transactionVersion":0})", 4294967295u, 0, ""},
        {R"({"specVersion":4294967296,"transactionVersion":1})", 0, 0, "specVersion"},
        {R"({"specVersion":-1,"transactionVersion":1})", 0, 0, "specVersion"},
        {R"({"specVersion":15.0,"transactionVersion":1})", 0, 0, "specVersion"},
        {R"({"specVersion":15})", 0, 0, "transactionVersion"},
        {R"({"specVersion":15,"transactionVersion":null})", 0, 0, "transactionVersion"},
        {R"({"specVersion":15,"transactionVersion":"1x"})", 0, 0, "transactionVersion"},
        {R"({"specVersion":15,"transactionVersion":"99999999999"})", 0, 0, "transactionVersion"},
        {R"({"specVersion":15,"transactionVersion":true})", 0, 0, "transactionVersion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        try {
            const auto info = rpc::RuntimeVersionInfo::fromJson(json::parse(c.version));
            // A row that expects a refusal but is read without one fails here, because its failure
            // member is not empty.
            EXPECT_TRUE(c.failure.empty());
            EXPECT_EQ(info.specVersion, c.spec);
            EXPECT_EQ(info.transactionVersion, c.tx);
        } catch (const errors::Error& e) {
            // A row that should be readable but throws fails here, as its empty failure member
            // yields a message without a field name.
            EXPECT_EQ(e.text(), "FormatException: state_getRuntimeVersion: " + c.failure +
                                    " is missing or not an unsigned 32-bit integer.");
        }
    }
}

} // namespace
