// Every opcode of the script machine's families has a handler and a name of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/opcode_catalogue.h"

namespace qelta::test {
namespace {

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int op = first; op <= last; ++op) out.push_back(op);
  return out;
}

TEST(OpcodeCatalogue, StructuresStringsAndRegisterUtilitiesAreComplete) {
  std::vector<int> ops;
  for (auto r : {Range(541, 559), Range(560, 575), Range(1024, 1051), Range(1056, 1075),
                 Range(1088, 1178), Range(594, 597), Range(604, 624), Range(626, 628)}) {
    ops.insert(ops.end(), r.begin(), r.end());
  }
  ops.insert(ops.end(), {587, 588});
  for (int op : ops) {
    const OpcodeInfo* info = FindOpcode(static_cast<uint16_t>(op));
    ASSERT_NE(info, nullptr) << op;
    EXPECT_NE(info->handler, nullptr) << op;
  }
  for (int op = 224; op <= 231; ++op) {
    const DispatcherInfo* d = FindDispatcher(static_cast<uint16_t>(op));
    ASSERT_NE(d, nullptr) << op;
    EXPECT_NE(d->handler, nullptr) << op;
    EXPECT_NE(d->unknown_member_warning, nullptr) << op;
  }
}

// Plain opcodes that share a name could not be told apart by the assembler.
TEST(OpcodeCatalogue, PlainOpcodeNamesAreUnique) {
  std::map<std::string, int> seen;
  for (const OpcodeInfo& info : OpcodeCatalogue()) {
    if (info.member >= 0) continue;
    const auto [it, fresh] = seen.emplace(info.name, info.number);
    EXPECT_TRUE(fresh) << info.name << " names both " << it->second << " and " << info.number;
  }
}

}  // namespace
}  // namespace qelta::test
