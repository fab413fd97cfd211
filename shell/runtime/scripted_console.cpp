// The scripted console; see scripted_console.h.
#include "scripted_console.h"

#include <algorithm>
#include <utility>

#include "keys.h"

namespace vantm {

ScriptedConsole& ScriptedConsole::event(const InputEvent& ev) {
  Item it;
  it.ev = ev;
  script_.push_back(std::move(it));
  return *this;
}

namespace {
InputEvent eventOf(InputEvent::Kind kind, std::uint8_t code = 0, int row = 0, int col = 0) {
  InputEvent ev;
  ev.kind = kind;
  ev.code = code;
  ev.row = row;
  ev.col = col;
  return ev;
}
}  // namespace

ScriptedConsole& ScriptedConsole::type(std::string_view bytes) {
  for (char c : bytes) {
    InputEvent ev = eventOf(InputEvent::Kind::Char);
    ev.ch = static_cast<std::uint8_t>(c);
    event(ev);
  }
  return *this;
}

ScriptedConsole& ScriptedConsole::enter() { return event(eventOf(InputEvent::Kind::Enter)); }
ScriptedConsole& ScriptedConsole::backspace() { return event(eventOf(InputEvent::Kind::Backspace)); }
ScriptedConsole& ScriptedConsole::fkey(std::uint8_t code) { return event(eventOf(InputEvent::Kind::Function, code)); }
ScriptedConsole& ScriptedConsole::special(std::uint8_t code) { return event(eventOf(InputEvent::Kind::Special, code)); }
ScriptedConsole& ScriptedConsole::click(int row, int col) {
  return event(eventOf(InputEvent::Kind::Special, skey::MousePress, row, col));
}
ScriptedConsole& ScriptedConsole::release(int row, int col) {
  return event(eventOf(InputEvent::Kind::Special, skey::MouseRelease, row, col));
}
ScriptedConsole& ScriptedConsole::unmapped() { return event(eventOf(InputEvent::Kind::Unmapped)); }
ScriptedConsole& ScriptedConsole::interrupt() {
  InputEvent ev = eventOf(InputEvent::Kind::Function, fkey::Esc);
  ev.interrupt = true;
  return event(ev);
}
ScriptedConsole& ScriptedConsole::timeout() { return event(eventOf(InputEvent::Kind::Timeout)); }

ScriptedConsole& ScriptedConsole::timeItem(Item::Kind kind, std::int64_t tenths) {
  Item it;
  it.kind = kind;
  it.tenths = tenths;
  script_.push_back(std::move(it));
  return *this;
}

ScriptedConsole& ScriptedConsole::wait(std::int64_t tenths) { return timeItem(Item::Kind::Wait, tenths); }
ScriptedConsole& ScriptedConsole::pause(std::int64_t tenths) { return timeItem(Item::Kind::Pause, tenths); }

ScriptedConsole& ScriptedConsole::then(std::function<void()> fn) {
  Item it;
  it.kind = Item::Kind::Then;
  it.fn = std::move(fn);
  script_.push_back(std::move(it));
  return *this;
}

ScriptedConsole& ScriptedConsole::then(std::function<void(const ScreenMemory&)> fn) {
  return then(std::function<void()>([this, f = std::move(fn)] { f(frame_); }));
}

void ScriptedConsole::present(const ScreenMemory& screen) {
  frame_ = screen;
  ++presents_;
  if (watch_) watch_(frame_);
}

void ScriptedConsole::advance(std::int64_t tenths) {
  if (clock_ && tenths > 0) clock_->advanceTenths(tenths);
}

InputEvent ScriptedConsole::read(int timeoutTenths) {
  timeouts_.push_back(timeoutTenths);
  while (next_ < script_.size()) {
    // A copy: a then() may add to the script while it runs.
    const Item it = script_[next_++];
    switch (it.kind) {
      case Item::Kind::Wait:
        advance(it.tenths);
        break;
      case Item::Kind::Pause:
        if (timeoutTenths >= 0 && timeoutTenths < it.tenths) {
          advance(timeoutTenths);
          script_[--next_].tenths -= timeoutTenths;
          InputEvent timedOut;
          timedOut.kind = InputEvent::Kind::Timeout;
          return timedOut;
        }
        advance(it.tenths);
        break;
      case Item::Kind::Then:
        if (it.fn) it.fn();
        break;
      case Item::Kind::Event:
        if (it.ev.kind == InputEvent::Kind::Timeout) advance(timeoutTenths);
        return it.ev;
    }
  }
  throw EndOfInput{};
}

void ScriptedConsole::setMouse(bool on) { mouseOn_ = on; }

void ScriptedConsole::suspend() {
  ++suspends_;
  log_.emplace_back("suspend");
}

void ScriptedConsole::resume() {
  ++resumes_;
  log_.emplace_back("resume");
}

std::size_t ScriptedConsole::remaining() const {
  return static_cast<std::size_t>(std::count_if(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(),
                                                [](const Item& it) { return it.kind == Item::Kind::Event; }));
}

}  // namespace vantm
