#pragma once
// The wait box that long operations show while they work, and the three
// disk-error messages with the flag that tells a file operation to stop.

#include <string>

#include "platform/dos_files.h"

namespace qm590 {

// The open wait box, so that the command that opened it can close it
// (ui_close_window), also from its error handling.
extern int wait_box_window;
// Set by a reported disk error or printer fault; file operations clear it
// before their first step and test it after each step that can fail.
extern bool file_error;

// Opens the wait box with up to three centred lines (empty ones are left
// out) and returns at once.
void show_wait_box(const std::string& line1, const std::string& line2, const std::string& line3);
// The same box sized for lines of `width` characters, so that a box whose
// lines change while it is open keeps its place and size.
void show_wait_box(const std::string& line1, const std::string& line2, const std::string& line3,
                   std::size_t width);

// Shows the message of a full, write-protected or not-ready disk and sets
// file_error; true when it did. Other failures (and none) show nothing.
bool report_disk_error(platform::DiskError error);

}  // namespace qm590
