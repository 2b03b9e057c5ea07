/*
 * Redirects Qt's messages into a list while an object lives, so tests can count or search what was
 * logged. The list is static because Qt's handler is a plain function pointer that carries no
 * object. All collectors therefore share it, and making a new one empties it.
 */
#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

namespace zuvo::testing {

/// Collects the debug lines written while it lives.
class DebugLines {
public:
    DebugLines() {
        _lines().clear();
        _previous = qInstallMessageHandler(&DebugLines::_handle);
    }
    // Puts back the handler found at construction, so nested collectors must end in reverse order.
    ~DebugLines() { qInstallMessageHandler(_previous); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    const std::vector<std::string>& lines() const { return _lines(); }
    size_t countStartingWith(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& line : _lines()) n += line.starts_with(prefix) ? 1 : 0;
        return n;
    }
    bool anyContains(const std::string& part) const {
        for (const auto& line : _lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    static std::vector<std::string>& _lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // Stores messages of every type, not debug ones alone, and passes none on to the previous
    // handler.
    static void _handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        _lines().push_back(message.toStdString());
    }
    QtMessageHandler _previous = nullptr;
};

} // namespace zuvo::testing
