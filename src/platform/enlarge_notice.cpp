/*
 * Holds the state behind the notice and composes its text. key() moves between waiting, asking and
 * leaving and tells the caller which reaction is due, while lines() builds the text afresh from
 * the same two flags. Both rely on ending_question(), which combines the unsaved-work check and
 * the transfer texts kept here in program-wide variables.
 */
#include "platform/enlarge_notice.h"

#include <cstddef>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace qm590::platform {
namespace {

bool (*unsaved_work)() = nullptr;
std::string activity_progress;
std::string activity_on_ending;

// The keys that end a program.
bool ends_a_program(const std::string& key) {
  return key == keys::ctrl_x || key == "\x03" || key == "q" || key == "Q" || key == keys::esc;
}

// The text in lines of at most `width` characters, broken at blanks; a word
// longer than a line is cut.
void add_wrapped(std::vector<std::string>& out, const std::string& text, std::size_t width) {
  // With no width the loop could place nothing, so no line is added; an empty text at a real width
  // still adds one blank line.
  if (width == 0) return;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    // The part of a word beyond the width is dropped, not carried over. At width 10, "Please
    // enlarge this terminal" takes four lines, since 6 + 1 + 7 already exceeds 10.
    std::string word = text.substr(start, end - start).substr(0, width);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  out.push_back(line);
}

}  // namespace

void EnlargeNotice::screen_shown() {
  screen_shown_ = true;
  asking_ = false;
}

NoticeKey EnlargeNotice::key(const std::string& key) {
  if (!screen_shown_) return ends_a_program(key) ? NoticeKey::leave : NoticeKey::ignored;
  if (asking_) {
    // Only y ends: anything else is No.
    if (key == "y" || key == "Y") return NoticeKey::leave;
    // A second Ctrl-X also lands here and withdraws the question.
    asking_ = false;
    return NoticeKey::redraw;
  }
  if (key != keys::ctrl_x) return NoticeKey::refused;
  if (ending_question().empty()) return NoticeKey::leave;
  asking_ = true;
  return NoticeKey::redraw;
}

std::vector<std::string> EnlargeNotice::lines(int cols, int rows) const {
  const std::size_t width = cols > 0 ? static_cast<std::size_t>(cols) : 0;
  std::vector<std::string> out;
  add_wrapped(out, "Please enlarge this terminal", width);
  add_wrapped(out, "to " + std::to_string(screen_cols) + " x " + std::to_string(screen_rows) + " characters.",
              width);
  add_wrapped(out, "It is " + std::to_string(cols) + " x " + std::to_string(rows) + " now.", width);
  if (screen_shown_) add_wrapped(out, "The program waits for it; nothing is lost.", width);
  std::string last = "Ctrl-X ends the program.";
  if (asking_) {
    // The question as things stand now: a transfer may have ended meanwhile.
    last = ending_question();
    // The reason to ask may have gone, but key() still waits for y, so a question must stay on
    // show.
    if (last.empty()) last = "End the program? (y/N)";
  }
  add_wrapped(out, last, width);
  if (screen_shown_ && !activity_progress.empty()) add_wrapped(out, activity_progress, width);
  // On a very low terminal the question and the progress matter most.
  if (rows >= 0 && out.size() > static_cast<std::size_t>(rows)) out.erase(out.begin(), out.end() - rows);
  return out;
}

void set_unsaved_work_check(bool (*check)()) { unsaved_work = check; }

void set_notice_activity(const std::string& progress, const std::string& on_ending) {
  activity_progress = progress;
  activity_on_ending = on_ending;
}

std::string ending_question() {
  // The check runs anew on each call, so the answer can change between the key and a later redraw.
  const bool unsaved = unsaved_work != nullptr && unsaved_work();
  if (activity_on_ending.empty() && !unsaved) return {};
  std::string question = activity_on_ending.empty() ? "" : activity_on_ending + " ";
  if (unsaved) question += "Unsaved changes will be lost. ";
  return question + "End the program? (y/N)";
}

}  // namespace qm590::platform
