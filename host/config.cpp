#include "host/config.h"

#include "base/encoding.h"
#include "base/sjis.h"

namespace qelta {
namespace {

constexpr size_t kLineBytes = 259;     // a line's limit including its line end
constexpr size_t kShortResource = 255;  // resource lines 1-5 and 10-19

// The resource identifier of configuration line n (1-based): line 9 is resource 18, lines
// 10-18 are resources 9-17.
uint32_t ResourceIdOfLine(int n) {
  if (n <= 8) return n;
  if (n == 9) return 18;
  if (n <= 18) return n - 1;
  return 19;
}

}  // namespace

std::string ExeBaseNameOf(std::string_view host_path) {
  const size_t slash = host_path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
  const size_t dot = name.find('.');
  return std::string(name.substr(0, dot));
}

std::string ExeDirOf(std::string_view host_path) {
  const size_t slash = host_path.find_last_of('/');
  return slash == std::string_view::npos ? std::string("./") : std::string(host_path.substr(0, slash + 1));
}

ConfigLines ParseConfigFile(std::string_view text) {
  ConfigLines lines;
  size_t pos = 0;
  for (auto& line : lines) {
    if (pos >= text.size()) break;
    // A text-mode line read: CR LF counts as one line end; a line longer than the limit
    // continues as the next configuration line.
    while (pos < text.size() && line.size() < kLineBytes) {
      char c = text[pos++];
      if (c == '\r' && pos < text.size() && text[pos] == '\n') c = text[pos++];
      line += c;
      if (c == '\n') break;
    }
  }
  return lines;
}

std::optional<ConfigLines> ConfigFromStringTable(const std::map<uint32_t, std::string>& table) {
  ConfigLines lines;
  for (int n = 1; n <= kConfigLineCount; ++n) {
    auto it = table.find(ResourceIdOfLine(n));
    if (it == table.end() || it->second.empty()) return std::nullopt;
    const bool short_line = n <= 5 || n >= 10;
    lines[n - 1] = it->second.substr(0, short_line ? kShortResource : kLineBytes);
  }
  return lines;
}

ConfigLines BuiltinConfig() {
  ConfigLines lines;
  const char* utf8[kConfigLineCount] = {
      "qelta", "800", "600", "42000", "30096", "INIT.SO4", "EXE", "\n", "TARVEQ.TAG", "\n",
      "1632", "1204", "TARVEQ.VER", "1632", "1204", "\n", "qelta",
      "【ＧＡＭＥＤＩＳＣ】を入れてください(ドライブを指定して下さい)", "QELTA_TARVEQ_MAIN"};
  for (int i = 0; i < kConfigLineCount; ++i) lines[i] = Utf8ToSjis(utf8[i]);
  return lines;
}

void FinishConfigLines(ConfigLines& lines, std::string_view exe_base_name) {
  for (auto& line : lines) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x20) break;
      if (IsSjisLead(c) && i + 1 < line.size()) {
        // A lead byte cut by the line end ends the line (a NUL or other control byte follows).
        if (static_cast<unsigned char>(line[i + 1]) < 0x20) break;
        out += line[i];
        out += line[++i];
      } else if (c == '*') {
        out += exe_base_name;
      } else {
        out += line[i];
      }
    }
    if (out.size() > kLineBytes) out.resize(kLineBytes);
    line = std::move(out);
  }
}

int64_t ConfigNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > (int64_t(1) << 40)) break;  // far beyond any sensible setting
  }
  return negative ? -value : value;
}

}  // namespace qelta
