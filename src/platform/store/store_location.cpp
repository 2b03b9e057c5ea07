/*
 * Builds the store file's path in three layers: cleanFolderName makes one path component,
 * storeFolder joins such components onto a root, and defaultStoreFilePath supplies Qt's values.
 * The organisation and application names must be set on QCoreApplication before that last call,
 * because a different name yields a different path and so another store.
 */
#include "platform/store/store_location.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace zuvo::platform::store {

namespace {

constexpr qsizetype kMaxFolderNameLength = 255;

bool _isReserved(char32_t c) {
    switch (c) {
    case U'<': case U'>': case U':': case U'"': case U'/': case U'\\': case U'|': case U'?': case U'*':
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<std::string> cleanFolderName(std::string_view name) {
    // Work on code points so that cutting never splits a character.
    QList<uint> points = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUcs4();
    for (auto& c : points) {
        // One for one, so "a/b" becomes "a_b": a separator in a name can neither add a folder
        // level nor make the part absolute, which would discard the root when joined.
        if (_isReserved(c)) c = U'_';
    }
    while (!points.isEmpty() && QChar::isSpace(points.last())) points.removeLast();
    while (!points.isEmpty() && points.last() == U'.') points.removeLast();
    if (points.size() > kMaxFolderNameLength) points.resize(kMaxFolderNameLength);
    // A name of only spaces or only dots, such as "..", ends here, so it never becomes a step to
    // the parent folder.
    if (points.isEmpty()) return std::nullopt;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()).toStdString();
}

std::filesystem::path storeFolder(const std::filesystem::path& dataRoot, std::string_view company,
                                  std::string_view product, std::string_view executableBaseName) {
    std::filesystem::path folder = dataRoot;
    if (auto cleanCompany = cleanFolderName(company)) folder /= *cleanCompany;
    if (auto cleanProduct = cleanFolderName(product)) {
        folder /= *cleanProduct;
    } else {
        folder /= std::string(executableBaseName);
    }
    return folder;
}

std::filesystem::path defaultStoreFilePath() {
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Drops the last suffix only: "app.1.exe" gives "app.1".
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return storeFolder(std::filesystem::path(root.toStdString()), QCoreApplication::organizationName().toStdString(),
                       QCoreApplication::applicationName().toStdString(), executable.toStdString()) /
           kStoreFileName;
}

} // namespace zuvo::platform::store
