// The Engine and its subsystems' states, made together in one allocation.
#include <new>

#include "archive/archive_state.h"
#include "engine/engine.h"
#include "graphics/graphics_state.h"
#include "host/host_state.h"
#include "host/startup.h"
#include "host/subsystems.h"
#include "image/image_state.h"
#include "input/input_state.h"
#include "sound/sound_state.h"
#include "state/saved_state.h"
#include "text/text_state.h"

namespace qelta {

// Members are destroyed in reverse order, so saved goes first and host last.
struct Engine::Parts {
  HostState host;
  InputState input;
  GraphicsState graphics;
  ArchiveState archive;
  ImageState image;
  TextState text;
  SoundState sound;
  SavedState saved;
};

// The references bind to objects inside parts_, so parts_ has to be declared before them in the
// class: members initialise in declaration order.
Engine::Engine(const Platform& p)
    : platform(p),
      parts_(std::make_unique<Parts>()),
      host(parts_->host),
      input(parts_->input),
      graphics(parts_->graphics),
      archive(parts_->archive),
      image(parts_->image),
      text(parts_->text),
      sound(parts_->sound),
      saved(parts_->saved) {
  FillSubsystemTables(tables, EngineSubsystems());
  on_stop = DestroyMainWindow;
  runtime_reset = RuntimeReset;
}

// Defaulted here because destroying parts_ needs the complete Parts type.
Engine::~Engine() = default;

// Runs no shutdown itself; ResetEngine does that first. The subsystem tables and the two hooks
// from the constructor are left as they are.
void Engine::Reset(const Platform& p) {
  // This extra shared owner keeps the font library alive while the old text state is destroyed.
  std::shared_ptr<FontLibrary> fonts = parts_->text.library;
  // The states are made again where they are, so the references to them stay valid.
  parts_->~Parts();
  new (parts_.get()) Parts();
  parts_->text.library = std::move(fonts);
  platform = p;
  options = LaunchOptions{};
  config = ConfigLines{};
  game = GamePaths{};
  main_script_name.clear();
  scheduler = SchedulerState{};
  script = ScriptState{};
  stopping = false;
}

}  // namespace qelta
