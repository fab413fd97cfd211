// The command service: 15 looks a program up, 35 runs the command line through /bin/sh with
// the terminal handed to the child.
#include "command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "children.h"
#include "console.h"
#include "programs.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

// Records suspend and resume, and what a watched file looked like at each of them, so a test
// sees that the child ran while the terminal was handed over.
class RecordingConsole final : public Console {
 public:
  void present(const ScreenMemory&) override {}
  InputEvent read(int) override { throw EndOfInput(); }
  void setMouse(bool) override {}
  void suspend() override { log.push_back("suspend" + watchState()); }
  void resume() override { log.push_back("resume" + watchState()); }

  std::string watchState() const {
    if (watched.empty()) return "";
    return fs::exists(watched) ? ":present" : ":absent";
  }
  fs::path watched;
  std::vector<std::string> log;
};

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vantm-command-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The 128-character field as the dialog hands it over.
std::string field128(std::string_view text) {
  std::string s(text);
  s.resize(CommandService::kLineSize, ' ');
  return s;
}

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() : service(console, programs) {
    programs.setModuleDirectory(std::string(VANTM_TEST_BINARY_DIR) + "/modules");
    programs.registerBuiltin("CALC", [](std::span<void*>) { return 0; });
  }
  std::uint8_t run(std::string_view command) {
    service.setCommandLine(field128(command));
    return service.call(CommandService::kRun, 0);
  }
  RecordingConsole console;
  Programs programs;
  CommandService service;
  TempDir tmp;
};

TEST_F(CommandTest, LookUpFindsProgramsByTheFirstWordOfTheLine) {
  struct Case {
    const char* line;
    std::uint8_t result;
  };
  for (const Case& c : {Case{"CALC", 0}, Case{"calc   extra words", 0}, Case{"TESTMOD", 0}, Case{"DEMOAPP1", 0},
                        Case{"NOSUCH", 1}, Case{"", 1}, Case{"../modules/testmod", 1}, Case{"/bin/sh", 1}}) {
    SCOPED_TRACE(c.line);
    service.setCommandLine(field128(c.line));
    EXPECT_EQ(service.call(CommandService::kLookUp, 0), c.result);
  }
  EXPECT_TRUE(console.log.empty());  // a look-up never hands the terminal over
}

TEST_F(CommandTest, RunsTheLineWhileTheChildOwnsTheTerminal) {
  console.watched = tmp.path / "out.txt";
  EXPECT_EQ(run("printf hola > " + console.watched.string()), 0);
  EXPECT_EQ(slurp(console.watched), "hola");
  EXPECT_EQ(console.log, (std::vector<std::string>{"suspend:absent", "resume:present"}));
  EXPECT_EQ(service.lastExitStatus(), 0);
  EXPECT_EQ(service.commandLine().size(), CommandService::kLineSize);
}

TEST_F(CommandTest, CommandsExitStatusIsKeptButDoesNotMakeItUnrun) {
  struct Case {
    const char* command;
    int status;
  };
  for (const Case& c : {Case{"exit 3", 3}, Case{"true", 0}, Case{"vantm-no-such-command-here 2>/dev/null", 127},
                        Case{"kill -TERM $$", 128 + SIGTERM}}) {
    SCOPED_TRACE(c.command);
    console.log.clear();
    EXPECT_EQ(run(c.command), 0);
    EXPECT_EQ(service.lastExitStatus(), c.status);
    EXPECT_EQ(console.log, (std::vector<std::string>{"suspend", "resume"}));
  }
}

TEST_F(CommandTest, BlankLineRunsNothing) {
  for (std::string_view line : {std::string_view(""), std::string_view("   ")}) {
    service.setCommandLine(field128(line));
    EXPECT_NE(service.call(CommandService::kRun, 0), 0);
  }
  service.setCommandLine(std::string(CommandService::kLineSize, '\0'));
  EXPECT_NE(service.call(CommandService::kRun, 0), 0);
  EXPECT_TRUE(console.log.empty());
}

TEST_F(CommandTest, OtherFunctionsAreNotDone) {
  service.setCommandLine(field128("CALC"));
  for (int f : {0, 1, 14, 16, 34, 36, 255}) EXPECT_NE(service.call(static_cast<std::uint8_t>(f), 0), 0) << f;
  EXPECT_TRUE(console.log.empty());
}

TEST_F(CommandTest, InterpreterThatCannotBeStartedIsReportedAndTheTerminalTakenBack) {
  service.setShellForTesting("/nonexistent/vantm/sh");
  EXPECT_NE(run("true"), 0);
  EXPECT_EQ(console.log, (std::vector<std::string>{"suspend", "resume"}));

  console.log.clear();
  service.setShellForTesting("/bin/sh");
  service.setForkForTesting([]() -> pid_t {
    errno = EAGAIN;
    return -1;
  });
  EXPECT_NE(run("true"), 0);
  EXPECT_EQ(console.log, (std::vector<std::string>{"suspend", "resume"}));
}

// Letters typed in the entry field are code page 437; the host's shell reads UTF-8.
TEST_F(CommandTest, LineReachesTheHostInItsOwnEncoding) {
  fs::path out = tmp.path / "out.txt";
  EXPECT_EQ(run("printf '%s|' a\xA4o \x82 > " + out.string()), 0);
  EXPECT_EQ(slurp(out), "año|é|");
}

// Like system(3): the child starts with SIGINT/SIGQUIT at their defaults and nothing blocked,
// whatever the shell had, and the shell's own dispositions and mask come back afterwards.
TEST_F(CommandTest, ChildStartsWithDefaultSignalsAndTheShellsAreRestored) {
  struct sigaction ign {}, oldInt {}, oldQuit {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGINT, &ign, &oldInt);
  ::sigaction(SIGQUIT, &ign, &oldQuit);
  sigset_t usr1, oldMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &usr1, &oldMask);

  EXPECT_EQ(run("kill -INT $$; exit 9"), 0);
  EXPECT_EQ(service.lastExitStatus(), 128 + SIGINT);
  EXPECT_EQ(run("ulimit -c 0; kill -QUIT $$; exit 9"), 0);
  EXPECT_EQ(service.lastExitStatus(), 128 + SIGQUIT);
  EXPECT_EQ(run("kill -USR1 $$; exit 9"), 0);
  EXPECT_EQ(service.lastExitStatus(), 128 + SIGUSR1);

  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGUSR1), 1);
  EXPECT_EQ(sigismember(&mask, SIGCHLD), 0);

  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
}

// With SIGCHLD ignored the system reaps the child itself and its status is lost; the command
// was run all the same.
TEST_F(CommandTest, CommandWhoseStatusCannotBeCollectedStillCountsAsRun) {
  struct sigaction ign {}, old {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGCHLD, &ign, &old);
  fs::path out = tmp.path / "ran";
  EXPECT_EQ(run("touch " + out.string() + "; exit 4"), 0);
  ::sigaction(SIGCHLD, &old, nullptr);
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(service.lastExitStatus(), -1);
}

// The command runs as a process group of its own (so that the shell's end can take it with
// everything it started); the shell's is its own again afterwards.
TEST_F(CommandTest, CommandRunsInAProcessGroupOfItsOwn) {
  const fs::path out = tmp.path / "ids";
  // Fields 1 and 5 of /proc/<pid>/stat: the process and its group.
  EXPECT_EQ(run("cut -d' ' -f1,5 /proc/$$/stat > " + out.string()), 0);
  std::istringstream ids(slurp(out));
  pid_t pid = 0, group = 0;
  ids >> pid >> group;
  EXPECT_GT(pid, 0);
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, ::getpgrp());
  EXPECT_EQ(children::running(), 0);
}

// Whether a process of the group still runs (zombies waiting for a parent that does not
// reap them do not count).
bool groupRuns(pid_t group) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...: after the last ")".
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t ppid = 0, pgrp = 0;
    if (rest >> state >> ppid >> pgrp && pgrp == group && state != "Z") return true;
  }
  return false;
}

// The running group ends with the shell: asked with SIGTERM, and killed after the moment
// given when something of it stays, background members included.
TEST(Children, TheRunningGroupEndsWithTheShell) {
  struct Case {
    const char* what;
    const char* command;
  } cases[] = {
      {"ends when asked", "sleep 30 & sleep 30; wait"},
      {"does not end when asked", "trap '' TERM; sleep 30 & sleep 30; wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setpgid(0, 0);
      ::execl("/bin/sh", "sh", "-c", c.command, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Until the shell has started both sleeps (its children are then in the group).
    for (int i = 0; i < 500; ++i) {
      std::ifstream kids("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
      std::string a, b;
      if (kids >> a >> b) break;
      ::usleep(10000);
    }
    children::setRunning(pid);
    EXPECT_EQ(children::running(), pid);
    children::endRunning(300);
    for (int i = 0; i < 200 && groupRuns(pid); ++i) ::usleep(10000);
    EXPECT_FALSE(groupRuns(pid)) << "something of the group is left";
    children::setRunning(0);
    ::waitpid(pid, nullptr, WNOHANG);
  }
}

}  // namespace
}  // namespace vantm
