// What the scripts set up for the detailed settings dialog: each page's items bound to
// registers with their two numbers, the option strings of its combo boxes and the CD-controls
// flag. The dialog reads them when it opens.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qelta {

constexpr int kSettingsPages = 11;
constexpr int kSettingsItemsPerPage = 6;
constexpr int kSettingsOptionStrings = 1024;
constexpr size_t kSettingsOptionBytes = 128;  // with the terminating NUL

struct SettingsBinding {
  int32_t register_index = 0;
  int32_t a = 0;  // a slider's maximum, a check box's bit, a combo box's first option string
  int32_t b = 0;  // a combo box's number of option strings
};

struct SettingsBindings {
  std::array<std::array<SettingsBinding, kSettingsItemsPerPage>, kSettingsPages> items{};
  std::array<std::string, kSettingsOptionStrings> options{};  // Shift-JIS
  int32_t cd_controls = 0;  // bit 0: the CD controls of the sound page are enabled
};

}  // namespace qelta
