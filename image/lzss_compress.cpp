/*
 * Compresses bytes into the stream that LzssExpand reads. For each position the main loop follows
 * a chain of earlier positions with the same three-byte hash, newest first: `head` holds the
 * newest and `previous` links to older ones. It writes the longest match found or a single
 * literal, and GroupWriter packs these behind flag bytes.
 */
#include <algorithm>
#include <vector>

#include "image/lzss_stream.h"

namespace qelta {
namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kMaxDistance = kWindow - 1;
constexpr size_t kMinMatch = 3, kMaxMatch = 18;
constexpr int kHashBits = 15;
constexpr int kMaxCandidates = 48;
constexpr uint32_t kFirstWrite = 0xFEE;

uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  // Keeps the top 15 bits as the table index. Collisions only cost time, since candidates are
  // compared byte by byte.
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Collects up to eight items behind one flag byte.
class GroupWriter {
 public:
  explicit GroupWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Literal(uint8_t c) {
    Begin();
    // A set bit marks a literal, lowest bit first; Reference leaves its bit at 0.
    out_[flag_at_] |= static_cast<uint8_t>(1u << items_);
    out_.push_back(c);
    ++items_;
  }
  void Reference(uint32_t position, size_t length) {
    Begin();
    out_.push_back(static_cast<uint8_t>(position));
    // Position 0xFEE with length 5 is stored as the bytes EE, F2.
    out_.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - kMinMatch)));
    ++items_;
  }

 private:
  void Begin() {
    // Opens a group only when an item is about to be written, so empty input gives no output.
    if (items_ == 8 || !started_) {
      flag_at_ = out_.size();
      out_.push_back(0);
      items_ = 0;
      started_ = true;
    }
  }
  std::vector<uint8_t>& out_;
  size_t flag_at_ = 0;
  int items_ = 0;
  bool started_ = false;
};

}  // namespace

std::vector<uint8_t> LzssCompress(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  GroupWriter writer(out);
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> previous(kWindow, -1);
  const size_t n = data.size();
  auto insert = [&](size_t i) {
    // The last two positions lack three bytes to hash.
    if (i + kMinMatch > n) return;
    const uint32_t h = Hash3(data.data() + i);
    previous[i % kWindow] = head[h];
    head[h] = static_cast<int64_t>(i);
  };
  size_t at = 0;
  while (at < n) {
    size_t best_length = 0, best_from = 0;
    if (at + kMinMatch <= n) {
      const size_t limit = std::min(kMaxMatch, n - at);
      int64_t candidate = head[Hash3(data.data() + at)];
      for (int tries = 0; candidate >= 0 && tries < kMaxCandidates; ++tries) {
        const size_t from = static_cast<size_t>(candidate);
        if (at - from > kMaxDistance) break;
        size_t length = 0;
        while (length < limit && data[from + length] == data[at + length]) ++length;
        // Ties keep the nearer match.
        if (length > best_length) {
          best_length = length;
          best_from = from;
          if (length == limit) break;
        }
        const int64_t next = previous[from % kWindow];
        if (next >= candidate) break;  // the slot was reused by a newer position
        candidate = next;
      }
    }
    if (best_length >= kMinMatch) {
      // Converts to a ring position: input offset 18 becomes 0xFEE + 18, which wraps to 0.
      writer.Reference((kFirstWrite + static_cast<uint32_t>(best_from)) & 0xFFF, best_length);
      for (size_t k = 0; k < best_length; ++k) insert(at + k);
      at += best_length;
    } else {
      writer.Literal(data[at]);
      insert(at);
      ++at;
    }
  }
  return out;
}

}  // namespace qelta
