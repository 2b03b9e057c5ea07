#pragma once

#include <chrono>
#include <exception>
#include <string>

namespace zuvo::platform::errors {

/// Root of the wallet's exception family. Every error has a kind prefix and a message;
/// its text form (what snack bars, banners, the provider and the journal show) is prefix + message.
class Error : public std::exception {
public:
    Error(std::string prefix, std::string message);

    const std::string& message() const noexcept { return _message; }
    const std::string& text() const noexcept { return _text; }
    const char* what() const noexcept override { return _text.c_str(); }

private:
    std::string _message;
    std::string _text;
};

/// "Bad state: " + message.
class StateError : public Error {
public:
    explicit StateError(std::string message) : Error("Bad state: ", std::move(message)) {}
};

/// A general exception: "Exception: " + message.
class GeneralError : public Error {
public:
    explicit GeneralError(std::string message) : Error("Exception: ", std::move(message)) {}
};

/// "FormatException: " + message.
class FormatError : public Error {
public:
    explicit FormatError(std::string message) : Error("FormatException: ", std::move(message)) {}
};

/// "Invalid argument(s): " + message.
class ArgumentError : public Error {
public:
    explicit ArgumentError(std::string message) : Error("Invalid argument(s): ", std::move(message)) {}
};

/// "RangeError: " + message.
class RangeError : public Error {
public:
    explicit RangeError(std::string message) : Error("RangeError: ", std::move(message)) {}
};

/// "TimeoutException after h:mm:ss.ffffff: " + message.
class TimeoutError : public Error {
public:
    TimeoutError(std::chrono::microseconds limit, std::string message);
};

/// "HttpException: " + message + ", uri = " + url.
class HttpError : public Error {
public:
    HttpError(std::string message, std::string url);
    const std::string& url() const noexcept { return _url; }

private:
    std::string _url;
};

/// A duration as h:mm:ss.ffffff, the form time-out texts use ("0:00:08.000000").
std::string formatDuration(std::chrono::microseconds duration);

/// The text form of any caught exception: ours give their own text, anything else
/// reads as a general exception.
std::string errorText(const std::exception& error);
std::string errorText(const std::exception_ptr& error);

} // namespace zuvo::platform::errors
