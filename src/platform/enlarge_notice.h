#pragma once
// The request to enlarge a terminal too small for the 80x25 screen: what it
// says and what a key typed at it does. Before the screen has been seen whole
// nothing can have been done, and the keys that end a program end this one.
// Once it has been seen, the notice is a pause: the screen beneath it, the
// open dialog and a transfer going on stay as they are and come back when
// the terminal is large enough; only Ctrl-X ends the program, after asking
// when work would be lost. Both terminal backends keep one.

#include <string>
#include <vector>

namespace qm590::platform {

enum class NoticeKey {
  ignored,  // nothing happens
  refused,  // the key does nothing here: beep
  redraw,   // the notice now says something else
  leave,    // end the program
};

class EnlargeNotice {
 public:
  // The screen has been presented whole (the terminal is large enough): any
  // question goes, and from now on the notice is a pause.
  void screen_shown();
  bool asking() const { return asking_; }
  NoticeKey key(const std::string& key);
  // The lines to show, each at most `cols` characters, at most `rows` of them.
  std::vector<std::string> lines(int cols, int rows) const;

 private:
  bool screen_shown_ = false;
  bool asking_ = false;
};

// What the layers above tell the notice, program-wide.
// Whether ending the program now would lose work that is kept nowhere;
// nullptr: none ever would.
void set_unsaved_work_check(bool (*check)());
// A transfer that goes on while the notice may show: `progress` for the
// notice's last line, `on_ending` what ending the program does to it. Empty
// strings: no transfer.
void set_notice_activity(const std::string& progress, const std::string& on_ending);

// The question Ctrl-X asks; "" when it ends the program at once.
std::string ending_question();

}  // namespace qm590::platform
