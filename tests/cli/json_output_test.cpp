// --json of show, check, diff, journal and ports against their text: every
// command over the fixtures, both forms run, the document parsed and held
// field by field against the text, with the same status; and the questions a
// script asks, answered from the document alone. verify's document is tried
// through the simulated radio (verify_through_sim_test.cpp).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ports_command.h"
#include "image/radio_image.h"
#include "journal/journal.h"
#include "link/ports_conf.h"
#include "support/command_run.h"
#include "support/fake_machine.h"
#include "support/fixture_files.h"
#include "support/state_home.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using Json = nlohmann::json;
using testing::CommandRun;
using testing::run_command;

// The tests of show, check and diff all go through this list, and some of their totals depend on
// it: five files make 25 pairs for diff, and defaults.dat is one of the two files that check
// refuses.
const std::vector<std::string> fixtures = {"band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat",
                                           "defaults.dat", "emergency-ch5.dat"};

// The document of a run: one line, one JSON value; a parse error fails the test.
Json document(const CommandRun& run) {
  // Together the first two checks allow just one newline, at the very end: for "{}\n" the size is
  // 3 and the first newline is at 2.
  EXPECT_TRUE(run.out.ends_with("}\n")) << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  // With false as its third argument, parse returns a discarded value on bad input instead of
  // throwing, so the failure is reported along with the output.
  Json parsed = Json::parse(run.out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << run.out;
  return parsed;
}

// The keys of an object, which the manual lists and a script relies on.
using Keys = std::set<std::string>;
// Comparing sets ignores the order of the keys but catches a missing key as well as an extra one.
Keys keys_of(const Json& object) {
  Keys keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}
// These 17 keys stand against 12 columns of the wide table. The channel number and the two
// frequencies in Hz have no column of their own, the two timers share one, and so do ani_emergency
// and emergency_code.
const Keys channel_keys = {"channel",
                           "name",
                           "rx_frequency_hz",
                           "rx_frequency",
                           "rx_tone",
                           "tx_frequency_hz",
                           "tx_frequency",
                           "tx_tone",
                           "low_power",
                           "lock_out",
                           "time_out_timer",
                           "inhibit_timer",
                           "emergency_channel",
                           "ani_emergency",
                           "emergency_code",
                           "priority",
                           "tag"};
const Keys common_keys = {"band", "battery_save_timer", "time_out_timer", "ctcss_reverse_burst", "ani_emergency"};

// A newline at the end of the text adds no empty line, but an empty line in the middle is kept.
// The show test needs that one to find where the table ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells of a table's line, cut where the header's columns begin.
std::vector<std::string> cells(const std::string& header, const std::string& line) {
  std::vector<std::size_t> starts{0};
  // Two or more blanks end a column's title, while a single blank belongs to it. For "AB  C D  E"
  // the starts are 0, 4 and 9.
  for (std::size_t at = header.find("  "); at != std::string::npos; at = header.find("  ", at)) {
    at = header.find_first_not_of(' ', at);
    // Blanks at the end of the header begin no further column.
    if (at == std::string::npos) break;
    starts.push_back(at);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A line may end before the later columns begin; their cells are then empty rather than an
    // out-of-range substr. The last column takes all the rest of the line.
    std::string cell = starts[i] < line.size()
                           ? line.substr(starts[i],
                                         i + 1 < starts.size() ? starts[i + 1] - starts[i] : std::string::npos)
                           : "";
    // For a cell of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole cell is erased.
    cell.erase(cell.find_last_not_of(' ') + 1);
    out.push_back(cell);
  }
  return out;
}

// "450.0250" in Hz: the text has four decimals, a tenth of a kHz.
long long text_hz(const std::string& text) {
  // Taking the point out and staying with integers avoids rounding: "450.0250" becomes 4500250,
  // times 100 is 450025000. Text without a point makes erase throw, and another number of decimals
  // would give a wrong scale.
  std::string digits = text;
  digits.erase(digits.find('.'), 1);
  return std::stoll(digits) * 100;
}

// The text and the document are walked side by side: the n-th channel of the document must match
// the n-th row under the header, column by column.
TEST(ShowJson, EveryFieldOfTheWideTableForEveryFixture) {
  // The common data's keys, and the labels of the lines that show them.
  const std::vector<std::pair<const char*, const char*>> common = {{"band", "Band"},
                                                                   {"battery_save_timer", "Battery Save Timer"},
                                                                   {"time_out_timer", "Time-out Timer"},
                                                                   {"ctcss_reverse_burst", "CTCSS Reverse Burst"},
                                                                   {"ani_emergency", "ANI/EMERGENCY"}};
  int channels_compared = 0;
  for (const std::string& name : fixtures) {
    SCOPED_TRACE(name);
    const std::string path = testing::fixture_path(name);
    const CommandRun text = run_command("show", {path, "--wide"});
    const CommandRun json = run_command("show", {path, "--json"});
    EXPECT_EQ(json.status, text.status);
    EXPECT_EQ(json.err, text.err);
    const Json d = document(json);
    EXPECT_EQ(keys_of(d), (Keys{"file", "channels", "common"}));
    EXPECT_EQ(keys_of(d["common"]), common_keys);
    EXPECT_EQ(d["file"], path);
    const std::vector<std::string> lines = lines_of(text.out);
    ASSERT_FALSE(lines.empty());
    const Json& channels = d["channels"];
    std::size_t row = 1;
    for (const Json& c : channels) {
      ASSERT_LT(row, lines.size());
      const std::vector<std::string> t = cells(lines[0], lines[row++]);
      ASSERT_EQ(t.size(), 12u) << lines[row - 1];
      EXPECT_EQ(keys_of(c), channel_keys);
      EXPECT_EQ(c["name"], t[0]);
      // Channel 13 is the one whose name is not made from its number.
      EXPECT_EQ(c["name"], c["channel"] == 13 ? std::string("CHANNEL A")
                                              : "CHANNEL " + std::to_string(c["channel"].get<int>()));
      EXPECT_EQ(c["rx_frequency"], t[1]);
      EXPECT_EQ(c["rx_frequency_hz"], text_hz(t[1])) << t[1];
      EXPECT_EQ(c["rx_tone"], t[2]);
      EXPECT_EQ(c["tx_frequency"], t[3]);
      EXPECT_EQ(c["tx_frequency_hz"], text_hz(t[3])) << t[3];
      EXPECT_EQ(c["tx_tone"], t[4]);
      EXPECT_EQ(c["low_power"], t[5]);
      EXPECT_EQ(c["lock_out"], t[6]);
      // One column shows both timers with a slash between them, where the document has a key for
      // each.
      EXPECT_EQ(c["time_out_timer"].get<std::string>() + "/" + c["inhibit_timer"].get<std::string>(), t[7]);
      EXPECT_EQ(c["emergency_channel"], t[8] == "YES") << t[8];
      // The code is null unless ani_emergency is EMERGENCY. Where there is one, the table puts it
      // after that word with a single blank.
      const std::string code = c["emergency_code"].is_null() ? "" : " " + c["emergency_code"].get<std::string>();
      EXPECT_EQ(c["ani_emergency"].get<std::string>() + code, t[9]);
      EXPECT_EQ(c["emergency_code"].is_null(), c["ani_emergency"] != "EMERGENCY");
      EXPECT_EQ(c["priority"], t[10]);
      EXPECT_EQ(c["tag"], t[11]);
      ++channels_compared;
    }
    // Every row of the table is a channel of the document, and no more.
    const std::size_t table_end = channels.empty() ? 2 : row;
    // The blank line under the table comes right after the rows: at index 4 for three channels. A
    // file without channels still has one line under the header, so there it is at index 2 and not
    // 1.
    ASSERT_LT(table_end, lines.size());
    EXPECT_EQ(lines[table_end], "") << "a row of the table is missing from the document";
    // The text ends with the common data: after the blank line comes one line for each of the five
    // labels, and nothing more.
    ASSERT_EQ(lines.size(), table_end + 1 + common.size());
    for (std::size_t i = 0; i < common.size(); ++i) {
      const std::string& line = lines[table_end + 1 + i];
      ASSERT_TRUE(line.starts_with(std::string(common[i].second) + "  ")) << line;
      // The labels hold blanks themselves, so the search for the value starts behind the label: at
      // 14 for "Time-out Timer".
      const std::string value = line.substr(line.find_first_not_of(' ', std::string(common[i].second).size()));
      EXPECT_EQ(d["common"][common[i].first], value) << common[i].first;
    }
    EXPECT_EQ(d["common"].size(), common.size());
  }
  // Without a lower bound the test would also pass if the documents listed no channels and the
  // tables showed none.
  EXPECT_GT(channels_compared, 15);
}

// "Is this file's channel 5 on 451.5000?", from the document alone, in Hz.
TEST(ShowJson, AChannelsFrequencyInHz) {
  const Json d = document(run_command("show", {testing::fixture_path("emergency-ch5.dat"), "--json"}));
  // This points into d, which outlives it, and stays null if no channel 5 is listed, so the next
  // assertion must come before it is used.
  const Json* five = nullptr;
  for (const Json& c : d["channels"])
    if (c["channel"] == 5) five = &c;
  ASSERT_NE(five, nullptr);
  EXPECT_EQ((*five)["rx_frequency_hz"], 451500000);
  EXPECT_EQ((*five)["emergency_channel"], true);
}

TEST(CheckJson, TheSameVerdictStatusAndMessageAsTheText) {
  testing::TempDir dir;
  // The frequency is replaced by one of the same length, 7 characters, so nothing else in the file
  // moves. If the fixture lost "450.005", find would give npos and replace would throw.
  std::string off_step = testing::fixture_bytes("band-u-5k.dat");
  // Channel 1 at 450.0030 MHz lies on no step that the other channels share.
  off_step.replace(off_step.find("450.005"), 7, "450.003");
  dir.write("OFF.DAT", off_step);
  std::vector<std::string> files;
  for (const std::string& name : fixtures) files.push_back(testing::fixture_path(name));
  files.push_back((dir.path() / "OFF.DAT").string());
  int refused = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const CommandRun text = run_command("check", {file});
    const CommandRun json = run_command("check", {file, "--json"});
    EXPECT_EQ(json.status, text.status);
    EXPECT_EQ(json.err, text.err);
    const Json d = document(json);
    EXPECT_EQ(d["file"], file);
    EXPECT_EQ(d["passed"], text.status == 0);
    const Keys passed_keys = {"file", "passed", "result", "reference_step_khz", "reference_step"};
    const Keys refused_keys = {"file", "passed", "result", "channel", "reason"};
    // The two outcomes have different keys: a pass carries the reference step, a refusal the
    // channel and the reason. A script has to look at "passed" before it reads either.
    EXPECT_EQ(keys_of(d), text.status == 0 ? passed_keys : refused_keys);
    if (text.status == 0) {
      EXPECT_EQ(d["result"], "passed");
      EXPECT_EQ(d["reference_step"].get<std::string>() + "\n", text.out);
      // stod reads the number at the start of the text and stops at the first character that does
      // not belong to it, so the unit behind it does no harm.
      EXPECT_EQ(d["reference_step_khz"].get<double>(), std::stod(text.out));
      EXPECT_FALSE(d.contains("reason"));
    } else {
      ++refused;
      EXPECT_EQ(text.out, "");
      // The message still goes to stderr with --json, and the document's reason is that message
      // without the program and file name in front.
      EXPECT_EQ(text.err, "qm590: " + file + ": " + d["reason"].get<std::string>() + "\n");
      EXPECT_NE(d["result"], "passed");
      EXPECT_FALSE(d.contains("reference_step"));
    }
  }
  EXPECT_EQ(refused, 2);  // defaults.dat holds no channel; OFF.DAT no common step
}

TEST(CheckJson, TheRefusalsByName) {
  const CommandRun none = run_command("check", {testing::fixture_path("defaults.dat"), "--json"});
  EXPECT_EQ(none.status, 1);
  const Json d = document(none);
  EXPECT_EQ(d["result"], "no_channel");
  // The key is there with null as its value. Its presence matters, since [] on a const Json does
  // not allow for a missing key.
  EXPECT_TRUE(d["channel"].is_null());
}

// Each file is compared with every file of the list, itself included, and in both orders.
TEST(DiffJson, EveryLineOfTheTextForEveryPairOfFixtures) {
  int pairs = 0, frequencies = 0;
  for (const std::string& a : fixtures) {
    for (const std::string& b : fixtures) {
      SCOPED_TRACE(a + " " + b);
      const std::vector<std::string> args = {testing::fixture_path(a), testing::fixture_path(b)};
      const CommandRun text = run_command("diff", args);
      std::vector<std::string> json_args = args;
      // Here --json comes before the files, while the show and check tests put it after; both
      // places have to work.
      json_args.insert(json_args.begin(), "--json");
      const CommandRun json = run_command("diff", json_args);
      EXPECT_EQ(json.status, text.status);
      EXPECT_EQ(json.err, text.err);
      const Json d = document(json);
      EXPECT_EQ(d["a"], args[0]);
      EXPECT_EQ(d["b"], args[1]);
      EXPECT_EQ(d["same"], text.status == 0);
      EXPECT_EQ(keys_of(d), (Keys{"a", "b", "same", "differences"}));
      std::vector<std::string> lines;
      for (const Json& item : d["differences"]) {
        // The line of the text is rebuilt from the four strings of the item: where, what, and the
        // two values with an arrow between them.
        lines.push_back(item["where"].get<std::string>() + "  " + item["what"].get<std::string>() + "  " +
                        item["a"].get<std::string>() + " -> " + item["b"].get<std::string>());
        const Keys plain = {"where", "what", "a", "b"};
        Keys with_hz = plain;
        with_hz.insert({"a_hz", "b_hz"});
        // The values in Hz come as a pair. With only a_hz the larger set does not match, and with
        // only b_hz the plain one does not.
        EXPECT_EQ(keys_of(item), item.contains("a_hz") ? with_hz : plain);
        if (item.contains("a_hz")) {
          ++frequencies;
          EXPECT_EQ(item["a_hz"], text_hz(item["a"])) << lines.back();
          EXPECT_EQ(item["b_hz"], text_hz(item["b"])) << lines.back();
        } else {
          // An item without values in Hz must not be about a frequency; otherwise leaving them out
          // would go unnoticed.
          EXPECT_EQ(item["what"].get<std::string>().find("Frequency"), std::string::npos) << lines.back();
        }
      }
      EXPECT_EQ(lines, lines_of(text.out));
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 25);
  EXPECT_GT(frequencies, 10);
}

class JournalJson : public ::testing::Test {
 protected:
  // The kind of transfer is left at the entry's default, which the test below reads back as
  // "program". Only a completed entry has bytes, seven passes of them; a failed or stopped one has
  // 0 and a reason.
  static JournalEntry program_entry(const std::string& device, JournalOutcome outcome, const std::string& ani) {
    JournalEntry e;
    e.outcome = outcome;
    e.reason = outcome == JournalOutcome::failed    ? device + ": no such device"
               : outcome == JournalOutcome::stopped ? "stopped by SIGTERM after block 72 of pass 2"
                                                    : "";
    e.device = device;
    e.data_file = "FLEET.DAT";
    e.ani_code = ani;
    e.bytes = outcome == JournalOutcome::completed ? 7 * radio_image_size : 0;
    return e;
  }
  testing::StateHome home;
};

TEST_F(JournalJson, EachEntryAsTheListingShowsIt) {
  const CommandRun empty = run_command("journal", {"--json"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(document(empty), Json::parse(R"({"entries":[],"skipped":0})"));

  // An older batch of two, then a batch of three radios of which one failed.
  const std::vector<std::pair<std::string, JournalOutcome>> radios = {{"/dev/ttyUSB0", JournalOutcome::failed},
                                                                      {"/dev/ttyUSB1", JournalOutcome::completed},
                                                                      {"/dev/ttyUSB0", JournalOutcome::completed},
                                                                      {"/dev/ttyUSB1", JournalOutcome::failed},
                                                                      {"/dev/ttyUSB2", JournalOutcome::stopped}};
  int ani = 100;
  // The ANI codes count up from 100 in the order of recording, so they tell apart entries that
  // share a device: the first /dev/ttyUSB0 has 100, the second 102. No image is passed, which is
  // why "image" is null in each entry below.
  for (const auto& [device, outcome] : radios)
    ASSERT_TRUE(journal_record(program_entry(device, outcome, std::to_string(ani++)), {}).ok());
  // Recorded last, so it is the newest and becomes entries[0]. It names no data file and no ANI
  // code, and both are null in the document.
  JournalEntry read;
  read.what = JournalWhat::read;
  read.device = "/dev/pts/4";
  read.bytes = 17424;
  ASSERT_TRUE(journal_record(read, {}).ok());

  const CommandRun text = run_command("journal", {});
  const CommandRun json = run_command("journal", {"--json"});
  EXPECT_EQ(json.status, text.status);
  EXPECT_EQ(json.err, text.err);
  const Json d = document(json);
  EXPECT_EQ(d["skipped"], 0);
  const std::vector<std::string> lines = lines_of(text.out);
  ASSERT_EQ(d["entries"].size(), lines.size());
  ASSERT_EQ(lines.size(), radios.size() + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& e = d["entries"][i];
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(keys_of(e), (Keys{"number", "time", "what", "result", "outcome", "device", "data_file", "amount",
                                "ani_code", "further", "image"}));
    // The listing's line from the entry's fields, in their order.
    std::string line = std::to_string(e["number"].get<std::size_t>());
    // A field that is null is left out of the listing's line altogether, with no dash in its
    // place. The result, the ANI code and the image are not among the fields joined here.
    for (const char* key : {"time", "what", "outcome", "device", "data_file", "amount"})
      if (!e[key].is_null()) line += "  " + e[key].get<std::string>();
    for (const Json& further : e["further"]) line += "  " + further.get<std::string>();
    EXPECT_EQ(line, lines[i]);
    // The newest entry comes first but has the highest number: with six entries, index 0 is number
    // 6 and index 5 is number 1.
    EXPECT_EQ(e["number"], lines.size() - i);
    EXPECT_TRUE(e["image"].is_null());
  }
  EXPECT_EQ(d["entries"][0]["what"], "read");
  EXPECT_TRUE(d["entries"][0]["data_file"].is_null());
  EXPECT_TRUE(d["entries"][0]["ani_code"].is_null());
  EXPECT_EQ(d["entries"][0]["result"], "completed");
  EXPECT_EQ(d["entries"][1]["result"], "stopped");
  EXPECT_EQ(d["entries"][1]["ani_code"], "104");

  // Which radios of the last batch (the newest three program entries) did not
  // complete, and with which ANI code: from the document alone.
  std::vector<std::string> failed;
  // Only program entries count, so the read on top does not use up a place. Codes 104, 103 and 102
  // are looked at, and 101 ends the loop, which keeps the older failure with code 100 out of the
  // answer.
  int batch = 0;
  for (const Json& e : d["entries"]) {
    if (e["what"] != "program") continue;
    if (batch++ == 3) break;
    if (e["result"] != "completed")
      failed.push_back(e["device"].get<std::string>() + " " + e["result"].get<std::string>() + " " +
                       e["ani_code"].get<std::string>());
  }
  // The order is that of the document, newest first. The radio with code 102 completed and is not
  // named.
  EXPECT_EQ(failed, (std::vector<std::string>{"/dev/ttyUSB2 stopped 104", "/dev/ttyUSB1 failed 103"}));
}

TEST_F(JournalJson, GoesWithTheListingOnly) {
  // The journal is empty here, so a restore that went ahead would end with 1 for an entry that
  // does not exist. Status 2 shows that the combination itself is refused, before anything is
  // written to standard output.
  const CommandRun r = run_command("journal", {"--json", "--restore", "1", "-o", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--json goes with the listing"), std::string::npos) << r.err;
}

class PortsJson : public ::testing::Test {
 protected:
  // The command's function is called directly, since it has to be given the made-up machine and a
  // ports.conf of the test's own. New streams for each call keep the output of one run out of the
  // next.
  int run(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int status = run_ports_command(args, link::tree_view(machine.root().string(), {}, 555), conf, o, e);
    out = o.str();
    err = e.str();
    return status;
  }
  testing::FakeMachine machine;
  testing::TempDir config;
  // Members are initialised in the order they are declared, so config has to stay above this line.
  const std::string conf = (config.path() / "qm590/ports.conf").string();
};

TEST_F(PortsJson, EveryRowAndTheComPortsAsTheTableShowsThem) {
  std::string error;
  // Index 0 is COM1: the end of the test finds this device under com1 with the source "kept".
  ASSERT_TRUE(link::keep_port(conf, 0, testing::FakeMachine::usb_by_id, error)) << error;
  machine.process(4321, "minicom");
  // The lock held by process 4321 gives the table a port that is present but not free, so
  // /dev/ttyS10 is missing from the list of free ports below.
  machine.file("proc/locks", machine.lock_line(1, "", 4321, "dev/ttyS10"));
  // The first round names no device and gets the machine's ports; the second asks for two by name,
  // one of which does not exist.
  for (const std::vector<std::string>& named :
       {std::vector<std::string>{}, std::vector<std::string>{"/dev/ttyS1", "/dev/nothing"}}) {
    std::string text, text_err, json, json_err;
    const int text_status = run(named, text, text_err);
    std::vector<std::string> json_args = named;
    json_args.push_back("--json");
    const int json_status = run(json_args, json, json_err);
    EXPECT_EQ(json_status, text_status);
    EXPECT_EQ(json_err, text_err);
    const Json d = document({json_status, json, json_err});
    const std::vector<std::string> lines = lines_of(text);
    const Json& devices = d["devices"];
    // The three lines that are not devices are the header and the two about COM1 and COM2 at the
    // end.
    ASSERT_EQ(lines.size(), devices.size() + 3) << text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const Json& r = devices[i];
      const std::vector<std::string> t = cells(lines[0], lines[i + 1]);
      SCOPED_TRACE(lines[i + 1]);
      EXPECT_EQ(keys_of(r), (Keys{"device", "by_id", "what", "ports", "state", "state_text", "usable"}));
      // The table shows a dash where the document has null.
      auto or_dash = [](const Json& v) { return v.is_null() ? std::string("-") : v.get<std::string>(); };
      EXPECT_EQ(r["device"], t[0]);
      EXPECT_EQ(or_dash(r["by_id"]), t[1]);
      EXPECT_EQ(or_dash(r["what"]), t[2]);
      std::string ports;
      // The names are joined with commas as in the table's cell; an empty array stands for the
      // dash.
      for (const Json& p : r["ports"]) ports += (ports.empty() ? "" : ",") + p.get<std::string>();
      EXPECT_EQ(ports.empty() ? "-" : ports, t[3]);
      EXPECT_EQ(r["state_text"], t[4]);
      // A port that is open elsewhere still counts as usable; with any other state but free,
      // "usable" has to be false.
      EXPECT_EQ(r["usable"], r["state"] == "free" || r["state"] == "open_elsewhere");
    }
    EXPECT_EQ(keys_of(d), (Keys{"devices", "com"}));
    EXPECT_EQ(keys_of(d["com"]), (Keys{"com1", "com2"}));
    for (const char* port : {"com1", "com2"})
      EXPECT_EQ(keys_of(d["com"][port]), (Keys{"device", "source", "text"})) << port;
    // Counted from the end, these lines are found whatever the number of devices above them.
    EXPECT_EQ(d["com"]["com1"]["text"], lines[lines.size() - 2]);
    EXPECT_EQ(d["com"]["com2"]["text"], lines.back());
  }
  // Which ports are free, and what COM1 is: from the document alone.
  std::string json, err;
  ASSERT_EQ(run({"--json"}, json, err), 0);
  const Json d = Json::parse(json);
  std::vector<std::string> free;
  for (const Json& r : d["devices"])
    if (r["state"] == "free") free.push_back(r["device"]);
  // The vector is compared in order, so this also fixes the order of the devices in the document.
  EXPECT_EQ(free, (std::vector<std::string>{"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyUSB0"}));
  EXPECT_EQ(d["com"]["com1"]["device"], testing::FakeMachine::usb_by_id);
  EXPECT_EQ(d["com"]["com1"]["source"], "kept");
  // Only COM1 was kept in ports.conf, so COM2 falls back to the built-in choice.
  EXPECT_EQ(d["com"]["com2"]["source"], "built-in");
}

}  // namespace
}  // namespace qm590
