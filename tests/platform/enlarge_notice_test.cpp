// The request to enlarge the terminal: which keys end the program before and
// after the screen has been seen, the question before work is lost, and what
// the notice says.

#include "platform/enlarge_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace qm590::platform {
namespace {

// Drives EnlargeNotice objects with key strings and terminal sizes, and compares the effects and
// text lines they return. A notice starts in its start-up state, and screen_shown() moves it to
// the stricter one in which Ctrl-X may first open a question. The unsaved-work check and the
// transfer texts are not passed to a notice but set through free functions, so they are state
// shared between tests, which the fixture resets around each one. This flag is what the registered
// check reports.
bool unsaved = false;
bool unsaved_work() { return unsaved; }

class EnlargeNoticeTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with nothing unsaved and
  // no transfer, whatever ran before it.
  EnlargeNoticeTest() {
    unsaved = false;
    set_unsaved_work_check(unsaved_work);
    set_notice_activity("", "");
  }
  // Unregisters the check and clears the texts, so that later tests in the same program do not
  // inherit them.
  ~EnlargeNoticeTest() override {
    set_unsaved_work_check(nullptr);
    set_notice_activity("", "");
  }
  // Ends every line with a newline, the last one too, so a missing, extra or wrongly split line
  // shows up in a single string comparison.
  static std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
  }
};

TEST_F(EnlargeNoticeTest, AtStartUpTheKeysThatEndAProgramEndIt) {
  const std::pair<std::string, NoticeKey> cases[] = {
      {keys::ctrl_x, NoticeKey::leave},  {"\x03", NoticeKey::leave},       {"q", NoticeKey::leave},
      {"Q", NoticeKey::leave},           {keys::esc, NoticeKey::leave},    {"y", NoticeKey::ignored},
      {keys::enter, NoticeKey::ignored}, {keys::f(1), NoticeKey::ignored},
  };
  unsaved = true;  // nothing can have been done before the screen was seen
  for (const auto& [key, effect] : cases) {
    // A new notice for each key, without screen_shown(), keeps every case in the start-up state
    // and independent of the key before.
    EnlargeNotice notice;
    EXPECT_EQ(notice.key(key), effect) << key;
  }
}

// One script of keys after the screen has been seen, each with what it does.
struct Step {
  std::string key;
  NoticeKey effect;
  // Stays true after a y that gives leave: ending the program does not close the question.
  bool asking_after;
};

TEST_F(EnlargeNoticeTest, AfterTheScreenWasSeenOnlyCtrlXEndsAndAsksFirstWhenWorkWouldBeLost) {
  struct Case {
    const char* what;
    bool unsaved;
    const char* progress;  // a transfer going on, or ""
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the keys of every dialog do nothing",
       true,
       "",
       {{keys::esc, NoticeKey::refused, false},
        {"q", NoticeKey::refused, false},
        {"\x03", NoticeKey::refused, false},
        {keys::enter, NoticeKey::refused, false},
        {"y", NoticeKey::refused, false}}},
      {"nothing to lose: Ctrl-X ends at once", false, "", {{keys::ctrl_x, NoticeKey::leave, false}}},
      {"unsaved work: n and any other answer keep it",
       true,
       "",
       {{keys::ctrl_x, NoticeKey::redraw, true},
        {"n", NoticeKey::redraw, false},
        {keys::ctrl_x, NoticeKey::redraw, true},
        {keys::esc, NoticeKey::redraw, false},
        {keys::ctrl_x, NoticeKey::redraw, true},
        {keys::enter, NoticeKey::redraw, false},
        {keys::ctrl_x, NoticeKey::redraw, true},
        {keys::ctrl_x, NoticeKey::redraw, false}}},
      {"unsaved work: y ends", true, "", {{keys::ctrl_x, NoticeKey::redraw, true}, {"y", NoticeKey::leave, true}}},
      {"unsaved work: Y ends", true, "", {{keys::ctrl_x, NoticeKey::redraw, true}, {"Y", NoticeKey::leave, true}}},
      {"a transfer going on asks even with nothing unsaved",
       false,
       "Programming: pass 1 of 7",
       {{keys::esc, NoticeKey::refused, false},
        {keys::ctrl_x, NoticeKey::redraw, true},
        {"y", NoticeKey::leave, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unsaved = c.unsaved;
    // The text on what stops is set only along with a progress text; an empty progress stands for
    // no transfer.
    set_notice_activity(c.progress, *c.progress ? "Programming stops after this block." : "");
    EnlargeNotice notice;
    notice.screen_shown();
    // The steps of a case share one notice, so their order matters: a first Ctrl-X opens the
    // question, and a second one right after it counts as a no and closes it.
    for (const Step& s : c.steps) {
      EXPECT_EQ(notice.key(s.key), s.effect) << s.key;
      EXPECT_EQ(notice.asking(), s.asking_after) << s.key;
    }
  }
}

TEST_F(EnlargeNoticeTest, TheScreenComingBackDropsTheQuestion) {
  unsaved = true;
  EnlargeNotice notice;
  notice.screen_shown();
  ASSERT_EQ(notice.key(keys::ctrl_x), NoticeKey::redraw);
  notice.screen_shown();
  EXPECT_FALSE(notice.asking());
  // Refused, not ignored as at start-up: the notice still knows that the screen was seen.
  EXPECT_EQ(notice.key("y"), NoticeKey::refused);  // y alone answers nothing
}

TEST_F(EnlargeNoticeTest, SaysTheSizesWhatItWaitsForAndWhatCtrlXDoes) {
  EnlargeNotice start_up;
  EXPECT_EQ(joined(start_up.lines(60, 20)),
            "Please enlarge this terminal\n"
            "to 80 x 25 characters.\n"
            "It is 60 x 20 now.\n"
            "Ctrl-X ends the program.\n");

  EnlargeNotice pause;
  pause.screen_shown();
  // 80 x 24 is wide enough but one row short.
  EXPECT_EQ(joined(pause.lines(80, 24)),
            "Please enlarge this terminal\n"
            "to 80 x 25 characters.\n"
            "It is 80 x 24 now.\n"
            "The program waits for it; nothing is lost.\n"
            "Ctrl-X ends the program.\n");

  unsaved = true;
  ASSERT_EQ(pause.key(keys::ctrl_x), NoticeKey::redraw);
  EXPECT_EQ(pause.lines(80, 24).back(), "Unsaved changes will be lost. End the program? (y/N)");

  // A transfer: its progress is the last line, the question says what stops.
  set_notice_activity("Programming: pass 3 of 7, block 12 of 484 sent", "Programming stops after this block.");
  // The activity was set after the question opened, yet it appears, so the text follows the
  // current state at each call. The question line has 35 + 1 + 52 = 88 characters and stays whole
  // in 120 columns.
  EXPECT_EQ(joined(pause.lines(120, 20)),
            "Please enlarge this terminal\n"
            "to 80 x 25 characters.\n"
            "It is 120 x 20 now.\n"
            "The program waits for it; nothing is lost.\n"
            "Programming stops after this block. Unsaved changes will be lost. End the program? (y/N)\n"
            "Programming: pass 3 of 7, block 12 of 484 sent\n");
}

TEST_F(EnlargeNoticeTest, ANarrowOrLowTerminalGetsEveryWordOfTheQuestion) {
  unsaved = true;
  set_notice_activity("Programming: pass 3 of 7, block 12 of 484 sent", "Programming stops after this block.");
  EnlargeNotice notice;
  notice.screen_shown();
  // Opens the question, without which the lines below would not contain it.
  notice.key(keys::ctrl_x);

  const std::vector<std::string> narrow = notice.lines(30, 40);
  std::string words;
  for (const auto& line : narrow) {
    EXPECT_LE(line.size(), 30u) << line;
    // Joining with spaces undoes the wrapping, so the search succeeds only if lines break between
    // words and none is dropped.
    words += line + " ";
  }
  EXPECT_NE(words.find("Unsaved changes will be lost. End the program? (y/N)"), std::string::npos) << words;
  // The progress text wraps too: "Programming: pass 3 of 7," takes 25 columns, and " block" would
  // make it 31, over the limit of 30.
  EXPECT_EQ(narrow.back(), "block 12 of 484 sent");

  // Too few rows for all of it: the question and the progress stay.
  const std::vector<std::string> low = notice.lines(120, 2);
  // Must hold before low[0] and low[1] are read, hence ASSERT and not EXPECT.
  ASSERT_EQ(low.size(), 2u);
  EXPECT_EQ(low[0], "Programming stops after this block. Unsaved changes will be lost. End the program? (y/N)");
  EXPECT_EQ(low[1], "Programming: pass 3 of 7, block 12 of 484 sent");
}

}  // namespace
}  // namespace qm590::platform
