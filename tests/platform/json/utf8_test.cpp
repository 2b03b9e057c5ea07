/*
 * Runs one table of byte strings through both UTF-8 entry points and requires their verdicts to
 * agree. The predicate takes a string and returns a bool, while the converter takes a byte vector
 * and either returns the same text or throws FormatError. A separate test pins the error message
 * with the offset it reports.
 */
#include "platform/errors/errors.h"
#include "platform/json/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace zuvo::platform;

struct Utf8Case {
    // The lambda at the end of the table turns this into the gtest name, so it must be unique and
    // alphanumeric.
    const char* name;
    std::string bytes;
    bool wellFormed;
};

class StrictUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(StrictUtf8, AcceptsOnlyWellFormedSequences) {
    const auto& c = GetParam();
    EXPECT_EQ(json::isStrictUtf8(c.bytes), c.wellFormed);
    const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    if (c.wellFormed) {
        EXPECT_EQ(json::strictUtf8(bytes), c.bytes);
    } else {
        EXPECT_THROW(json::strictUtf8(bytes), errors::FormatError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrictUtf8,
    ::testing::Values(Utf8Case{"empty", "", true}, Utf8Case{"ascii", "{\"a\":1}", true},
                      Utf8Case{"twoThreeFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
                      Utf8Case{"highestCodePoint", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"loneContinuation", "a\x80", false}, Utf8Case{"truncatedAtEnd", "\xE2\x82", false},
                      Utf8Case{"overlongSlash", "\xC0\xAF", false}, Utf8Case{"overlongThreeBytes", "\xE0\x80\xAF", false},
                      Utf8Case{"surrogate", "\xED\xA0\x80", false}, Utf8Case{"aboveMaximum", "\xF4\x90\x80\x80", false},
                      Utf8Case{"invalidLead", "\xFF\xFE", false}, Utf8Case{"badSecondContinuation", "\xE2\x82\x41", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrictUtf8Error, NamesTheOffsetOfTheFirstMalformedSequence) {
    const std::string text = "ok \xC3\xA9 \xFF";
    try {
        json::strictUtf8(std::vector<uint8_t>(text.begin(), text.end()));
        FAIL() << "no error";
    } catch (const errors::FormatError& e) {
        // Offsets count bytes, not characters: "ok " fills 0 to 2, the two-byte letter 3 and 4,
        // the space 5, so 0xFF is at 6. Counting characters would give 5.
        EXPECT_EQ(e.message(), "Invalid UTF-8 byte sequence at offset 6");
    }
}

} // namespace
