// The state of the script machine: registers, the running image and its cursor, the opcode
// table and the stacks of calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/call_state.h"
#include "script/decoded_table.h"
#include "script/opcode_catalogue.h"

namespace qelta {

// The unpacked contents of one SO4 file. Control structures write records into it while it runs.
struct ScriptImage {
  std::string name;  // Shift-JIS, as the script named it
  // Once the image runs, bytes change only through WriteImageByte (script/decoded_instructions.h),
  // which keeps `decoded` in step.
  std::vector<uint8_t> bytes;

  // Structure walks already made over this image, filled on first use (structure_walk.cpp). A
  // walk depends only on the instruction headers, which nothing rewrites while the image is
  // loaded (records lie inside their instructions' operands); code that replaces the bytes
  // must clear this.
  struct WalkMemo {
    uint32_t from;
    uint32_t found;
    uint32_t kind;  // UINT32_MAX: empty
  };
  std::vector<WalkMemo> walks;

  DecodedTable decoded;  // filled by the run slice
};

// The running image, with its bytes' address and size kept at hand for the run slice and the
// operand fetches. An image's size never changes while it is loaded.
class RunningImage {
 public:
  RunningImage& operator=(std::shared_ptr<ScriptImage> image) {
    image_ = std::move(image);
    data_ = image_ ? image_->bytes.data() : nullptr;
    size_ = image_ ? static_cast<uint32_t>(image_->bytes.size()) : 0;
    return *this;
  }
  void reset() { *this = nullptr; }
  ScriptImage* operator->() const { return image_.get(); }
  ScriptImage* get() const { return image_.get(); }
  explicit operator bool() const { return image_ != nullptr; }
  const std::shared_ptr<ScriptImage>& shared() const { return image_; }
  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  std::shared_ptr<ScriptImage> image_;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

constexpr int kStringRegisterCount = 1024;
constexpr int kStringRegisterBytes = 256;
constexpr int kFirstStringRegister = 7000;
constexpr int kSystemRegisterFirst = 1000;
constexpr int kLibraryCount = 8;      // ops 224-231
constexpr int kLibraryMembers = 128;  // member numbers from 128 on are unknown in every library
constexpr int kWordLibraryCount = 2;  // ops 208-209

struct ScriptState {
  // Registers: 2000 + configuration lines 4 and 5 entries.
  std::vector<int32_t> registers;
  std::array<int32_t, kStringRegisterCount> string_index{};

  // The running image (the top of the gosub text stack) and `ScriptCursor` as an offset in it.
  RunningImage image;
  uint32_t cursor = 0;
  uint32_t instruction_start = 0;  // offset of the instruction being executed
  // The first byte behind the library instruction being executed (instruction start + length).
  uint32_t instruction_end_mark = 0;

  std::array<Handler, 4096> opcodes{};
  // The fast paths: hot instructions run from their decoded forms (script/decoded_instructions.h)
  // and the commonest expressions without the stacks (script/short_expression.h). Off, every
  // instruction goes through its handler and every expression through the stack evaluator;
  // the two ways behave the same.
  bool fast_paths = true;
  // The members of the libraries 224-231; null: an unknown member.
  std::array<std::array<Handler, kLibraryMembers>, kLibraryCount> library_members{};
  // The members of ops 208 and 209, which select them by a 32-bit word, by member number.
  std::array<std::vector<Handler>, kWordLibraryCount> word_members;

  // The random generator's state.
  uint32_t random_state = 1;

  CallState calls;
};

}  // namespace qelta
