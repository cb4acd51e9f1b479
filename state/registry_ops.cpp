// The registry opcodes 53-58 over the registry store. Every failure but that of _reg_exist
// stops the engine after the store's own message.
#include <cstring>

#include "engine/error.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "state/register_memory.h"
#include "state/registry_store.h"

namespace qelta {
namespace {

// Turns a store result into a handler result: nonzero gives 0, while 0 stops the engine and gives
// -1.
int StopUnless(Engine& e, int done) {
  if (done) return 0;
  StopEngine(e);
  return -1;
}

// Substitution comes before the store splits the path, so the root digit and the backslashes may
// themselves come from substituted text.
std::string PathOperand(Engine& e) { return SubstituteText(e, StringOperand(e)); }

// Operands are read in the order of the signature "RVS", so the path must be read before the
// register run is used.
int RegSetBinary(Engine& e) {
  SkipHeader(e);
  const int32_t first = RegisterOperand(e);
  const int32_t count = ValueOperand(e);
  const std::string path = PathOperand(e);
  return StopUnless(e, RegistryWriteBinary(e, path, RegisterRun(e, first, count, "_reg_set_binary")));
}

// The number written is the register index the operand names, not that register's value:
// compiled games pass the number that way.
int RegSetDword(Engine& e) {
  SkipHeader(e);
  const std::string path = PathOperand(e);
  const int32_t number = RegisterOperand(e);
  return StopUnless(e, RegistryWriteDword(e, path, static_cast<uint32_t>(number)));
}

int RegSetString(Engine& e) {
  SkipHeader(e);
  const std::string path = PathOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  return StopUnless(e, RegistryWriteString(e, path, text));
}

int RegGet(Engine& e) {
  SkipHeader(e);
  const int32_t first = RegisterOperand(e);
  const std::string path = PathOperand(e);
  // The value's type is not checked: its raw bytes go over the registers from the first one on.
  // With 12 bytes of data and room for 8, the first 8 are copied and the cut is noted; a shorter
  // value leaves the bytes behind it unchanged.
  const std::span<uint8_t> into = RegistersFrom(e, first);
  RegistryValue value;
  if (!RegistryRead(e, path, &value)) return StopUnless(e, 0);
  if (value.data.size() > into.size()) NoteCut(e, "_reg_get", value.data.size(), into.size());
  std::memcpy(into.data(), value.data.data(), std::min(value.data.size(), into.size()));
  return 0;
}

int RegExist(Engine& e) {
  SkipHeader(e);
  const int32_t result = RegisterOperand(e);
  const std::string path = PathOperand(e);
  // A malformed path or an unreadable store also gives 0 here, so the script cannot tell those
  // from a missing entry.
  Reg(e, result) = RegistryExists(e, path) ? 1 : 0;
  return 0;
}

int RegDelete(Engine& e) {
  SkipHeader(e);
  const std::string path = PathOperand(e);
  return StopUnless(e, RegistryDelete(e, path));
}

// The signature letters follow the order in which each handler reads its operands (R register, V
// value, S string), so the two must change together.
constexpr OpcodeInfo kOps[] = {
    {53, -1, "_reg_set_binary", "RVS", RegSetBinary}, {54, -1, "_reg_set_dword", "SR", RegSetDword},
    {55, -1, "_reg_set_string", "SS", RegSetString},  {56, -1, "_reg_get", "RS", RegGet},
    {57, -1, "_reg_exist", "RS", RegExist},           {58, -1, "_reg_delete", "S", RegDelete},
};

}  // namespace

std::span<const OpcodeInfo> RegistryOps() { return kOps; }

}  // namespace qelta
