/*
 * Tests the probes of tty devices and the opened serial line against pseudo-terminals, whose
 * master side plays the device at the far end of the wire. The slave path is opened as the line,
 * which is configured before bytes move; the outcome is then seen at the master or read back from
 * the tty with tcgetattr. Files in a temporary directory and /dev/null serve as paths that are no
 * terminals. No pseudo-terminal is shared between tests, so they may run in any order.
 */
#include "platform/serial_device.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include "support/pty_io.h"
#include "support/temp_dir.h"

namespace qm590::platform {
namespace {

using qm590::testing::read_bytes;
using qm590::testing::write_bytes;

// A failed open is recorded with its reason, but a null line still comes back, so a caller that
// goes on to use the line asserts it first.
std::unique_ptr<TtyLine> open_line(const std::string& device) {
  OpenError why{};
  std::string error;
  auto line = TtyLine::open(device, why, error);
  EXPECT_TRUE(line) << error;
  return line;
}

TEST(SerialProbes, AskTheKernel) {
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  qm590::testing::TempDir dir;
  dir.write("file", "x");
  struct Case {
    std::string device;
    bool terminal, uart;
  };
  const Case cases[] = {
      {t.slave_path(), true, false},  // a pseudo-terminal has no UART behind it
      {"/dev/null", false, false},
      {(dir.path() / "file").string(), false, false},
      {(dir.path() / "absent").string(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tty_is_terminal(c.device), c.terminal) << c.device;
    EXPECT_EQ(tty_has_uart(c.device), c.uart) << c.device;
  }
}

TEST(SerialProbes, ConsoleListByNameAndThroughLinks) {
  qm590::testing::TempDir dir;
  dir.write("active", "tty0 ttyS0\n");
  const auto consoles = console_ttys((dir.path() / "active").string());
  EXPECT_EQ(consoles, (std::vector<std::string>{"tty0", "ttyS0"}));
  EXPECT_TRUE(carries_console("/dev/ttyS0", consoles));
  EXPECT_FALSE(carries_console("/dev/ttyS1", consoles));
  // "ttyS00" begins with the listed "ttyS0", so this holds only when whole names are compared and
  // not their beginnings.
  EXPECT_FALSE(carries_console("/dev/ttyS00", consoles));
  // A link to a console tty carries the console too.
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  std::filesystem::create_symlink(t.slave_path(), dir.path() / "radio");
  // For a slave at /dev/pts/3 the listed name is just "3". The link's own name, "radio", is not in
  // the list, so a match has to come from following the link.
  const std::vector<std::string> pty_console{std::filesystem::path(t.slave_path()).filename()};
  EXPECT_TRUE(carries_console((dir.path() / "radio").string(), pty_console));
  EXPECT_TRUE(console_ttys((dir.path() / "absent").string()).empty());
}

TEST(TtyLine, AllByteValuesPassBothWays) {
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  auto line = open_line(t.slave_path());
  ASSERT_TRUE(line);
  // Must come before the bytes: in the usual starting mode of a tty, 0x0A would go out as CR LF,
  // and 0x03 coming in would be taken as an interrupt.
  ASSERT_TRUE(line->configure({9600, 8, Parity::even, 2})) << line->error();
  std::vector<uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);
  for (uint8_t b : all) ASSERT_TRUE(line->write_byte(b)) << line->error();
  EXPECT_EQ(read_bytes(t.master(), all.size()), all);

  ASSERT_TRUE(write_bytes(t.master(), all));
  std::vector<uint8_t> got;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The two seconds start anew for each byte. The result is an int so that the byte 0xFF (255)
    // stays distinct from -1.
    const int b = line->read_byte(clock().now() + std::chrono::seconds(2));
    // Stopping at the first miss lets the comparison below show how far the bytes got, without
    // sitting through up to 256 timeouts.
    if (b < 0) break;
    got.push_back(static_cast<uint8_t>(b));
  }
  EXPECT_EQ(got, all);
}

TEST(TtyLine, SettingsReachTheTty) {
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  // The settings are read back through this second descriptor, so the test sees what the tty holds
  // and not what the line object remembers.
  ASSERT_TRUE(t.hold_slave());
  auto line = open_line(t.slave_path());
  ASSERT_TRUE(line);
  struct Case {
    LineSettings settings;
    speed_t speed;
    tcflag_t format;  // CSIZE, PARENB, PARODD, CSTOPB
  };
  const Case cases[] = {
      {{4800, 8, Parity::none, 1}, B4800, CS8},
      // No parity on a pseudo-terminal (there is no wire for it); the rest holds.
      {{9600, 8, Parity::even, 2}, B9600, CS8 | CSTOPB},
  };
  // The same open line takes both settings in turn, so the second must replace the first: the
  // speed goes from 4800 to 9600 and CSTOPB is added.
  for (const auto& c : cases) {
    ASSERT_TRUE(line->configure(c.settings)) << line->error();
    termios got{};
    ASSERT_EQ(tcgetattr(t.held_slave(), &got), 0);
    EXPECT_EQ(cfgetospeed(&got), c.speed);
    EXPECT_EQ(cfgetispeed(&got), c.speed);
    EXPECT_EQ(got.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.format);
    // Modem status ignored, receiver on, no flow control, DTR kept at close.
    EXPECT_EQ(got.c_cflag & (CLOCAL | CREAD | CRTSCTS | HUPCL), CLOCAL | CREAD);
    // Nothing translated or taken as a control character (CR, XON, XOFF pass).
    EXPECT_EQ(got.c_iflag & (IXON | IXOFF | ICRNL | IGNCR | INLCR | ISTRIP | INPCK | PARMRK), 0u);
    EXPECT_EQ(got.c_oflag & OPOST, 0u);
    EXPECT_EQ(got.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  }
  // A pseudo-terminal has no modem lines; that is no failure.
  EXPECT_TRUE(line->set_modem_lines(true, false)) << line->error();
}

TEST(TtyLine, OneProgramAtATime) {
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  auto first = open_line(t.slave_path());
  ASSERT_TRUE(first);
  OpenError why{};
  std::string error;
  // Both opens come from this one process, so the refusal has to tell two opens apart, not just
  // two processes.
  EXPECT_FALSE(TtyLine::open(t.slave_path(), why, error));
  EXPECT_EQ(why, OpenError::busy);
  EXPECT_EQ(error, "the device is in use by another program");
  first.reset();
  EXPECT_TRUE(open_line(t.slave_path()));
}

TEST(TtyLine, OpeningFailuresSayWhy) {
  qm590::testing::TempDir dir;
  dir.write("file", "");
  struct Case {
    std::string device;
    OpenError why;
    const char* error;
  };
  const Case cases[] = {
      {(dir.path() / "absent").string(), OpenError::missing, "no such device"},
      {"/dev/null", OpenError::not_terminal, "not a serial device"},
      {(dir.path() / "file").string(), OpenError::not_terminal, "not a serial device"},
  };
  for (const auto& c : cases) {
    OpenError why{};
    std::string error;
    EXPECT_FALSE(TtyLine::open(c.device, why, error)) << c.device;
    EXPECT_EQ(why, c.why) << c.device;
    EXPECT_EQ(error, c.error) << c.device;
  }
}

TEST(TtyLine, HangUpEndsAReadAtOnce) {
  // On the heap so that the terminal can be destroyed in mid-test while the line stays open.
  auto t = std::make_unique<PseudoTerminal>();
  ASSERT_TRUE(t->ok());
  auto line = open_line(t->slave_path());
  ASSERT_TRUE(line);
  ASSERT_TRUE(line->configure({9600, 8, Parity::even, 2}));
  t.reset();  // the other end goes away
  // Without the hang-up seen, this would wait out the minute and report no error.
  EXPECT_EQ(line->read_byte(clock().now() + std::chrono::seconds(60)), -1);
  // A timeout gives -1 as well; the error text is what tells a hang-up from silence.
  EXPECT_NE(line->error(), "");
  EXPECT_FALSE(line->write_byte(0x41));
}

}  // namespace
}  // namespace qm590::platform
