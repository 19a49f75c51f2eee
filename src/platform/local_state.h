#pragma once
// What a program keeps for its user beside the data files: the user's state
// folder and the local time that stamps what is kept (platform/own_files
// opens the folders and files in it). The only code that reads the wall
// clock.

#include <string>

namespace qm590::platform {

// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state;
// empty when neither is known.
std::string state_home();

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
