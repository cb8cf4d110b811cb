// A path as the game's UTF-8 text, and back: byte for byte where the system names files in
// bytes, converted where it names them in UTF-16 (Windows).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::string PathText(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromText(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
