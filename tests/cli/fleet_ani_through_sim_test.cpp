// A fleet Program with --ani through real pseudo-terminals: three simulated
// radios programmed in one batch, each then read back by verify --ani with
// its own code (that another code differs is shown on memory lines). The clock runs fast (see FastClock), so the
// seven passes take seconds.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/transfer_commands.h"
#include "link/serial_port.h"
#include "support/fast_clock.h"
#include "support/fixture_files.h"
#include "support/sim_process.h"
#include "support/state_home.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

TEST(FleetAniThroughSim, ThreeRadiosEachHoldTheFileWithTheirOwnCode) {
  testing::TempDir dir;
  testing::StateHome home;
  link::serial_use_line(nullptr);
  dir.write("FLEET.DAT", testing::fixture_bytes("emergency-ch5.dat"));
  const std::string file = (dir.path() / "FLEET.DAT").string();
  std::vector<std::unique_ptr<testing::SimProcess>> radios;
  std::vector<std::string> args = {file, "--ani", "12*0009", "--yes"};
  for (int i = 0; i < 3; ++i) {
    // Each radio sends back the last pass it received when it is read.
    radios.push_back(std::make_unique<testing::SimProcess>(
        std::vector<std::string>{"--echo", "--after", "0.3", "--fast", "--quiet"}, dir));
    ASSERT_FALSE(radios.back()->device().empty());
    args.insert(args.end(), {"--port", radios.back()->device()});
  }
  // The box's pauses at half their length, not a quarter: the simulator reads
  // the line's speed when it reads a byte, and three of them on a busy machine
  // may read the last command line late.
  testing::FastClock clock(50, 2);
  std::istringstream none;
  std::ostringstream out, err;
  ASSERT_EQ(run_transfer_command(TransferDirection::program, args, none, err, false), 0) << err.str();

  const std::string codes[] = {"12*0009", "12*0010", "12*0011"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(codes[i]);
    out.str("");
    err.str("");
    EXPECT_EQ(run_verify_command({file, "--port", radios[i]->device(), "--yes", "--ani", codes[i]}, none, out, err,
                                 false),
              0)
        << out.str() << err.str();
    EXPECT_EQ(out.str(), "the radio holds " + file + "\n");
    EXPECT_EQ(radios[i]->stop(), 0) << radios[i]->report();
  }
}

}  // namespace
}  // namespace qm590
