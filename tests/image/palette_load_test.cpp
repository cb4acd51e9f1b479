// The palette picture commands: _load_image8, _load_image4, _load_image8_ofs into 8-bit
// windows with every palette mode, and _load_image8_rgb into 24-bit windows.
#include <gtest/gtest.h>

#include "graphics/graphics_state.h"
#include "graphics/window_table.h"
#include "image/bmp_write.h"
#include "image/image_test_util.h"
#include "image/palette_fixtures.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

using Format = PaletteImageFormat;

// What a run left in window 1 and the palettes.
struct Seen {
  // Rows follow each other without padding. In a 24-bit window a pixel takes three bytes, so pixel
  // (x, y) starts at (y * width + x) * 3.
  std::vector<uint8_t> pixels;  // window 1, row by row, `width` bytes per pixel row
  int width = 0, height = 0, color = 0;
  std::array<uint32_t, 256> source{}, display{}, surface_colours{};
};

void Capture(Harness& h, Seen* seen) {
  h.at_end = [seen](Engine& e) {
    seen->source = e.graphics.palette.source;
    seen->display = e.graphics.palette.display;
    const Surface* s = SurfaceOf(e, 1);
    if (!s) return;
    seen->width = s->width;
    seen->height = s->height;
    seen->color = s->color;
    seen->surface_colours = s->colors;
    for (int y = 0; y < s->height; ++y)
      seen->pixels.insert(seen->pixels.end(), s->Row(y), s->Row(y) + s->width * s->BytesPerPixel());
  };
}

// Colour(i) as a script colour value (0x00BBGGRR).
uint32_t ColourValue(int i) {
  const uint32_t c = Colour(i);
  // Green stays in place while red and blue change ends: 0x123456 becomes 0x563412.
  return (c & 0x00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
}

// Mode 0 counts registers by palette slot, mode -4 by entry in the file. With offset 16, entry 1
// sits in slot 17, so it goes to R517 in the first case and to R501 in the other.
TEST(LoadImage8, EveryPaletteModeWritesWhereItSays) {
  // A 2 x 1 picture of indices 0 and 1 storing palette entries 0 and 1, loaded at offset 16
  // with R500 as first register.
  struct Case {
    int32_t mode;
    int32_t register_of_entry_1;  // -1: no register changes
    bool source_palette;
    // Separate from source_palette because mode -3 changes the source and display palettes without
    // touching the window's own colour table, while mode 7 changes all three.
    bool applied;  // the window's colour table follows
  };
  const Case cases[] = {
      {0, 517, false, false},   // slot 17 is register 500 + 17
      {-4, 501, false, false},  // entry 1 lands in register 500 + 1
      {-2, -1, false, false},
      {-3, -1, true, false},    // brightness only: the surfaces keep their colours
      {7, -1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Harness h;
    PaletteImage p = PalettePicture(Format::Ps1, 2, 1, [](int x, int) { return uint8_t(x); });
    // Just entries 0 and 1 count as stored, and entry 1 is the one followed through registers,
    // palettes and colour table below.
    p.stored.fill(false);
    p.stored[0] = p.stored[1] = true;
    WriteFile(h.dir / "P.PS1", Encode(p));
    Seen seen;
    Capture(h, &seen);
    h.Run(Asm(R"(
        create_window 1, 0, 0, 0, 8, 4, 0, 0
        _let R501, 0x7F000000
        _let R517, 0x7F000000
        _load_image8_ofs 1, -2, 0, 0, 0, )" + std::to_string(c.mode) + R"(, R500, 16, "P.PS1"
        _end
    )"));
    ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
    // The offset is added to the pixel indices in every mode, including those that leave the
    // palettes alone: 0 becomes 16 and 1 becomes 17.
    EXPECT_EQ(seen.pixels[0], 16);
    EXPECT_EQ(seen.pixels[1], 17);
    // Both candidate registers are checked in every case, so a colour written to the wrong one
    // shows up too. The 0x7F put in the top byte by _let has to survive, which means a load
    // replaces just the low 24 bits.
    for (int r : {501, 517})
      EXPECT_EQ(uint32_t(h.reg(r)), r == c.register_of_entry_1 ? 0x7F000000u | ColourValue(1) : 0x7F000000u) << r;
    EXPECT_EQ(seen.source[17], c.source_palette ? Colour(1) : 0u);
    EXPECT_EQ(seen.display[17], c.source_palette ? Colour(1) : 0u);
    EXPECT_EQ(seen.surface_colours[17], c.applied ? Colour(1) : 0u);
  }
}

// With offset 0 the palette slot and the file entry are the same number, so both ways of counting
// put entry i in R500 + i. The first and last entries, R500 and R755, are compared.
TEST(LoadImage8, WithoutAnOffsetModes0AndMinus4AreTheSame) {
  for (int mode : {0, -4}) {
    Harness h;
    WriteFile(h.dir / "P.PS1", Encode(PalettePicture(Format::Ps1, 2, 1, [](int x, int) { return uint8_t(x); })));
    h.Run(Asm(R"(
        create_window 1, 0, 0, 0, 8, 4, 0, 0
        _load_image8 1, -2, 0, 0, 0, )" + std::to_string(mode) + R"(, R500, "P.PS1"
        _end
    )"));
    EXPECT_EQ(uint32_t(h.reg(500)), ColourValue(0)) << mode;
    EXPECT_EQ(uint32_t(h.reg(755)), ColourValue(255)) << mode;
  }
}

// The whole register range of a palette has to fit before anything is drawn. From R73900, 256
// colours would end at 74155, past the last register 74095. Sixteen colours from R74080 end
// exactly at 74095, and a palette offset of 1 pushes them one too far. The mode -4 case starts at
// 10 - 16 = -6 and faults, although slot 16 itself would land in R10.
TEST(LoadImage8, PaletteRegistersOutsideTheRegistersAreAScriptFault) {
  struct Case {
    const char* load;
    bool fault;
  };
  // 74096 registers: a 256-colour palette from 73900 on does not fit, 16 colours do.
  const Case cases[] = {
      {R"(_load_image8 1, -2, 0, 0, 0, 0, R73900, "P.PS1")", true},
      {R"(_load_image8_ofs 1, -2, 0, 0, 0, -4, R10, 16, "P.PS1")", true},  // from register -6
      {R"(_load_image4 1, -2, 0, 0, 0, 0, R74080, 0, "Q.I16")", false},
      {R"(_load_image4 1, -2, 0, 0, 0, 0, R74080, 1, "Q.I16")", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    Harness h;
    WriteFile(h.dir / "P.PS1", Encode(PalettePicture(Format::Ps1, 2, 1, [](int x, int) { return uint8_t(x); })));
    WriteFile(h.dir / "Q.I16", Encode(PalettePicture(Format::Image16, 8, 1, [](int x, int) { return uint8_t(x); })));
    Seen seen;
    Capture(h, &seen);
    // R1 is set after the load, so it stays 0 when the fault ends the script and becomes 1 when
    // the script carries on.
    h.Run(Asm(std::string("create_window 1, 0, 0, 0, 8, 4, 0, 0\n") + c.load + "\n_let R1, 1\n_end\n"));
    EXPECT_EQ(h.reg(1), c.fault ? 0 : 1);
    if (c.fault) {
      // A fatal assertion, because the next check indexes the first box.
      ASSERT_EQ(h.boxes().size(), 1u);
      EXPECT_NE(h.boxes()[0].find("palette registers"), std::string::npos) << h.boxes()[0];
      // Pixel 1 is the telling one: the picture has index 1 there, while index 0 at pixel 0 would
      // look the same as an untouched window.
      EXPECT_EQ(seen.pixels[1], 0);  // nothing was drawn
    } else {
      EXPECT_TRUE(h.boxes().empty());
      // The last of the sixteen colours, in the last register there is.
      EXPECT_EQ(uint32_t(h.reg(74095)), 15u * 0x111111u);
    }
  }
}

// A bitmap under a .PS1 name is recognised by its content. Its indices are copied to the window's
// top left corner as they are, although the script asks for position (4, 2) and offset 16.
TEST(LoadImage8, ABitmapFileIsReadAsItIsWithItsColourTable) {
  Harness h;
  // 3 x 2, colour table entries 0x00000000, 0x05112233, 0x00445566 stored as they are.
  WriteFile(h.dir / "B.PS1", BmpFile(8, 3, 2, {0, 0x05112233, 0x445566}, {{0, 1, 2}, {2, 1, 0}}));
  Seen seen;
  Capture(h, &seen);
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 8, 4, 0, 0
      _load_image8_ofs 1, -2, 5, 4, 2, 0, R500, 16, "B.PS1"
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  // The top byte 0x05 comes through as well, and red and blue are not exchanged as they are for a
  // PS1 palette.
  EXPECT_EQ(uint32_t(h.reg(501)), 0x05112233u);  // slot 1, unchanged: offset and placement do not apply
  EXPECT_EQ(std::vector<uint8_t>(seen.pixels.begin(), seen.pixels.begin() + 3), (std::vector<uint8_t>{0, 1, 2}));
  // The second picture row starts 8 bytes in, the width of the window rather than of the picture.
  EXPECT_EQ(std::vector<uint8_t>(seen.pixels.begin() + 8, seen.pixels.begin() + 11), (std::vector<uint8_t>{2, 1, 0}));
}

TEST(LoadImage8, APictureHangingOverTheEdgeIsClipped) {
  Harness h;
  // Values run from 1 to 36 and are never 0, so a 0 in the window means that nothing was drawn
  // there.
  PaletteImage p = PalettePicture(Format::Ps1, 6, 4, [](int x, int y) { return uint8_t(1 + x + 10 * y); });
  // The script passes -1 and the position (0, 0), so the place comes from the file's header. At
  // (5, 2) in an 8 x 4 window, 3 of the 6 columns and 2 of the 4 rows remain visible.
  p.header.x = 5;
  p.header.y = 2;
  WriteFile(h.dir / "P.PS1", Encode(p));
  Seen seen;
  Capture(h, &seen);
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 8, 4, 0, 0
      _load_image8 1, -2, -1, 0, 0, -2, R500, "P.PS1"
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 5 && y >= 2;
      // Window pixel (7, 3) is picture pixel (2, 1), which holds 1 + 2 + 10 = 13.
      EXPECT_EQ(seen.pixels[size_t(y) * 8 + x], inside ? 1 + (x - 5) + 10 * (y - 2) : 0) << x << "," << y;
    }
}

TEST(LoadImage4, SixteenColoursAtAnOffsetWithTheFilesTransparency) {
  Harness h;
  PaletteImage p = PalettePicture(Format::Image16, 8, 2, [](int x, int y) { return uint8_t((x + y) % 4); });
  // The script passes -1 as the transparent index, which selects this one from the file.
  p.header.transparent = 3;
  p.header.x = 8;  // in the file: 1 unit of 8 pixels
  WriteFile(h.dir / "P.I16", Encode(p));
  Seen seen;
  Capture(h, &seen);
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 24, 2, 0, 0
      _load_image4 1, -1, 1, 2, 0, -3, R500, 32, "P.I16"
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 2; ++y) {
      const int px = x - 10;  // given 2 plus the file's 8
      const int index = (px + y) % 4;
      // At x = 13, px is 3: row 0 has index 3 and stays 0, row 1 has index 0 and becomes 32. Left
      // of the picture px is negative and index may be too, but drawn is false there and index
      // goes unused.
      const bool drawn = px >= 0 && px < 8 && index != 3;
      EXPECT_EQ(seen.pixels[size_t(y) * 24 + x], drawn ? 32 + index : 0) << x << "," << y;
    }
  // Mode -3 stores the colours in the source palette at the same offset as the pixels, so entry 1
  // is in slot 33.
  EXPECT_EQ(seen.source[33], 0x111111u);
}

TEST(LoadImage8, DamagedOrMisplacedPicturesAreReportedAndTheScriptGoesOn) {
  std::vector<uint8_t> cut = Encode(PalettePicture(Format::Ps1, 64, 16, [](int x, int y) { return Noise(x, y, 256); }));
  // The header and palette stay whole and half of the pixel data is cut off, so the damage is met
  // while the pixels are decoded.
  cut.resize(kPs1PixelsAt + (cut.size() - kPs1PixelsAt) / 2);
  struct Case {
    const char* script;
    const char* message;
  };
  // The same damaged file is used throughout, and exactly one box is expected. A missing window or
  // a wrong depth must therefore be reported instead of the damage, not in addition to it.
  const Case cases[] = {
      {R"(_load_image8 1, -2, 0, 0, 0, -2, R500, "CUT.PS1")", "CUT.PS1 の画像が壊れています("},
      {R"(_load_image8 2, -2, 0, 0, 0, -2, R500, "CUT.PS1")", "CUT.PS1 を読み込めません(window 2 does not exist)"},
      {R"(_load_image8 3, -2, 0, 0, 0, -2, R500, "CUT.PS1")", "window 3 is 24-bit, the picture needs 8 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Harness h;
    WriteFile(h.dir / "CUT.PS1", cut);
    h.Run(Asm(std::string("create_window 1, 0, 0, 0, 64, 16, 0, 0\ncreate_window 3, 0, 0, 0, 8, 8, 0, 0\n"
                          "_set_window_color 3, 24\n") +
              c.script + "\n_let R1, 1\n_end\n"));
    // Unlike the register fault above, these errors let the script run on to the _let.
    EXPECT_EQ(h.reg(1), 1);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
  }
}

// A file that cannot be opened ends the script before R1 is set, whereas a damaged one does not.
// The command used here is _load_image4.
TEST(LoadImage8, AMissingFileStopsTheEngineOnCancel) {
  Harness h;
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 8, 4, 0, 0
      _load_image4 1, -2, 0, 0, 0, -2, R500, 0, "NONE.I16"
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("NONE.I16 が open できません"), std::string::npos) << h.boxes()[0];
}

// _load_image8_rgb: 24-bit windows through the palette kept between loads.
TEST(LoadImage8Rgb, DrawsThroughThePrivatePaletteKeptBetweenLoads) {
  Harness h;
  PaletteImage first = PalettePicture(Format::Ps1, 4, 2, [](int x, int y) { return uint8_t(x + 4 * y); });
  // Index 5 is picture pixel (1, 1), since 5 = 1 + 4 * 1.
  first.header.transparent = 5;
  first.header.x = 1;
  PaletteImage second = PalettePicture(Format::Ps1, 2, 1, [](int x, int) { return uint8_t(7 - x); });
  second.stored.fill(false);  // stores no colours: index 6 and 7 keep the first file's
  // Entry 7 is the one colour this file brings. Its two pixels, indices 7 and 6, thus show a
  // replaced colour beside one kept from the first load.
  second.stored[7] = true;
  second.image.palette[7] = 0x123456;
  WriteFile(h.dir / "A.PS1", Encode(first));
  WriteFile(h.dir / "B.PS1", Encode(second));
  Seen seen;
  Capture(h, &seen);
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 8, 4, 0, 0
      _set_window_color 1, 24
      _load_image8_rgb 1, -1, 1, 2, 1, "A.PS1", R10, R11, R12, R13
      _load_image8_rgb 1, -2, 0, 0, 3, "B.PS1"
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(10), 3);  // 2 plus the file's 1
  EXPECT_EQ(h.reg(11), 1);
  EXPECT_EQ(h.reg(12), 4);
  EXPECT_EQ(h.reg(13), 2);
  // Window bytes are blue, green, red, so the result is 0x00RRGGBB and compares with Colour
  // directly, without the exchange in ColourValue.
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &seen.pixels[(size_t(y) * 8 + x) * 3];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  };
  EXPECT_EQ(pixel(3, 1), Colour(0));
  // Picture pixel (3, 1) has index 7. It keeps the first file's colour although the second load
  // replaced entry 7, because a 24-bit window stores colours and not indices.
  EXPECT_EQ(pixel(6, 2), Colour(7));
  EXPECT_EQ(pixel(4, 2), 0u);  // index 5 is the first file's transparent index
  EXPECT_EQ(pixel(0, 3), 0x123456u);
  EXPECT_EQ(pixel(1, 3), Colour(6));
}

TEST(LoadImage8Rgb, AShownWindowPresentsThePicture) {
  Harness h;
  WriteFile(h.dir / "A.PS1", Encode(PalettePicture(Format::Ps1, 2, 2, [](int x, int y) { return uint8_t(40 + x + y); })));
  h.Run(Asm(R"(
      _set_window_color 0, 24
      _load_image8_rgb 0, -2, 0, 10, 20, "A.PS1"
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  const auto& shown = h.backend.presented();
  // The picture is at (10, 20), so (11, 21) is its pixel (1, 1), with index 40 + 1 + 1 = 42.
  EXPECT_EQ(shown.pixels[size_t(21) * shown.width + 11], Colour(42));
}

TEST(LoadImage8Rgb, RefusesBitmapsAndEightBitWindows) {
  struct Case {
    int window;
    const char* file;
    const char* message;
  };
  // Window 1 has the right depth but gets a bitmap, and window 2 gets a proper picture but has the
  // wrong depth, so each case has a single reason to be refused.
  for (const Case c : {Case{1, "B.PS1", "B.PS1 を読み込めません(a bitmap is not a PS1 picture"},
                       {2, "A.PS1", "window 2 is 8-bit, the picture needs 24 bits"}}) {
    Harness h;
    WriteFile(h.dir / "B.PS1", EncodeBmp(PalettePicture(Format::Ps1, 2, 2, [](int, int) { return uint8_t(1); }).image));
    WriteFile(h.dir / "A.PS1", Encode(PalettePicture(Format::Ps1, 2, 2, [](int, int) { return uint8_t(1); })));
    h.Run(Asm(std::string(R"(
        create_window 1, 0, 0, 0, 8, 4, 0, 0
        _set_window_color 1, 24
        create_window 2, 0, 0, 0, 8, 4, 0, 0
        _load_image8_rgb )") + std::to_string(c.window) + ", -2, 0, 0, 0, \"" + c.file + R"("
        _let R1, 1
        _end
    )"));
    // Both refusals are reported and the script continues.
    EXPECT_EQ(h.reg(1), 1);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
  }
}

}  // namespace
}  // namespace qelta::test
