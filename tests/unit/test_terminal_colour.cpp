// Attribute bytes on terminals with 16 colours, 8 colours and none.
#include "terminal_colour.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen.h"

namespace vantm {
namespace {

struct Case {
  std::uint8_t attr;
  CellStyle style;
};

void checkTable(ColourMode mode, const std::vector<Case>& table) {
  for (const Case& c : table) {
    const CellStyle got = styleOf(c.attr, mode);
    EXPECT_EQ(got.fg, c.style.fg) << std::hex << int(c.attr);
    EXPECT_EQ(got.bg, c.style.bg) << std::hex << int(c.attr);
    EXPECT_EQ(got.bold, c.style.bold) << std::hex << int(c.attr);
    EXPECT_EQ(got.reverse, c.style.reverse) << std::hex << int(c.attr);
  }
}

// Terminal colours: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white, +8 bright.
TEST(TerminalColour, SixteenColoursShowEveryAttributeExactly) {
  checkTable(ColourMode::Colour16, {
                                       {0x07, {7, 0, false, false}},
                                       {0x1F, {15, 4, false, false}},   // white on blue
                                       {0x2F, {15, 2, false, false}},   // the menu highlight
                                       {0x3E, {11, 6, false, false}},   // yellow on cyan
                                       {0x30, {0, 6, false, false}},    // black on cyan
                                       {0x4C, {9, 1, false, false}},    // light red on red
                                       {0x65, {5, 3, false, false}},    // magenta on brown
                                       {0x8F, {15, 8, false, false}},   // bit 7: dark grey ground, no blink
                                       {0xF0, {0, 15, false, false}},   // black on white
                                       {0xD9, {12, 13, false, false}},  // light blue on light magenta
                                       {0x00, {0, 0, false, false}},    // shadow
                                   });
}

TEST(TerminalColour, EightColoursUseBoldForBrightForegrounds) {
  checkTable(ColourMode::Colour8, {
                                      {0x07, {7, 0, false, false}},
                                      {0x3E, {3, 6, true, false}},
                                      {0x2F, {7, 2, true, false}},
                                      {0x8F, {7, 0, true, false}},  // bright ground drops to black
                                      {0xF0, {0, 7, false, false}},
                                      {0x78, {0, 7, true, false}},  // dark grey on light grey
                                      {0x9C, {1, 4, true, false}},
                                  });
}

TEST(TerminalColour, MonochromeReversesCellsWithALighterGround) {
  checkTable(ColourMode::Mono, {
                                   {0x07, {-1, -1, false, false}},
                                   {0x70, {-1, -1, false, true}},
                                   {0x30, {-1, -1, false, true}},  // black on cyan
                                   {0x3E, {-1, -1, true, false}},  // yellow on cyan
                                   {0x2F, {-1, -1, true, false}},  // white on green
                                   {0x1F, {-1, -1, true, false}},
                                   {0x17, {-1, -1, false, false}},
                                   {0x71, {-1, -1, false, true}},  // blue on light grey
                                   {0xF0, {-1, -1, false, true}},
                                   {0x8F, {-1, -1, true, false}},
                                   {0x00, {-1, -1, false, false}},
                                   {0x78, {-1, -1, false, true}},  // dark grey on light grey
                               });
}

// The renderings of items without a colour must differ visibly from each other in every mode,
// and a highlighted menu item from a plain one.
TEST(TerminalColour, RenderingsAndHighlightStayApartInEveryMode) {
  for (ColourMode mode : {ColourMode::Colour16, ColourMode::Colour8, ColourMode::Mono}) {
    const CellStyle emphasised = styleOf(kAttrEmphasised, mode);
    const CellStyle plain = styleOf(kAttrPlain, mode);
    const CellStyle shadow = styleOf(kAttrShadow, mode);
    const CellStyle highlight = styleOf(0x2F, mode);
    EXPECT_FALSE(emphasised == plain) << int(mode);
    EXPECT_FALSE(plain == shadow) << int(mode);
    EXPECT_FALSE(emphasised == shadow) << int(mode);
    EXPECT_FALSE(highlight == plain) << int(mode);
  }
}

}  // namespace
}  // namespace vantm
