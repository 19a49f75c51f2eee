/*
 * Runs the Load command with scripted keys and checks what reaches memory, the current channel and
 * the screen. The fixture fills programming_data with values unlike the files' and keeps a copy in
 * before, which the tests of refused or cancelled loads compare against. Keys are queued before
 * load_data is called, and starved() shows at the end whether more were wanted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dialogs/wait_box.h"
#include "file_dialogs/load_data.h"
#include "files/data_file.h"
#include "support/file_dialog_fixture.h"
#include "support/fixture_files.h"
#include "support/programming_data_print.h"

namespace qm590 {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return testing::fixture_bytes(name); }

class LoadData : public testing::FileDialogTest {
 protected:
  LoadData() {
    // Data that differs from what any file here holds.
    programming_data.band = band_v;
    programming_data.emergency_channel = 3;
    programming_data.common.first_delay = 1000;
    programming_data.channels[3].rx_frequency = 150.0;
    // The channel count follows from the emergency channel, so it is refreshed once that is set.
    // The copy comes after all the values set in programming_data, so that it holds them.
    update_channel_count();
    current_channel = 7;
    before = programming_data;
  }
  ProgrammingData before;
};

TEST_F(LoadData, ReadsTheChosenFile) {
  struct Case {
    const char* fixture;
    int16_t emergency;
    int16_t count;
  };
  for (const Case& c : {Case{"emergency-ch5.dat", 5, 12}, Case{"band-v-emergency-ch13.dat", 13, 13},
                        Case{"defaults.dat", 0, 13}}) {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
    dir.write("Radio.dat", fixture(c.fixture));  // made elsewhere, in mixed case
    term.key(keys::enter);
    load_data();
    ProgrammingData expected;
    // The same bytes read into fresh data must give the same result, so none of the constructor's
    // values may survive a load.
    ASSERT_TRUE(read_data_file(fixture(c.fixture), expected));
    EXPECT_EQ(programming_data, expected) << c.fixture;
    EXPECT_EQ(programming_data.emergency_channel, c.emergency) << c.fixture;
    EXPECT_EQ(channel_count, c.count) << c.fixture;
    EXPECT_EQ(current_channel, 1) << c.fixture;
    EXPECT_EQ(data_file_name, "RADIO.DAT") << c.fixture;
    EXPECT_TRUE(was_shown("....Loading....")) << c.fixture;
    EXPECT_EQ(ui_current_window(), 0) << c.fixture;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(LoadData, FilesThatAreNotDataFilesChangeNothing) {
  // The binary case states its length of 10 because its zero bytes would end a plain string early,
  // and its literal is split after the first byte so that the E is not taken as a hex digit. The
  // last case has a whole data file after its long line and is still refused.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"binary", std::string("\x7f"
                             "ELF\x02\x01\x01\0\0\0",
                             10) +
                     std::string(5000, '\xff')},
      {"another tag", "QM-590\r\n 1 \r\n"},
      {"lines of thousands of characters", std::string(100000, 'Q') + "\r\n" + fixture("defaults.dat")},
  };
  for (const auto& [what, bytes] : cases) {
    shown.clear();
    dir.write("BAD.DAT", bytes);
    term.key(keys::enter);  // choose it
    term.key(keys::enter);  // close the message
    load_data();
    EXPECT_TRUE(was_shown("This is not data file of QM590 radio")) << what;
    EXPECT_EQ(programming_data, before) << what;
    EXPECT_EQ(current_channel, 7) << what;
    EXPECT_EQ(ui_current_window(), 0) << what;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(LoadData, DamagedDataFilesLoadWhatTheyHold) {
  std::string defaults = fixture("defaults.dat");
  std::string huge = defaults + std::string(20 << 20, 'x');
  std::string truncated = defaults.substr(0, 100);  // ends inside line 18
  std::string bad_numbers = defaults;
  // 5OO has the letter O in place of the zeros. Both replacements keep the length, so nothing else
  // in the file moves.
  bad_numbers.replace(bad_numbers.find(" 500 "), 5, " 5OO ");         // first_delay does not convert
  bad_numbers.replace(bad_numbers.find(" 0 \r\n", 8), 5, " x \r\n");  // nor the emergency channel
  for (const std::string* bytes : {&huge, &truncated, &bad_numbers}) {
    shown.clear();
    // Each pass changes memory, so the next one starts again from the copy. Only one key is
    // queued, as these loads end without a message to close.
    programming_data = before;
    update_channel_count();
    dir.write("DAMAGED.DAT", *bytes);
    term.key(keys::enter);
    load_data();
    // What was not read keeps its value from before; the channels are empty.
    EXPECT_EQ(programming_data.common.first_delay, bytes == &bad_numbers ? 1000 : 500);
    EXPECT_EQ(programming_data.emergency_channel, bytes == &bad_numbers ? 3 : 0);
    // With the bad numbers the emergency channel stays 3, and the count must agree with that value
    // in memory.
    EXPECT_EQ(channel_count, channel_count_for(programming_data.emergency_channel));
    EXPECT_EQ(programming_data.channels[3], ChannelRecord{});
    EXPECT_EQ(ui_current_window(), 0);
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(LoadData, NoDataFileAndCancel) {
  fs::create_directory(dir.path() / "X.DAT");  // a directory is not a data file
  dir.write("radio.txt", fixture("defaults.dat"));
  term.key(keys::esc);  // closes the message
  load_data();
  EXPECT_TRUE(was_shown("No data file exist"));
  EXPECT_EQ(programming_data, before);

  shown.clear();
  // Now there is a data file and the list opens, so this Esc cancels the choice instead of closing
  // a message.
  dir.write("RADIO.DAT", fixture("defaults.dat"));
  term.key(keys::esc);  // cancels the list
  load_data();
  EXPECT_EQ(data_file_name, "");
  EXPECT_EQ(programming_data, before);
  EXPECT_EQ(ui_current_window(), 0);
  EXPECT_FALSE(term.starved());
}

TEST_F(LoadData, AFileWithoutReadPermission) {
  dir.write("LOCKED.DAT", fixture("emergency-ch5.dat"));
  ::chmod((dir.path() / "LOCKED.DAT").c_str(), 0);
  term.key(keys::enter);
  // The superuser's load succeeds and takes one key, while a refused one needs a second for its
  // message. Queuing two for both would leave one unread.
  if (::geteuid() == 0) {
    load_data();  // permissions do not stop the superuser from reading
    EXPECT_EQ(programming_data.emergency_channel, 5);
  } else {
    term.key(keys::enter);  // closes the message
    load_data();
    EXPECT_TRUE(was_shown("Disk is write-protected"));
    EXPECT_EQ(programming_data, before);
  }
  EXPECT_EQ(ui_current_window(), 0);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
