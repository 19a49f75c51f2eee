/*
 * Runs the file name check, the save dialog and the file writer with scripted keys in the
 * fixture's directory, then compares the directory and the screens shown with what is expected.
 * Keys are queued first; the call under test takes them as it runs. The name passes in and out
 * through the global data_file_name, and the data written are the global programming_data that the
 * fixture fills. Expected bytes come from saved_data(), which has to describe the same data as the
 * fixture. Leftover keys, open windows and directory entries are looked at afterwards, so an
 * aborted or failed save must be seen to keep the old file.
 */
#include "file_dialogs/save_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/help.h"
#include "dialogs/wait_box.h"
#include "files/data_file.h"
#include "platform/dos_files.h"
#include "support/fifo_guard.h"
#include "support/file_dialog_fixture.h"

namespace qm590 {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

class SaveTest : public testing::FileDialogTest {
 protected:
  // These values must stay equal to those in saved_data(): the file written from programming_data
  // is compared with the bytes built there. A field changed in one of the two places alone makes
  // the successful saves fail.
  SaveTest() {
    programming_data.band = band_u;
    programming_data.channels[1].rx_frequency = 450.025;
    programming_data.common.ani_code = "12345";
  }
  // The fault is set through a free function and so is not tied to the fixture object. Clearing it
  // here keeps a test that ends early from passing its fault on to the next one.
  ~SaveTest() override { platform::clear_write_fault(); }

  // Every entry of the directory, hidden ones included, with its bytes; a
  // link with its target, and anything else that is no file unread.
  Files files() const {
    Files all;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      // The link test has to come first, because is_regular_file() follows links: a link to an
      // existing file would otherwise be listed with the target's bytes, and a save that replaced
      // the link by a plain file could not be told from one that wrote through it.
      if (entry.is_symlink()) all[name] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file()) all[name] = dir.read(name);
      else all[name] = "(not a file)";
    }
    return all;
  }
  // Key strings, and texts of more than one character typed key by key.
  void keys(const std::vector<std::string>& script) {
    for (const std::string& k : script) {
      // A string that starts with a NUL byte is one key although it is longer than one character,
      // so it must not be typed out. "radio" becomes five keys, "x" one. Inside the class
      // keys::enter still names the namespace, since a lookup before :: passes over functions.
      if (k.size() > 1 && k[0] != '\0') term.type(k);
      else term.key(k);
    }
  }
};

// What a save writes for the data of the fixture.
const std::string& saved_data() {
  // Built once, on the first call, and returned by reference to the static string. The bytes come
  // from format_data_file(), so the tests show that a save writes what the formatter gives, not
  // that the format itself is right.
  static const std::string bytes = [] {
    ProgrammingData d;
    d.band = band_u;
    d.channels[1].rx_frequency = 450.025;
    d.common.ani_code = "12345";
    return format_data_file(d);
  }();
  return bytes;
}

class CheckFileName : public SaveTest {};

TEST_F(CheckFileName, Rules) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> keys;  // for the message or the question
    int result;
    std::string name_after;  // when accepted
    std::string message;     // a line the operator saw, empty for none
  };
  // The accepted rows have no keys because no box may open for them. The refused rows hold one
  // Enter, which closes the message. For "A.B.DAT" the extension starts at the first point, so
  // ".B.DAT" is refused although the name ends in .DAT.
  const Case cases[] = {
      {"a bare name gets the extension", "RADIO", {}, file_name_accepted, "RADIO.DAT", ""},
      {"eight characters are a bare name", "ABCDEFGH", {}, file_name_accepted, "ABCDEFGH.DAT", ""},
      {"the extension stays as it is", "RADIO.DAT", {}, file_name_accepted, "RADIO.DAT", ""},
      {"any length before .DAT", "ABCDEFGHIJK.DAT", {}, file_name_accepted, "ABCDEFGHIJK.DAT", ""},
      {"another extension", "RADIO.TXT", {keys::enter}, file_name_rejected, "", ".TXT extension is invalid."},
      {"the extension is everything after the first point",
       "A.B.DAT",
       {keys::enter},
       file_name_rejected,
       "",
       ".B.DAT extension is invalid."},
      {"the second line of the extension message",
       "RADIO.",
       {keys::enter},
       file_name_rejected,
       "",
       "Use  .DAT  extension."},
      {"an empty name", "", {keys::enter}, file_name_rejected, "", "Invalid file name"},
      {"a name that would be hidden", ".DAT", {keys::enter}, file_name_rejected, "", "Invalid file name"},
      {"nine characters",
       "ABCDEFGHI",
       {keys::enter},
       file_name_rejected,
       "",
       "File name cannot contain more than 8 characters"},
  };
  for (const Case& c : cases) {
    shown.clear();
    keys(c.keys);
    data_file_name = c.name;
    EXPECT_EQ(check_file_name(), c.result) << c.what;
    if (c.result == file_name_accepted) {
      EXPECT_EQ(data_file_name, c.name_after) << c.what;
    }
    if (!c.message.empty()) {
      EXPECT_TRUE(was_shown(c.message)) << c.what;
    } else {
      EXPECT_TRUE(shown.screens().empty()) << c.what;  // no box at all
    }
    // The script has to be used up exactly. A key left over here would be taken by the next row
    // and would answer the wrong box.
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_FALSE(term.starved());
  EXPECT_TRUE(files().empty());  // checking writes nothing
}

TEST_F(CheckFileName, AnExistingFileIsReplacedOnlyOnOverwrite) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int result;
  };
  const Case cases[] = {
      {"Abandon is the first button", {keys::enter}, file_name_rejected},
      {"Esc does not overwrite", {keys::esc}, file_name_rejected},
      {"Overwrite", {keys::tab, keys::enter}, file_name_accepted},
  };
  // The name is entered as RADIO and the file is radio.dat, so the question appears only if the
  // lookup ignores case. The message still shows the name in capitals.
  dir.write("radio.dat", "old");  // on disk in lower case
  for (const Case& c : cases) {
    shown.clear();
    keys(c.keys);
    data_file_name = "RADIO";
    EXPECT_EQ(check_file_name(), c.result) << c.what;
    EXPECT_TRUE(was_shown("File RADIO.DAT already exists.")) << c.what;
    EXPECT_TRUE(was_shown("Overwrite or Abandon ?")) << c.what;
  }
  // One of the rows accepted the overwrite, yet the old bytes are still there: the check just
  // answers, and replacing the file is left to the write.
  EXPECT_EQ(files(), (Files{{"radio.dat", "old"}}));
  EXPECT_FALSE(term.starved());
}

class SaveDialog : public SaveTest {};

TEST_F(SaveDialog, NamesAndButtons) {
  struct Case {
    const char* what;
    Files before;
    std::vector<std::string> keys;
    Files after;
  };
  const Files none;
  const std::string old = "old";
  // Counted from the name field, one Tab reaches OK, two Cancel, three Help and four the field
  // again. After a refusal the first Enter submits and the second closes the message. "ABCDEFGHI"
  // can be refused for its nine characters only if the field lets all nine in, and "NEW" gives
  // NEW.DAT only if the field was blank again. An Esc that follows the accepted name or Overwrite
  // is found by the write's own key check.
  const Case cases[] = {
      {"a bare name is saved with .DAT", none, {"radio", keys::enter}, {{"RADIO.DAT", saved_data()}}},
      {"typed lower case reaches the name in capitals",
       none,
       {"abc.dat", keys::enter},
       {{"ABC.DAT", saved_data()}}},
      {"Esc saves nothing", none, {"radio", keys::esc}, none},
      {"Cancel saves nothing", none, {"radio", keys::tab, keys::tab, keys::enter}, none},
      {"Shift+Tab goes back from Cancel to OK",
       none,
       {"radio", keys::tab, keys::tab, keys::shift_tab, keys::enter},
       {{"RADIO.DAT", saved_data()}}},
      {"Tab from Help returns to the field with OK highlighted",
       none,
       {keys::tab, keys::tab, keys::tab, keys::tab, "radio", keys::enter},
       {{"RADIO.DAT", saved_data()}}},
      {"after a rejection the field is 12 wide and starts blank",
       none,
       {"abc.txt", keys::enter, keys::enter, "ABCDEFGHI", keys::enter, keys::enter, "NEW", keys::enter},
       {{"NEW.DAT", saved_data()}}},
      {"an empty entry is refused", none, {keys::enter, keys::enter, keys::esc}, none},
      {"Abandon leaves the old file and returns to the dialog",
       {{"RADIO.DAT", old}},
       {"radio", keys::enter, keys::enter, keys::esc},
       {{"RADIO.DAT", old}}},
      {"Esc at the question leaves the old file",
       {{"RADIO.DAT", old}},
       {"radio", keys::enter, keys::esc, keys::esc},
       {{"RADIO.DAT", old}}},
      {"Overwrite replaces the file on disk, whatever its case",
       {{"Radio.dat", old}},
       {"radio", keys::enter, keys::tab, keys::enter},
       {{"Radio.dat", saved_data()}}},
      {"Esc during the write keeps the old file",
       {{"RADIO.DAT", old}},
       {"radio", keys::enter, keys::tab, keys::enter, keys::esc},
       {{"RADIO.DAT", old}}},
      {"Esc during the write of a new file leaves no file", none, {"radio", keys::enter, keys::esc}, none},
  };
  for (const Case& c : cases) {
    shown.clear();
    // files() returns a copy, so removing entries does not disturb the loop. Each row then starts
    // with exactly the files in its `before`.
    for (const auto& f : files()) fs::remove(dir.path() / f.first);
    for (const auto& [name, bytes] : c.before) dir.write(name, bytes);
    keys(c.keys);
    save_data();
    EXPECT_EQ(files(), c.after) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
    EXPECT_EQ(ui_current_window(), 0) << c.what;
    EXPECT_TRUE(was_shown("SAVE DATA UNDER FILE NAME")) << c.what;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(SaveDialog, HelpShowsItsTopicAndTheDialogGoesOnFromHelp) {
  // Help, OK in the help box, then Tab from Help reaches the field.
  keys({keys::tab, keys::tab, keys::tab, keys::enter, keys::enter, keys::tab, "radio", keys::enter});
  save_data();
  // The global help_topic still holds the topic after the dialog has closed, so it can be read
  // here.
  EXPECT_EQ(help_topic, help_save_dialog);
  EXPECT_TRUE(was_shown("Note   : File name should contain at most 8"));
  EXPECT_EQ(files(), (Files{{"RADIO.DAT", saved_data()}}));
  EXPECT_FALSE(term.starved());
}

TEST_F(SaveDialog, DiskErrorsKeepTheOldFile) {
  struct Case {
    const char* what;
    platform::DiskError error;
    std::size_t after_bytes;
    const char* message;
  };
  // The byte counts spread the fault over the write: 0 before anything is out, 10 near the start,
  // 700 further in, and the full length of the file at the end. Wherever it strikes, the old file
  // has to survive whole.
  const Case cases[] = {
      {"the disk fills in the middle", platform::DiskError::disk_full, 700, "Disk is full"},
      {"the disk fills on the last byte", platform::DiskError::disk_full, saved_data().size(), "Disk is full"},
      {"a write-protected disk", platform::DiskError::write_protected, 10, "Disk is write-protected"},
      {"the drive fails", platform::DiskError::not_ready, 0, "Disk is not ready"},
  };
  // A running write takes waiting keys and drops those that are not Esc, as
  // WritesTheWholeFileAndDropsOtherKeys shows. The Enter meant for the error message must
  // therefore not be within reach while the write is still going on.
  testing::KeysOnlyWhenAsked operator_(shown);
  for (const Case& c : cases) {
    shown.clear();
    dir.write("RADIO.DAT", "old");
    platform::inject_write_fault(c.error, c.after_bytes);
    // No Esc is needed at the end: after a disk error save_data() returns once the message is
    // closed, whereas a refused name leads back to the field.
    keys({"radio", keys::enter, keys::tab, keys::enter, keys::enter});  // the last closes the message
    save_data();
    EXPECT_TRUE(was_shown(c.message)) << c.what;
    EXPECT_TRUE(file_error) << c.what;
    EXPECT_EQ(files(), (Files{{"RADIO.DAT", "old"}})) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
    EXPECT_EQ(ui_current_window(), 0) << c.what;
    platform::clear_write_fault();
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(SaveDialog, ADirectoryOfTheNameIsReportedNotOverwritten) {
  fs::create_directory(dir.path() / "RADIO.DAT");
  testing::KeysOnlyWhenAsked operator_(shown);
  // A directory counts as an existing name, so the overwrite question does come and is answered
  // with Overwrite. The failure shows only at the write, and the directory must still be there.
  keys({"radio", keys::enter, keys::tab, keys::enter, keys::enter});
  save_data();
  EXPECT_TRUE(was_shown("File RADIO.DAT cannot be written."));
  EXPECT_TRUE(fs::is_directory(dir.path() / "RADIO.DAT"));
  EXPECT_EQ(files().size(), 1u);
  EXPECT_FALSE(term.starved());
}

// A pipe or a link to nothing at the name is told at once, without the
// overwrite question, and the operator is back at the name.
TEST_F(SaveDialog, WhatNoSaveCanReplaceIsSaidAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
    Files after;
  };
  // Lives outside the loop because the lambda in the table fills it by reference and it is asked
  // again after the last row.
  std::optional<testing::FifoGuard> fifo;
  const Case cases[] = {
      {"a pipe",
       [&] { fifo.emplace(dir.path() / "RADIO.DAT"); },
       "File RADIO.DAT cannot be written.",
       {{"RADIO.DAT", "(not a file)"}}},
      {"a link to a missing file",
       [&] { fs::create_symlink("shared/fleet.dat", dir.path() / "RADIO.DAT"); },
       "File RADIO.DAT links to a missing file.",
       {{"RADIO.DAT", "-> shared/fleet.dat"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away what the previous row made; on the first round there is nothing to remove, which
    // is no error. For a link, remove() deletes the link itself.
    fs::remove(dir.path() / "RADIO.DAT");
    c.make();
    shown.clear();
    // Reset for each row, so that the true expected below comes from this save.
    file_error = false;
    keys({"radio", keys::enter, keys::enter, keys::esc});  // the message, then back at the name
    save_data();
    EXPECT_TRUE(was_shown(c.message));
    EXPECT_FALSE(was_shown("Overwrite or Abandon ?"));
    EXPECT_FALSE(was_shown("Disk is not ready"));
    EXPECT_TRUE(file_error);
    EXPECT_EQ(files(), c.after);
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(ui_current_window(), 0);
  }
  // The save has to recognise the pipe without opening it, because opening a pipe for reading
  // blocks until a writer comes.
  EXPECT_FALSE(fifo->released_a_reader());
  EXPECT_FALSE(term.starved());
}

TEST_F(SaveDialog, ASaveThroughALinkReplacesTheFileItNames) {
  fs::create_directory(dir.path() / "shared");
  dir.write("shared/fleet.dat", "old");
  // A relative target is resolved from the directory of the link, so this names the file written
  // just above, whatever the working directory is.
  fs::create_symlink("shared/fleet.dat", dir.path() / "RADIO.DAT");
  testing::KeysOnlyWhenAsked operator_(shown);
  keys({"radio", keys::enter, keys::tab, keys::enter});  // Overwrite
  save_data();
  EXPECT_TRUE(was_shown("File RADIO.DAT already exists."));
  EXPECT_EQ(dir.read("shared/fleet.dat"), saved_data());
  // RADIO.DAT must still be a link. Had the save replaced the link instead of its target, the
  // entry would show the data bytes here.
  EXPECT_EQ(files(), (Files{{"RADIO.DAT", "-> shared/fleet.dat"}, {"shared", "(not a file)"}}));
  // Nothing but the file in its directory: no temporary left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "shared"), fs::directory_iterator()), 1);
  EXPECT_FALSE(term.starved());
}

class WriteDataFile : public SaveTest {};

TEST_F(WriteDataFile, WritesTheWholeFileAndDropsOtherKeys) {
  // write_data_file() is called without the dialog, so the name has to be complete, extension
  // included.
  data_file_name = "RADIO.DAT";
  keys({"x", keys::f(1), "q"});  // taken at the first three key checks and dropped
  EXPECT_TRUE(write_data_file());
  EXPECT_EQ(files(), (Files{{"RADIO.DAT", saved_data()}}));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_TRUE(was_shown("....Saving...."));
  EXPECT_TRUE(was_shown("< ESC : Abort >"));
  EXPECT_EQ(ui_current_window(), 0);
}

TEST_F(WriteDataFile, EscAtAnyKeyCheckAbandonsTheFile) {
  // Checks before lines 4, 11 and 21 and before each of the 13 blocks.
  for (int check = 0; check < 16; ++check) {
    dir.write("RADIO.DAT", "old");
    data_file_name = "RADIO.DAT";
    // Each "x" is used up by one key check, so Esc is found at check number `check` + 1. With
    // check = 3 three checks pass and the fourth abandons the file; with 0 the very first one
    // does.
    for (int i = 0; i < check; ++i) term.key("x");
    term.key(keys::esc);
    EXPECT_FALSE(write_data_file()) << check;
    EXPECT_EQ(files(), (Files{{"RADIO.DAT", "old"}})) << check;
    EXPECT_EQ(term.pending(), 0u) << check;
    EXPECT_EQ(ui_current_window(), 0) << check;
  }
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
