// mksif: reviewable text to screen-image file, and its faults.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/runtime/screen.h"
#include "shell/runtime/sif.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

class Mksif : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantm-mksif-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int status = -1;
    std::string messages;
  };

  // Runs the tool on `text`; the image goes to OUT.SIF in the scratch directory.
  Result run(const std::string& text) {
    {
      std::ofstream f(dir_ / "in.txt", std::ios::binary);
      f << text;
    }
    const std::string cmd = "'" + std::string(VANTM_TEST_BINARY_DIR) + "/tools/mksif/mksif' '" + (dir_ / "in.txt").string() +
                            "' '" + out().string() + "' 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) r.messages += buf.data();
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }
  fs::path out() const { return dir_ / "OUT.SIF"; }
  std::vector<std::uint8_t> bytes() const {
    std::ifstream f(out(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

// A small framed box at line 3, column 5 (from 1): box characters, a Spanish letter, a '|'
// inside the picture, and three colours.
const char* const kBox =
    "# a framed box\n"
    "rect 2 4 6 3\n"
    "palette\n"
    "  f 1F   # frame\n"
    "  t 3e\n"
    "  s 0\n"
    "picture\n"
    "  |╔════╗|\n"
    "  |║Añ|█║|\n"
    "  |╚════╝|   \n"
    "colours\n"
    "  |ffffff|\n"
    "  |fttsff|\n"
    "  |ffffff|\n";

TEST_F(Mksif, RoundTripShowsThePictureAndItsColours) {
  const Result r = run(kBox);
  ASSERT_EQ(r.status, 0) << r.messages;
  const auto b = bytes();
  ASSERT_EQ(b.size(), 4u + 6u * 3u * 2u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 4);
  EXPECT_EQ(b[2], 6);
  EXPECT_EQ(b[3], 3);
  EXPECT_EQ(b[4], 0xC9);  // '╔' in code page 437
  EXPECT_EQ(b[5], 0x1F);

  ScreenMemory s;
  ASSERT_EQ(applySifImage(s, b.data(), b.size()), 18);
  EXPECT_EQ(s.lineText(3, 5, 10), "╔════╗");
  EXPECT_EQ(s.lineText(4, 5, 10), "║Añ|█║");
  EXPECT_EQ(s.lineText(5, 5, 10), "╚════╝");
  EXPECT_EQ(s.lineText(4, 1, 4), "    ");  // outside the rectangle: untouched
  const std::uint8_t line4[] = {0x1F, 0x3E, 0x3E, 0x00, 0x1F, 0x1F};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(s.attrAt(3, 4 + c), line4[c]) << "column " << 5 + c;
  EXPECT_EQ(s.attrAt(2, 4), 0x1F);
}

TEST_F(Mksif, DefaultRectangleIsTheFullScreen) {
  std::string text = "palette\n b 17\npicture\n";
  for (int i = 0; i < 25; ++i) text += "|" + std::string(80, i == 24 ? 'Z' : ' ') + "|\n";
  text += "colours\n";
  for (int i = 0; i < 25; ++i) text += "|" + std::string(80, 'b') + "|\n";
  const Result r = run(text);
  ASSERT_EQ(r.status, 0) << r.messages;
  const auto b = bytes();
  ASSERT_EQ(b.size(), kSifMaxBytes);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 80);
  EXPECT_EQ(b[3], 25);
  EXPECT_EQ(b[kSifMaxBytes - 2], 'Z');
  EXPECT_EQ(b[kSifMaxBytes - 1], 0x17);
}

// Each case: a fault in the input and what the message must say (file:line[:column]: ...).
TEST_F(Mksif, FaultsAreReportedWithTheirPlaceAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string pal = "rect 0 0 3 1\npalette\n a 1F\n";  // lines 1-3
  const std::vector<Case> cases{
      {"character without a code page 437 byte", pal + "picture\n|a€b|\ncolours\n|aaa|\n",
       "in.txt:5:3: character '€' has no code page 437 byte"},
      {"invalid UTF-8", pal + "picture\n|a\xff" "b|\ncolours\n|aaa|\n", "in.txt:5:3: invalid UTF-8"},
      {"picture line too short", pal + "picture\n|ab|\ncolours\n|aaa|\n", "in.txt:5: picture line is 2 characters wide, not 3"},
      {"colour line too long", pal + "picture\n|abc|\ncolours\n|aaaa|\n", "in.txt:7: colours line is 4 characters wide, not 3"},
      {"unknown palette letter", pal + "picture\n|abc|\ncolours\n|aza|\n", "in.txt:7:3: 'z' is not a palette letter"},
      {"too few picture lines", "rect 0 0 3 2\npalette\n a 1F\npicture\n|abc|\ncolours\n|aaa|\n|aaa|\n",
       "in.txt:5: picture has 1 lines, not 2"},
      {"missing colours", pal + "picture\n|abc|\n", "no 'colours' section"},
      {"missing picture", pal + "colours\n|aaa|\n", "no 'picture' section"},
      {"missing palette", "rect 0 0 3 1\npicture\n|abc|\ncolours\n|aaa|\n", "no 'palette' section"},
      {"no closing mark", pal + "picture\n|abc\ncolours\n|aaa|\n", "in.txt:5:1: line has no closing '|'"},
      {"text after the closing mark", pal + "picture\n|abc| x\ncolours\n|aaa|\n", "in.txt:5:7: text after the closing '|'"},
      {"rectangle off the screen", "rect 20 0 3 6\npalette\n a 1F\npicture\n|abc|\ncolours\n|aaa|\n",
       "in.txt:1: 'rect' 20 0 3 6 does not fit the 80 x 25 screen"},
      {"zero width", "rect 0 0 0 1\n", "in.txt:1: 'rect' width and height must be at least 1"},
      {"rect needs four numbers", "rect 0 0 3\n", "in.txt:1: 'rect' needs four numbers"},
      {"bad attribute", "rect 0 0 3 1\npalette\n a 1G\n", "in.txt:3: palette attribute '1G' is not one or two hex digits"},
      {"letter defined twice", pal + " a 30\n", "in.txt:4: palette letter 'a' defined twice"},
      {"section twice", pal + "palette\n", "in.txt:4: section 'palette' given twice (first on line 2)"},
      {"unknown statement", "rectangle 0 0 3 1\n", "in.txt:1: unknown statement 'rectangle'"},
      {"grid line outside a grid", "|abc|\n", "in.txt:1: a '|' line outside the picture and colours sections"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out());
    const Result r = run(c.text);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
    EXPECT_FALSE(fs::exists(out()));
  }
}

TEST_F(Mksif, WrongCommandLineIsAUsageFault) {
  const std::string cmd = "'" + std::string(VANTM_TEST_BINARY_DIR) + "/tools/mksif/mksif' onlyone >/dev/null 2>&1";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 2);
}

}  // namespace
}  // namespace vantm
