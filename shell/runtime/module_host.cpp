// The host table of the module interface, built on the shell's screen memory, field entry
// and console.
#include "module_host.h"

#include <cstring>
#include <string_view>

#include "field.h"
#include "runtime.h"

namespace vantm {

struct ModuleHostServices {
  static ModuleHost& self(void* ctx) { return *static_cast<ModuleHost*>(ctx); }

  // Runs f; an exception is kept for rethrowPending and reported as false.
  template <class F>
  static bool guarded(ModuleHost& h, F&& f) {
    if (h.pending_) return false;
    try {
      f();
      return true;
    } catch (...) {
      h.pending_ = std::current_exception();
      return false;
    }
  }

  static void display(void* ctx, int line, int col, const char* text, int len, unsigned char attr) {
    if (text == nullptr || len <= 0) return;
    self(ctx).rt_.screen.display(line, col, std::string_view(text, static_cast<std::size_t>(len)), attr);
  }

  static void clear(void* ctx, unsigned char attr) { self(ctx).rt_.screen.clear(attr); }

  static int readChars(void* ctx, int row, int col, unsigned char* out, int n) {
    return out == nullptr || n <= 0 ? 0 : self(ctx).rt_.screen.readChars(row, col, out, n);
  }
  static int readAttrs(void* ctx, int row, int col, unsigned char* out, int n) {
    return out == nullptr || n <= 0 ? 0 : self(ctx).rt_.screen.readAttrs(row, col, out, n);
  }
  static int writeChars(void* ctx, int row, int col, const unsigned char* in, int n) {
    return in == nullptr || n <= 0 ? 0 : self(ctx).rt_.screen.writeChars(row, col, in, n);
  }
  static int writeAttrs(void* ctx, int row, int col, const unsigned char* in, int n) {
    return in == nullptr || n <= 0 ? 0 : self(ctx).rt_.screen.writeAttrs(row, col, in, n);
  }

  static void setCursor(void* ctx, int line, int col, int visible) {
    ScreenMemory& s = self(ctx).rt_.screen;
    s.setCursor(line, col);
    if (visible >= 0) s.setCursorVisible(visible != 0);
  }

  static void accept(void* ctx, char* field, int len, const vantm_entry* spec, vantm_key_status* out) {
    acceptTimed(ctx, field, len, spec, -1, out);
  }

  // A module's entry runs with its own time-out (none unless it asks for one), never with the
  // one the menus left set; theirs is in force again afterwards.
  static void acceptTimed(void* ctx, char* field, int len, const vantm_entry* spec, int timeoutTenths,
                          vantm_key_status* out) {
    ModuleHost& h = self(ctx);
    vantm_key_status result{'E', 0};
    if (field != nullptr && len > 0) {
      EntrySpec es;
      if (spec != nullptr) {
        es.line = spec->line;
        es.col = spec->col;
        es.window = spec->window;
        es.attr = spec->attr;
        es.startBlank = spec->start_blank != 0;
        es.lines = spec->lines > 0 ? spec->lines : 1;
      }
      // A field entered again after a key that ended its entry (a function key, a click, the
      // time-out) goes on where the user was: what was typed before is kept and followed.
      auto& last = h.lastEntry_;
      if (last.field != field || last.len != len || last.line != es.line || last.col != es.col) last = {};
      last.field = field;
      last.len = len;
      last.line = es.line;
      last.col = es.col;
      guarded(h, [&] {
        EntryTimeout timeout(h.rt_, timeoutTenths < 0 ? -1 : timeoutTenths);
        KeyStatus ks = acceptField(h.rt_, field, len, es, last.place);
        result.type = ks.type;
        result.code = ks.code;
      });
      // An answer given, or the input gone: the next entry of the field starts afresh.
      if (result.type == kTypeTerminator || result.type == 'E') last = {};
    }
    if (out != nullptr) *out = result;
  }

  static void readKey(void* ctx, int timeoutTenths, vantm_key* out) {
    ModuleHost& h = self(ctx);
    vantm_key key{VANTM_KEY_END, 0, 0, 0, 0};
    guarded(h, [&] {
      h.rt_.present();
      // A key without a code is not the module's: the wait goes on, its time-out counted
      // afresh, as a field entry counts it after a key it ignores.
      const InputEvent ev = readCodedKey(h.rt_, timeoutTenths);
      key.ch = ev.ch;
      key.code = ev.code;
      key.row = ev.row;
      key.col = ev.col;
      switch (ev.kind) {
        case InputEvent::Kind::Char: key.kind = VANTM_KEY_CHAR; break;
        case InputEvent::Kind::Enter: key.kind = VANTM_KEY_ENTER; break;
        case InputEvent::Kind::Backspace: key.kind = VANTM_KEY_BACKSPACE; break;
        case InputEvent::Kind::Function: key.kind = VANTM_KEY_FUNCTION; break;
        case InputEvent::Kind::Special: key.kind = VANTM_KEY_SPECIAL; break;
        case InputEvent::Kind::Timeout: key.kind = VANTM_KEY_TIMEOUT; break;
        case InputEvent::Kind::Unmapped: break;  // passed over above
      }
    });
    if (out != nullptr) *out = key;
  }

  static void present(void* ctx) {
    ModuleHost& h = self(ctx);
    guarded(h, [&] { h.rt_.present(); });
  }

  static int hostPath(void* ctx, const char* name, int len, char* out, int size) {
    if (out == nullptr || size <= 0) return -1;
    out[0] = '\0';
    if (name == nullptr || len <= 0) return -1;
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(len) && static_cast<unsigned char>(name[n]) > ' ') ++n;
    if (n == 0) return -1;
    ModuleHost& h = self(ctx);
    std::string path;
    if (!guarded(h, [&] { path = h.rt_.names.resolve(std::string_view(name, n)); })) return -1;
    if (path.size() >= static_cast<std::size_t>(size)) return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
  }
};

ModuleHost::ModuleHost(Runtime& rt) : rt_(rt) {
  table_.abi_version = VANTM_ABI_VERSION;
  table_.ctx = this;
  table_.display = &ModuleHostServices::display;
  table_.clear = &ModuleHostServices::clear;
  table_.read_chars = &ModuleHostServices::readChars;
  table_.read_attrs = &ModuleHostServices::readAttrs;
  table_.write_chars = &ModuleHostServices::writeChars;
  table_.write_attrs = &ModuleHostServices::writeAttrs;
  table_.set_cursor = &ModuleHostServices::setCursor;
  table_.accept = &ModuleHostServices::accept;
  table_.read_key = &ModuleHostServices::readKey;
  table_.present = &ModuleHostServices::present;
  table_.host_path = &ModuleHostServices::hostPath;
  table_.accept_timed = &ModuleHostServices::acceptTimed;
  for (int v = 1; v < VANTM_ABI_VERSION; ++v) {
    earlier_[v - 1] = table_;
    earlier_[v - 1].abi_version = v;
  }
  rt_.programs.setHost(this);
}

const vantm_host* ModuleHost::table(int version) const {
  if (version >= 1 && version < VANTM_ABI_VERSION) return &earlier_[version - 1];
  return &table_;
}

ModuleHost::~ModuleHost() {
  if (rt_.programs.host() == this) rt_.programs.setHost(nullptr);
}

void ModuleHost::rethrowPending() {
  if (!pending_) return;
  std::exception_ptr e = pending_;
  pending_ = nullptr;
  std::rethrow_exception(e);
}

}  // namespace vantm
