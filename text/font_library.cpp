// The system font library: fontconfig finds the file of a face, FreeType renders its glyphs
// as one-bit masks (hinted for monochrome output, as the engine's own anti-aliasing expects).
#include "text/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace qelta {
namespace {

// Largest em height handed to FreeType; larger requests are rendered at this size.
constexpr int kMaxPixels = 4096;

// An empty path means that no font was found. The index picks one face out of a collection file
// that holds several.
struct FaceFile {
  std::string path;
  int index = 0;
};

// The faces that stand in for the games' two built-in faces, most wanted first.
const std::vector<std::string>& GothicFamilies() {
  // The order matters: Resolve tries the names from the left and stops at the first one that Match
  // accepts as an exact family.
  static const std::vector<std::string> v = {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP",
                                             "VL Gothic", "TakaoGothic"};
  return v;
}
const std::vector<std::string>& MinchoFamilies() {
  static const std::vector<std::string> v = {"IPAMincho", "Noto Serif CJK JP", "TakaoMincho"};
  return v;
}
constexpr const char* kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kMinchoFile = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

bool IsMinchoName(std::string_view face) {
  return face == kMinchoFace || face == "ＭＳ Ｐ明朝" || face == "MS Mincho" || face == "MS PMincho";
}
// An empty name counts as Gothic. kGothicFace has to stay in this list, because Resolve falls back
// to it and would otherwise call itself without end.
bool IsGothicName(std::string_view face) {
  return face.empty() || face == kGothicFace || face == "ＭＳ Ｐゴシック" || face == "MS Gothic" ||
         face == "MS PGothic" || face == "ＭＳ ＵＩ Gothic" || face == "MS UI Gothic";
}

bool FileReadable(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }

// The comparison ignores case, and a null name matches nothing.
bool SameName(const char* a, const std::string& b) { return a && ::strcasecmp(a, b.c_str()) == 0; }

// The FreeType library and the faces opened from it, shared by the faces of every size: a
// size is an FT_Size of its file's one FT_Face, so opening another size reads no file.
struct FreeTypeLibrary {
  // Stays null when FreeType could not start. Open checks for that before it does anything else.
  FT_Library library = nullptr;
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

// The destructor closes the face before the `library` member is released, so the FreeType library
// is still alive at that moment.
struct FreeTypeFile {
  std::shared_ptr<FreeTypeLibrary> library;
  FT_Face face = nullptr;
  ~FreeTypeFile() {
    if (face) FT_Done_Face(face);
  }
};

// One size of an opened file. All sizes of a file share its FT_Face, and with it the active size
// and the single glyph slot, so each load activates its own size first and the results are copied
// out before another load can overwrite them.
class FreeTypeFace : public FontFace {
 public:
  FreeTypeFace(std::shared_ptr<FreeTypeFile> file, FT_Size size, int pixels) : file_(std::move(file)), size_(size) {
    FT_Face face = file_->face;
    // FT_Set_Pixel_Sizes changes whichever size is active, so without this line it would resize
    // another FreeTypeFace of the same file.
    FT_Activate_Size(size_);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const int upem = face->units_per_EM;
    if (FT_IS_SCALABLE(face) && upem > 0) {
      const long asc = face->ascender, desc = face->descender;
      // Scales font units to pixels, rounding to nearest: with 1000 units per em, an ascender of
      // 880 at 24 pixels gives (21120 + 500) / 1000 = 21. The descender is normally negative, so
      // `asc - desc` is the full height.
      ascent_ = static_cast<int>((asc * pixels + upem / 2) / upem);
      cell_height_ = static_cast<int>(((asc - desc) * pixels + upem / 2) / upem);
    } else {
      // A bitmap-only font has no usable design units, so the metrics of the size itself serve.
      // They are in 1/64 pixel, and the shift drops the fraction.
      ascent_ = static_cast<int>(size_->metrics.ascender >> 6);
      cell_height_ = static_cast<int>((size_->metrics.ascender - size_->metrics.descender) >> 6);
    }
    cell_height_ = std::max(cell_height_, 1);
  }
  // The size belongs to the face in `file_`. It is freed here, before the members are released,
  // because closing the face would free its sizes too.
  ~FreeTypeFace() override { FT_Done_Size(size_); }

  int Ascent() const override { return ascent_; }
  int CellHeight() const override { return cell_height_; }

  // Loads the glyph without rendering it. On false, `*advance` is left as it was.
  bool Advance(char32_t code, int* advance) override {
    if (!Load(code, 0)) return false;
    *advance = static_cast<int>((file_->face->glyph->advance.x + 32) >> 6);
    return true;
  }

  bool Render(char32_t code, GlyphImage* out) override {
    if (!Load(code, FT_LOAD_RENDER)) return false;
    const FT_GlyphSlot slot = file_->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The advance is in 1/64 pixel, and adding 32 rounds it to the nearest pixel: 800 (12.5
    // pixels) becomes 832 >> 6 = 13.
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out->left = slot->bitmap_left;
    // FreeType measures the bitmap's top upwards from the baseline, while `top` counts down from
    // the top of the cell. With an ascent of 21 and a bitmap top of 18, the mask starts 3 rows
    // down; a glyph rising above the ascent gets a negative value.
    out->top = ascent_ - slot->bitmap_top;
    out->width = static_cast<int>(bm.width);
    out->height = static_cast<int>(bm.rows);
    // Eight pixels to a byte, each row padded to a whole byte: a width of 13 takes (13 + 7) / 8 =
    // 2 bytes.
    out->pitch = (out->width + 7) / 8;
    out->bits.assign(static_cast<size_t>(out->pitch) * out->height, 0);
    for (int y = 0; y < out->height; ++y) {
      // FreeType's rows can be padded further than ours, so each side steps by its own pitch and
      // the rows are copied one at a time.
      const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* dst = out->bits.data() + static_cast<size_t>(y) * out->pitch;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        std::memcpy(dst, src, out->pitch);
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {  // embedded grey strikes: threshold
        // The leftmost pixel is the highest bit, as in FreeType's own one-bit masks: x = 10 sets
        // bit 0x80 >> 2 = 0x20 of byte 1.
        for (int x = 0; x < out->width; ++x)
          if (src[x] >= 128) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else {
        // Any other pixel format yields an empty mask but still succeeds, so the character keeps
        // its advance.
        out->bits.clear();
        out->width = out->height = 0;
        return true;
      }
    }
    return true;
  }

 private:
  // Hinted for monochrome output, so that advances and masks agree with the rendering.
  bool Load(char32_t code, FT_Int32 extra_flags) {
    FT_Face face = file_->face;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is the font's missing-glyph shape. It is reported as a failure and never drawn.
    if (index == 0) return false;
    FT_Activate_Size(size_);
    return FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | extra_flags) == 0;
  }

  std::shared_ptr<FreeTypeFile> file_;
  FT_Size size_;
  int ascent_ = 0, cell_height_ = 1;
};

// Resolve turns a face name into a file and FileOf opens it; both remember their answers, so
// repeated requests for a size reuse the open file.
class SystemFontLibrary : public FontLibrary {
 public:
  explicit SystemFontLibrary(const FontOverrides& overrides) : freetype_(std::make_shared<FreeTypeLibrary>()) {
    for (const auto& [face, file] : overrides) overrides_[face] = file;
  }
  ~SystemFontLibrary() override {
    if (config_) FcConfigDestroy(config_);
  }

  // Null when FreeType did not start or the file cannot be used. The returned face holds shared
  // ownership of its file and of FreeType, so it may outlive this object.
  std::unique_ptr<FontFace> Open(std::string_view face, int pixels) override {
    if (!freetype_->library) return nullptr;
    const std::shared_ptr<FreeTypeFile> file = FileOf(Resolve(std::string(face)));
    if (!file) return nullptr;
    FT_Size size = nullptr;
    if (FT_New_Size(file->face, &size) != 0) return nullptr;
    return std::make_unique<FreeTypeFace>(file, size, std::clamp(pixels, 1, kMaxPixels));
  }

  std::vector<std::string> FixedPitchJapaneseFamilies() override {
    FcConfig* config = Config();
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* ja = FcLangSetCreate();
    FcLangSetAdd(ja, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, ja);
    // The listed fonts carry only the properties named here, so anything read in the loop below
    // must be in this list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::set<std::string> names;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      int spacing = FC_PROPORTIONAL;
      // A font that states no spacing is skipped. FC_DUAL is the lowest value let through, which
      // admits fonts with half-width and full-width cells as well as strictly monospaced ones.
      if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch || spacing < FC_DUAL) continue;
      FcChar8* format = nullptr;
      if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
      if (std::strcmp(reinterpret_cast<char*>(format), "TrueType") != 0 &&
          std::strcmp(reinterpret_cast<char*>(format), "CFF") != 0) {
        continue;
      }
      // The set merges the styles of one family into a single name and sorts the result.
      names.insert(PreferredFamilyName(font));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(ja);
    FcPatternDestroy(pattern);
    names.erase("");
    return {names.begin(), names.end()};
  }

 private:
  FcConfig* Config() {
    // The configuration is loaded on first need, and a failed load is remembered so that it is not
    // tried again.
    if (!config_ && !config_failed_) {
      config_ = FcInitLoadConfigAndFonts();
      config_failed_ = config_ == nullptr;
    }
    return config_;
  }

  // The Japanese name of a family where the font has one, as the games' own systems list them.
  static std::string PreferredFamilyName(FcPattern* font) {
    FcChar8* first = nullptr;
    FcPatternGetString(font, FC_FAMILY, 0, &first);
    for (int k = 0;; ++k) {
      FcChar8* name = nullptr;
      FcChar8* lang = nullptr;
      // Family names and their languages are parallel lists, so the same k addresses a name and
      // its language.
      if (FcPatternGetString(font, FC_FAMILY, k, &name) != FcResultMatch) break;
      if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
          std::strcmp(reinterpret_cast<char*>(lang), "ja") == 0) {
        return reinterpret_cast<char*>(name);
      }
    }
    return first ? reinterpret_cast<char*>(first) : "";
  }

  // fontconfig's best match for a family with Japanese glyphs; with `exact`, only a font of
  // that very family.
  FaceFile Match(const std::string& family, bool exact) {
    FcConfig* config = Config();
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // FcFontMatch expects both substitutions to have been applied to the pattern beforehand.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FaceFile found;
    // fontconfig answers with its nearest font even when the family is not installed, so the match
    // has to be checked before its file is taken.
    if (match && Acceptable(match, family, exact)) {
      FcChar8* file = nullptr;
      // The string belongs to `match`, so it is copied before the pattern is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found.path = reinterpret_cast<char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
  }

  // A font can carry several family names, and with `exact` one of them must equal the requested
  // one. Japanese coverage is required in both cases.
  static bool Acceptable(FcPattern* match, const std::string& family, bool exact) {
    if (exact) {
      for (int k = 0;; ++k) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, k, &name) != FcResultMatch) return false;
        if (SameName(reinterpret_cast<char*>(name), family)) return true;
      }
    }
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
  }

  FaceFile Resolve(const std::string& face) {
    if (auto it = resolved_.find(face); it != resolved_.end()) return it->second;
    FaceFile file;
    // An override wins over every other rule and its path is not checked here. If the file cannot
    // be opened, Open returns null and no substitute is looked for.
    if (auto it = overrides_.find(face); it != overrides_.end()) {
      file.path = it->second;
    } else {
      const bool mincho = IsMinchoName(face);
      if (mincho || IsGothicName(face)) {
        // Debian's IPA font where it lies (no font search needed), else fontconfig's choice.
        const char* known = mincho ? kMinchoFile : kGothicFile;
        if (FileReadable(known)) file.path = known;
        for (const std::string& family : mincho ? MinchoFamilies() : GothicFamilies()) {
          if (!file.path.empty()) break;
          file = Match(family, true);
        }
        // The last resort is a generic family, where whatever Japanese font fontconfig prefers
        // will do.
        if (file.path.empty()) file = Match(mincho ? "serif" : "monospace", false);
      } else {
        file = Match(face, true);
        if (file.path.empty()) return Resolve(std::string(kGothicFace));  // as the font mapper would
      }
    }
    // A failed search is stored too, as an empty path, and is not repeated.
    resolved_[face] = file;
    return file;
  }

  // The opened file, once per path; null when FreeType cannot read it.
  std::shared_ptr<FreeTypeFile> FileOf(const FaceFile& where) {
    if (where.path.empty()) return nullptr;
    const auto key = std::make_pair(where.path, where.index);
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    auto file = std::make_shared<FreeTypeFile>();
    file->library = freetype_;
    if (FT_New_Face(freetype_->library, where.path.c_str(), where.index, &file->face) != 0) {
      file->face = nullptr;
    } else if (!FT_IS_SCALABLE(file->face) && file->face->num_fixed_sizes == 0) {
      FT_Done_Face(file->face);
      // Cleared so that the destructor of FreeTypeFile does not close the face a second time.
      file->face = nullptr;
    } else {
      // Makes FT_Get_Char_Index read the character codes as Unicode.
      FT_Select_Charmap(file->face, FT_ENCODING_UNICODE);
    }
    if (!file->face) file.reset();
    // Null is stored as well, so a file that failed once is not opened again.
    files_[key] = file;
    return file;
  }

  std::shared_ptr<FreeTypeLibrary> freetype_;
  std::map<std::pair<std::string, int>, std::shared_ptr<FreeTypeFile>> files_;
  FcConfig* config_ = nullptr;
  bool config_failed_ = false;
  std::map<std::string, std::string> overrides_;
  std::map<std::string, FaceFile> resolved_;
};

}  // namespace

std::unique_ptr<FontLibrary> MakeSystemFontLibrary(const FontOverrides& overrides) {
  return std::make_unique<SystemFontLibrary>(overrides);
}

}  // namespace qelta
