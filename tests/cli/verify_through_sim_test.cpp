// qm590 verify through a real pseudo-terminal, with the simulated box and
// radio at the other end, on a clock that runs fast: the radio's own data,
// other data, a silent radio, and a journal that cannot be written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/transfer_commands.h"
#include "files/data_file.h"
#include "model/defaults.h"
#include "support/fast_clock.h"
#include "support/fixture_files.h"
#include "support/sim_process.h"
#include "support/state_home.h"
#include "support/temp_dir.h"
#include "wriread/serial_port.h"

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
  EXPECT_NE(lines[0].find("\tverify\tcompleted\t" + sim.device() + "\t" + (dir.path() / "FIELD.DAT").string() +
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
}

TEST_F(VerifyThroughSim, ASilentRadioFailsWithTheReason) {
  testing::SimProcess sim({}, dir);
  EXPECT_EQ(verify(sim.device(), "FIELD.DAT"), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("qm590: " + sim.device() + ": the radio sent no image (no sync bytes within 82 seconds)\n"),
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
