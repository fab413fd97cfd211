// Packed decimals and the mkindexed tool: a round trip from text to an indexed file, the
// tool's error messages with their line numbers, and the demo installation's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "decimal.h"
#include "files.h"
#include "indexed.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

// ---- Packed decimals -------------------------------------------------------------------------

std::string hex(const char* p, std::size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    auto b = static_cast<unsigned char>(p[i]);
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

TEST(PackedDecimal, PacksAndUnpacksSeventeenDigitsWithFiveDecimals) {
  struct Case {
    decimal::Value v;
    const char* bytes;
  } cases[] = {
      {{false, 0, 0}, "00000000000000000C"},
      {{false, 60, 0}, "00000000006000000C"},
      {{false, 3, 0}, "00000000000300000C"},
      {{false, 123, 50000}, "00000000012350000C"},
      {{true, 17, 50000}, "00000000001750000D"},
      {{false, 999999999999, 99999}, "99999999999999999C"},
  };
  for (const auto& c : cases) {
    std::array<char, 9> out{};
    ASSERT_TRUE(decimal::pack(out.data(), 17, 5, c.v));
    EXPECT_EQ(hex(out.data(), 9), c.bytes);
    auto back = decimal::unpack(out.data(), 17, 5);
    ASSERT_TRUE(back.has_value()) << c.bytes;
    EXPECT_EQ(*back, c.v) << c.bytes;
  }
  std::array<char, 9> out{};
  out.fill('#');
  EXPECT_FALSE(decimal::pack(out.data(), 17, 5, {false, 1000000000000, 0}));  // 13 integer digits
  EXPECT_FALSE(decimal::pack(out.data(), 17, 5, {false, 1, 100000}));         // 6 decimals
  EXPECT_EQ(out[0], '#') << "nothing written when it does not fit";
}

TEST(PackedDecimal, UnpacksSignsAndRejectsWhatIsNoNumber) {
  struct Case {
    std::array<unsigned char, 9> bytes;
    bool valid;
    bool negative;
    std::uint64_t integerPart;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0x03, 0, 0, 0x0C}, true, false, 3},      // 3.00000 -> 3
      {{0, 0, 0, 0, 0x01, 0x23, 0x50, 0, 0x0C}, true, false, 123},  // 123.5 -> 123
      {{0, 0, 0, 0, 0, 0x12, 0, 0, 0x0C}, true, false, 12},      // 12.00000 -> 12
      {{0, 0, 0, 0, 0, 0x12, 0, 0, 0x0D}, true, true, 12},       // D minus
      {{0, 0, 0, 0, 0, 0x12, 0, 0, 0x0B}, true, true, 12},
      {{0, 0, 0, 0, 0, 0x12, 0, 0, 0x0F}, true, false, 12},      // F unsigned: plus
      {{0, 0, 0, 0, 0, 0x12, 0, 0, 0x09}, false, false, 0},      // no sign
      {{0, 0, 0, 0, 0, 0x1A, 0, 0, 0x0C}, false, false, 0},      // a half-byte above 9
      {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, false, false, 0},
  };
  for (const auto& c : cases) {
    auto v = decimal::unpack(reinterpret_cast<const char*>(c.bytes.data()), 17, 5);
    ASSERT_EQ(v.has_value(), c.valid) << hex(reinterpret_cast<const char*>(c.bytes.data()), 9);
    if (!v) continue;
    EXPECT_EQ(v->negative, c.negative);
    EXPECT_EQ(v->integerPart, c.integerPart);
  }
  const char plusZero[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0x0C};
  const char minusZero[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0x0D};
  EXPECT_TRUE(decimal::isPlusZero(plusZero, 17));
  EXPECT_FALSE(decimal::isPlusZero(minusZero, 17));
}

TEST(PackedDecimal, EvenDigitCountsCarryALeadingZero) {
  char out[3];
  ASSERT_TRUE(decimal::pack(out, 4, 0, {true, 1234, 0}));  // 4 digits: 3 bytes
  EXPECT_EQ(hex(out, 3), "01234D");
  auto v = decimal::unpack(out, 4, 0);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->integerPart, 1234u);
}

TEST(PackedDecimal, ParsesNumberTexts) {
  struct Case {
    const char* text;
    bool ok;
    decimal::Value v;
  } cases[] = {
      {"+900.00000", true, {false, 900, 0}}, {"60", true, {false, 60, 0}},
      {"-17.5", true, {true, 17, 50000}},    {"0.00001", true, {false, 0, 1}},
      {".5", true, {false, 0, 50000}},       {"000000000000001", true, {false, 1, 0}},
      {"1.000001", false, {}},               {"1000000000000", false, {}},
      {"", false, {}},                       {"+", false, {}},
      {"1,5", false, {}},                    {"12 ", false, {}},
      {"--1", false, {}},
  };
  for (const auto& c : cases) {
    auto v = decimal::parse(c.text, 12, 5);
    ASSERT_EQ(v.has_value(), c.ok) << c.text;
    if (v) {
      EXPECT_EQ(*v, c.v) << c.text;
    }
  }
}

TEST(DigitText, WidthIsBehaviour) {
  EXPECT_EQ(decimal::digitText(9, 6), "000009");
  EXPECT_EQ(decimal::digitText(10000, 4), "0000");  // modulo 10^width
  EXPECT_EQ(decimal::digitText(123, 2), "23");
  EXPECT_EQ(decimal::digitValue("000900"), 900u);
  EXPECT_FALSE(decimal::digitValue("09 0"));
  EXPECT_FALSE(decimal::digitValue(""));
}

// ---- The tool ----------------------------------------------------------------------------------

class MkIndexed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vantm-mki-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = fs::canonical(tmpl);
    old_ = fs::current_path();
    fs::current_path(dir_);
    names_.mapDrive('C', dir_.string());
    tool_ = std::string(VANTM_TEST_BINARY_DIR) + "/tools/mkindexed/mkindexed";
    ASSERT_TRUE(fs::exists(tool_)) << tool_ << " is not built";
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(dir_, ec);
  }
  // Runs the tool; returns its exit code and leaves what it wrote on stderr in err.
  int run(const std::string& args) {
    std::string cmd = tool_ + " " + args + " 2>" + (dir_ / "err.txt").string();
    int rc = std::system(cmd.c_str());
    std::ifstream f(dir_ / "err.txt");
    err = std::string(std::istreambuf_iterator<char>(f), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  int build(const std::string& text, const std::string& layout = "--record-length 40 --key-offset 0 --key-length 5") {
    std::ofstream(dir_ / "in.txt") << text;
    return run(layout + " " + (dir_ / "in.txt").string() + " " + (dir_ / "OUT").string());
  }

  fs::path dir_;
  fs::path old_;
  std::string tool_;
  std::string err;
  DosNames names_;
};

TEST_F(MkIndexed, RoundTrip) {
  ASSERT_EQ(build("# a comment\n"
                  "\n"
                  "record\n"
                  "  1  \"PERCO\"\n"
                  "  10 packed 17.5 +60.00000\n"
                  "  20 \"a \\\"q\\\" \\\\ ═─ñ\"\n"
                  "end\n"
                  "record\n"
                  "1 \"Z2A03\"\n"
                  "6 packed 3.0 -12\n"
                  "end\n"),
            0)
      << err;
  IndexedFile f(names_, 40, 0, 5);
  ASSERT_TRUE(f.open("OUT", OpenMode::Input).ok());
  std::string r(40, '-');
  r.replace(0, 5, "PERCO");
  ASSERT_TRUE(f.read(r.data()).ok());
  std::string want = "PERCO    " + std::string("\0\0\0\0\0\x60\0\0\x0C", 9) + " " + "a \"q\" \\ \xCD\xC4\xA4";
  want.resize(40, ' ');
  EXPECT_EQ(r, want);
  r.replace(0, 5, "Z2A03");
  ASSERT_TRUE(f.read(r.data()).ok());
  EXPECT_EQ(r.substr(0, 8), std::string("Z2A03\x01\x2D", 7) + " ");
  EXPECT_EQ(r.substr(8), std::string(32, ' '));
}

TEST_F(MkIndexed, ErrorsNameTheLine) {
  const std::string rec = "record\n1 \"AAAAA\"\nend\n";
  struct Case {
    std::string text;
    const char* message;  // part of what the tool says
  } cases[] = {
      {rec + "record\n1 \"AAAAA\"\nend\n", "in.txt:4: duplicate key \"AAAAA\""},
      {"record\n1 \"AAAAA\"\n38 \"long\"\nend\n", "in.txt:3: field of 4 characters at 38 goes past the record's end"},
      {"record\n1 \"AAAAA\"\n3 \"x\"\nend\n", "in.txt:3: field at 3 overlaps"},
      {"record\n1 \"AAAAA\n", "in.txt:2: text without its closing quote"},
      {"record\n1 \"AA€AA\"\nend\n", "in.txt:2: no code page 437 character for €"},
      {"record\n1 \"AAAAA\"\n", "in.txt:1: record without \"end\""},
      {"end\n", "in.txt:1: \"end\" without \"record\""},
      {"1 \"AAAAA\"\n", "in.txt:1: field outside a record"},
      {"record\nrecord\n", "in.txt:2: \"record\" inside a record"},
      {"record\n1 \"AAAAA\"\n10 packed 17.5 1.123456\nend\n", "in.txt:3: value 1.123456 does not fit packed 17.5"},
      {"record\n1 \"AAAAA\"\n10 packed 19.2 1\nend\n", "in.txt:3: packed shape"},
      {"record\n1 \"AAAAA\"\n10 zoned 3 1\nend\n", "in.txt:3: expected a quoted text"},
      {"record\n0 \"AAAAA\"\nend\n", "in.txt:2: positions count from 1"},
      {"record\n  one \"AAAAA\"\nend\n", "in.txt:2: expected a position"},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "OUT");
    EXPECT_EQ(build(c.text), 1) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << err;
    EXPECT_FALSE(fs::exists(dir_ / "OUT")) << c.message;
  }
  EXPECT_EQ(build(rec, "--record-length 40 --key-offset 38 --key-length 5"), 2);
  EXPECT_NE(err.find("does not lie inside"), std::string::npos) << err;
  EXPECT_EQ(build(rec, "--record-length 40"), 2);
}

TEST_F(MkIndexed, LeavesAFileThatIsNotOursAlone) {
  std::ofstream(dir_ / "OUT") << "notas importantes\n";
  EXPECT_EQ(build("record\n1 \"AAAAA\"\nend\n"), 1);
  EXPECT_NE(err.find("file status 9/180"), std::string::npos) << err;
  std::ifstream f(dir_ / "OUT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "notas importantes\n");

  // The output is a host path: another file that differs only in case is not taken for it.
  std::ofstream(dir_ / "lower.db") << "";
  std::ofstream(dir_ / "in.txt") << "record\n1 \"AAAAA\"\nend\n";
  EXPECT_EQ(run("--record-length 40 --key-offset 0 --key-length 5 in.txt LOWER.DB"), 1);
  EXPECT_NE(err.find("would be taken as the existing"), std::string::npos) << err;
  EXPECT_EQ(fs::file_size(dir_ / "lower.db"), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "LOWER.DB"));
}

// The demo installation's text builds, and its records have the shapes the shell reads.
TEST_F(MkIndexed, DemoFilesBuild) {
  std::string src = VANTM_SOURCE_DIR;
  ASSERT_EQ(run("--record-length 173 --key-offset 0 --key-length 5 " + src + "/demo/paramet.txt " +
                (dir_ / "PARAMET").string()),
            0)
      << err;
  ASSERT_EQ(run("--record-length 490 --key-offset 3 --key-length 52 " + src + "/demo/help.txt " +
                (dir_ / "MAEHEL").string()),
            0)
      << err;
  IndexedFile p(names_, 173, 0, 5);
  ASSERT_TRUE(p.open("PARAMET", OpenMode::Input).ok());
  std::string r(173, ' ');
  r.replace(0, 5, "PERCO");
  ASSERT_TRUE(p.read(r.data()).ok());
  auto t = decimal::unpack(r.data() + 72, 17, 5);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->integerPart, 60u);
  r.replace(0, 5, "Z3T23");
  ASSERT_TRUE(p.read(r.data()).ok());
  EXPECT_EQ(r.substr(19, 30), "No disponible" + std::string(17, ' '));
  r.replace(0, 5, "ZCEDI");
  ASSERT_TRUE(p.read(r.data()).ok());
  EXPECT_EQ(r.substr(19, 24), "${VISUAL:-${EDITOR:-vi}}");

  IndexedFile h(names_, 490, 3, 52);
  ASSERT_TRUE(h.open("MAEHEL", OpenMode::Input).ok());
  for (const char* topic : {"HMET", "HMET1", "HMET11", "INDICE", "CLIENTES"}) {
    std::string page(490, ' ');
    page.replace(3, std::string(topic).size(), topic);
    page.replace(51, 4, "0000");
    EXPECT_TRUE(h.read(page.data()).ok()) << topic;
  }
}

}  // namespace
}  // namespace vantm
