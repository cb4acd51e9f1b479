// The Engine and its subsystems' states, made together in one allocation.
#include "archive/archive_state.h"
#include "engine/engine.h"
#include "graphics/graphics_state.h"
#include "host/host_state.h"
#include "host/startup.h"
#include "host/subsystems.h"
#include "image/image_state.h"
#include "input/input_state.h"
#include "text/text_state.h"

namespace qelta {

struct Engine::Parts {
  HostState host;
  InputState input;
  GraphicsState graphics;
  ArchiveState archive;
  ImageState image;
  TextState text;
};

Engine::Engine(const Platform& p)
    : platform(p),
      parts_(std::make_unique<Parts>()),
      host(parts_->host),
      input(parts_->input),
      graphics(parts_->graphics),
      archive(parts_->archive),
      image(parts_->image),
      text(parts_->text) {
  FillSubsystemTables(tables, EngineSubsystems());
  on_stop = DestroyMainWindow;
}

Engine::~Engine() = default;

}  // namespace qelta
