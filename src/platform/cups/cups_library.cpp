#include "platform/cups/cups_library.h"

#include <dlfcn.h>

namespace qm590::platform {
namespace {

// A password prompt would write over the full-screen display: never ask.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

const CupsLibrary* load_cups_library(const std::string& soname, std::string& error) {
  static CupsLibrary library;
  static std::string loaded;  // the soname behind `library`, once it is complete
  if (!loaded.empty() && loaded == soname) return &library;
  // The library stays loaded: it keeps per-thread state and exit handlers.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : soname + ": cannot be loaded";
    return nullptr;
  }
  CupsLibrary found;
#define QM590_CUPS_LOOK_UP(name)                                             \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name)); \
  if (found.name == nullptr) {                                               \
    error = soname + " has no " #name " (the library is too old)";           \
    return nullptr;                                                          \
  }
  QM590_CUPS_FUNCTIONS(QM590_CUPS_LOOK_UP)
#undef QM590_CUPS_LOOK_UP
  found.cupsSetPasswordCB2(no_password, nullptr);
  library = found;
  loaded = soname;
  return &library;
}

}  // namespace qm590::platform
