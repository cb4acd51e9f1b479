/*
 * Checks the steps between a picture's name and its pixels in a window: choosing the reader,
 * settling the colour key, placing the picture and drawing it. A name selects a reader by its
 * extension, but the file's content decides between the two built-in ones. LoadPt1Into combines
 * key, placement and decoding, while LoadBitmapInto draws at the load rectangle's corner. That
 * LoadRect is the state carried from one load to the next, so the tests look at it after successes
 * and refusals alike.
 */
#include <gtest/gtest.h>

#include "image/load_dispatch.h"
#include "image_test_util.h"

namespace qelta::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit surface without row padding, filled with 0xEE.
struct Window {
  int width, height;
  Bytes bytes;
  Window(int w, int h) : width(w), height(h), bytes(size_t(w) * 3 * h, 0xEE) {}
  ImageTarget view() { return {bytes.data(), width, height, 24, ptrdiff_t(width) * 3}; }
  Bytes at(int x, int y) const {
    const size_t o = (size_t(y) * width + x) * 3;
    return {bytes[o], bytes[o + 1], bytes[o + 2]};
  }
  // Counts the pixels that differ from the filling. A picture pixel of exactly that colour would
  // be missed, so the pictures here use others.
  int Drawn() const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) != Bytes{0xEE, 0xEE, 0xEE};
    return n;
  }
};

// A 2x1 version-2 picture: (1,2,3) then (1,2,3) again ("1" = left).
Bytes TwoPixels(int32_t version, int32_t key, int32_t x, int32_t y) {
  return Pt1File(version, key, x, y, 2, 1, {1, 2, 3, 0x01});
}

TEST(LoadDispatch, NamesAndContentChooseTheReader) {
  // The extension is matched without regard to case and is what follows the last dot of the file
  // name proper: "old.pt1.bak" is not a PT1 file, and the dot in "dir.v2" belongs to the folder.
  struct Case {
    const char* name;
    PictureReader reader;
  } cases[] = {
      {"CG01.PT1", PictureReader::Pt1},     {"cg01.pt1", PictureReader::Pt1},
      {"back.Bmp", PictureReader::Bitmap},  {"noext", PictureReader::Plugin},
      {"pic.png", PictureReader::Plugin},   {"old.pt1.bak", PictureReader::Plugin},
      {"dir.v2\\face", PictureReader::Plugin}, {"\x89\xE6\x91\x9C.pt1", PictureReader::Pt1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReaderForName(c.name), c.reader) << c.name;
  // The content decides between the two built-in readers, whatever the extension said.
  Window w(4, 2);
  LoadRect rect;
  const Bytes bmp = BmpFile(24, 1, 1, {}, {{9, 8, 7}});
  EXPECT_EQ(ReaderForContent(bmp), PictureReader::Bitmap);
  EXPECT_EQ(ReaderForContent(TwoPixels(2, -1, 0, 0)), PictureReader::Pt1);
  ASSERT_TRUE(LoadPictureInto(bmp, w.view(), -1, -1, 7, rect).status.ok());
  EXPECT_EQ(w.at(0, 0), (Bytes{9, 8, 7}));
}

TEST(LoadDispatch, KeyArguments) {
  // The first argument comes from the caller and the second from the file: -2 switches the key
  // off, -1 takes the file's, which may itself be none, and other values replace it.
  EXPECT_EQ(ResolvePt1Key(-2, 0x123456), kNoKey);
  EXPECT_EQ(ResolvePt1Key(-1, 0x123456), 0x123456);
  EXPECT_EQ(ResolvePt1Key(-1, -1), kNoKey);
  EXPECT_EQ(ResolvePt1Key(0x00FF00, 0x123456), 0x00FF00);
  EXPECT_EQ(ResolveBitmapKey(-2), kNoKey);
  EXPECT_EQ(ResolveBitmapKey(0x0000FF), 0x0000FF);
  // Drawn: -2 on a file whose key matches every pixel draws them all; -1 uses the file's key.
  for (auto [argument, drawn] : {std::pair{-2, 2}, std::pair{-1, 0}, std::pair{0x000000, 2}}) {
    Window w(2, 1);
    LoadRect rect;
    // Both pixels are blue 1, green 2, red 3, which is the file's key 0x030201, so -1 skips both.
    // The argument 0 puts black in its place, and black matches neither.
    ASSERT_TRUE(LoadPt1Into(TwoPixels(2, 0x030201, 0, 0), w.view(), argument, 0, 7, rect).status.ok());
    EXPECT_EQ(w.Drawn(), drawn) << argument;
  }
}

TEST(LoadDispatch, PlacementModesMoveTheLoadRectangle) {
  Pt1Header h;
  h.x = 10;
  h.y = 0;
  h.width = 4;
  h.height = 3;
  LoadRect rect{5, 6, 0, 0};
  // Mode 1 adds the header's position to the rectangle and stores the sum there: 5 + 10 = 15, then
  // 15 + 10 = 25.
  Pt1Position p = PlacePt1(h, 1, rect);
  EXPECT_EQ(p.x, 15);
  p = PlacePt1(h, 1, rect);
  EXPECT_EQ(p.x, 25);  // 10 further each time
  EXPECT_EQ(rect.x, 25);
  EXPECT_EQ(rect.width, 4);
  EXPECT_EQ(rect.height, 3);
  p = PlacePt1(h, 0, rect);
  EXPECT_EQ(p.x, 25);
  p = PlacePt1(h, 7, rect);  // any other mode: as 0
  EXPECT_EQ(p.y, 6);
  // Mode -1 takes the header's position alone and stores it, so y goes from 6 back to 0.
  p = PlacePt1(h, -1, rect);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(rect.y, 0);
  rect.x = INT32_MAX;
  p = PlacePt1(h, 1, rect);  // the sum wraps as a 32-bit value
  // INT32_MAX + 10 wraps to INT32_MIN + 9.
  EXPECT_EQ(p.x, INT32_MIN + 9);
}

TEST(LoadDispatch, RefusedPt1FilesDrawNothingAndKeepTheRectangle) {
  struct Case {
    const char* what;
    Bytes file;
    int mode;
    ImageFault fault;
  } cases[] = {
      {"version 3", TwoPixels(3, -1, 0, 0), -1, ImageFault::Pt1Version},
      {"past the right edge", TwoPixels(2, -1, 3, 0), -1, ImageFault::Target},
      {"above the top", TwoPixels(2, -1, 0, -1), -1, ImageFault::Target},
      {"far away", TwoPixels(2, -1, 0, 0), 1, ImageFault::Target},
      {"damaged", Pt1File(2, -1, 0, 0, 2, 2, {1, 2, 3}), -1, ImageFault::Malformed},
  };
  for (const Case& c : cases) {
    Window w(4, 2);
    // The large x matters for the "far away" case, whose mode 1 starts from it: the picture's
    // right edge is then beyond the 32-bit range. The mode -1 cases ignore it.
    LoadRect rect{INT32_MAX - 1, 0, 7, 7};
    const LoadResult r = LoadPt1Into(c.file, w.view(), -1, c.mode, 7, rect);
    EXPECT_EQ(r.status.fault, c.fault) << c.what;
    EXPECT_TRUE(r.loaded) << c.what;  // the script goes on after the message
    EXPECT_EQ(w.Drawn(), 0) << c.what;
    EXPECT_EQ(rect.x, INT32_MAX - 1) << c.what;
    EXPECT_EQ(rect.width, 7) << c.what;
  }
  Window w(4, 2);
  LoadRect rect;
  // Two pixels from column 2 in the last row just fit. A PT1 picture that reaches over an edge is
  // refused, not cut as a bitmap is.
  const LoadResult ok = LoadPt1Into(TwoPixels(2, -1, 2, 1), w.view(), -1, -1, 7, rect);
  ASSERT_TRUE(ok.status.ok());
  EXPECT_EQ(w.at(3, 1), (Bytes{1, 2, 3}));
  EXPECT_EQ(std::tuple(rect.x, rect.y, rect.width, rect.height), std::tuple(2, 1, 2, 1));
  EXPECT_EQ(std::tuple(ok.x, ok.y, ok.width, ok.height), std::tuple(2, 1, 2, 1));
}

TEST(LoadDispatch, BitmapsAreCutAtTheEdgeButReportTheirSize) {
  const Bytes bmp = BmpFile(24, 3, 2, {}, {{1, 1, 1, 2, 2, 2, 3, 3, 3}, {4, 4, 4, 5, 5, 5, 6, 6, 6}});
  Window w(4, 2);
  LoadRect rect{2, 1, 0, 0};
  const LoadResult r = LoadBitmapInto(bmp, w.view(), -1, rect);
  ASSERT_TRUE(r.status.ok());
  EXPECT_TRUE(r.loaded);
  // The rectangle keeps the full 3x2 size, while the result below holds the 2x1 part that lies
  // inside the window.
  EXPECT_EQ(std::tuple(rect.width, rect.height), std::tuple(3, 2));
  EXPECT_EQ(std::tuple(r.x, r.y, r.width, r.height), std::tuple(2, 1, 2, 1));
  EXPECT_EQ(w.at(3, 1), (Bytes{2, 2, 2}));
  EXPECT_EQ(w.Drawn(), 2);
  // A bitmap the reader refuses stops the engine.
  const LoadResult refused = LoadBitmapInto(BmpFile(24, 3, 2, {}, {{}, {}}, 40, 1), w.view(), -1, rect);
  // The rows are empty, yet the fault is the compression, so that check comes before the one on
  // the row data.
  EXPECT_EQ(refused.status.fault, ImageFault::DibCompressed);
  EXPECT_FALSE(refused.loaded);
}

}  // namespace
}  // namespace qelta::test
