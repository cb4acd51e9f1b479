// Register files: runs of registers written to a file and read back (ops 46 and 47, members 0
// and 31 of the file/time library, which also pick values out of saved games).
#include "archive/file_access.h"
#include "engine/error.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "state/register_memory.h"

namespace qelta {
namespace {

// A failed read stops the engine after the file layer's own messages.
int StopAfterFailedRead(Engine& e, int read) {
  if (read) return 0;
  StopEngine(e);
  return -1;
}

int SaveReg(Engine& e) {
  SkipHeader(e);
  const int32_t first = RegisterOperand(e);
  const int32_t count = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  const bool with_result = OperandsRemain(e);
  const int32_t result = with_result ? RegisterOperand(e) : 0;
  const int saved = SaveWholeFile(e, name, RegisterRun(e, first, count, "_save_reg"), !with_result, FileRole::Save);
  if (with_result) {
    Reg(e, result) = saved ? 0 : 1;
    return 0;
  }
  if (saved) return 0;
  StopEngine(e);
  return -1;
}

int LoadReg(Engine& e) {
  SkipHeader(e);
  const int32_t first = RegisterOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  return StopAfterFailedRead(e, ReadFilePart(e, name, RegistersFrom(e, first), 0, 0));
}

// Members 0 and 31: RegisterOperand first, ValueOperand skip, ValueOperand limit, file.
template <int (*Read)(Engine&, std::string_view, std::span<uint8_t>, uint32_t, uint32_t, size_t*)>
int LoadRegWindow(Engine& e) {
  const int32_t first = RegisterOperand(e);
  const auto skip = static_cast<uint32_t>(ValueOperand(e));
  const auto limit = static_cast<uint32_t>(ValueOperand(e));
  const std::string name = SubstituteText(e, StringOperand(e));
  return StopAfterFailedRead(e, Read(e, name, RegistersFrom(e, first), skip, limit, nullptr));
}

constexpr OpcodeInfo kOps[] = {
    {46, -1, "_save_reg", "RVS[R]", SaveReg},
    {47, -1, "_load_reg", "RS", LoadReg},
    {227, 0, "_load_reg_part", "RVVS", LoadRegWindow<ReadFilePart>},
    {227, 31, "_load_reg_lzss", "RVVS", LoadRegWindow<ReadPackedFile>},
};

}  // namespace

std::span<const OpcodeInfo> RegisterFileOps() { return kOps; }

}  // namespace qelta
