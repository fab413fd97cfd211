// The vantm program: builds or reads the start-up record, runs the shell on the terminal,
// exits with CALL-STATUS.
//
//   vantm                 a fresh start on the installation in the current directory
//   vantm RECORD-FILE     starts with the 5352-character start-up record held in that file
//
// Settings (environment): VANTM_HOME (drive C; default the current directory),
// VANTM_DRIVE_<letter> (other drives), VANTM_MODULES (the module directory; default
// "modules" beside the program), ESCDELAY (milliseconds a lone Esc waits, default 25).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "context.h"
#include "runtime/children.h"
#include "runtime/terminal.h"
#include "start/startup.h"

using namespace vantm;

namespace {

bool readRecord(const char* path, StartupRecord& rec) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "vantm: no se puede leer el registro de arranque '%s'\n", path);
    return false;
  }
  // One byte more than a record, so that a longer file shows as one.
  std::string bytes(StartupRecord::kSize + 1, '\0');
  std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    std::fprintf(stderr, "vantm: no se puede leer el registro de arranque '%s'\n", path);
    return false;
  }
  if (n != StartupRecord::kSize) {
    std::fprintf(stderr, "vantm: el registro de arranque '%s' tiene %s%zu caracteres; deben ser %zu\n", path,
                 n > StartupRecord::kSize ? "mas de " : "", n > StartupRecord::kSize ? StartupRecord::kSize : n,
                 StartupRecord::kSize);
    return false;
  }
  std::copy_n(bytes.begin(), StartupRecord::kSize, rec.bytes.begin());
  return true;
}

std::string moduleDirectory() {
  if (const char* d = std::getenv("VANTM_MODULES"); d && *d) return d;
  return Programs::defaultModuleDirectory();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "uso: vantm [fichero-registro-de-arranque]\n");
    return 2;
  }
  StartupRecord rec = defaultStartupRecord();
  if (argc == 2 && !readRecord(argv[1], rec)) return 2;
  // A copy or save that outgrows the file-size limit is a failed write the shell reports.
  children::ignoreFileSizeSignal();

  std::uint16_t code = 0;
  bool ended = false;
  int endSignal = 0;
  {
    std::unique_ptr<TerminalConsole> console;
    try {
      console = std::make_unique<TerminalConsole>();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vantm: %s\n", e.what());
      return 1;
    }
    SystemClock clock;
    Runtime rt(*console, clock);
    rt.programs.setModuleDirectory(moduleDirectory());
    Shell sh(rt);
    try {
      code = vantmMain(sh, rec.data());
    } catch (const EndSignal& e) {
      endSignal = e.signal;
    } catch (const EndOfInput&) {
      code = sh.callStatus;
    }
    vantmClose(sh);
    ended = rt.screen.lineText(1, 1, 21) == "Fin ejecucion sistema";
  }
  // SIGTERM or SIGHUP: files closed and the terminal given back, the run ends by the signal.
  if (endSignal != 0) children::endProcessBySignal(endSignal);
  // The terminal is back in its normal screen: leave the closing line where the user sees it.
  if (ended) std::printf("Fin ejecucion sistema\n");
  return code;
}
