// keyprobe: opens the terminal console with the mouse on, paints a box, and writes one line
// per input event inside it ("KEY <type> <code>", "CHR <char>", "ENTER", "BKSP",
// "MOUSE <code> <row> <col>", "NOCODE" for a key without a code), the newest at the bottom.
// The Char 'q' ends it with exit code 0; the end of the input with 1; no usable terminal
// with 2; SIGTERM and SIGHUP end it by the signal once the terminal is given back.
#include <cstdio>
#include <deque>
#include <exception>
#include <string>

#include "children.h"
#include "cp437.h"
#include "screen.h"
#include "terminal.h"

namespace {

constexpr std::uint8_t kBox = 0x1F;     // white on blue
constexpr std::uint8_t kTitle = 0x1E;   // yellow on blue
constexpr std::uint8_t kStatus = 0x70;  // black on light grey
constexpr int kFirstLine = 4;           // lines 4..23 list the events
constexpr int kLastLine = 23;

std::string describe(const vantm::InputEvent& e) {
  using K = vantm::InputEvent::Kind;
  switch (e.kind) {
    case K::Char: return "CHR " + vantm::cp437::toUtf8(std::string(1, static_cast<char>(e.ch)));
    case K::Enter: return "ENTER";
    case K::Backspace: return "BKSP";
    case K::Function: return "KEY 1 " + std::to_string(e.code);
    case K::Special:
      if (e.code == 27 || e.code == 28) {
        return "MOUSE " + std::to_string(e.code) + " " + std::to_string(e.row) + " " + std::to_string(e.col);
      }
      return "KEY 2 " + std::to_string(e.code);
    case K::Timeout: return "TIMEOUT";
    case K::Unmapped: return "NOCODE";
  }
  return "?";
}

void paintFrame(vantm::ScreenMemory& s) {
  s.clear(kBox);
  const std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
  const std::string mid = "\xC7" + std::string(78, '\xC4') + "\xB6";
  const std::string side = "\xBA" + std::string(78, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
  s.display(1, 1, top, kBox);
  s.display(2, 1, side, kBox);
  s.display(3, 1, mid, kBox);
  for (int line = kFirstLine; line <= kLastLine; ++line) s.display(line, 1, side, kBox);
  s.display(24, 1, bottom, kBox);
  s.display(1, 4, " KEYPROBE ", kTitle);
  s.display(2, 3, "Pulse teclas o haga clic; q termina", kBox);
  s.display(25, 1, std::string(80, ' '), kStatus);
  s.display(25, 2, "\x11\xC4 q = salir", kStatus);
}

}  // namespace

int main() {
  int endSignal = 0;
  try {
    vantm::TerminalConsole console;
    vantm::ScreenMemory screen;
    screen.setCursorVisible(false);
    paintFrame(screen);
    console.setMouse(true);
    console.present(screen);

    std::deque<std::string> lines;
    const std::size_t room = kLastLine - kFirstLine + 1;
    for (;;) {
      vantm::InputEvent e;
      try {
        e = console.read(-1);
      } catch (const vantm::EndSignal& end) {
        endSignal = end.signal;
        break;
      } catch (const vantm::EndOfInput&) {
        return 1;
      }
      if (e.kind == vantm::InputEvent::Kind::Char && e.ch == 'q') return 0;
      lines.push_back(describe(e));
      if (lines.size() > room) lines.pop_front();
      for (std::size_t i = 0; i < room; ++i) {
        const int line = kFirstLine + static_cast<int>(i);
        std::string text = i < lines.size() ? vantm::cp437::fromUtf8(lines[i]) : std::string();
        text.resize(76, ' ');
        screen.display(line, 3, text, kBox);
      }
      console.present(screen);
    }
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 2;
  }
  // SIGTERM or SIGHUP: the terminal is given back (the console is gone), then the signal.
  vantm::children::endProcessBySignal(endSignal);
}
