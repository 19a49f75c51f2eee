// The simulator run as the operator runs it, with the test in the program's
// place on the other end of its pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/data_file.h"
#include "image/data_check.h"
#include "image/radio_image.h"
#include "model/defaults.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

// A row of --times for pass 1: "1,BYTE,SECONDS" with six decimals of seconds.
bool timed_to_the_microsecond(const std::string& row) {
  // An empty string does not count as digits, so a row with a field left out, such as
  // "1,,0.000000", is turned down.
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  const std::size_t first = row.find(',');
  // With no comma in the row, first + 1 wraps round to 0 and this search starts at the beginning.
  // That does no harm, because the next line tests first before either position is used.
  const std::size_t second = row.find(',', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  if (row.substr(0, first) != "1" || !digits(row.substr(first + 1, second - first - 1))) return false;
  const std::string seconds = row.substr(second + 1);
  const std::size_t point = seconds.find('.');
  // The fraction is what follows the point: "0.005493" has size 8 and its point at 1, so 8 - 1 - 1
  // = 6 decimals. The point is tested first, since the lengths mean nothing without one.
  return point != std::string::npos && digits(seconds.substr(0, point)) && seconds.size() - point - 1 == 6 &&
         digits(seconds.substr(point + 1));
}

using platform::LineSettings;
using platform::Parity;
using Bytes = std::vector<uint8_t>;

const LineSettings box_format{4800, 8, Parity::none, 1};
const LineSettings radio_format{9600, 8, Parity::even, 2};
// Each command ends in a carriage return; the three lines make 2 + 23 + 13 = 38 bytes.
const std::string box_setup = "X\rL:05000000658A80040385\rR:0000000000\r";

// A pass of valid frames whose data differ from block to block.
Bytes pass(uint8_t fill = 0) {
  Bytes p;
  for (int k = 1; k <= block_count; ++k) {
    RadioBlock block{};
    // Byte i of block k is fill + k + i, cut to eight bits: with fill 7, block 1 starts 8, 9, 10
    // and block 2 starts 9, 10, 11. Passes with different fills therefore differ, and a test can
    // tell which of two images came back.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(fill + k + i);
    const BlockFrame f = frame_block(block_address(k), block);
    p.insert(p.end(), f.begin(), f.end());
  }
  return p;
}

std::string sim_binary() { return (std::filesystem::path(QM590_BINARY).parent_path() / "qm590-sim").string(); }

// A running simulator: its device, and at the end its exit status and report.
class Sim {
 public:
  // Returns once the simulator has printed its first line, the device name, or has closed its
  // output without one. In the second case device() stays empty, which is how a test sees that the
  // start was refused.
  Sim(const std::string& options, const testing::TempDir& dir) : dir_(dir) {
    // The command goes through the shell, so options may carry quotes, as --prefix does. Only
    // standard error goes to the report file, which leaves standard output free for the device
    // name. The timeout ends a simulator that hangs, so neither the read below nor finish() can
    // block the test run for good.
    const std::string cmd = "timeout 30 " + sim_binary() + " " + options + " 2>" +
                            (dir.path() / "report").string();
    pipe_ = ::popen(cmd.c_str(), "r");
    char line[256] = {};
    if (pipe_ && std::fgets(line, sizeof line, pipe_)) device_ = line;
    if (!device_.empty() && device_.back() == '\n') device_.pop_back();
  }
  ~Sim() {
    // A failed ASSERT leaves the test before it calls finish(); the simulator is then still waited
    // for here.
    if (pipe_) finish();
  }
  const std::string& device() const { return device_; }
  // Waits for the simulator to end; its exit status.
  int finish() {
    // Needs an open pipe, so a test calls it once. Clearing pipe_ afterwards keeps the destructor
    // from closing the pipe a second time.
    const int status = ::pclose(pipe_);
    pipe_ = nullptr;
    // An end by a signal has no exit status; -1 matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string report() const { return dir_.read("report"); }
  // Waits (up to 10 s) until the report holds the text: on a loaded machine
  // the simulator may not yet have read the bytes of a pass when the program's
  // end changes the line's format for the next box set-up.
  bool reported(const std::string& text) const {
    for (int i = 0; i < 1000; ++i) {
      // The file is read again in each round, because the simulator may still be writing to it.
      if (report().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  // Held by reference: the directory must outlive the simulator, so each test declares its TempDir
  // first.
  const testing::TempDir& dir_;
  FILE* pipe_ = nullptr;
  std::string device_;
};

// The program's end of the line, driven without the driver's pauses.
class ProgramEnd {
 public:
  // The line is opened in the body, when error_ has already been constructed and can take the
  // message. A failure leaves line_ null, so a test asks ok() before it sends or receives.
  explicit ProgramEnd(const std::string& device) {
    platform::OpenError why{};
    line_ = platform::TtyLine::open(device, why, error_);
  }
  bool ok() const { return line_ != nullptr; }
  const std::string& error() const { return error_; }
  // Sets the line's format even when there are no bytes: an empty send is how the tests bring the
  // line to the radio's settings. A failed ASSERT here leaves only this function, and the test
  // itself goes on.
  void send(const LineSettings& format, const Bytes& bytes) {
    ASSERT_TRUE(line_->configure(format)) << line_->error();
    for (uint8_t b : bytes) ASSERT_TRUE(line_->write_byte(b)) << line_->error();
    // Let the simulator take the bytes before the format changes, as the
    // pauses after the box commands and the radio set-up do.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  void send(const LineSettings& format, const std::string& text) { send(format, Bytes(text.begin(), text.end())); }
  // The deadline is the present moment, so this looks for a byte without waiting for one.
  bool nothing_arrived() { return line_->read_byte(platform::clock().now()) < 0; }
  Bytes receive(std::size_t n) {
    Bytes got;
    while (got.size() < n) {
      // The five seconds start anew for each byte. If the simulator falls silent, the loop ends
      // with fewer than n bytes and the caller's comparison fails instead of hanging.
      const int b = line_->read_byte(platform::clock().now() + std::chrono::seconds(5));
      if (b < 0) break;
      got.push_back(static_cast<uint8_t>(b));
    }
    return got;
  }

 private:
  std::unique_ptr<platform::TtyLine> line_;
  std::string error_;
};

struct ReceiveCase {
  const char* name;
  LineSettings box;
  std::string box_text;  // "" sends no box set-up
  LineSettings radio;
  // A plain function pointer, so the lambdas given for it cannot capture anything; null leaves the
  // pass as it is.
  void (*spoil)(Bytes&);  // what goes wrong with the pass, if anything
  const char* problem;    // "" for a clean session
};

// GoogleTest finds this by its name and shows the case by name in its messages, not as raw bytes.
void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

class SimReceives : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(SimReceives, ChecksTheBoxAndTheFrames) {
  const ReceiveCase& c = GetParam();
  testing::TempDir dir;
  const auto image = (dir.path() / "image").string();
  const auto times = (dir.path() / "times").string();
  Sim sim("--passes 1 --image-out " + image + " --times " + times, dir);
  ASSERT_FALSE(sim.device().empty()) << sim.report();
  ProgramEnd program(sim.device());
  ASSERT_TRUE(program.ok()) << program.error();
  if (!c.box_text.empty()) program.send(c.box, c.box_text);
  Bytes p = pass();
  if (c.spoil) c.spoil(p);
  program.send(c.radio, p);

  // The simulator must have ended before its report, image and times are read, or they could still
  // be incomplete.
  const int status = sim.finish();
  const std::string report = sim.report();
  if (*c.problem == '\0') {
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("pass 1: 484 frames"), std::string::npos) << report;
    // The image file holds the frames just as they were sent, addresses and tags included: 484
    // frames of 36 bytes, 17424 in all.
    EXPECT_EQ(dir.read("image"), std::string(p.begin(), p.end()));
    // Every byte timed to the microsecond, from the first of its pass.
    std::istringstream rows(dir.read("times"));
    std::string row;
    // The heading is taken off first, so that n counts only the rows of bytes.
    std::getline(rows, row);
    EXPECT_EQ(row, "pass,byte,seconds");
    std::size_t n = 0;
    while (std::getline(rows, row)) {
      ASSERT_TRUE(timed_to_the_microsecond(row)) << row;
      ++n;
    }
    EXPECT_EQ(n, p.size());
  } else {
    // Status 1 means a session with a problem; options that are refused give 2.
    EXPECT_EQ(status, 1) << report;
    EXPECT_NE(report.find(c.problem), std::string::npos) << report;
  }
}

// Each faulty case differs from the clean one in a single thing, so its message can have only that
// cause. Index 2 * 36 + 9 is byte 10 of frame 3, counted from 1. The swap exchanges frames 5 and
// 6, so address 0x0050 arrives where 0x0040 is due. The names become part of the test names and
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimReceives,
    ::testing::Values(
        ReceiveCase{"clean", box_format, box_setup, radio_format, nullptr, ""},
        ReceiveCase{"wrong_box_line", box_format, "X\rL:05000000658A80040386\rR:0000000000\r", radio_format,
                    nullptr,
                    "box command line 2 is \"L:05000000658A80040386\", expected "
                    "\"L:05000000658A80040385\""},
        ReceiveCase{"box_with_two_stop_bits",
                    {4800, 8, Parity::none, 2},
                    box_setup,
                    radio_format,
                    nullptr,
                    "the box expects 8 data bits and 1 stop bit"},
        ReceiveCase{"image_with_one_stop_bit",
                    box_format,
                    box_setup,
                    {9600, 8, Parity::even, 1},
                    nullptr,
                    "the radio expects 8 data bits and 2 stop bits"},
        ReceiveCase{"no_box_set_up", box_format, "", radio_format, nullptr,
                    "image data before the box set-up was complete"},
        ReceiveCase{"data_tag", box_format, box_setup, radio_format, [](Bytes& p) { p[2 * 36 + 9] = 0x35; },
                    "frame 3 of pass 1, byte 10 is 0x35, expected a data byte with the tag 0x50"},
        ReceiveCase{"address_order", box_format, box_setup, radio_format,
                    [](Bytes& p) { std::swap_ranges(p.begin() + 4 * 36, p.begin() + 5 * 36, p.begin() + 5 * 36); },
                    "address 0x0050 out of order, expected 0x0040"}),
    [](const ::testing::TestParamInfo<ReceiveCase>& c) { return std::string(c.param.name); });

TEST(SimSends, AStoredImageAfterTheBoxSetUp) {
  struct Case {
    const char* what;
    std::string options;
    // Prefix and image bytes together. In the second case that is 4 + 100 = 104: the cut counts
    // bytes of the stored image and leaves the prefix out.
    std::size_t expected_length;
    Bytes prefix;
  };
  const Case cases[] = {
      {"whole", "", 17424, {}},
      {"junk first, cut short", "--prefix '00 ff 60 60' --cut 100", 104, {0x00, 0xFF, 0x60, 0x60}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const Bytes stored = pass(7);
    dir.write("stored", std::string(stored.begin(), stored.end()));
    Sim sim("--send " + (dir.path() / "stored").string() + " --after 0.3 --fast --sends 1 " + c.options, dir);
    ProgramEnd program(sim.device());
    ASSERT_TRUE(program.ok()) << program.error();
    program.send(box_format, box_setup);
    // Nothing is written here; the change to the radio's settings is what lets the simulator start
    // to send.
    program.send(radio_format, Bytes{});
    const Bytes got = program.receive(c.expected_length);
    Bytes expected = c.prefix;
    expected.insert(expected.end(), stored.begin(),
                    stored.begin() + static_cast<long>(c.expected_length - c.prefix.size()));
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_EQ(sim.finish(), 0) << c.what << "\n" << sim.report();
  }
}

TEST(SimSends, ADataFileAsProgramWouldSendIt) {
  testing::TempDir dir;
  const std::string data_file = std::string(QM590_TEST_DATA) + "/emergency-ch5.dat";
  Sim sim("--send " + data_file + " --after 0.3 --fast --sends 1", dir);
  ProgramEnd program(sim.device());
  ASSERT_TRUE(program.ok()) << program.error() << sim.report();
  program.send(box_format, box_setup);
  program.send(radio_format, Bytes{});
  const Bytes got = program.receive(radio_image_size);

  // The same steps as Program: the file onto the defaults, the step, the image.
  set_defaults();
  std::ifstream in(data_file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(read_data_file(text, programming_data));
  const DataCheck check = find_reference_step(programming_data.channels, programming_data.band);
  ASSERT_EQ(check.result, check_passed);
  // encode_image() is given no arguments and works from the shared data and step, so both must be
  // in place before it is called.
  reference_step = check.step;
  const RadioImage expected = encode_image();
  EXPECT_EQ(got, Bytes(expected.begin(), expected.end()));
  EXPECT_EQ(sim.finish(), 0) << sim.report();
}

TEST(Sim, RefusesOptionsItCannotCarryOut) {
  testing::TempDir dir;
  dir.write("notes.txt", "hello\r\n");
  const Bytes whole = pass();
  // 100 bytes are two frames of 36 and 28 bytes of a third, so the file is neither whole nor cut
  // between frames.
  const Bytes part(whole.begin(), whole.begin() + 100);
  dir.write("part", std::string(part.begin(), part.end()));
  struct Case {
    std::string options;
    const char* message;
  };
  const Case cases[] = {
      {"--send " + (dir.path() / "notes.txt").string(), "notes.txt: neither a raw image nor a data file"},
      {"--send " + (dir.path() / "part").string(), "part: 100 bytes, not a whole image of 17424"},
      // Counts that would never be reached.
      {"--passes 0", "--passes takes a count from 1: 0"},
      {"--sends 0", "--sends takes a count from 1: 0"},
  };
  for (const auto& c : cases) {
    Sim sim(c.options, dir);
    // The simulator must give up before it names a device, so that no program could connect to it.
    EXPECT_TRUE(sim.device().empty()) << c.options;
    EXPECT_EQ(sim.finish(), 2) << c.options;
    EXPECT_NE(sim.report().find(c.message), std::string::npos) << c.options << "\n" << sim.report();
  }
}

TEST(SimSends, AtOnceWithAfterZeroButOnlyAtTheRadiosSettings) {
  testing::TempDir dir;
  const Bytes stored = pass(5);
  dir.write("stored", std::string(stored.begin(), stored.end()));
  Sim sim("--send " + (dir.path() / "stored").string() + " --after 0 --fast --sends 1", dir);
  ProgramEnd program(sim.device());
  ASSERT_TRUE(program.ok()) << program.error();
  program.send(box_format, box_setup);
  // send() has already paused for 200 ms, time enough for a simulator that heeded only --after 0
  // to have begun sending.
  EXPECT_TRUE(program.nothing_arrived());  // the line is still at the box's settings
  program.send(radio_format, Bytes{});
  EXPECT_EQ(program.receive(stored.size()), stored);
  EXPECT_EQ(sim.finish(), 0) << sim.report();
}

TEST(SimSends, BackWhatItWasProgrammedWith) {
  testing::TempDir dir;
  Sim sim("--echo --after 0.3 --fast --sends 1", dir);
  ProgramEnd program(sim.device());
  ASSERT_TRUE(program.ok()) << program.error();
  const Bytes programmed = pass(3);
  program.send(box_format, box_setup);
  program.send(radio_format, programmed);
  // The pass must be complete in the simulator before the next line changes the format, or there
  // would be no whole pass to echo.
  ASSERT_TRUE(sim.reported("pass 1: 484 frames")) << sim.report();
  program.send(box_format, box_setup);
  program.send(radio_format, Bytes{});
  EXPECT_EQ(program.receive(programmed.size()), programmed);
  EXPECT_EQ(sim.finish(), 0) << sim.report();
}

// With an image to send as well (the demo's), the image goes until a whole
// pass has come: a pass cut short (Program stopped by Esc) is not one. Each
// send says which it is.
TEST(SimSends, TheStoredImageUntilAWholePassHasCome) {
  testing::TempDir dir;
  const Bytes stored = pass(5);
  dir.write("stored", std::string(stored.begin(), stored.end()));
  Sim sim("--echo --send " + (dir.path() / "stored").string() + " --after 0.3 --fast --sends 2", dir);
  ProgramEnd program(sim.device());
  ASSERT_TRUE(program.ok()) << program.error();
  const Bytes programmed = pass(3);
  program.send(box_format, box_setup);
  // Ten frames, 360 bytes, and then the next box set-up: the pass breaks off here.
  program.send(radio_format, Bytes(programmed.begin(), programmed.begin() + 36 * 10));
  program.send(box_format, box_setup);
  program.send(radio_format, Bytes{});
  EXPECT_EQ(program.receive(stored.size()), stored);
  program.send(box_format, box_setup);
  program.send(radio_format, programmed);
  // Still pass 1: the ten frames sent earlier have not used up a number.
  ASSERT_TRUE(sim.reported("pass 1: 484 frames")) << sim.report();
  program.send(box_format, box_setup);
  program.send(radio_format, Bytes{});
  EXPECT_EQ(program.receive(programmed.size()), programmed);
  EXPECT_EQ(sim.finish(), 0) << sim.report();
  const std::string report = sim.report();
  const std::size_t first = report.find("the radio sends 17424 bytes: the image of " +
                                        (dir.path() / "stored").string() + " (no whole pass received yet)");
  const std::size_t second = report.find("the radio sends 17424 bytes: the last whole pass it received");
  // Both texts must be found before their order says anything: a missing second one gives npos,
  // which is larger than any position, and the last check would pass.
  EXPECT_NE(first, std::string::npos) << report;
  EXPECT_NE(second, std::string::npos) << report;
  EXPECT_LT(first, second) << report;
}

}  // namespace
}  // namespace qm590
