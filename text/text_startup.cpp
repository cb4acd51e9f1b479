/*
 * Brings the text subsystem through its life: fonts and weights first, then the kanji mask and the
 * choice images, a reset of the running state, and the release of masks and faces. The reset keeps
 * fonts, weights and masks, so it can be repeated without another start-up.
 */
#include "text/text_startup.h"

#include <bit>

#include "host/config.h"
#include "engine/error.h"
#include "base/encoding.h"
#include "text/choices.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace qelta {
namespace {

constexpr int kStartFontSize = 16;

// Background weights of the coverage levels 1-4 (set sub-pixels of a 2 x 2 block).
void DefaultWeights(TextState& t) {
  static constexpr uint8_t kByLevel[5] = {255, 144, 96, 48, 0};
  // The index is the 2 x 2 pattern itself: pattern 5 has two bits set and gets 96.
  for (unsigned p = 0; p < 16; ++p) t.weights[p] = kByLevel[std::popcount(p)];
}

}  // namespace

void TextInitPre(Engine& e) {
  TextState& t = e.text;
  if (!t.library) t.library = MakeSystemFontLibrary(e.options.fonts);
  DefaultWeights(t);
  t.vertical = 0;
  SelectMessageFont(e, kStartFontSize, 0, Sjis(kGothicFace));
  t.choices.depth = 8;
}

int TextCreateKanjiWindow(Engine& e) {
  const int64_t width = ConfigNumber(ConfigLine(e, 11)), height = ConfigNumber(ConfigLine(e, 12));
  for (;;) {
    // Sizes out of range share the dialog with a failed allocation. They are read once, before the
    // loop.
    if (width > 0 && height > 0 && width <= kMaxMaskSide && height <= kMaxMaskSide &&
        CreateMask(e.text.kanji, static_cast<int>(width), static_cast<int>(height))) {
      e.text.painted_w = e.text.painted_h = 0;
      return 1;
    }
    if (ReportError(e, Sjis("CreateKanjiWindowに失敗しました"), BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      return 0;
    }
  }
}

int TextCreateChoiceImages(Engine& e) { return CreateChoiceImages(e); }

void TextRuntimeReset(Engine& e) {
  TextState& t = e.text;
  t.message = MessageState{};
  t.mark = ClickWaitMark{};
  t.vertical = 0;
  ResetChoices(e);
}

void TextShutdown(Engine& e) {
  TextState& t = e.text;
  t.kanji = OneBitMask{};
  t.gaiji = OneBitMask{};
  // Faces are shared, so the two fonts must let go as well as the cache before a face is freed.
  t.message_font.cached.reset();
  t.plain_font.cached.reset();
  t.faces.clear();
}

}  // namespace qelta
