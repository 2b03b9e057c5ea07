/*
 * Builds each error's full text once, at construction, and turns durations and caught exceptions
 * into text. The exception_ptr form of errorText rethrows to reach the object, then hands it to
 * the reference form.
 */
#include "platform/errors/errors.h"

#include <cstdio>

namespace zuvo::platform::errors {

Error::Error(std::string prefix, std::string message)
    : _message(std::move(message)), _text(std::move(prefix) + _message) {}

TimeoutError::TimeoutError(std::chrono::microseconds limit, std::string message)
    : Error("TimeoutException after " + formatDuration(limit) + ": ", std::move(message)) {}

// The base is built first, so url is copied into the text before it is moved into _url.
HttpError::HttpError(std::string message, std::string url)
    : Error("HttpException: ", std::move(message) + ", uri = " + url), _url(std::move(url)) {}

std::string formatDuration(std::chrono::microseconds duration) {
    const bool negative = duration.count() < 0;
    // The fields come from the magnitude and the sign goes back in front: 3661000005 microseconds
    // gives "1:01:01.000005" and -1500000 gives "-0:00:01.500000".
    const long long total = negative ? -duration.count() : duration.count();
    const long long micros = total % 1'000'000;
    const long long seconds = (total / 1'000'000) % 60;
    const long long minutes = (total / 60'000'000) % 60;
    const long long hours = total / 3'600'000'000LL;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld:%02lld.%06lld", negative ? "-" : "", hours, minutes,
                  seconds, micros);
    return buffer;
}

std::string errorText(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Error*>(&error)) {
        return ours->text();
    }
    return std::string("Exception: ") + error.what();
}

// The pointer must hold an exception, since rethrowing a null one is undefined.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return "Exception: unknown error";
    }
}

} // namespace zuvo::platform::errors
