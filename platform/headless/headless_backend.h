// The headless backend: a virtual clock, scripted input and answers, and the presented picture
// kept in memory. The same script, input and answers give the same run.
//
// Time starts at 0 ms. A tick is delivered every 55 ms (the first at 55); one instruction costs
// 1 us; busy waits move the clock to their target. Ticks stay on the 55 ms grid: a tick whose
// work runs past grid times is followed at once by one tick, and the missed ones are dropped.
// The events of tick T reach the engine before tick T's timer message. SIGINT and SIGTERM,
// once caught (stop_signals.h), come as the next event.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/platform.h"

namespace qelta {

struct ScriptedInput {
  uint64_t tick = 0;
  InputEvent event;
};

// Parses the --input timeline. Returns false with a message naming the line on a bad line.
bool ParseInputScript(const std::string& text, std::vector<ScriptedInput>* out, std::string* error);
// Parses the --answers list.
bool ParseAnswers(const std::string& list, std::vector<std::string>* out, std::string* error);
// The Windows virtual-key code of a key name without its VK_ prefix (RETURN, A, F1, ...); -1 if unknown.
int VirtualKeyByName(const std::string& name);

// Files are the real disk's. No process is started: the log gets a "spawn" line instead.
class HeadlessBackend : public Clock, public Dialogs, public EventSource, public Display, public Processes {
 public:
  HeadlessBackend();

  Platform platform(Log* log);

  void SetInput(std::vector<ScriptedInput> input);
  void SetAnswers(std::vector<std::string> answers) { answers_ = std::move(answers); }
  void SetTickLimit(uint64_t ticks) { tick_limit_ = ticks; }
  // Called with each tick's number and the picture as presented at the end of that tick (when
  // the engine asks for the next event), and with tick 0 before the first tick.
  using TickEndObserver = std::function<void(uint64_t tick, const Picture& presented)>;
  void OnTickEnd(TickEndObserver observer) { tick_end_ = std::move(observer); }

  // The picture as the drawing operations presented it so far (what a screenshot records).
  const Picture& presented() const { return frame_; }
  HeadlessAudio& audio() { return audio_; }
  uint64_t now_us() const { return now_us_; }

  // Clock
  uint32_t NowMs() override { return static_cast<uint32_t>(now_us_ / 1000); }
  uint64_t InstructionBudget(uint32_t slice_end_ms) override;
  void ChargeInstructions(uint64_t count) override { now_us_ += count; }
  void BusyWaitUntil(uint32_t target_ms) override;
  LocalTime LocalNow() override;

  // Dialogs
  BoxAnswer ShowMessageBox(const BoxRequest& request) override;
  // "ok" keeps the text as it is and accepts; anything else, or no answer left, cancels.
  bool EnterText(const TextEntryRequest& request, std::string* text) override;
  // ok, cancel, retry, yes, no or a number: that button when the box has it, else (and when
  // no answer is left) the box's escape answer.
  int ShowScriptBox(const ScriptBoxRequest& request) override;
  // A number chooses the enabled item with that command; anything else, or no answer left,
  // closes the pop-up with nothing chosen.
  int TrackPopupMenu(const std::vector<MenuEntry>& items, int client_x, int client_y) override;

  // EventSource
  PlatformEvent WaitEvent() override;
  uint64_t TickCount() const override { return ticks_; }
  bool IsKeyDown(int virtual_key) override { return down_.count(virtual_key) != 0; }
  bool InputQueued() override;
  void DrainInput() override;
  bool InputMayCome() const override { return !input_.empty(); }
  // The pointer goes where it is moved; no event follows.
  void WarpMouse(int client_x, int client_y) override {
    pointer_x_ = client_x;
    pointer_y_ = client_y;
  }
  bool PointerPosition(int* client_x, int* client_y) override {
    *client_x = pointer_x_;
    *client_y = pointer_y_;
    return true;
  }

  // Display
  bool OpenMainWindow(int width, int height, int scale_x, int scale_y, const std::string& caption) override;
  void CloseMainWindow() override {}
  void Present(const Picture& picture, const Rect& changed) override;
  // The picture stays at 1:1; the scale is kept for mapping client coordinates.
  void SetScale(int scale_x, int scale_y) override {
    scale_x_ = scale_x;
    scale_y_ = scale_y;
  }
  void ShowCursor(bool shown) override { cursor_shown_ = shown; }
  // The bar's rows are laid out with a fixed estimate of the labels' widths.
  int SetMenuBar(const std::vector<MenuEntry>& bar) override;
  const std::vector<MenuEntry>& menu_bar() const { return menu_bar_; }
  bool cursor_shown() const { return cursor_shown_; }
  int scale_x() const { return scale_x_; }
  int scale_y() const { return scale_y_; }

  // Processes
  bool Start(const std::vector<std::string>& program_and_arguments, const std::string& folder) override;

 private:
  void TrackKeyState(const InputEvent& event);

  uint64_t now_us_ = 0;
  HeadlessAudio audio_{&now_us_};  // caught up whenever the clock moves
  uint64_t next_tick_ms_ = 55;
  uint64_t ticks_ = 0;
  uint64_t tick_limit_ = 0;  // 0: none
  std::deque<ScriptedInput> input_;
  std::vector<std::string> answers_;
  size_t next_answer_ = 0;
  std::set<int> down_;
  TickEndObserver tick_end_;
  uint64_t tick_ended_ = UINT64_MAX;  // the last tick the observer heard of
  Picture frame_;
  int scale_x_ = 100, scale_y_ = 100;
  Log* log_ = nullptr;
  int pointer_x_ = 0, pointer_y_ = 0;  // client coordinates of the last pointer event
  bool cursor_shown_ = true;
  std::vector<MenuEntry> menu_bar_;
};

}  // namespace qelta
