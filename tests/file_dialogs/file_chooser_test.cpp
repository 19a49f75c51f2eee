#include "file_dialogs/file_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/file_dialog_fixture.h"
#include "support/programming_data_print.h"

namespace qm590 {
namespace {

namespace fs = std::filesystem;

class FileChooser : public testing::FileDialogTest {};

// The entries the list box shows, top to bottom (screen rows 5 to 16).
std::vector<std::string> shown_entries(const testing::ScreenRecorder& shown) {
  std::vector<std::string> entries;
  for (int r = 5; r <= 16; ++r) {
    std::string text = shown.row(r, 33, 47);
    std::size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) break;
    entries.push_back(text.substr(text.find_first_not_of(' '), end - text.find_first_not_of(' ') + 1));
  }
  return entries;
}

TEST_F(FileChooser, OffersTheFirst120NamesInNameOrder) {
  // Made out of order, so that neither the order of making nor the file
  // system's order is the name order.
  for (int k = 0; k < 130; ++k) {
    const int i = k * 37 % 130;
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "r%03d.dat" : "R%03d.DAT", i);
    dir.write(name, "");
  }
  EXPECT_EQ(count_data_files(), 120);

  // The last entry is R119.DAT, not the 120th that the directory gives.
  term.key(keys::end);
  term.key(keys::enter);
  choose_data_file();
  EXPECT_EQ(data_file_name, "R119.DAT");
  std::vector<std::string> last_page;
  for (int i = 108; i < 120; ++i) last_page.push_back("R" + std::to_string(i) + ".DAT");
  EXPECT_EQ(shown_entries(shown), last_page);
  EXPECT_FALSE(term.starved());
}

TEST_F(FileChooser, NamesAreInCapitalsSortedByteByByte) {
  // '_' sorts after the capitals but before the small letters: a sort of the
  // names as made, or in small letters, puts _X.DAT elsewhere.
  for (const char* name : {"zulu.dat", "_x.dat", "Alpha.Dat", "ab1.dat", "AB.DAT", "1.dat", "MIKE.DAT"})
    dir.write(name, "");
  const std::vector<std::string> sorted = {"1.DAT",    "AB.DAT",   "AB1.DAT", "ALPHA.DAT",
                                           "MIKE.DAT", "ZULU.DAT", "_X.DAT"};
  term.key(keys::esc);
  choose_data_file();
  EXPECT_EQ(data_file_name, "");  // cancelled
  EXPECT_EQ(shown_entries(shown), sorted);

  // Delete offers the same list: Enter on its first entry asks for 1.DAT.
  shown.clear();
  term.key(keys::enter);
  term.key(keys::esc);
  delete_data_file();
  EXPECT_TRUE(was_shown("Do you really want to delete 1.DAT ?"));
  EXPECT_TRUE(fs::exists(dir.path() / "1.dat"));
  EXPECT_FALSE(term.starved());
}

TEST_F(FileChooser, OnlyDataFilesCount) {
  dir.write("radio.txt", "");
  dir.write("DISPLAY.CFG", "");
  dir.write("DAT", "");
  dir.write("X.DATA", "");
  fs::create_directory(dir.path() / "FOLDER.DAT");
  EXPECT_EQ(count_data_files(), 0);
  choose_data_file();
  EXPECT_EQ(data_file_name, no_data_file);
  EXPECT_TRUE(shown.screens().empty());  // no list box opened
}

// Runs an action once the key script is down to a number of keys, so that a
// test can change the directory while a dialog is open.
class ActBeforeKey final : public platform::TerminalBackend {
 public:
  ActBeforeKey(platform::HeadlessTerminal& term, TerminalBackend& next, std::size_t keys_left,
               std::function<void()> action)
      : term_(term), next_(next), keys_left_(keys_left), action_(std::move(action)) {
    platform::use_backend(this);
  }
  ~ActBeforeKey() override { platform::use_backend(&next_); }
  void present(const platform::Screen& s, int r, int c, bool v) override { next_.present(s, r, c, v); }
  platform::Input read_input(int timeout_ms) override {
    if (action_ && term_.pending() == keys_left_) std::exchange(action_, nullptr)();
    return next_.read_input(timeout_ms);
  }
  void beep() override { next_.beep(); }
  bool mouse_available() const override { return next_.mouse_available(); }

 private:
  platform::HeadlessTerminal& term_;
  TerminalBackend& next_;
  std::size_t keys_left_;
  std::function<void()> action_;
};

class DeleteFile : public testing::FileDialogTest {};

TEST_F(DeleteFile, AsksWithTheNameAndDeletesTheFileOnDiskOnlyOnOk) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    bool deleted;
  };
  const Case cases[] = {
      {"OK deletes", {keys::enter, keys::enter}, true},
      {"Cancel keeps", {keys::enter, keys::tab, keys::enter}, false},
      {"Esc keeps", {keys::enter, keys::esc}, false},
      {"cancelling the list asks nothing", {keys::esc}, false},
  };
  for (const Case& c : cases) {
    shown.clear();
    dir.write("Radio.Dat", "kept");  // made elsewhere, in mixed case
    programming_data.channels[1].rx_frequency = 450.0;
    ProgrammingData before = programming_data;
    for (const std::string& k : c.keys) term.key(k);
    delete_data_file();
    EXPECT_EQ(fs::exists(dir.path() / "Radio.Dat"), !c.deleted) << c.what;
    EXPECT_EQ(was_shown("Do you really want to delete RADIO.DAT ?"), c.keys.size() > 1) << c.what;
    EXPECT_TRUE(was_shown("....Loading file names....")) << c.what;
    EXPECT_EQ(programming_data, before) << c.what;  // memory is not touched
    EXPECT_EQ(ui_current_window(), 0) << c.what;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(DeleteFile, NoDataFile) {
  dir.write("radio.txt", "");
  term.key(keys::esc);  // closes the message
  delete_data_file();
  EXPECT_TRUE(was_shown("No data file exist"));
  EXPECT_TRUE(fs::exists(dir.path() / "radio.txt"));
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(DeleteFile, AFailedDeleteIsReported) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> meanwhile;  // done to the file before OK
    const char* message;
  };
  const Case cases[] = {
      {"the file vanished", [](const fs::path& p) { fs::remove(p); }, "File GONE.DAT no longer exists."},
      {"a directory took its place",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "File GONE.DAT cannot be deleted."},
  };
  for (const Case& c : cases) {
    shown.clear();
    fs::remove_all(dir.path() / "GONE.DAT");
    dir.write("GONE.DAT", "");
    term.key(keys::enter);  // choose it
    term.key(keys::enter);  // OK to the question
    term.key(keys::esc);    // close the message
    ActBeforeKey meanwhile(term, shown, 2, [&] { c.meanwhile(dir.path() / "GONE.DAT"); });
    delete_data_file();
    EXPECT_TRUE(was_shown(c.message)) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
    EXPECT_EQ(ui_current_window(), 0) << c.what;
  }
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
