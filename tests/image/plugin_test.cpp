// Image plug-ins: the built-in PNG and JPEG readers and shared objects loaded through the
// plug-in interface, asked by loadgrph for names the engine does not read itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/game_fixture.h"
#include "image/image_state.h"
#include "image/image_test_util.h"
#include "image/jpeg_file.h"
#include "image/load_test_util.h"
#include "image/png_file.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// A failed encoding is recorded without ending the test, and whatever was written is returned.
std::vector<uint8_t> Png(const DecodedImage& image) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodePng(image, {}, bytes));
  return bytes;
}

// A picture of the test plug-in's own format: mode letter, size, red, green, blue per pixel.
std::vector<uint8_t> Qtp(char mode, int width, int height) {
  ByteWriter w;
  w.u8('Q').u8('T').u8('P').u8(uint8_t(mode)).u16(uint16_t(width)).u16(uint16_t(height));
  // The fixed part is 8 bytes long, so this field occupies bytes 8 to 11.
  if (mode == 'Z') w.u32(0);  // the file's length, filled in below
  // Blue is left at 0 because the test plug-in puts its own number there. Red and green count up
  // with the pixel, so a misplaced pixel can be told from its colour.
  for (int i = 0; i < width * height; ++i) w.u8(uint8_t(100 + i)).u8(uint8_t(50 + i)).u8(0);
  // Has to come after the pixels, when the size is final. The length is stored low byte first: a 1
  // x 1 picture has 8 + 4 + 3 = 15 bytes, giving 15, 0, 0, 0.
  if (mode == 'Z')
    for (int i = 0; i < 4; ++i) w.v[8 + i] = uint8_t(w.v.size() >> (8 * i));
  return w.v;
}

// Puts a built plug-in into the game directory under a name of the test's choosing. Call it before
// h.Run so that _scan_plugins finds it, and once per name, since copy_file throws if the target
// exists.
void AddPlugin(Harness& h, const char* built, const std::string& name) {
  std::filesystem::copy_file(built, h.dir / name);
}

// Window 1 is 24-bit, 16 x 8; the pixels of a rectangle of it come back in registers 3000 on.
constexpr const char* kWindow = R"(
      create_window 1, 0, 0, 0, 16, 8, 0, 0
      _set_window_color 1, 24
)";

// Picks the log lines that start with the note tag, in the order they were logged.
std::vector<std::string> Notes(const Harness& h) {
  std::vector<std::string> out;
  for (const auto& l : h.log.lines)
    if (l.rfind("note\t", 0) == 0) out.push_back(l);
  return out;
}

// There is no _scan_plugins here, so even the built-in PNG reader is not asked. The load fails and
// ends the script before R1 is set.
TEST(ImagePlugins, NoPlugInIsAskedBeforeTheScriptScans) {
  Harness h;
  WriteFile(h.dir / "PIC.PNG", Png(Gradient(2, 2)));
  AddPlugin(h, QELTA_TEST_PLUGIN_1, "TEST.SPI");
  h.Run(Asm(std::string(kWindow) + R"(
      loadgrph 1, -1, 0, 0, 0, "PIC.PNG"
      _let R1, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("PIC.PNG をロードすることは出来ません(命令:loadgrph)"), std::string::npos)
      << h.boxes()[0];
}

TEST(ImagePlugins, PngPicturesThroughTheBuiltInPlugIn) {
  DecodedImage indexed;
  indexed.width = 3;
  indexed.height = 2;
  indexed.bits = 8;
  indexed.stride = 3;
  // Two rows of three indices; the second row mirrors the first.
  indexed.pixels = {0, 1, 2, 2, 1, 0};
  indexed.palette_size = 3;
  indexed.palette[0] = 0x0A1400;  // red 0x0A, green 0x14, blue 0
  indexed.palette[1] = 0x112233;
  indexed.palette[2] = 0xFFFFFF;
  struct Case {
    const char* name;
    DecodedImage image;
    // -1 means no key. The 24-bit case gives the key in the same byte order as the window pixel it
    // removes, 0xC80001. The palette case gives it with red and blue exchanged, so 0x332211
    // removes 0x112233.
    int32_t key;
    std::vector<uint32_t> row0;  // window pixels (blue in the low byte) from (2, 1)
  };
  const Case cases[] = {
      {"24-bit", Gradient(3, 2), -1, {0xC80000, 0xC80001, 0xC80002}},
      {"24-bit keyed", Gradient(3, 2), 0xC80001, {0xC80000, 0, 0xC80002}},
      {"palette", indexed, -1, {0x0A1400, 0x112233, 0xFFFFFF}},
      {"palette keyed", indexed, 0x332211, {0x0A1400, 0, 0xFFFFFF}},  // the key as a script colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    // The script asks for pic.png in small letters, so the file has to be found without regard to
    // case.
    WriteFile(h.dir / "PIC.PNG", Png(c.image));
    h.Run(Asm(std::string(kWindow) + R"(
        _scan_plugins
        loadgrph 1, )" + std::to_string(c.key) + R"(, 0, 2, 1, "pic.png", R10, R11, R12, R13
        _window_to_registers 1, 2, 1, 3, 2, R3000
        _end
    )"));
    ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
    EXPECT_EQ(h.reg(10), 2);
    EXPECT_EQ(h.reg(12), 3);
    EXPECT_EQ(h.reg(13), 2);
    // The rectangle read back starts at (2, 1), where the picture was drawn, so x counts from the
    // picture's left edge. A keyed pixel reads 0 because the window shows through.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelFromRegisters(h, 3, x, 0), c.row0[x]) << x;
  }
}

TEST(ImagePlugins, JpegPicturesThroughTheBuiltInPlugIn) {
  DecodedImage flat = Gradient(16, 16);
  // One flat colour, in blue, green, red order. JPEG is lossy, and without edges the decoded
  // values stay close enough for the tolerance of 3 below.
  for (size_t i = 0; i < flat.pixels.size(); i += 3) flat.pixels[i] = 40, flat.pixels[i + 1] = 90, flat.pixels[i + 2] = 160;
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(EncodeJpeg(flat, 100, jpeg));
  Harness h;
  WriteFile(h.dir / "PHOTO.JPG", jpeg);
  h.Run(Asm(std::string(kWindow) + R"(
      _scan_plugins
      loadgrph 1, -1, 0, 0, 0, "PHOTO.JPG", R10, R11, R12, R13
      _window_to_registers 1, 5, 5, 1, 1, R3000
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(12), 16);
  // The height reported is the picture's own 16, although the window has 8 rows.
  EXPECT_EQ(h.reg(13), 16);
  const uint32_t p = PixelFromRegisters(h, 1, 0, 0);
  EXPECT_NEAR(int(p & 0xFF), 40, 3);
  EXPECT_NEAR(int(p >> 8 & 0xFF), 90, 3);
  EXPECT_NEAR(int(p >> 16), 160, 3);
}

TEST(ImagePlugins, ASharedObjectDecodesThroughTheInterface) {
  Harness h;
  AddPlugin(h, QELTA_TEST_PLUGIN_1, "TEST.SPI");
  WriteFile(h.dir / "PIC.QTP", Qtp('1', 2, 2));
  // With mode Z the file is 15 bytes long and carries that length, which lets the plug-in compare
  // it with what it is told.
  WriteFile(h.dir / "TINY.QTP", Qtp('Z', 1, 1));  // shorter than the header the plug-in sees
  h.Run(Asm(std::string(kWindow) + R"(
      _scan_plugins
      loadgrph 1, -1, 0, 4, 4, "PIC.QTP", R10, R11, R12, R13
      loadgrph 1, -1, 0, 0, 0, "TINY.QTP"
      _window_to_registers 1, 4, 4, 2, 2, R3000
      _window_to_registers 1, 0, 0, 1, 1, R3100
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(12), 2);
  // Red and green from the file; blue says which plug-in drew it.
  EXPECT_EQ(PixelFromRegisters(h, 2, 0, 0), 0x643201u);
  // Pixel (1, 1) is number 3: red 103 is 0x67, green 53 is 0x35, and blue 1 is the plug-in's mark.
  EXPECT_EQ(PixelFromRegisters(h, 2, 1, 1), 0x673501u);
  EXPECT_EQ(PixelFromRegisters(h, 1, 0, 0, 3100), 0x643201u);
}

// In plain byte order B.SPI would come before a.spi, and it is also copied first. A blue value of
// 1 therefore shows that names are ordered without regard to case.
TEST(ImagePlugins, TheFirstByNameWithoutRegardToCaseDecodes) {
  Harness h;
  AddPlugin(h, QELTA_TEST_PLUGIN_2, "B.SPI");
  AddPlugin(h, QELTA_TEST_PLUGIN_1, "a.spi");
  WriteFile(h.dir / "PIC.QTP", Qtp('1', 1, 1));
  h.Run(Asm(std::string(kWindow) + R"(
      _scan_plugins
      loadgrph 1, -1, 0, 0, 0, "PIC.QTP"
      _window_to_registers 1, 0, 0, 1, 1, R3000
      _end
  )"));
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(3000) & 0xFF, 1);
}

// Mode F makes the plug-in report failure; mode S makes it return a bitmap with too few pixel
// bytes, which the engine has to notice itself. Either way the script ends at the load, so R1
// stays 0.
TEST(ImagePlugins, AFailingPlugInOrBrokenBlocksFailTheLoad) {
  struct Case {
    char mode;
    const char* message;
  };
  for (const Case c : {Case{'F', "PIC.QTP の画像が壊れています(the plug-in TEST.SPI could not decode it)"},
                       {'S', "PIC.QTP の画像が壊れています(TEST.SPI: bitmap pixel rows end early"}}) {
    SCOPED_TRACE(c.mode);
    Harness h;
    AddPlugin(h, QELTA_TEST_PLUGIN_1, "TEST.SPI");
    WriteFile(h.dir / "PIC.QTP", Qtp(c.mode, 3, 3));
    h.Run(Asm(std::string(kWindow) + R"(
        _scan_plugins
        loadgrph 1, -1, 0, 0, 0, "PIC.QTP"
        _let R1, 1
        _end
    )"));
    EXPECT_EQ(h.reg(1), 0);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
  }
}

TEST(ImagePlugins, ScanningTwiceLoadsEachPlugInOnceAndSkipsWhatIsNoPlugIn) {
  Harness h;
  AddPlugin(h, QELTA_TEST_PLUGIN_1, "TEST.SPI");
  AddPlugin(h, QELTA_TEST_PLUGIN_3, "LACKING.SPI");
  // The length is given because the text contains a zero byte, at which the string would otherwise
  // end after three characters.
  WriteFile(h.dir / "OLD.SPI", std::string("MZ\x90\x00 a Windows library", 22));
  WriteFile(h.dir / "TEXT.spi", std::string("not a library"));
  // A directory with a matching name is passed over silently: it appears neither among the loaded
  // plug-ins nor in the three notes.
  std::filesystem::create_directory(h.dir / "FOLDER.SPI");
  std::vector<std::string> loaded;
  // The names are copied during the run's end hook, while the engine and its plug-in slots are
  // still there.
  h.at_end = [&](Engine& e) {
    for (const auto& p : e.image.plugins.slots) loaded.push_back(p->name());
  };
  h.Run(Asm(R"(
      _scan_plugins
      _scan_plugins
      _end
  )"));
  // The built-in readers take the first slots, ahead of plug-ins from files, and the second scan
  // adds no duplicates.
  EXPECT_EQ(loaded, (std::vector<std::string>{"built-in PNG", "built-in JPEG", "TEST.SPI"}));
  const std::vector<std::string> notes = Notes(h);
  // Three notes after two scans means that a rejected file is reported once. The assertion is
  // fatal because the checks below index the list.
  ASSERT_EQ(notes.size(), 3u) << ::testing::PrintToString(notes);
  EXPECT_NE(notes[0].find("LACKING.SPI not loaded: it does not export IsSupported, GetPicture and GetPictureInfo"),
            std::string::npos);
  EXPECT_NE(notes[1].find("OLD.SPI is a Windows library"), std::string::npos);
  EXPECT_NE(notes[2].find("TEXT.spi is not a shared object"), std::string::npos);
}

}  // namespace
}  // namespace qelta::test
