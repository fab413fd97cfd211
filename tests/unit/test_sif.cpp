// Screen-image files: applying an image to screen memory, the display routine, and the
// images of the demo installation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/runtime/cp437.h"
#include "shell/runtime/files.h"
#include "shell/runtime/screen.h"
#include "shell/runtime/sif.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

// A screen where every cell is different, so any stray write shows.
ScreenMemory patterned() {
  ScreenMemory s;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      s.setCell(r, c, static_cast<std::uint8_t>('a' + (r * 7 + c) % 26), static_cast<std::uint8_t>(0x40 + (r + c) % 16));
  return s;
}

// Cell k of the data: a character and an attribute that tell k apart from its neighbours.
std::uint8_t dataChar(int k) { return static_cast<std::uint8_t>(0x80 + k % 100); }
std::uint8_t dataAttr(int k) { return static_cast<std::uint8_t>(k / 100); }

// A header followed by `cells` data cells and `extra` stray bytes.
std::vector<std::uint8_t> image(int top, int left, int width, int height, int cells, int extra = 0) {
  std::vector<std::uint8_t> v{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
                              static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height)};
  for (int k = 0; k < cells; ++k) {
    v.push_back(dataChar(k));
    v.push_back(dataAttr(k));
  }
  for (int k = 0; k < extra; ++k) v.push_back(0xEE);
  return v;
}

// One run of written cells: row (from 0), columns [from, to], holding data cells from `first` on.
struct Run {
  int row, from, to, first;
};

struct HeaderCase {
  const char* name;
  std::vector<std::uint8_t> data;
  std::vector<Run> written;  // every cell outside these runs must be unchanged
};

// The screen that applying `written` to a patterned screen must give.
ScreenMemory expected(const std::vector<Run>& runs) {
  ScreenMemory s = patterned();
  for (const auto& run : runs)
    for (int c = run.from; c <= run.to; ++c) {
      const int k = run.first + (c - run.from);
      s.setCell(run.row, c, dataChar(k), dataAttr(k));
    }
  return s;
}

int cellCount(const std::vector<Run>& runs) {
  int n = 0;
  for (const auto& run : runs) n += run.to - run.from + 1;
  return n;
}

std::vector<Run> fullRows(int fromRow, int toRow, int from, int to, int width) {
  std::vector<Run> runs;
  for (int r = fromRow; r <= toRow; ++r) runs.push_back({r, from, to, (r - fromRow) * width});
  return runs;
}

std::vector<HeaderCase> headerCases() {
  std::vector<HeaderCase> cases;
  // Lines 6-8, columns 11-30 when counted from 1.
  cases.push_back({"fits", image(5, 10, 20, 3, 60), fullRows(5, 7, 10, 29, 20)});
  cases.push_back({"full screen of 4004 bytes", image(0, 0, 80, 25, 2000), fullRows(0, 24, 0, 79, 80)});
  // 255 x 255 cells announced, 8000 present: only the first 4004 bytes (2000 cells) count,
  // which cover the visible 80 columns of rows 0-7 (row 8 starts at cell 2040).
  cases.push_back({"longer file read only to 4004 bytes", image(0, 0, 255, 255, 4000), fullRows(0, 7, 0, 79, 255)});
  // Runs past the right edge and the bottom: the cells past column 80 are skipped, not
  // wrapped onto the next line; rows past line 25 are not written.
  cases.push_back({"partly outside: clipped", image(23, 70, 20, 4, 80), {{23, 70, 79, 0}, {24, 70, 79, 20}}});
  cases.push_back({"left edge past the screen", image(3, 80, 5, 2, 10), {}});
  cases.push_back({"top line past the screen", image(25, 0, 10, 1, 10), {}});
  cases.push_back({"zero width", image(2, 2, 0, 5, 10), {}});
  cases.push_back({"zero height", image(2, 2, 5, 0, 10), {}});
  // 25 whole cells and a character byte without its attribute.
  cases.push_back({"short file: only the cells present", image(5, 10, 20, 3, 25, 1), {{5, 10, 29, 0}, {6, 10, 14, 20}}});
  cases.push_back({"header only", image(0, 0, 80, 25, 0), {}});
  cases.push_back({"empty file", {}, {}});
  cases.push_back({"1 byte", {0}, {}});
  cases.push_back({"2 bytes", {0, 0}, {}});
  cases.push_back({"3 bytes", {0, 0, 1}, {}});
  return cases;
}

TEST(SifImage, HeaderCases) {
  for (const auto& c : headerCases()) {
    SCOPED_TRACE(c.name);
    ScreenMemory s = patterned();
    const int n = applySifImage(s, c.data.data(), c.data.size());
    EXPECT_EQ(n, cellCount(c.written));
    const ScreenMemory want = expected(c.written);
    for (int r = 0; r < kRows; ++r)
      for (int col = 0; col < kCols; ++col) {
        ASSERT_EQ(s.charAt(r, col), want.charAt(r, col)) << "row " << r << " col " << col;
        ASSERT_EQ(s.attrAt(r, col), want.attrAt(r, col)) << "row " << r << " col " << col;
      }
  }
}

TEST(SifImage, CursorAndLastDisplayPositionStay) {
  ScreenMemory s = patterned();
  s.setCursor(12, 34);
  s.setEnd(3, 4);
  auto data = image(0, 0, 80, 25, 2000);
  applySifImage(s, data.data(), data.size());
  EXPECT_EQ(s.cursorLine(), 12);
  EXPECT_EQ(s.cursorCol(), 34);
  EXPECT_EQ(s.endLine(), 3);
  EXPECT_EQ(s.endCol(), 4);
}

// The display routine, with files in a scratch directory that is the current directory.
class SifFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantm-sif-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(dir_ / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string padded(const std::string& name) { return name + std::string(kSifNameLength - name.size(), ' '); }

  fs::path dir_;
  fs::path old_;
  DosNames names_;
};

TEST_F(SifFile, ShowsTheImageOfANameFilledWithSpaces) {
  write("BOX.SIF", image(5, 10, 20, 3, 60));
  ScreenMemory s = patterned();
  s.setCursor(2, 2);
  EXPECT_EQ(displaySifFile(s, names_, padded("BOX.SIF")), 0);
  EXPECT_EQ(s, expected(fullRows(5, 7, 10, 29, 20)));
  EXPECT_EQ(s.cursorLine(), 2);
  EXPECT_EQ(s.cursorCol(), 2);
}

TEST_F(SifFile, OnlyTheFirst70CharactersNameTheFile) {
  write("BOX.SIF", image(0, 0, 1, 1, 1));
  ScreenMemory s = patterned();
  // What follows the 70 characters (the rest of a longer field) is not part of the name.
  EXPECT_EQ(displaySifFile(s, names_, padded("BOX.SIF") + "TAIL"), 0);
  EXPECT_EQ(s.charAt(0, 0), dataChar(0));
}

TEST_F(SifFile, ReadsAtMost4004Bytes) {
  write("BIG.SIF", image(0, 0, 255, 255, 4000));
  ScreenMemory s = patterned();
  EXPECT_EQ(displaySifFile(s, names_, padded("BIG.SIF")), 0);
  EXPECT_EQ(s, expected(fullRows(0, 7, 0, 79, 255)));
}

TEST_F(SifFile, ShortAndEmptyFilesAreShownAsFarAsTheyGo) {
  write("SHORT.SIF", image(5, 10, 20, 3, 25, 1));
  write("EMPTY.SIF", {});
  ScreenMemory s = patterned();
  EXPECT_EQ(displaySifFile(s, names_, padded("SHORT.SIF")), 0);
  EXPECT_EQ(s, expected({{5, 10, 29, 0}, {6, 10, 14, 20}}));
  ScreenMemory e = patterned();
  EXPECT_EQ(displaySifFile(e, names_, padded("EMPTY.SIF")), 0);
  EXPECT_EQ(e, patterned());
}

TEST_F(SifFile, WhatCannotBeOpenedShowsNothingAndGives1) {
  fs::create_directory(dir_ / "DIR.SIF");
  const std::vector<std::string> names{padded("MISSING.SIF"), padded("DIR.SIF"), std::string(kSifNameLength, ' '), ""};
  for (const auto& n : names) {
    SCOPED_TRACE("'" + n + "'");
    ScreenMemory s = patterned();
    EXPECT_EQ(displaySifFile(s, names_, n), 1);
    EXPECT_EQ(s, patterned());
  }
}

// The images of the demo installation, as the build makes them.
class DemoImage : public ::testing::Test {
 protected:
  static std::vector<std::uint8_t> load(const std::string& name) {
    std::ifstream f(std::string(VANTM_TEST_BINARY_DIR) + "/demo-install/VANT/SIF/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // The image applied to a screen of '\x01' cells in attribute 0x99, which no image uses.
  static ScreenMemory shown(const std::string& name) {
    ScreenMemory s;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) s.setCell(r, c, 0x01, 0x99);
    auto data = load(name);
    applySifImage(s, data.data(), data.size());
    return s;
  }
  static bool covered(const ScreenMemory& s, int line, int col) { return s.attrAt(line - 1, col - 1) != 0x99; }
  static std::string text(const ScreenMemory& s, int line, int from, int to) { return s.lineText(line, from, to); }
};

TEST_F(DemoImage, EveryImageKeepsToTheFormat) {
  for (const char* name : {"VANTM.SIF", "STATUS.SIF", "REBUILD.SIF", "TOTAL000.SIF", "TOTAL001.SIF", "VERSION.SIF", "CESPCOM.SIF"}) {
    SCOPED_TRACE(name);
    auto d = load(name);
    ASSERT_GE(d.size(), 4u);
    EXPECT_GE(d[2], 1);
    EXPECT_GE(d[3], 1);
    EXPECT_LE(d[0] + d[3], kRows);
    EXPECT_LE(d[1] + d[2], kCols);
    EXPECT_EQ(d.size(), 4u + 2u * d[2] * d[3]);
  }
}

TEST_F(DemoImage, MenuBackgroundLeavesRoomForTheShell) {
  auto d = load("VANTM.SIF");
  ASSERT_EQ(d.size(), kSifMaxBytes);
  const ScreenMemory s = shown("VANTM.SIF");
  struct Title {
    int col;
    const char* text;
  };
  for (const Title& t : {Title{2, "   APLICACIONES   "}, Title{22, "    UTILIDADES    "}, Title{42, "      AYUDA       "},
                         Title{62, "      SALIDA      "}}) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(text(s, 2, t.col, t.col + 17), t.text);
    // The shell shows the current title emphasised; the normal look must differ from it.
    for (int c = t.col; c < t.col + 18; ++c) EXPECT_NE(s.attrAt(1, c - 1), kAttrEmphasised);
  }
  // The date goes to line 1, columns 71-80; the selection indicator to line 24, 38-42.
  EXPECT_EQ(text(s, 1, 71, 80), std::string(10, ' '));
  EXPECT_EQ(text(s, 24, 1, 80), std::string(80, ' '));
  // The status and message lines have a ground the shell's text is readable on.
  for (int line : {23, 24})
    for (int c = 1; c <= 80; ++c) EXPECT_NE(s.attrAt(line - 1, c - 1) >> 4, s.attrAt(line - 1, c - 1) & 0x0F);
  EXPECT_NE(text(s, 25, 1, 80).find("F1"), std::string::npos);
}

TEST_F(DemoImage, FileErrorBoxFramesItsFieldsWithoutCoveringThem) {
  const ScreenMemory s = shown("STATUS.SIF");
  EXPECT_FALSE(covered(s, 1, 1));   // a rectangle, not the whole screen
  EXPECT_FALSE(covered(s, 25, 80));
  struct Field {
    int line, col, width;
  };
  for (const Field& f : {Field{15, 23, 1}, Field{15, 27, 3}, Field{16, 23, 20}, Field{17, 23, 30}}) {
    SCOPED_TRACE(f.line * 100 + f.col);
    for (int c = f.col; c < f.col + f.width; ++c) {
      EXPECT_TRUE(covered(s, f.line, c));
      EXPECT_EQ(s.charAt(f.line - 1, c - 1), ' ');
    }
    // Framed on both sides.
    EXPECT_TRUE(covered(s, f.line, f.col - 3));
    EXPECT_TRUE(covered(s, f.line, f.col + f.width + 1));
  }
  bool title = false, hint = false;
  for (int line = 1; line <= kRows; ++line) {
    title = title || text(s, line, 1, 80).find("Error de archivo") != std::string::npos;
    hint = hint || text(s, line, 1, 80).find("Pulse una tecla") != std::string::npos;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(hint);
}

TEST_F(DemoImage, RebuildQuestionHasItsAnswerCell) {
  const ScreenMemory s = shown("REBUILD.SIF");
  EXPECT_FALSE(covered(s, 1, 1));
  EXPECT_EQ(text(s, 14, 39, 41), "[ ]");
  EXPECT_NE(text(s, 14, 1, 38).find("<S/N>"), std::string::npos);
}

TEST_F(DemoImage, VersionScreenLeavesRoomForTheNumber) {
  const ScreenMemory s = shown("VERSION.SIF");
  EXPECT_EQ(text(s, 10, 30, 40), std::string(11, ' '));
  for (int c = 30; c <= 40; ++c) EXPECT_TRUE(covered(s, 10, c));
}

TEST_F(DemoImage, ExternalCommandFormLeavesThe128CellsOfTheEntry) {
  const ScreenMemory s = shown("CESPCOM.SIF");
  EXPECT_EQ(text(s, 8, 24, 80), std::string(57, ' '));
  EXPECT_EQ(text(s, 9, 1, 71), std::string(71, ' '));
  // One plain ground for the whole entry.
  const std::uint8_t ground = s.attrAt(7, 23);
  for (int c = 24; c <= 80; ++c) EXPECT_EQ(s.attrAt(7, c - 1), ground);
  for (int c = 1; c <= 71; ++c) EXPECT_EQ(s.attrAt(8, c - 1), ground);
  bool title = false;
  for (int line = 1; line <= kRows; ++line) title = title || text(s, line, 1, 80).find("Comando externo") != std::string::npos;
  EXPECT_TRUE(title);
}

TEST_F(DemoImage, HelpIndexPagesNameTheirChoices) {
  const ScreenMemory first = shown("TOTAL000.SIF");
  const ScreenMemory second = shown("TOTAL001.SIF");
  std::string all0, all1;
  for (int line = 1; line <= kRows; ++line) {
    all0 += text(first, line, 1, 80) + "\n";
    all1 += text(second, line, 1, 80) + "\n";
  }
  EXPECT_NE(all0.find("01 Pagina siguiente"), std::string::npos);
  EXPECT_NE(all0.find("00 Volver"), std::string::npos);
  EXPECT_NE(all0.find("Aplicaciones"), std::string::npos);
  EXPECT_NE(all1.find("F1"), std::string::npos);
  // The two-digit choice is typed at line 24, columns 39-40.
  EXPECT_EQ(text(first, 24, 39, 40), "  ");
}

}  // namespace
}  // namespace vantm
