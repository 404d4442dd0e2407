#pragma once

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// The desktop as the commands see it, with dialogs that answer as the test says.
struct FakeServices : velmora::platform::Services {
  std::filesystem::path data;
  std::optional<std::filesystem::path> chosen;  // what the next dialog answers; nothing is "cancel"
  std::vector<std::string> asked;               // titles and suggested names the dialogs were shown with
  velmora::platform::FileFilter filter;
  std::filesystem::path opened;

  std::filesystem::path application_data_folder() override { return data; }
  void open_folder(const std::filesystem::path& folder) override { opened = folder; }
  std::optional<std::filesystem::path> choose_folder(const std::string& title) override {
    asked.push_back(title);
    return chosen;
  }
  std::optional<std::filesystem::path> choose_save_file(const std::string& name,
                                                        const velmora::platform::FileFilter& f) override {
    asked.push_back(name);
    filter = f;
    return chosen;
  }
  std::string upper_case(std::string_view text) override {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }
};
