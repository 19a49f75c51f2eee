// qm590 verify through a real pseudo-terminal, with the simulated box and
// radio at the other end, on a clock that runs fast: the radio's own data
// for every data file in tests/data that can be programmed, one changed
// value, other data, a silent radio, and a journal that cannot be written.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/data_diff.h"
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
    link::serial_use_line(nullptr);
    dir.write("FIELD.DAT", testing::fixture_bytes("emergency-ch5.dat"));
    dir.write("OTHER.DAT", testing::fixture_bytes("band-u-5k.dat"));
  }
  ~VerifyThroughSim() override {
    link::serial_configure_ports("", "");
    link::serial_use_probe(link::default_port_probe());
  }

  int verify(const std::string& device, const std::string& file, bool json = false) {
    std::istringstream in;
    out.str("");
    err.str("");
    std::vector<std::string> args = {(dir.path() / file).string(), "--port", device, "--yes"};
    if (json) args.push_back("--json");
    return run_verify_command(args, in, out, err, false);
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

// --json: the same status and differences as the text, and what the radio
// holds as show --json gives it for the file the radio was programmed from.
TEST_F(VerifyThroughSim, JsonSaysWhatTheRadioHolds) {
  struct Case {
    const char* file;
    int status;
  };
  for (const Case& c : {Case{"FIELD.DAT", 0}, Case{"OTHER.DAT", 1}}) {
    SCOPED_TRACE(c.file);
    std::string text;
    {
      testing::SimProcess sim(radio_of_field(), dir);
      ASSERT_EQ(verify(sim.device(), c.file), c.status) << err.str();
      text = out.str();
      EXPECT_EQ(sim.finish(), 0) << sim.report();
    }
    testing::SimProcess sim(radio_of_field(), dir);
    ASSERT_EQ(verify(sim.device(), c.file, true), c.status) << err.str();
    EXPECT_EQ(sim.finish(), 0) << sim.report();
    const nlohmann::json d = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << out.str();
    const std::string file = (dir.path() / c.file).string();
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"device", "differences", "file", "holds", "radio", "summary", "verdict"}));
    EXPECT_EQ(d["file"], file);
    EXPECT_EQ(d["device"], sim.device());
    EXPECT_EQ(d["holds"], c.status == 0);
    // The text: each difference, then the summary.
    std::string lines;
    for (const nlohmann::json& item : d["differences"])
      lines += item["where"].get<std::string>() + "  " + item["what"].get<std::string>() + "  " +
               item["a"].get<std::string>() + " -> " + item["b"].get<std::string>() + "\n";
    EXPECT_EQ(lines + d["summary"].get<std::string>() + "\n", text);
    EXPECT_EQ(d["summary"],
              verify_summary(file, {c.status == 0, std::vector<ValueDifference>(d["differences"].size())}));
    // What the radio holds: FIELD.DAT, as show --json gives it.
    const testing::CommandRun show = testing::run_command("show", {(dir.path() / "FIELD.DAT").string(), "--json"});
    const nlohmann::json field = nlohmann::json::parse(show.out, nullptr, false);
    EXPECT_EQ(d["radio"]["channels"], field["channels"]);
    EXPECT_EQ(d["radio"]["common"], field["common"]);
    EXPECT_FALSE(d["radio"]["channels"].empty());
  }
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

// A radio far from the file: the first 50 differences, how many more, and
// the summary counting them all.
TEST_F(VerifyThroughSim, ALongListStopsAfterFiftyLines) {
  dir.write("FAR.DAT", testing::fixture_bytes("band-v-2k5.dat"));
  testing::SimProcess sim(radio_of_field(), dir);
  EXPECT_EQ(verify(sim.device(), "FAR.DAT"), 1) << err.str();
  EXPECT_EQ(sim.finish(), 0) << sim.report();
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 52u) << out.str();
  const std::string more = lines[50];
  ASSERT_TRUE(more.starts_with("and ") && more.ends_with(" more")) << more;
  const int rest = std::atoi(more.c_str() + 4);
  EXPECT_GT(rest, 0);
  EXPECT_EQ(lines[51], "the radio does not hold " + (dir.path() / "FAR.DAT").string() + " (" +
                           std::to_string(50 + rest) + " differences)");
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

// A radio whose image comes damaged over the line: read writes no data file
// and keeps the image in the journal, from which it still restores, with
// what lies outside the radio's ranges named; verify fails, listing nothing.
TEST_F(VerifyThroughSim, ADamagedImageIsAFailureThatTheJournalStillRestores) {
  set_defaults();
  ProgrammingData field = programming_data;
  ASSERT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), field));
  RadioImage image{};
  ASSERT_TRUE(programmed_image(field, image));
  // Frame 85, byte 9: a nibble of the divider word of channel 1's receive block.
  const std::size_t nibble = 36 * 84 + 8;
  char flipped[32];
  std::snprintf(flipped, sizeof flipped, "%zu=%02x", nibble, image[nibble] ^ 0x04);
  const std::string reason = "channel 1 RX frequency 347.6250 MHz: RX frequency is out of range [402-512] MHz";
  {
    std::vector<std::string> radio = radio_of_field();
    radio.insert(radio.end(), {"--corrupt", flipped});
    testing::SimProcess sim(radio, dir);
    ASSERT_FALSE(sim.device().empty());
    std::istringstream in;
    err.str("");
    const std::string read_file = (dir.path() / "READ.DAT").string();
    EXPECT_EQ(run_transfer_command(TransferDirection::read, {read_file, "--port", sim.device(), "--yes"}, in, err,
                                   false),
              1);
    EXPECT_NE(err.str().find("qm590: " + sim.device() + ": " + reason + "\n"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("image received"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(read_file));
    EXPECT_EQ(sim.finish(), 0) << sim.report();
  }
  std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tread\tfailed: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(": " + reason + "\t"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\t17424 bytes received\t"), std::string::npos) << lines[0];
  EXPECT_FALSE(lines[0].ends_with("\t-")) << lines[0];

  const testing::CommandRun restored = testing::run_command(
      "journal", {"--restore", "1", "-o", (dir.path() / "RESTORED.DAT").string()});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(restored.err.find("entry 1: warning: the image holds what the radio's ranges do not: " + reason),
            std::string::npos)
      << restored.err;
  set_defaults();
  ProgrammingData back = programming_data;
  ASSERT_TRUE(read_data_file(dir.read("RESTORED.DAT"), back));
  EXPECT_EQ(back.channels[1].rx_frequency, 347.625);
  EXPECT_EQ(back.channels[2], field.channels[2]);

  {
    // The high nibble of frame 2's first data byte with another tag.
    std::vector<std::string> radio = radio_of_field();
    radio.insert(radio.end(), {"--corrupt", "40=a1"});
    testing::SimProcess sim(radio, dir);
    EXPECT_EQ(verify(sim.device(), "FIELD.DAT"), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(sim.device() + ": frame 2, byte 5: tag 0x40 expected, 0xA1 received\n"),
              std::string::npos)
        << err.str();
    sim.stop();
  }
  lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("\tverify\tfailed: "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\t41 bytes received\t"), std::string::npos) << lines[1];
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
