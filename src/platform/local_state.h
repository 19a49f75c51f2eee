#pragma once
// What a program keeps for its user beside the data files: the user's state
// folder, private folders and files in it, and the local time that stamps
// what is kept. The only code that reads the wall clock.

#include <cstddef>
#include <string>
#include <string_view>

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

// Makes a folder and the folders above it that do not exist yet, each new one
// readable by its owner only (0700). 0 when the folder exists afterwards,
// else the errno.
int make_private_folders(const std::string& path);

// Appends one line to a file in a single write, creating the file readable
// by its owner only (0600): writers at the same time never mix their lines.
// 0, or the errno.
int append_line(const std::string& path, std::string_view line);

// Reads a file of the user's state, at most max_bytes of it. 0, or the errno
// (ENOENT when it does not exist).
int read_state_file(const std::string& path, std::string& bytes, std::size_t max_bytes);

}  // namespace qm590::platform
