// What the SDL backend draws with Dear ImGui over its window: the menu bar in a band above the
// game picture (never over it), the menus it opens, the scripts' pop-up menus and their
// message boxes. Third-party headers stay in the .cpp.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace qelta {

class SdlOverlay {
 public:
  SdlOverlay(SDL_Window* window, SDL_Renderer* renderer);
  ~SdlOverlay();
  SdlOverlay(const SdlOverlay&) = delete;
  SdlOverlay& operator=(const SdlOverlay&) = delete;

  // The scale in percent the game is shown at: the bar is as many window pixels high as its
  // game pixels at that scale.
  void SetScale(int scale_x, int scale_y);
  // The bar from now on; returns its height in game pixels.
  int SetBar(const std::vector<MenuEntry>& bar, int game_width);
  // The band's height in window pixels.
  int BandHeight() const;

  // An SDL event. True when the overlay took it: the game does not hear of it.
  bool Event(const SDL_Event& event);
  // True when an event the overlay took changed what it shows.
  bool NeedsRedraw() const { return redraw_; }
  // Draws the overlay into the frame being made (after the game picture, before the present).
  void Draw();
  // A command chosen from the bar, once.
  bool TakeCommand(int* command);

  // Modal: the pop-up at a window position until it closes; the command chosen, 0 for none.
  // `pump` waits for the next event (false when there is none before the frame is due) and
  // `redraw` draws a whole frame.
  int RunPopup(const std::vector<MenuEntry>& items, int window_x, int window_y,
               const std::function<bool(SDL_Event*)>& pump, const std::function<void()>& redraw);
  // Modal: the script's message box; the pressed button's code.
  int RunBox(const ScriptBoxRequest& request, const std::function<bool(SDL_Event*)>& pump,
             const std::function<void()>& redraw);

 private:
  struct Pictures;
  struct Modal;
  void LoadFont();
  void DrawBar();
  void DrawModal();
  int ItemUnderAccessKey(char key) const;

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  int scale_x_ = 100, scale_y_ = 100, font_scale_ = 0;
  std::string font_file_;
  std::vector<MenuEntry> bar_;
  std::vector<std::string> bar_labels_;  // UTF-8, without the access-key marks
  std::vector<char> bar_keys_;
  int bar_rows_ = 0, game_width_ = 0;
  std::unique_ptr<Pictures> bar_pictures_;
  int open_item_ = -1;        // the bar item whose menu is open
  bool open_requested_ = false;
  bool redraw_ = false;
  std::deque<int> commands_;
  Modal* modal_ = nullptr;    // a pop-up or box that runs now
};

}  // namespace qelta
