// The LZSS encoder: a binary search tree over the strings that start at every ring position
// finds the longest match (up to 18 bytes) for the string at the write position. Ties keep the
// node met first on the walk down; a full 18-byte match replaces the old node in the tree, so
// the newest of equal strings is found next time.
#include <cstring>
#include <memory>

#include "archive/lzss.h"

namespace qelta {
namespace {

constexpr int kN = static_cast<int>(kLzssRingSize);
constexpr int kF = static_cast<int>(kLzssMaxMatch);
constexpr int kThreshold = 2;
constexpr int kNil = kN;  // the empty-node marker; also the parent of every root

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct MatchTree {
  // Positions kN - kF + 1 ... kN + kF - 2 mirror the start of the ring so that an 18-byte
  // comparison never wraps.
  uint8_t text[kN + kF - 1];
  int16_t parent[kN + 1];
  int16_t left[kN + 1];
  int16_t right[kN + 257];  // right[kN + 1 + c] is the root of strings beginning with byte c
  int match_position = 0;
  int match_length = 0;

  MatchTree() {
    std::memcpy(text, LzssInitialRing().data(), kN);
    std::memcpy(text + kN, text, kF - 1);
    for (int i = 0; i <= kN; ++i) parent[i] = kNil;
    for (int i = kN + 1; i <= kN + 256; ++i) right[i] = kNil;
  }

  // Inserts the string at r and leaves its longest match in match_position / match_length.
  void Insert(int r) {
    const uint8_t* key = &text[r];
    int cmp = 1;
    int p = kN + 1 + key[0];
    right[r] = left[r] = kNil;
    match_length = 0;
    for (;;) {
      if (cmp >= 0) {
        if (right[p] == kNil) {
          right[p] = static_cast<int16_t>(r);
          parent[r] = static_cast<int16_t>(p);
          return;
        }
        p = right[p];
      } else {
        if (left[p] == kNil) {
          left[p] = static_cast<int16_t>(r);
          parent[r] = static_cast<int16_t>(p);
          return;
        }
        p = left[p];
      }
      int i = 1;
      for (; i < kF; ++i) {
        cmp = key[i] - text[p + i];
        if (cmp != 0) break;
      }
      if (i > match_length) {
        match_position = p;
        match_length = i;
        if (i >= kF) break;
      }
    }
    // A full match: r takes p's place and p leaves the tree.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = static_cast<int16_t>(r);
    parent[right[p]] = static_cast<int16_t>(r);
    if (right[parent[p]] == p) {
      right[parent[p]] = static_cast<int16_t>(r);
    } else {
      left[parent[p]] = static_cast<int16_t>(r);
    }
    parent[p] = kNil;
  }

  void Delete(int p) {
    if (parent[p] == kNil) return;  // not in the tree
    int q;
    if (right[p] == kNil) {
      q = left[p];
    } else if (left[p] == kNil) {
      q = right[p];
    } else {
      // Replace p by its in-order predecessor q.
      q = left[p];
      if (right[q] != kNil) {
        do q = right[q];
        while (right[q] != kNil);
        right[parent[q]] = left[q];
        parent[left[q]] = parent[q];
        left[q] = left[p];
        parent[left[p]] = static_cast<int16_t>(q);
      }
      right[q] = right[p];
      parent[right[p]] = static_cast<int16_t>(q);
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p) {
      right[parent[p]] = static_cast<int16_t>(q);
    } else {
      left[parent[p]] = static_cast<int16_t>(q);
    }
    parent[p] = kNil;
  }
};

// Collects items into groups of a flag byte and up to eight items and appends each complete
// group to the output, refusing to pass the capacity.
class GroupWriter {
 public:
  GroupWriter(uint8_t* out, uint8_t* end) : out_(out), end_(end) {}

  void Literal(uint8_t c) {
    group_[0] |= mask_;
    group_[used_++] = c;
    Next();
  }
  void Reference(int position, int length) {
    group_[used_++] = static_cast<uint8_t>(position);
    group_[used_++] = static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - (kThreshold + 1)));
    Next();
  }
  // Appends a partial last group; false when any group did not fit.
  bool Finish() {
    if (used_ > 1) Flush();
    return ok_;
  }
  bool ok() const { return ok_; }
  uint8_t* out() const { return out_; }

 private:
  void Next() {
    mask_ = static_cast<uint8_t>(mask_ << 1);
    if (mask_ == 0) Flush();
  }
  void Flush() {
    if (end_ - out_ < used_) {
      ok_ = false;
    } else {
      std::memcpy(out_, group_, used_);
      out_ += used_;
    }
    group_[0] = 0;
    used_ = 1;
    mask_ = 1;
  }

  uint8_t* out_;
  uint8_t* const end_;
  uint8_t group_[17] = {0};
  ptrdiff_t used_ = 1;
  uint8_t mask_ = 1;
  bool ok_ = true;
};

}  // namespace

size_t LzssEncode(std::span<const uint8_t> source, std::span<uint8_t> destination) {
  if (destination.size() < kLzssHeaderSize || source.size() > UINT32_MAX) return 0;
  auto tree = std::make_unique<MatchTree>();
  GroupWriter writer(destination.data() + kLzssHeaderSize, destination.data() + destination.size());
  MatchTree& t = *tree;

  size_t next = 0;  // next source byte to enter the ring
  int s = 0;
  int r = kN - kF;
  int len = 0;
  while (len < kF && next < source.size()) t.text[r + len++] = source[next++];

  if (len > 0) {
    for (int i = 1; i <= kF; ++i) t.Insert(r - i);
    t.Insert(r);
  }
  while (len > 0) {
    if (t.match_length > len) t.match_length = len;
    if (t.match_length <= kThreshold) {
      t.match_length = 1;
      writer.Literal(t.text[r]);
    } else {
      writer.Reference(t.match_position, t.match_length);
    }
    if (!writer.ok()) return 0;
    const int advance = t.match_length;
    int i = 0;
    for (; i < advance && next < source.size(); ++i) {
      t.Delete(s);
      const uint8_t c = source[next++];
      t.text[s] = c;
      if (s < kF - 1) t.text[s + kN] = c;
      s = (s + 1) & (kN - 1);
      r = (r + 1) & (kN - 1);
      t.Insert(r);
    }
    for (; i < advance; ++i) {
      t.Delete(s);
      s = (s + 1) & (kN - 1);
      r = (r + 1) & (kN - 1);
      if (--len > 0) t.Insert(r);
    }
  }
  if (!writer.Finish()) return 0;

  const size_t length = static_cast<size_t>(writer.out() - destination.data());
  WriteU32(destination.data(), static_cast<uint32_t>(length));
  WriteU32(destination.data() + 4, static_cast<uint32_t>(source.size()));
  return length;
}

}  // namespace qelta
