// Event handlers return into the script they interrupted, whichever image their label lies in
// and whatever calls they make; the wait-returning forms end a bounded number of wait modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Each step of a run appends its number to a trace: R[100], R[101], ... with R99 as the count.
std::string Mark(int step) {
  return "_let R[100 + R99], " + std::to_string(step) + "\n_let R99, R99 + 1\n";
}

std::vector<int32_t> Trace(const Harness& h) {
  std::vector<int32_t> trace;
  for (int32_t i = 0; i < h.reg(99); ++i) trace.push_back(h.reg(100 + i));
  return trace;
}

enum class HookKind { Label, File };
enum class SetIn { MainScript, CalledFile };        // where the hook is set
enum class Interrupted { WhereSet, FileCalledFromThere };  // where the key arrives
enum class Action { Nothing, Gosub, GosubText, CallLib, NestedLabelEvent, NestedFileEvent };
// _return_event(_text), _return(_text)_wait 1, or (label handlers) a plain _return, which leaves
// the wait modes as they are.
enum class Return { Event, Wait, Plain };

struct Combination {
  HookKind kind;
  SetIn set_in;
  Interrupted interrupted;
  Action action;
  Return ret;
};

std::string Describe(const Combination& c) {
  static const char* kActions[] = {"nothing", "_gosub", "_gosub_text", "_call_lib", "nested label event",
                                   "nested file event"};
  return std::string(c.kind == HookKind::Label ? "label hook" : "file hook") + " set in " +
         (c.set_in == SetIn::MainScript ? "the main script" : "a called file") + ", key while " +
         (c.interrupted == Interrupted::WhereSet ? "there" : "in a file called from there") + ", handler does " +
         kActions[static_cast<int>(c.action)] + ", returns with the " +
         (c.ret == Return::Event ? "event" : c.ret == Return::Wait ? "wait" : "plain") + " form";
}

// The trace every combination must give: the interrupted script (1), the handler (10), what the
// handler calls (20s to 50s), the handler's end (11), the interrupted script after its wait (2),
// the end of the script that set the hooks (3) and of the main script (4).
std::vector<int32_t> ExpectedTrace(Action action) {
  switch (action) {
    case Action::Nothing: return {1, 10, 11, 2, 3, 4};
    case Action::Gosub: return {1, 10, 20, 11, 2, 3, 4};
    case Action::GosubText: return {1, 10, 30, 31, 32, 11, 2, 3, 4};
    case Action::CallLib: return {1, 10, 40, 11, 2, 3, 4};
    case Action::NestedLabelEvent: return {1, 10, 50, 11, 2, 3, 4};
    case Action::NestedFileEvent: return {1, 10, 51, 11, 2, 3, 4};
  }
  return {};
}

// Sets up the scripts of one combination in the harness and returns the main script. The key
// (Space) arrives at tick 3, during a 400 ms wait that starts at 55 ms; a nested event is a menu
// command at tick 5, during a 220 ms wait of the handler.
std::vector<uint8_t> BuildGame(Harness& h, const Combination& c) {
  const bool label = c.kind == HookKind::Label;
  const bool nested = c.action == Action::NestedLabelEvent || c.action == Action::NestedFileEvent;

  std::string action;
  switch (c.action) {
    case Action::Nothing: break;
    case Action::Gosub: action = "_gosub sub\n"; break;
    case Action::GosubText: action = "_gosub_text \"CALLED.SO4\"\n"; break;
    case Action::CallLib: action = "_call_lib 0\n"; break;
    case Action::NestedLabelEvent:
    case Action::NestedFileEvent: action = "_wait 220\n"; break;
  }
  std::string handler_return;
  if (c.ret == Return::Plain) handler_return = "_return\n";
  else if (label) handler_return = c.ret == Return::Event ? "_return_event\n" : "_return_wait 1\n";
  else handler_return = c.ret == Return::Event ? "_return_event_text\n" : "_return_text_wait 1\n";
  // The handler's body, and the subroutine its _gosub calls, in the image the handler runs in.
  const std::string handler = Mark(10) + action + Mark(11) + handler_return + "sub:\n" + Mark(20) + "_return\n";

  std::string hooks = "_set_key_hook 32, 1\n";
  hooks += label ? "_key_event handler\n" : "_key_event_text \"HANDLER.SO4\"\n";
  if (c.action == Action::NestedLabelEvent) hooks += "_menu_event nested\n";
  if (c.action == Action::NestedFileEvent) hooks += "_menu_event_text \"NESTED.SO4\"\n";

  const std::string waiting = Mark(1) + "_wait 400\n_get_time R98\n" + Mark(2);
  const std::string body = c.interrupted == Interrupted::WhereSet ? waiting : "_gosub_text \"WAITING.SO4\"\n";
  // The hooks go off before the script that set them ends, as a game's would.
  const std::string off = "_key_event_off\n_menu_event_off\n";
  // The labels of the hook's image: the label handler and the nested label handler.
  const std::string labels = std::string(label ? "handler:\n" + handler : "") + "nested:\n" + Mark(50) +
                             "_return_event\n";

  h.AddScript("WAITING.SO4", Asm(waiting + "_return_text\n"));
  h.AddScript("HANDLER.SO4", Asm(handler));
  h.AddScript("NESTED.SO4", Asm(Mark(51) + "_return_event_text\n"));
  h.AddScript("CALLED.SO4", Asm(Mark(30) + "_gosub inner\n" + Mark(32) + "_return_text\ninner:\n" + Mark(31) +
                                "_return\n"));
  h.AddScript("LIB.SO4", Asm(Mark(40) + "_return_text\n"));

  std::string input = "3 key SPACE\n";
  if (nested) input += "5 menu 7\n";
  h.backend.SetInput(Input(input));

  const std::string load_lib = "_load_lib 0, \"LIB.SO4\"\n";
  if (c.set_in == SetIn::MainScript) {
    return Asm(load_lib + hooks + body + off + Mark(3) + Mark(4) + "_end\n" + labels);
  }
  h.AddScript("SCENE.SO4", Asm(hooks + body + off + Mark(3) + "_return_text\n" + labels));
  return Asm(load_lib + "_gosub_text \"SCENE.SO4\"\n" + Mark(4) + "_end\n");
}

TEST(EventReturns, EveryHandlerReturnsExactlyWhereTheScriptWasInterrupted) {
  for (HookKind kind : {HookKind::Label, HookKind::File})
    for (SetIn set_in : {SetIn::MainScript, SetIn::CalledFile})
      for (Interrupted interrupted : {Interrupted::WhereSet, Interrupted::FileCalledFromThere})
        for (Action action : {Action::Nothing, Action::Gosub, Action::GosubText, Action::CallLib,
                              Action::NestedLabelEvent, Action::NestedFileEvent})
          for (Return ret : {Return::Event, Return::Wait, Return::Plain}) {
            if (ret == Return::Plain && kind == HookKind::File) continue;
            const Combination c{kind, set_in, interrupted, action, ret};
            SCOPED_TRACE(Describe(c));
            Harness h;
            int gosub_top_at_end = -1, soc_depth_at_end = -1;
            h.at_end = [&](Engine& e) {
              gosub_top_at_end = e.script.calls.gosub_top;
              soc_depth_at_end = e.script.calls.soc_depth;
            };
            h.Run(BuildGame(h, c), 100);
            EXPECT_TRUE(h.boxes().empty()) << h.boxes().front();
            EXPECT_EQ(Trace(h), ExpectedTrace(action));
            // The interrupted wait goes on after the handler, unless a plain return left the
            // handler's run mode above it.
            if (ret == Return::Plain) {
              EXPECT_LT(h.reg(98), 55 + 400);
            } else {
              EXPECT_GE(h.reg(98), 55 + 400);
            }
            EXPECT_EQ(gosub_top_at_end, 0);  // every entry the handlers raised was left
            EXPECT_EQ(soc_depth_at_end, 0);
          }
}

// The demo's case: a handler whose label lies in the main script runs while a called file waits,
// and a second event of the main script interrupts it before it has run an instruction.
TEST(EventReturns, AnEventEnteredBeforeTheInterruptedHandlerRanReturnsIntoThatHandler) {
  Harness h;
  h.AddScript("TALK.SO4", Asm(Mark(1) + "_wait 300\n" + Mark(2) + "_return_text\n"));
  h.backend.SetInput(Input("4 close\n"));
  h.Run(Asm(R"(
      _menu_event on_menu
      _timer_interval 0
      _timer_event on_timer
      _gosub_text "TALK.SO4"
      _timer_event_off
      _menu_event_off
  )" + Mark(3) + R"(
      _end
  on_timer:
      _let R1, R1 + 1
      _return_event
  on_menu:
  )" + Mark(10) + R"(
      _return_event
  )"));
  EXPECT_TRUE(h.boxes().empty()) << h.boxes().front();
  EXPECT_EQ(Trace(h), (std::vector<int32_t>{1, 10, 2, 3}));
  EXPECT_GT(h.reg(1), 0);
}

// A label whose image is still loaded, but not as the top entry: the handler calls into a file
// and a lib, and each returns into the handler's image, not into the file it interrupted.
TEST(EventReturns, ReturnsOffsetsAgainstTheHandlersImageNotTheInterruptedOne) {
  Harness h;
  // The called file is long enough that an offset of the main script would land inside it.
  std::string padding;
  for (int i = 0; i < 40; ++i) padding += "_let R0, R0\n";
  h.AddScript("SCENE.SO4", Asm(Mark(1) + "_wait 300\n" + Mark(2) + padding + "_return_text\n"));
  h.AddScript("SUBM.SO4", Asm(Mark(30) + "_return_text\n"));
  h.backend.SetInput(Input("3 menu 9\n"));
  h.Run(Asm(R"(
      _menu_event on_menu
      _gosub_text "SCENE.SO4"
  )" + Mark(3) + R"(
      _end
  on_menu:
      _gosub_text "SUBM.SO4"
  )" + Mark(11) + R"(
      _return_event
  )"));
  EXPECT_TRUE(h.boxes().empty()) << h.boxes().front();
  EXPECT_EQ(Trace(h), (std::vector<int32_t>{1, 30, 11, 2, 3}));
}

// A handler that returns with a bad offset is reported against the script it ran in.
TEST(EventReturns, AReturnOutsideTheInterruptedScriptNamesBothScripts) {
  Harness h;
  h.AddScript("SCENE.SO4", Asm("_wait 300\n_return_text\n"));
  h.backend.SetInput(Input("3 menu 9\n"));
  h.Run(Asm(R"(
      _menu_event on_menu
      _gosub_text "SCENE.SO4"
      _end
  on_menu:
      _pop R1
      _push 5000
      _return_event
  )"));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("jump to offset 5000 outside SCENE.SO4 (size "), std::string::npos) << h.boxes()[0];
  EXPECT_NE(h.boxes()[0].find("(instruction _return_event op 43 at offset "), std::string::npos) << h.boxes()[0];
  EXPECT_NE(h.boxes()[0].find(" of (built-in))"), std::string::npos) << h.boxes()[0];
}

// _return_wait n and _return_text_wait n: n levels of wait modes end, counted from the handler's
// own; more than there are end them all, and 0 or a negative count ends none.
TEST(EventReturns, WaitReturnsEndABoundedNumberOfWaitModes) {
  struct Case {
    const char* ret;
    int top_at_end;       // wait-mode levels left at the end
    bool wait_went_on;    // the interrupted 300 ms wait lasted to its end
  };
  const Case cases[] = {
      {"_return_wait 1", 0, true},
      {"_return_wait 2", 0, false},
      {"_return_wait 100", 0, false},
      {"_return_wait 2147483647", 0, false},
      {"_return_wait 0", 2, false},
      {"_return_wait -1", 2, false},
      {"_return_wait -100000000", 2, false},
      {"_return_wait -2147483647 - 1", 2, false},
      {"_return_text_wait 1", 0, true},
      {"_return_text_wait 100000000", 0, false},
      {"_return_text_wait -100000000", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ret);
    const bool text = std::string(c.ret).rfind("_return_text", 0) == 0;
    Harness h;
    h.AddScript("H.SO4", Asm(std::string(c.ret) + "\n"));
    h.backend.SetInput(Input("3 key SPACE\n"));
    int top_at_end = -1;
    h.at_end = [&](Engine& e) { top_at_end = e.scheduler.waits.top; };
    h.Run(Asm(std::string(R"(
        _set_key_hook 32, 1
    )") + (text ? "_key_event_text \"H.SO4\"\n" : "_key_event h\n") + R"(
        _wait 300
        _get_time R2
        _end
    h:  )" + c.ret + "\n"));
    EXPECT_TRUE(h.boxes().empty()) << h.boxes().front();
    EXPECT_EQ(top_at_end, c.top_at_end);
    if (c.wait_went_on) {
      EXPECT_GE(h.reg(2), 55 + 300);
    } else {
      EXPECT_LT(h.reg(2), 55 + 300);
    }
  }
}

}  // namespace
}  // namespace qelta::test
