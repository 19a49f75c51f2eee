// The ANI codes of a fleet Program as the command says them: what refuses
// them before any radio byte, the code of each radio of a batch, a list's
// last batch, and what is left at the end.

#include "cli/fleet_ani.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/transfer_commands.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "image/radio_image.h"
#include "link/serial_port.h"
#include "model/defaults.h"
#include "model/programming_data.h"
#include "platform/serial_line.h"
#include "support/fixture_files.h"
#include "support/state_home.h"
#include "support/stepped_clock.h"
#include "support/temp_dir.h"
#include "transfer/transfer.h"

namespace qm590 {
namespace {

// Checks how ANI codes are handed out to a batch of radios, first through the functions themselves
// and then through whole program runs on memory lines. The order of calls is prepare_fleet_ani
// once, then for each batch take_batch_codes and give_back with one success flag for each code
// taken, and tell_ani_totals at the end. A code whose radio failed is handed out again before new
// ones. The second fixture ties three device names to memory lines and compares the bytes sent
// with a separately encoded image for each code.
class FleetAniCodes : public ::testing::Test {
 protected:
  FleetAniCodes() {
    set_defaults();
    programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  }
  ~FleetAniCodes() override { set_defaults(); }

  // The file name is fixed, so a second call replaces the list of the first and returns the same
  // path.
  std::string list_path(const std::string& text) {
    dir.write("codes.txt", text);
    return (dir.path() / "codes.txt").string();
  }

  testing::TempDir dir;
  std::ostringstream err;
};

TEST_F(FleetAniCodes, RefusedBeforeAnyRadioByte) {
  const std::string missing = (dir.path() / "none.txt").string();
  const std::string duplicate = list_path("1201\n# spare\n1202\n1201\n");
  struct Case {
    FleetAni ani;
    bool ani_off;
    std::string message;
  };
  // 12E1 fails on a character, while 12* has valid characters but no number at its end to count up
  // from.
  const Case cases[] = {
      {{.first = "12E1"},
       false,
       "qm590: --ani 12E1: invalid ANI code 12E1: ANI code should only contain 0-9, A-D, *, #\n"},
      {{.first = "12*"}, false, "qm590: --ani 12*: the first ANI code 12* does not end in a decimal number\n"},
      {{.list_file = missing}, false, "qm590: " + missing + ": no such file or directory\n"},
      {{.list_file = duplicate},
       false,
       "qm590: " + duplicate + ": line 4: the ANI code 1201 is given twice (first on line 1)\n"},
      {{.first = "1201"},
       true,
       "qm590: FLEET.DAT: ANI Transmit Timing is ANI OFF, so the radio sends no ANI code; set it to PTT ON, "
       "PTT OFF or PTT ON/OFF (Common Data, ANI/EMERGENCY) to give each radio its own code\n"},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since ANI OFF is a refusal of its own and must not carry over to a
    // case that tests another message.
    programming_data.common.ani_transmit_timing = c.ani_off ? ani_timing_off : ani_timing_ptt_on;
    err.str("");
    AniCodes codes;
    EXPECT_FALSE(prepare_fleet_ani(c.ani, programming_data, "FLEET.DAT", codes, err));
    EXPECT_EQ(err.str(), c.message);
  }
}

TEST_F(FleetAniCodes, EachRadioIsToldItsCodeAndAListEnds) {
  // The blank line is skipped, which leaves four codes for batches of three.
  const FleetAni ani{.list_file = list_path("1201\n1202\n\n1203\n1204\n")};
  AniCodes codes;
  ASSERT_TRUE(prepare_fleet_ani(ani, programming_data, "FLEET.DAT", codes, err)) << err.str();
  const std::vector<std::string> ports = {"/dev/pts/1", "/dev/pts/2", "/dev/pts/3"};
  std::vector<std::string> batch;
  ASSERT_TRUE(take_batch_codes(ani, codes, ports, batch, err));
  EXPECT_EQ(err.str(),
            "qm590: /dev/pts/1: ANI code 1201\nqm590: /dev/pts/2: ANI code 1202\n"
            "qm590: /dev/pts/3: ANI code 1203\n");
  // The flags follow the order of the batch: 1201 and 1203 are used up, and 1202 goes back ahead
  // of 1204.
  codes.give_back(batch, {true, false, true});

  err.str("");
  // Too few codes for the ports is no failure: the batch shrinks to 1202 and 1204, and the third
  // port gets none.
  ASSERT_TRUE(take_batch_codes(ani, codes, ports, batch, err));
  EXPECT_EQ(err.str(), "qm590: " + ani.list_file +
                           ": 2 ANI codes left, for the radios on /dev/pts/1 and /dev/pts/2 only\n"
                           "qm590: /dev/pts/1: ANI code 1202\nqm590: /dev/pts/2: ANI code 1204\n");
  // Two flags for three ports, because the batch now holds two codes.
  codes.give_back(batch, {true, false});

  err.str("");
  // 1204 was taken but its radio failed, so it is named as not programmed, apart from the
  // statement that the list has nothing else.
  tell_ani_totals(ani, codes, err);
  EXPECT_EQ(err.str(),
            "qm590: 1 ANI code not programmed: 1204\nqm590: " + ani.list_file + ": no other ANI code is left\n");

  err.str("");
  // The returned 1204 still makes a batch of one. Once it is used, the next call has nothing to
  // give and returns false.
  ASSERT_TRUE(take_batch_codes(ani, codes, ports, batch, err));
  codes.give_back(batch, {true});
  err.str("");
  EXPECT_FALSE(take_batch_codes(ani, codes, ports, batch, err));
  EXPECT_EQ(err.str(), "qm590: " + ani.list_file + ": every ANI code is used\n");
}

TEST_F(FleetAniCodes, NumbersThatNoLongerFitEndTheRun) {
  const FleetAni ani{.first = "998"};
  AniCodes codes;
  // Preparing succeeds because it is not told how many radios there are; the shortage shows only
  // when a batch asks for codes.
  ASSERT_TRUE(prepare_fleet_ani(ani, programming_data, "FLEET.DAT", codes, err));
  std::vector<std::string> batch;
  // Three radios would need 998, 999 and 1000, and the last does not fit in three digits. The
  // whole batch is refused, not just its third radio.
  EXPECT_FALSE(take_batch_codes(ani, codes, {"/dev/pts/1", "/dev/pts/2", "/dev/pts/3"}, batch, err));
  EXPECT_EQ(err.str(),
            "qm590: --ani 998: counting from 998 in its width ends at 999, short of a code for each of "
            "the 3 radios\n");
}

// ---- qm590 program with --ani and --ani-list, on memory lines ----

constexpr std::size_t box_bytes = 38;
const std::string fixture = testing::fixture_path("emergency-ch5.dat");  // PTT ON, ANI code 12345

// What the fixture programs with `code` for its ANI code, encoded whole.
std::string image_with(const std::string& code) {
  set_defaults();
  EXPECT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
  reference_step = find_reference_step(programming_data.channels, programming_data.band).step;
  // Set after the file is read, or the file's own 12345 would take its place.
  programming_data.common.ani_code = code;
  const RadioImage image = encode_image();
  return {image.begin(), image.end()};
}

std::string written(const platform::MemoryLine& line) {
  // Held in a variable so that begin and end belong to the same container.
  const auto bytes = line.written();
  return {bytes.begin(), bytes.end()};
}

// The passes that went over a line from the byte `from` on, each checked
// against `image`: how many there were.
std::size_t passes_of(const std::string& bytes, std::size_t from, const std::string& image) {
  std::size_t passes = 0;
  // Only whole passes are counted. A cut-off rest is passed over without a word, which is why the
  // tests also check the total length.
  for (std::size_t at = from; at + radio_image_size <= bytes.size(); at += radio_image_size, ++passes)
    EXPECT_EQ(bytes.substr(at, radio_image_size), image) << "pass " << passes + 1;
  return passes;
}

class FleetAniProgram : public ::testing::Test {
 protected:
  ~FleetAniProgram() override {
    // A null line unties the name. This body runs before the members are destroyed, so no device
    // name is left pointing at a line that is gone.
    for (const std::string& device : devices) link::serial_use_line(nullptr, device);
  }

  // Runs the command on the fixture file with all three ports and returns its exit status. The
  // answers stand in for the keyboard, and err is emptied first, so said() searches the last run
  // only. The names stay tied to the lines after the call.
  int program(std::vector<std::string> options, const std::string& answers) {
    testing::SteppedClock clock;
    std::vector<std::string> args = {fixture};
    for (std::size_t i = 0; i < devices.size(); ++i) {
      link::serial_use_line(&lines[i], devices[i]);
      args.insert(args.end(), {"--port", devices[i]});
    }
    args.insert(args.end(), options.begin(), options.end());
    std::istringstream in(answers);
    err.str("");
    return run_transfer_command(TransferDirection::program, args, in, err, false);
  }
  bool said(const std::string& text) const { return err.str().find(text) != std::string::npos; }

  const std::vector<std::string> devices = {"/dev/qm590-a", "/dev/qm590-b", "/dev/qm590-c"};
  platform::MemoryLine lines[3];
  std::ostringstream err;
  testing::StateHome state;
};

TEST_F(FleetAniProgram, EachRadioOfTheBatchGetsTheImageWithItsCode) {
  // Only the digits at the end count up, and their width is kept: 0099 is followed by 0100 while
  // 12* stays in front.
  ASSERT_EQ(program({"--ani", "12*0099", "--yes"}, ""), 0) << err.str();
  const char* codes[] = {"12*0099", "12*0100", "12*0101"};
  const std::vector<std::string> journal = state.journal_lines();
  ASSERT_EQ(journal.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(codes[i]);
    EXPECT_TRUE(said("qm590: " + devices[i] + ": ANI code " + codes[i] + "\n")) << err.str();
    const std::string bytes = written(lines[i]);
    // What comes ahead of the image is sent once for the run, not once for each pass.
    ASSERT_EQ(bytes.size(), box_bytes + program_passes * radio_image_size);
    EXPECT_EQ(passes_of(bytes, box_bytes, image_with(codes[i])), std::size_t{program_passes});
    // The journal's order is not relied on: one entry must hold the device, the file and the code
    // together. The tabs around the code keep a longer code from matching.
    bool named = false;
    for (const std::string& entry : journal)
      named = named ||
              (entry.find("\t" + devices[i] + "\t" + fixture + "\t7 passes sent\t") != std::string::npos &&
               entry.find("\tANI code " + std::string(codes[i]) + "\t") != std::string::npos);
    EXPECT_TRUE(named) << "the journal names " << devices[i] << "'s code";
  }
  EXPECT_FALSE(said("not programmed")) << err.str();
}

// The codes go 1201, 1202, 1203 in the first batch, where the second radio fails, then 1202 and
// 1204 in the next, where it fails again. So 1204 is left over and the exit status is 1.
TEST_F(FleetAniProgram, AFailedRadiosCodeGoesFirstInTheNextBatch) {
  testing::TempDir dir;
  dir.write("codes.txt", "# north brigade\n1201\n1202\n\n1203\n1204\n");
  const std::string list = (dir.path() / "codes.txt").string();
  // The second radio's line goes in its first batch and never comes back.
  lines[1].hang_up_after_writes(box_bytes + 100);
  // Two instructions, the next batch, two instructions, and q at the end.
  EXPECT_EQ(program({"--ani-list", list, "--repeat"}, "\n\n\n\n\nq\n"), 1);

  const std::string a = written(lines[0]), c = written(lines[2]);
  // The leading bytes are sent again in each batch, so a second batch starts exactly this many
  // bytes into the line.
  const std::size_t batch = box_bytes + program_passes * radio_image_size;
  ASSERT_EQ(a.size(), 2 * batch) << err.str();
  // Cut to the first batch, because passes_of runs to the end of its string and would check the
  // second batch against 1201 as well.
  EXPECT_EQ(passes_of(a.substr(0, batch), box_bytes, image_with("1201")), std::size_t{program_passes});
  // 1202 went to the radio that failed, and so to the first radio of the next batch.
  EXPECT_EQ(passes_of(a, batch + box_bytes, image_with("1202")), std::size_t{program_passes});
  EXPECT_EQ(passes_of(c, box_bytes, image_with("1203")), std::size_t{program_passes});
  EXPECT_EQ(c.size(), batch) << "two codes were left for the second batch: the third radio had none";
  // The two left are 1202, given back, and 1204, not yet handed out.
  EXPECT_TRUE(said("qm590: " + list + ": 2 ANI codes left\nProgram the next radios?")) << err.str();
  EXPECT_TRUE(said("qm590: " + list + ": 2 ANI codes left, for the radios on " + devices[0] + " and " +
                   devices[1] + " only\nqm590: " + devices[0] + ": ANI code 1202\nqm590: " + devices[1] +
                   ": ANI code 1204\n"))
      << err.str();
  // 1204 failed too and was never programmed; the list has nothing else.
  EXPECT_TRUE(said("qm590: 1 ANI code not programmed: 1204\nqm590: " + list + ": no other ANI code is left\n"))
      << err.str();
}

TEST_F(FleetAniProgram, AUsedUpListEndsTheRunWithoutAsking) {
  testing::TempDir dir;
  dir.write("codes.txt", "7\n8\n9\n");
  const std::string list = (dir.path() / "codes.txt").string();
  // Three codes for three radios. The answers cover the instructions of one batch and hold no q,
  // since with no code left the run has to end by itself despite --repeat.
  EXPECT_EQ(program({"--ani-list=" + list, "--repeat"}, "\n\n"), 0) << err.str();
  EXPECT_FALSE(said("Program the next radios?")) << err.str();
  EXPECT_TRUE(
      said("qm590: 1 batch: 3 radios programmed, 0 failed, 0 stopped\nqm590: " + list + ": no ANI code is left\n"))
      << err.str();
}

TEST_F(FleetAniProgram, RefusedBeforeAnyRadioByte) {
  testing::TempDir dir;
  set_defaults();
  ASSERT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
  // A copy of the fixture that differs only in this setting, written to a file because the command
  // reads its data from there.
  programming_data.common.ani_transmit_timing = ani_timing_off;
  dir.write("ANIOFF.DAT", format_data_file(programming_data));
  const std::string ani_off = (dir.path() / "ANIOFF.DAT").string();
  struct Case {
    std::vector<std::string> options;
    std::string says;
  };
  const Case cases[] = {
      {{"--ani", "98"},
       "qm590: --ani 98: counting from 98 in its width ends at 99, short of a code for each of the 3 radios\n"},
      {{"--ani", "12#"}, "qm590: --ani 12#: the first ANI code 12# does not end in a decimal number\n"},
      {{"--ani", "1201", "--ani-list", "x"}, "qm590: program: --ani and --ani-list cannot go together\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    // With --yes and no answers, a refusal cannot be mistaken for a question left unanswered.
    options.push_back("--yes");
    EXPECT_NE(program(options, ""), 0);
    // Only the start is compared, which leaves room for further text after the message.
    EXPECT_TRUE(err.str().starts_with(c.says)) << err.str();
  }
  // A data file whose radio sends no ANI code.
  std::vector<std::string> args = {ani_off, "--ani", "1201", "--yes"};
  // Built by hand because program() always names the fixture. The device names are still tied to
  // the memory lines by the runs above.
  for (std::size_t i = 0; i < devices.size(); ++i) args.insert(args.end(), {"--port", devices[i]});
  std::istringstream in;
  err.str("");
  EXPECT_EQ(run_transfer_command(TransferDirection::program, args, in, err, false), 1);
  EXPECT_EQ(err.str(),
            "qm590: " + ani_off +
                ": ANI Transmit Timing is ANI OFF, so the radio sends no ANI code; set it "
                "to PTT ON, PTT OFF or PTT ON/OFF (Common Data, ANI/EMERGENCY) to give each radio its own code\n");
  // Covers all four runs at once: none of them may have sent a byte or left a journal entry.
  for (const platform::MemoryLine& line : lines) EXPECT_TRUE(line.written().empty());
  EXPECT_TRUE(state.journal_lines().empty());
}

}  // namespace
}  // namespace qm590
