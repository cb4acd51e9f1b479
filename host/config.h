// The nineteen configuration lines: from <ExeBaseName>.cfg beside the executable, else from
// the executable's string table, else from the engine's own resource values.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>


namespace qelta {

constexpr int kConfigLineCount = 19;
using ConfigLines = std::array<std::string, kConfigLineCount>;

// The executable's file name up to its first '.', and its directory with a trailing '/'.
std::string ExeBaseNameOf(std::string_view host_path);
std::string ExeDirOf(std::string_view host_path);

// Reads the lines of a .cfg file: up to 259 bytes each including the line end; lines missing
// at the end stay empty.
ConfigLines ParseConfigFile(std::string_view text);
// The lines from a string table (resource identifiers of the nineteen lines); nullopt when the
// table lacks one of them.
std::optional<ConfigLines> ConfigFromStringTable(const std::map<uint32_t, std::string>& table);
// The engine's own resource values.
ConfigLines BuiltinConfig();
// Cut every line at its first control byte and replace each '*' with exe_base_name.
void FinishConfigLines(ConfigLines& lines, std::string_view exe_base_name);

// A plain decimal conversion: optional sign and digits; anything else gives 0 from there on.
int64_t ConfigNumber(std::string_view line);

}  // namespace qelta
