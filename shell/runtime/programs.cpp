// Programs called by name: the built-in registry and shared objects of the module directory.
#include "programs.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "module_host.h"

namespace vantm {

namespace {

// Plain ASCII on purpose: the locale must not widen what a program name may hold.
bool nameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '$';
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// A loaded shared object.
struct Module {
  void* handle = nullptr;
  vantm_program_fn entry = nullptr;
  int version = VANTM_ABI_VERSION;  // the interface version it was built for
};

}  // namespace

struct Programs::Impl {
  std::string dir = defaultModuleDirectory();
  std::map<std::string, ProgramFn> builtins;  // by canonical name
  std::map<std::string, Module> loaded;       // by canonical name

  // The path of "<canonical>.so" in the module directory, matched case-insensitively; an
  // entry spelt exactly in lower case wins, then the first in name order. Only regular files
  // (or links to them) count.
  std::optional<std::string> find(const std::string& canonical) const {
    std::string wanted = upper(canonical + ".so");
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
      std::string_view n(e->d_name);
      if (n.size() == wanted.size() && upper(n) == wanted) matches.emplace_back(n);
    }
    ::closedir(d);
    std::sort(matches.begin(), matches.end());
    auto exact = std::find(matches.begin(), matches.end(), lower(wanted));
    if (exact != matches.end()) std::rotate(matches.begin(), exact, exact + 1);
    for (const std::string& m : matches) {
      std::string path = dir + "/" + m;
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return std::nullopt;
  }
};

Programs::Programs() : impl_(std::make_unique<Impl>()) {}

Programs::~Programs() {
  for (auto& [name, m] : impl_->loaded) ::dlclose(m.handle);
}

std::string Programs::defaultModuleDirectory() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "modules";
  buf.resize(static_cast<std::size_t>(n));
  auto slash = buf.rfind('/');
  if (slash == std::string::npos) return "modules";
  return buf.substr(0, slash) + "/modules";
}

void Programs::setModuleDirectory(std::string dir) { impl_->dir = std::move(dir); }

const std::string& Programs::moduleDirectory() const { return impl_->dir; }

std::optional<std::string> Programs::canonicalName(std::string_view name) {
  auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  name.remove_prefix(first);
  auto end = name.find(' ');
  if (end != std::string_view::npos) name = name.substr(0, end);
  for (char c : name)
    if (!nameChar(c)) return std::nullopt;
  return upper(name);
}

void Programs::registerBuiltin(std::string name, ProgramFn fn) {
  auto canonical = canonicalName(name);
  if (!canonical) return;
  impl_->builtins[*canonical] = std::move(fn);
}

int Programs::call(std::string_view name, std::span<void*> args) {
  auto canonical = canonicalName(name);
  if (!canonical) {
    loadFailed_ = true;
    lastLoadError_ = "not a program name: \"" + std::string(name) + "\"";
    return 0;
  }
  if (auto b = impl_->builtins.find(*canonical); b != impl_->builtins.end()) return b->second(args);

  auto it = impl_->loaded.find(*canonical);
  if (it == impl_->loaded.end()) {
    auto path = impl_->find(*canonical);
    if (!path) {
      loadFailed_ = true;
      lastLoadError_ = *canonical + ": no such program in " + impl_->dir;
      return 0;
    }
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      loadFailed_ = true;
      const char* err = ::dlerror();
      lastLoadError_ = err != nullptr ? err : *path + ": cannot be loaded";
      return 0;
    }
    std::string refused;
    const auto* version = static_cast<const int*>(::dlsym(handle, VANTM_ABI_VERSION_SYMBOL));
    void* entry = ::dlsym(handle, VANTM_ENTRY_SYMBOL);
    if (version == nullptr)
      refused = *path + ": no " VANTM_ABI_VERSION_SYMBOL " symbol";
    else if (*version < 1 || *version > VANTM_ABI_VERSION)
      refused = *path + ": module interface version " + std::to_string(*version) + ", expected 1 to " +
                std::to_string(VANTM_ABI_VERSION);
    else if (entry == nullptr)
      refused = *path + ": no " VANTM_ENTRY_SYMBOL " symbol";
    if (!refused.empty()) {
      loadFailed_ = true;
      lastLoadError_ = std::move(refused);
      ::dlclose(handle);
      return 0;
    }
    Module m;
    m.handle = handle;
    // The entry symbol is a function; POSIX guarantees the object-to-function conversion.
    m.entry = reinterpret_cast<vantm_program_fn>(entry);
    m.version = *version;
    it = impl_->loaded.emplace(*canonical, m).first;
  }
  vantm_program_fn entry = it->second.entry;
  const vantm_host* table = host_ != nullptr ? host_->table(it->second.version) : nullptr;
  int rc = entry(table, static_cast<int>(args.size()), args.data());
  if (host_ != nullptr) host_->rethrowPending();
  return rc;
}

void Programs::release(std::string_view name) {
  auto canonical = canonicalName(name);
  if (!canonical) return;
  auto it = impl_->loaded.find(*canonical);
  if (it == impl_->loaded.end()) return;
  ::dlclose(it->second.handle);
  impl_->loaded.erase(it);
}

bool Programs::exists(std::string_view name) const {
  auto canonical = canonicalName(name);
  if (!canonical) return false;
  return impl_->builtins.count(*canonical) != 0 || impl_->loaded.count(*canonical) != 0 ||
         impl_->find(*canonical).has_value();
}

}  // namespace vantm
