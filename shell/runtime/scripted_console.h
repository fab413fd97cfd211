// The scripted console: the console that tests run the shell on. It plays a list of input
// events written in advance, keeps a copy of the last presented screen, and moves a virtual
// clock where the script says time passes.
//
//   ScriptedConsole con(&clock);
//   con.type("ab").enter().fkey(fkey::F1).special(skey::Down).click(row, col).timeout()
//      .wait(600)                       // a minute passes with no key
//      .pause(1200)                     // the user stops typing for two minutes
//      .then([&] { /* look at con.lastFrame() */ });
//   con.watch([&](const ScreenMemory& frame) { /* every frame presented */ });
//
// read(t) plays the script from where it stands:
// - a key item is returned as it is;
// - a timeout() item is returned as Kind::Timeout and moves the clock on by t tenths of a
//   second (not at all when t < 0: a wait with no limit);
// - a wait(n) item moves the clock on by n tenths and goes on to the next item;
// - a pause(n) item is the user typing nothing for n tenths, as a terminal would see it: a
//   read whose time-out t runs out first (0 <= t < what is left of the pause) moves the clock
//   on by t and returns Kind::Timeout, the rest of the pause staying for the next read; a
//   read without limit, or with a longer time-out, lets the rest of the pause pass and goes
//   on to the next item;
// - a then(fn) item runs fn and goes on to the next item;
// - when nothing is left it throws EndOfInput, so the run ends cleanly and the test looks at
//   screen memory and files.
// present() copies the screen into lastFrame() and counts; suspend() and resume() are counted
// and written, in order with any note(), into log().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "console.h"
#include "keys.h"  // fkey:: and skey:: codes for the script
#include "screen.h"

namespace vantm {

class ScriptedConsole final : public Console {
 public:
  // clock may be null: wait() and timeout() then move no clock.
  explicit ScriptedConsole(VirtualClock* clock = nullptr) : clock_(clock) {}

  // The script, in the order it is played.
  ScriptedConsole& event(const InputEvent& ev);
  ScriptedConsole& type(std::string_view bytes);  // one Char event per byte (code page 437)
  ScriptedConsole& enter();
  ScriptedConsole& backspace();
  ScriptedConsole& fkey(std::uint8_t code);
  ScriptedConsole& special(std::uint8_t code);
  ScriptedConsole& click(int row, int col);    // a mouse press at (row, col) from 0
  ScriptedConsole& release(int row, int col);  // a mouse release at (row, col) from 0
  ScriptedConsole& unmapped();  // a key without a code (Alt-x, Ctrl-x on a terminal)
  ScriptedConsole& interrupt();  // Ctrl-C: the Esc key, marked as the interrupt
  ScriptedConsole& timeout();
  ScriptedConsole& wait(std::int64_t tenths);
  ScriptedConsole& pause(std::int64_t tenths);
  ScriptedConsole& then(std::function<void()> fn);
  ScriptedConsole& then(std::function<void(const ScreenMemory& lastFrame)> fn);
  // Runs fn with every frame presented from now on (a wait that shows it waits presents its
  // screen with no key read).
  void watch(std::function<void(const ScreenMemory& frame)> fn) { watch_ = std::move(fn); }

  // Console.
  void present(const ScreenMemory& screen) override;
  InputEvent read(int timeoutTenths) override;
  void setMouse(bool on) override;
  void suspend() override;
  void resume() override;

  // What the run did.
  const ScreenMemory& lastFrame() const { return frame_; }
  int presents() const { return presents_; }
  bool mouseOn() const { return mouseOn_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  // "suspend", "resume" and the notes, in the order they happened.
  const std::vector<std::string>& log() const { return log_; }
  // Lets a test put its own marks (a child program running, say) into the same log.
  void note(std::string text) { log_.push_back(std::move(text)); }
  // The time-out of every read, in order.
  const std::vector<int>& readTimeouts() const { return timeouts_; }
  // Events (keys and time-outs) not read yet; wait() and then() items do not count.
  std::size_t remaining() const;

 private:
  struct Item {
    enum class Kind : std::uint8_t { Event, Wait, Pause, Then };
    Kind kind = Kind::Event;
    InputEvent ev;
    std::int64_t tenths = 0;
    std::function<void()> fn;
  };
  ScriptedConsole& timeItem(Item::Kind kind, std::int64_t tenths);  // a wait or a pause
  void advance(std::int64_t tenths);

  VirtualClock* clock_;
  std::vector<Item> script_;
  std::size_t next_ = 0;
  ScreenMemory frame_;
  int presents_ = 0;
  bool mouseOn_ = false;
  int suspends_ = 0;
  int resumes_ = 0;
  std::vector<std::string> log_;
  std::vector<int> timeouts_;
  std::function<void(const ScreenMemory&)> watch_;
};

}  // namespace vantm
