// qm590 verify through a real pseudo-terminal, with the simulated box and
// radio at the other end, on a clock that runs fast: the radio's own data
// for every data file in tests/data that can be programmed, one changed
// value, other data, a silent radio, and a journal that cannot be written.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/transfer_commands.h"
#include "files/data_file.h"
#include "link/serial_port.h"
#include "model/defaults.h"
#include "support/command_run.h"
#include "support/fast_clock.h"
#include "support/fixture_files.h"
#include "support/sim_process.h"
#include "support/state_home.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

class VerifyThroughSim : public ::testing::Test {
 protected:
  VerifyThroughSim() {
    serial_use_line(nullptr);
    dir.write("FIELD.DAT", testing::fixture_bytes("emergency-ch5.dat"));
    dir.write("OTHER.DAT", testing::fixture_bytes("band-u-5k.dat"));
  }
  ~VerifyThroughSim() override {
    serial_close();
    serial_configure_ports("", "");
    serial_use_probe(default_port_probe());
  }

  int verify(const std::string& device, const std::string& file) {
    std::istringstream in;
    out.str("");
    err.str("");
    return run_verify_command({(dir.path() / file).string(), "--port", device, "--yes"}, in, out, err, false);
  }
  // The simulated radio sends FIELD.DAT as Program would send it, once.
  std::vector<std::string> radio_of_field() const {
    return {"--send", (dir.path() / "FIELD.DAT").string(), "--after", "0.3", "--fast", "--sends", "1"};
  }

  testing::TempDir dir;
  testing::StateHome home;
  testing::FastClock clock;
  std::ostringstream out, err;
};

TEST_F(VerifyThroughSim, TheRadiosOwnDataIsHeld) {
  testing::SimProcess sim(radio_of_field(), dir);
  ASSERT_FALSE(sim.device().empty());
  EXPECT_EQ(verify(sim.device(), "FIELD.DAT"), 0) << err.str();
  EXPECT_EQ(out.str(), "the radio holds " + (dir.path() / "FIELD.DAT").string() + "\n");
  EXPECT_EQ(sim.finish(), 0) << sim.report();
  // Kept in the journal with the image as received.
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tverify\tholds\t" + sim.device() + "\t" + (dir.path() / "FIELD.DAT").string() +
                          "\t17424 bytes received\t"),
            std::string::npos)
      << lines[0];
  EXPECT_FALSE(lines[0].ends_with("\t-")) << lines[0];
}

TEST_F(VerifyThroughSim, OtherDataIsListed) {
  testing::SimProcess sim(radio_of_field(), dir);
  EXPECT_EQ(verify(sim.device(), "OTHER.DAT"), 1) << err.str();
  // band-u-5k.dat against emergency-ch5.dat, as diff lists them.
  EXPECT_NE(out.str().find("CHANNEL 1  RX Frequency  450.0050 -> 450.0250\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("DTMF  ANI code  0 -> 12345\n"), std::string::npos) << out.str();
  EXPECT_EQ(err.str().find("the radio holds"), std::string::npos);
  EXPECT_EQ(sim.finish(), 0) << sim.report();
  const std::string summary = "the radio does not hold " + (dir.path() / "OTHER.DAT").string() + " (";
  EXPECT_NE(out.str().find("\n" + summary), std::string::npos) << out.str();
  EXPECT_TRUE(out.str().ends_with(" differences)\n")) << out.str();
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tverify\tdiffers ("), std::string::npos) << lines[0];
}

// A radio programmed from each data file holds it; the same file with one
// value changed is one difference, FILE -> RADIO. `qm590 journal` shows the
// verdicts.
class VerifyEveryDataFile : public VerifyThroughSim, public ::testing::WithParamInterface<const char*> {};

TEST_P(VerifyEveryDataFile, HeldAndOneValueChanged) {
  const std::string bytes = testing::fixture_bytes(GetParam());
  dir.write("RADIO.DAT", bytes);
  set_defaults();
  ProgrammingData changed = programming_data;
  ASSERT_TRUE(read_data_file(bytes, changed));
  changed.common.ctcss_reverse_burst = changed.common.ctcss_reverse_burst == on ? off : on;
  dir.write("CHANGED.DAT", format_data_file(changed));
  const std::vector<std::string> radio = {
      "--send", (dir.path() / "RADIO.DAT").string(), "--after", "0.3", "--fast", "--sends", "1"};
  {
    testing::SimProcess sim(radio, dir);
    EXPECT_EQ(verify(sim.device(), "RADIO.DAT"), 0) << err.str();
    EXPECT_EQ(out.str(), "the radio holds " + (dir.path() / "RADIO.DAT").string() + "\n");
    EXPECT_EQ(sim.finish(), 0) << sim.report();
  }
  {
    testing::SimProcess sim(radio, dir);
    EXPECT_EQ(verify(sim.device(), "CHANGED.DAT"), 1) << err.str();
    const std::string burst = changed.common.ctcss_reverse_burst == on ? "ON -> OFF" : "OFF -> ON";
    EXPECT_EQ(out.str(), "COMMON DATA  CTCSS Reverse Burst  " + burst + "\nthe radio does not hold " +
                             (dir.path() / "CHANGED.DAT").string() + " (1 difference)\n");
    EXPECT_EQ(sim.finish(), 0) << sim.report();
  }
  const testing::CommandRun listing = testing::run_command("journal", {});
  EXPECT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = listing.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(testing::StateHome::without_time(listing.out.substr(at, end - at), 3));
  ASSERT_EQ(lines.size(), 2u) << listing.out;
  // Newest first, numbered from the oldest.
  EXPECT_TRUE(lines[0].starts_with("2  TIME  verify  differs (1)  ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("1  TIME  verify  holds  ")) << lines[1];
}

// Every data file of tests/data that passes the check (defaults.dat has no channel).
INSTANTIATE_TEST_SUITE_P(DataFiles, VerifyEveryDataFile,
                         ::testing::Values("band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat",
                                           "emergency-ch5.dat"),
                         [](const auto& parameter) {
                           std::string name;
                           for (char c : std::string(parameter.param))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(VerifyThroughSim, ASilentRadioFailsWithTheReason) {
  testing::SimProcess sim({}, dir);
  EXPECT_EQ(verify(sim.device(), "FIELD.DAT"), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(
      err.str().find("qm590: " + sim.device() + ": the radio sent no image (no sync bytes within 82 seconds)\n"),
      std::string::npos)
      << err.str();
  EXPECT_EQ(sim.stop(), 0) << sim.report();
  // Kept as failed, without an image: no byte came.
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tverify\tfailed: " + sim.device() + ": the radio sent no image"), std::string::npos)
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with("\t0 bytes received\t-")) << lines[0];
}

TEST_F(VerifyThroughSim, AJournalThatCannotBeWrittenLeavesTheTransfer) {
  dir.write("state", "a file where the state folder should be");
  ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  testing::SimProcess sim(radio_of_field(), dir);
  EXPECT_EQ(verify(sim.device(), "FIELD.DAT"), 0) << err.str();
  EXPECT_EQ(out.str(), "the radio holds " + (dir.path() / "FIELD.DAT").string() + "\n");
  EXPECT_NE(err.str().find("(the journal does not hold this transfer)\n"), std::string::npos) << err.str();
  EXPECT_EQ(sim.finish(), 0) << sim.report();
}

}  // namespace
}  // namespace qm590
