#pragma once

#include <string_view>

// Who the program is and how its window looks; fixed when it is built.
namespace tawindo::identity {

inline constexpr std::string_view kProductName = "Tawindo";
inline constexpr std::string_view kVersion = "3.2.7";
inline constexpr std::string_view kApplicationId = "com.tawindo.desktop";
inline constexpr std::string_view kPublisher = "Tawindo Technologies Ltd";
inline constexpr std::string_view kDescription = "Tawindo on the desktop";
inline constexpr std::string_view kPackageName = "tawindo-desktop";

inline constexpr std::string_view kLinkScheme = "tawindo";

inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Tawindo";
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 860;
inline constexpr int kWindowMinWidth = 420;
inline constexpr int kWindowMinHeight = 620;
// #0B1220, shown before the page paints.
inline constexpr double kBackgroundRed = 11 / 255.0;
inline constexpr double kBackgroundGreen = 18 / 255.0;
inline constexpr double kBackgroundBlue = 32 / 255.0;

// The embedded client is served from this scheme and host name; the name is reserved
// for local use, so no network resolves it.
inline constexpr std::string_view kContentScheme = "tawindo-app";
inline constexpr std::string_view kLocalHostName = "tawindo.localhost";
inline constexpr std::string_view kContentOrigin = "tawindo-app://tawindo.localhost";
inline constexpr std::string_view kStartPage = "tawindo-app://tawindo.localhost/index.html";

}  // namespace tawindo::identity
