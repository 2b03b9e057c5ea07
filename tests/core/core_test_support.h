#pragma once

#include <QSignalSpy>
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
    ~DebugLines() { qInstallMessageHandler(_previous); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    const std::vector<std::string>& lines() const { return _lines(); }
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
    static void _handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        _lines().push_back(message.toStdString());
    }
    QtMessageHandler _previous = nullptr;
};

/// The two accounts of the shared key vectors.
inline constexpr const char* kPhraseA = "feed message abandon panda culture alarm wheat casual quick cereal dragon into";
inline constexpr const char* kAddressA = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
inline constexpr const char* kPhraseB = "wool cart thank breeze predict kick nothing round faith market near assume";
inline constexpr const char* kAddressB = "5H678hKaU5YfM8LtzXNT5Pn5VbjsgT4x8LWkdkKK2Nc2Dtpk";

} // namespace zuvo::testing
