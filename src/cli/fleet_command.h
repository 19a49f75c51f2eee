#pragma once
// qm590 program FILE.DAT --port A --port B ... [--repeat]: Program on every
// port side by side, one radio behind a PB770 box on each, and with --repeat
// batch after batch. The instructions are asked once for all the radios;
// progress is a line per port, redrawn on a terminal, or a plain line per
// pass otherwise; the end is a result line per port. Ctrl-C stops every
// radio after its block in progress.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qm590 {
namespace platform {
class SerialLine;
}

struct FleetArguments {
  std::string file;
  std::vector<std::string> devices;  // no two the same device
  bool repeat = false;               // never with yes
  bool yes = false;
};

// 0 when every radio of every batch completed, 1 otherwise (refused,
// cancelled, failed or stopped). The answers come from `in`, the messages go
// to `err`, drawn for a terminal or not; `discard_typed` drops what was typed
// before each prompt. Tests give `lines`, one for each device in order,
// instead of opening the devices.
int run_fleet_command(const FleetArguments& arguments, std::istream& in, std::ostream& err, bool terminal,
                      const std::vector<platform::SerialLine*>& lines = {},
                      const std::function<void()>& discard_typed = {});

// True when the two names are the same device: the same text, or the same
// file once links are followed (a symbolic link to /dev/pts/3 is /dev/pts/3).
bool same_device(const std::string& a, const std::string& b);

}  // namespace qm590
