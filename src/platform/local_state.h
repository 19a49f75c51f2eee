#pragma once
// What a program keeps for its user beside the data files: the user's state
// folder and the local time that stamps what is kept (platform/own_files
// opens the folders and files in it). The only code that reads the wall
// clock.

#include <string>

namespace qm590::platform {

// The user's home: $HOME when it is an absolute path, else the user
// database's; empty when neither is one. The base folders below build on it.
std::string user_home();
// $XDG_STATE_HOME and $XDG_CONFIG_HOME when they are absolute paths (a
// relative one is ignored), else ~/.local/state and ~/.config under the
// home above; empty when no home is known.
std::string state_home();
std::string config_home();

// The local time now, with its zone: "2026-12-25 11:16:03 +0000", and the
// same moment for a file name: "20261225-111603".
struct LocalTime {
  std::string text;
  std::string compact;
};
LocalTime local_time();

// The id of this process, which keeps names made at the same second by two
// runs apart.
long process_id();

}  // namespace qm590::platform
