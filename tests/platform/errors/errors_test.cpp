/*
 * Checks the text that errors turn into for display and logs: a prefix chosen by the error's type,
 * then its message. Time-out errors also carry a duration, whose format is tested separately.
 */
#include "platform/errors/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zuvo::platform::errors;
using namespace std::chrono_literals;

TEST(ErrorText, EachKindHasItsPrefix) {
    struct Case {
        std::exception_ptr error;
        std::string text;
    };
    // An exception_ptr hides the static type, so errorText must find the kind at run time. A plain
    // std::runtime_error has no prefix of its own and gets "Exception: ", as GeneralError does.
    const Case cases[] = {
        {std::make_exception_ptr(StateError("no connection")), "Bad state: no connection"},
        {std::make_exception_ptr(GeneralError("Invalid url: ftp://x")), "Exception: Invalid url: ftp://x"},
        {std::make_exception_ptr(FormatError("bad hex")), "FormatException: bad hex"},
        {std::make_exception_ptr(ArgumentError("too long")), "Invalid argument(s): too long"},
        {std::make_exception_ptr(RangeError("past end")), "RangeError: past end"},
        {std::make_exception_ptr(TimeoutError(8s, "metadata head")),
         "TimeoutException after 0:00:08.000000: metadata head"},
        {std::make_exception_ptr(HttpError("Status 404", "https://gw/ipfs/x")),
         "HttpException: Status 404, uri = https://gw/ipfs/x"},
        {std::make_exception_ptr(std::runtime_error("boom")), "Exception: boom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.error), c.text);
    }
}

TEST(ErrorText, MessageAndWhatAgree) {
    const StateError e("x");
    EXPECT_EQ(e.message(), "x");
    EXPECT_STREQ(e.what(), "Bad state: x");
}

TEST(FormatDuration, HoursMinutesSecondsMicros) {
    EXPECT_EQ(formatDuration(0us), "0:00:00.000000");
    EXPECT_EQ(formatDuration(20s), "0:00:20.000000");
    EXPECT_EQ(formatDuration(180s), "0:03:00.000000");
    // Hours are not padded, minutes and seconds take two digits and the fraction six:
    // 11,107,123,456 microseconds give 3:05:07.123456.
    EXPECT_EQ(formatDuration(3h + 5min + 7s + 123456us), "3:05:07.123456");
}
