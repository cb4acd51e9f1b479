// The file/time library's text members: a text file loaded as lines (20-23), full-width
// conversion (24) and short path names (25, 26). Every text written into a string register
// stays inside that register and ends with a NUL.
#include <string>

#include "archive/archive_state.h"
#include "archive/file_access.h"
#include "archive/file_time_lib.h"
#include "base/encoding.h"
#include "script/mbs_text.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

int TextLoad(Engine& e) {
  const std::string name = SubstituteText(e, StringOperand(e));
  e.archive.text = TextLines();
  return RetryMember(e, "_text_load", [&] {
    TextLines& t = e.archive.text;
    if (!LoadWholeFile(e, name, &t.data, LoadMode::Auto)) return false;
    t.lines = SplitTextLines(t.data);
    t.loaded = true;
    return true;
  });
}

int TextFree(Engine& e) {
  e.archive.text = TextLines();
  return 0;
}

int TextLineCount(Engine& e) {
  const int32_t result = RegisterOperand(e);
  Reg(e, result) = static_cast<int32_t>(e.archive.text.lines.size());
  return 0;
}

int TextGetLine(Engine& e) {
  const int32_t n = ValueOperand(e);
  const int32_t offset = ValueOperand(e);
  const int32_t index = ValueOperand(e);
  WriteTextInRegister(e, n, offset, e.archive.text.Line(index));
  return 0;
}

int ToFullWidth(Engine& e) {
  const int32_t to = ValueOperand(e), to_offset = ValueOperand(e);
  const int32_t from = ValueOperand(e), from_offset = ValueOperand(e);
  // The source is converted whole before anything is written: the two may overlap.
  const std::string text = mbs::ToFullWidth(StringRegisterText(e, from, from_offset));
  WriteTextInRegister(e, to, to_offset, text);
  return 0;
}

// The host keeps no second, short form of a name: the short form of an existing file's path is
// the path itself. As the system's call does, nothing is written for a path that does not exist
// or does not fit the size given.
void ShortPath(Engine& e, std::string path, int32_t to, int32_t to_offset, int32_t size) {
  if (!e.archive.resolver.Find(path, PathKind::Any)) {
    if (!ReachesOrNote(e, path, "_get_short_path")) return;
    FileNote(e, "_get_short_path: no file " + SjisToUtf8(path));
    return;
  }
  if (size < 0 || path.size() + 1 > static_cast<size_t>(size)) return;
  WriteTextInRegister(e, to, to_offset, path);
}

int GetShortPath(Engine& e) {
  const int32_t from = ValueOperand(e), from_offset = ValueOperand(e);
  const int32_t to = ValueOperand(e), to_offset = ValueOperand(e);
  const int32_t size = ValueOperand(e);
  ShortPath(e, std::string(StringRegisterText(e, from, from_offset)), to, to_offset, size);
  return 0;
}

int GetShortPathSelf(Engine& e) {
  const int32_t n = ValueOperand(e), offset = ValueOperand(e);
  const int32_t size = ValueOperand(e);
  ShortPath(e, std::string(StringRegisterText(e, n, offset)), n, offset, size);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {227, 20, "_text_load", "S", TextLoad},
    {227, 21, "_text_free", "", TextFree},
    {227, 22, "_text_line_count", "R", TextLineCount},
    {227, 23, "_text_get_line", "VVV", TextGetLine},
    {227, 24, "_to_full_width", "VVVV", ToFullWidth},
    {227, 25, "_get_short_path", "VVVVV", GetShortPath},
    {227, 26, "_get_short_path_self", "VVV", GetShortPathSelf},
};

}  // namespace

std::span<const OpcodeInfo> TextLineOps() { return kOps; }

}  // namespace qelta
