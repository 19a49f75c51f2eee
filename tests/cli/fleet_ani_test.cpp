// The ANI codes of a fleet Program as the command says them: what refuses
// them before any radio byte, the code of each radio of a batch, a list's
// last batch, and what is left at the end.

#include "cli/fleet_ani.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "model/programming_data.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

class FleetAniCodes : public ::testing::Test {
 protected:
  FleetAniCodes() {
    set_defaults();
    programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  }
  ~FleetAniCodes() override { set_defaults(); }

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
  const Case cases[] = {
      {{.first = "12E1"}, false, "qm590: --ani 12E1: invalid ANI code 12E1: ANI code should only contain 0-9, A-D, *, #\n"},
      {{.first = "12*"}, false, "qm590: --ani 12*: the first ANI code 12* does not end in a decimal number\n"},
      {{.list_file = missing}, false, "qm590: " + missing + ": no such file or directory\n"},
      {{.list_file = duplicate}, false,
       "qm590: " + duplicate + ": line 4: the ANI code 1201 is given twice (first on line 1)\n"},
      {{.first = "1201"}, true,
       "qm590: FLEET.DAT: ANI Transmit Timing is ANI OFF, so the radio sends no ANI code; set it to PTT ON, "
       "PTT OFF or PTT ON/OFF (Common Data, ANI/EMERGENCY) to give each radio its own code\n"},
  };
  for (const Case& c : cases) {
    programming_data.common.ani_transmit_timing = c.ani_off ? ani_timing_off : ani_timing_ptt_on;
    err.str("");
    AniCodes codes;
    EXPECT_FALSE(prepare_fleet_ani(c.ani, "FLEET.DAT", codes, err));
    EXPECT_EQ(err.str(), c.message);
  }
}

TEST_F(FleetAniCodes, EachRadioIsToldItsCodeAndAListEnds) {
  const FleetAni ani{.list_file = list_path("1201\n1202\n\n1203\n1204\n")};
  AniCodes codes;
  ASSERT_TRUE(prepare_fleet_ani(ani, "FLEET.DAT", codes, err)) << err.str();
  const std::vector<std::string> ports = {"/dev/pts/1", "/dev/pts/2", "/dev/pts/3"};
  std::vector<std::string> batch;
  ASSERT_TRUE(take_batch_codes(ani, codes, ports, batch, err));
  EXPECT_EQ(err.str(), "qm590: /dev/pts/1: ANI code 1201\nqm590: /dev/pts/2: ANI code 1202\n"
                       "qm590: /dev/pts/3: ANI code 1203\n");
  codes.give_back(batch, {true, false, true});

  err.str("");
  ASSERT_TRUE(take_batch_codes(ani, codes, ports, batch, err));
  EXPECT_EQ(err.str(), "qm590: " + ani.list_file + ": 2 ANI codes left, for the radios on /dev/pts/1 and /dev/pts/2 only\n"
                       "qm590: /dev/pts/1: ANI code 1202\nqm590: /dev/pts/2: ANI code 1204\n");
  codes.give_back(batch, {true, false});

  err.str("");
  tell_ani_totals(ani, codes, err);
  EXPECT_EQ(err.str(), "qm590: 1 ANI code not programmed: 1204\nqm590: " + ani.list_file + ": no ANI code is left\n");

  err.str("");
  ASSERT_TRUE(take_batch_codes(ani, codes, ports, batch, err));
  codes.give_back(batch, {true});
  err.str("");
  EXPECT_FALSE(take_batch_codes(ani, codes, ports, batch, err));
  EXPECT_EQ(err.str(), "qm590: " + ani.list_file + ": every ANI code is used\n");
}

TEST_F(FleetAniCodes, NumbersThatNoLongerFitEndTheRun) {
  const FleetAni ani{.first = "998"};
  AniCodes codes;
  ASSERT_TRUE(prepare_fleet_ani(ani, "FLEET.DAT", codes, err));
  std::vector<std::string> batch;
  EXPECT_FALSE(take_batch_codes(ani, codes, {"/dev/pts/1", "/dev/pts/2", "/dev/pts/3"}, batch, err));
  EXPECT_EQ(err.str(), "qm590: --ani 998: counting from 998 in its width ends at 999, short of a code for each of "
                       "the 3 radios\n");
}

}  // namespace
}  // namespace qm590
