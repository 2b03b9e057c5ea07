#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::platform::store {

/// A company or product name made fit for a folder name: each of < > : " / \ | ? * becomes "_",
/// then trailing white space and then trailing dots are removed, and the result is cut to 255
/// characters. An empty result is none.
std::optional<std::string> cleanFolderName(std::string_view name);

/// The store's folder below `dataRoot`: the cleaned company folder (left out when the company
/// name is absent), then the cleaned product folder (the executable's base name when the
/// product name is absent).
std::filesystem::path storeFolder(const std::filesystem::path& dataRoot, std::string_view company,
                                  std::string_view product, std::string_view executableBaseName);

/// The fixed name of the store file inside its folder.
inline constexpr const char* kStoreFileName = "secure_store.dat";

/// The store file of this user: the per-user application-data folder with the application's
/// organisation and application names (as set on the QCoreApplication).
std::filesystem::path defaultStoreFilePath();

} // namespace zuvo::platform::store
