// A fresh folder that a test works in: created and entered on construction, left (the previous
// working folder restored) and removed on destruction. Tests that write files or need stand-in
// assets run in one, so that parallel test processes never share files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TempWorkFolder {
 public:
  // `enter` false makes the folder without working in it (the game's assets stay in reach).
  explicit TempWorkFolder(bool enter = true) : previous_(std::filesystem::current_path()) {
    // A name no other test process has taken: creating the folder is what claims it.
    std::random_device random;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
      char name[64];
      std::snprintf(name, sizeof name, "kelvaro_test_%08x%08x", random(), random());
      path = std::filesystem::temp_directory_path() / name;
      std::error_code error;
      made = std::filesystem::create_directory(path, error);
    }
    EXPECT_TRUE(made);
    if (enter) std::filesystem::current_path(path);
  }
  ~TempWorkFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempWorkFolder(const TempWorkFolder&) = delete;
  TempWorkFolder& operator=(const TempWorkFolder&) = delete;

  // Writes `text` into the file at `relative` ("/"-separated), making its folders.
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Writes a small file at `relative` ("/"-separated), making its folders.
  void Touch(const std::string& relative) const {
    std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "stand-in";
  }

  // Every sound the game loads, as stand-in files: the recording backend loads any file.
  void TouchGameSounds() const {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) Touch("zelvor/" file ".wav");
#include "audio/effect_manifest.h"
    Touch("title.wav");
    Touch("bgm.wav");
  }

  // The folder (or a path in it) as the game takes paths: UTF-8 on every system.
  std::string Utf8(const std::string& relative = "") const {
    std::u8string text = (relative.empty() ? path : path / relative).u8string();
    return std::string(text.begin(), text.end());
  }

  std::filesystem::path path;

 private:
  std::filesystem::path previous_;
};
