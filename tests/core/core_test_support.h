/*
 * Gives tests two fixed phrases, each paired with the address expected of it, and brings in the
 * debug-line helpers for any file that includes it.
 */
#pragma once

#include "support/debug_lines.h"

namespace zuvo::testing {

/// The two accounts of the shared key vectors.
inline constexpr const char* kPhraseA = "feed message abandon panda culture alarm wheat casual quick cereal dragon into";
inline constexpr const char* kAddressA = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
inline constexpr const char* kPhraseB = "wool cart thank breeze predict kick nothing round faith market near assume";
inline constexpr const char* kAddressB = "5H678hKaU5YfM8LtzXNT5Pn5VbjsgT4x8LWkdkKK2Nc2Dtpk";

} // namespace zuvo::testing
