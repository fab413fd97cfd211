// The help window, its legends, the shown page and the viewer's one-character waits.
#include "help/help_draw.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "input/key_eval.h"
#include "runtime/cp437.h"
#include "runtime/field.h"
#include "start/fills.h"

namespace vantm {

namespace {

constexpr const cp437::BoxChars& kBox = cp437::kSingleBox;

// A legend on line 24 from column 1: key names emphasised, each followed by its words plain.
void showLegend(Shell& sh, std::initializer_list<std::pair<const char*, const char*>> keys) {
  ScreenRecord r;
  bool first = true;
  for (const auto& [key, words] : keys) {
    if (first)
      r.own(24, 1, key, Rendering::Emphasised);
    else
      r.next(key, Rendering::Emphasised);
    r.next(words, Rendering::Plain);
    first = false;
  }
  displayRecord(sh.rt.screen, r, 24, 1);
}

}  // namespace

void putHelpKey(char* area, const Text<48>& topic, const Digits<4>& page) {
  moveText(area + kHelpTopicAt, kHelpTopicLength, topic.view());
  std::memcpy(area + kHelpPageAt, page.data(), 4);
}

void clearLine24(Shell& sh, std::size_t n) { sh.rt.screen.display(24, 1, std::string(n, ' '), Rendering::Plain); }

void showHelpWindow(Shell& sh) {
  ScreenMemory& s = sh.rt.screen;
  std::string top(1, kBox.topLeft);
  top.append(2, kBox.horizontal);
  top += " Pantalla de Ayuda ";
  top.append(33, ' ');
  top.append(18, kBox.horizontal);
  top += kBox.topRight;
  s.display(14, 4, top, kHelpWindowAttr);
  std::string middle(1, kBox.vertical);
  middle.append(72, ' ');
  middle += kBox.vertical;
  for (int line = 15; line <= 19; ++line) s.display(line, 4, middle, kHelpWindowAttr);
  std::string bottom(1, kBox.bottomLeft);
  bottom.append(72, kBox.horizontal);
  bottom += kBox.bottomRight;
  s.display(20, 4, bottom, kHelpWindowAttr);
  for (int line = 15; line <= 20; ++line) s.display(line, 78, " ", kAttrShadow);
  s.display(21, 6, std::string(73, ' '), kAttrShadow);
  clearLine24(sh, 80);
}

void showHelpLegend(Shell& sh) {
  showLegend(sh, {{"PageUp", " retroc  "},
                  {"PageDown", " avanza  "},
                  {"F1", " indice  "},
                  {"F2", " alta/modif  "},
                  {"F3", " palabra  "},
                  {"Esc", " salida"}});
}

void showWordLegend(Shell& sh) {
  showLegend(sh, {{"F3", " ve_palabra   "}, {"F2", " alta/modifica   "}, {"Enter", " continua   "}, {"Esc", " cancela"}});
}

void showHelpPage(Shell& sh) {
  fillHelpHead(sh);
  sh.rt.screen.display(14, 26, sh.sd.helpHeadShown.view(), kHelpHeadAttr);
  fillHelpLines(sh);
  for (int k = 0; k < 5; ++k)
    sh.rt.screen.display(15 + k, 5, sh.sd.helpLinesShown[static_cast<std::size_t>(k)].view(), kHelpWindowAttr);
}

void answerWait(Shell& sh, int line, int col) {
  sh.rt.entryTimeoutTenths = -1;
  sh.m.answer = ' ';
  EntrySpec spec;
  spec.line = line;
  spec.col = col;
  spec.startBlank = true;
  spec.keepCells = true;
  sh.rt.screen.setCursor(line, col);
  sh.in.keyStatus = acceptField(sh.rt, &sh.m.answer, 1, spec);
}

void evaluatedWait(Shell& sh, const char* topic, int line, int col) {
  for (;;) {
    sh.m.helpTopic = std::string_view(topic);
    answerWait(sh, line, col);
    if (sh.keyType() == kTypeTerminator) return;
    evaluaTeclas(sh);
    if (sh.in.keyAction != 'V') return;
  }
}

void notUpdated(Shell& sh) {
  clearLine24(sh, 79);
  sh.rt.screen.display(24, 1, "No actualiza", Rendering::Plain);
  evaluatedWait(sh, "0050", 24, 40);
  clearLine24(sh, 79);
}

}  // namespace vantm
