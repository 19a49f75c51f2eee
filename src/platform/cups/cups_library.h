#pragma once
// The print service's client library, loaded when the first job opens rather
// than at start-up: it brings a few dozen libraries of its own (TLS, Kerberos,
// service discovery) that only printing needs, and a machine without it still
// runs everything else. Its header gives the types; the functions come from
// the library itself, each looked up once.

#include <cups/cups.h>

#include <string>

namespace qm590::platform {

#define QM590_CUPS_FUNCTIONS(X) \
  X(cupsAddOption)              \
  X(cupsCancelDestJob)          \
  X(cupsCopyDestInfo)           \
  X(cupsCreateDestJob)          \
  X(cupsDoRequest)              \
  X(cupsEncryption)             \
  X(cupsFinishDestDocument)     \
  X(cupsFreeDestInfo)           \
  X(cupsFreeDests)              \
  X(cupsFreeOptions)            \
  X(cupsGetDestMediaDefault)    \
  X(cupsGetNamedDest)           \
  X(cupsGetOption)              \
  X(cupsLastErrorString)        \
  X(cupsServer)                 \
  X(cupsSetPasswordCB2)         \
  X(cupsSetServer)              \
  X(cupsStartDestDocument)      \
  X(cupsWriteRequestData)       \
  X(httpClose)                  \
  X(httpConnect2)               \
  X(httpSetTimeout)             \
  X(ippAddString)               \
  X(ippAddStrings)              \
  X(ippDelete)                  \
  X(ippFindAttribute)           \
  X(ippGetBoolean)              \
  X(ippGetCount)                \
  X(ippGetInteger)              \
  X(ippGetStatusCode)           \
  X(ippGetString)               \
  X(ippNewRequest)              \
  X(ippPort)

struct CupsLibrary {
#define QM590_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  QM590_CUPS_FUNCTIONS(QM590_CUPS_POINTER)
#undef QM590_CUPS_POINTER
};

// The library with every function found, loaded from `soname` on the first
// call that succeeds and kept for the rest of the run; nullptr when it cannot
// be loaded, with the reason in `error`.
const CupsLibrary* load_cups_library(const std::string& soname, std::string& error);

}  // namespace qm590::platform
