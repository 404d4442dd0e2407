// The configuration compiled into the reader.
#pragma once

#include <string_view>

namespace velmora::settings {

inline constexpr std::string_view product_name = "Velmora Bible Reader";
// The command, as the package installs it.
inline constexpr std::string_view program_name = "velmora-bible-reader";
// From the build's project version, the one place it is set.
inline constexpr std::string_view version = READER_VERSION;
inline constexpr int version_major = READER_VERSION_MAJOR;
inline constexpr int version_minor = READER_VERSION_MINOR;
inline constexpr int version_patch = READER_VERSION_PATCH;
// Names the single-instance lock and the per-user application-data folder.
inline constexpr std::string_view application_id = "org.velmora.BibleReader";

inline constexpr std::string_view window_label = "main";
inline constexpr std::string_view window_page = "index.html";
inline constexpr int window_width = 1200;
inline constexpr int window_height = 820;
inline constexpr int window_min_width = 380;
inline constexpr int window_min_height = 480;

// Sent with every page file: the page reaches only its own origin.
inline constexpr std::string_view content_security_policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'";

}  // namespace velmora::settings
