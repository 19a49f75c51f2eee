/*
 * Sends and receives bytes over a live terminal device instead of an in-memory line, so the
 * driver's own settings, locking and hang-up take part. The fixture maps COM1 to the slave end and
 * checks that detection finds it; the tests then open the port there and act as the far end
 * through the master.
 */
#include <gtest/gtest.h>

#include <memory>

#include "link/serial_port.h"
#include "platform/serial_device.h"
#include "support/pty_io.h"

namespace qm590::link {
namespace {

using qm590::testing::read_bytes;
using qm590::testing::write_bytes;

// The port driven through a real pseudo-terminal given as COM1.
class SerialTty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty->ok());
    serial_use_probe(default_port_probe());
    serial_configure_ports(pty->slave_path(), "none");
    int16_t mask = 0, com1 = 0, com2 = 0;
    serial_detect_ports(mask, com1, com2);
    ASSERT_EQ(mask, 1);
    ASSERT_EQ(com1, com1_primary);
    serial_calibrate();
  }
  void TearDown() override {
    // Closed here because pty is declared after port and so is destroyed before it.
    port.close();
    serial_configure_ports("none", "none");
  }

  // The port on the device that COM1 stands for.
  int16_t open_radio() {
    const int16_t r = port.open(serial_device_for_base(com1_primary));
    return r == serial_ok ? port.set_up_radio() : r;
  }

  RadioPort port;
  std::unique_ptr<platform::PseudoTerminal> pty = std::make_unique<platform::PseudoTerminal>();
};

TEST_F(SerialTty, ControlAndEdgeBytesPassBothWays) {
  ASSERT_EQ(open_radio(), serial_ok) << port.error_message();
  // CR, LF, XON, XOFF, Ctrl-C, Ctrl-Z, NUL, DEL and 0xFF: a terminal that is not in raw mode would
  // translate, swallow or act on several of these.
  const std::vector<uint8_t> data{0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x00, 0x7F, 0xFF};
  for (uint8_t b : data) port.send_byte(b);
  EXPECT_EQ(read_bytes(pty->master(), data.size()), data);

  // The leading 0x0D is junk that the sync wait has to skip; the data after 0x80 stays queued for
  // receive_byte.
  ASSERT_TRUE(write_bytes(pty->master(), {0x0D, 0x60, 0x70, 0x80}));
  ASSERT_TRUE(write_bytes(pty->master(), data));
  ASSERT_EQ(port.wait_sync(), 1);
  std::vector<uint8_t> got;
  for (std::size_t i = 0; i < data.size(); ++i) got.push_back(static_cast<uint8_t>(port.receive_byte()));
  EXPECT_EQ(got, data);
  EXPECT_TRUE(port.line_ok());
}

TEST_F(SerialTty, ASecondProgramIsRefusedByName) {
  platform::OpenError why{};
  std::string error;
  auto other = platform::TtyLine::open(pty->slave_path(), why, error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(open_radio(), serial_busy);
  EXPECT_EQ(port.error_message(), pty->slave_path() + ": the device is in use by another program");
  other.reset();

  // Now the port holds the device and the other program is refused.
  ASSERT_EQ(open_radio(), serial_ok) << port.error_message();
  EXPECT_FALSE(platform::TtyLine::open(pty->slave_path(), why, error));
  EXPECT_EQ(why, platform::OpenError::busy);
  port.close();
  EXPECT_TRUE(platform::TtyLine::open(pty->slave_path(), why, error)) << error;
}

TEST_F(SerialTty, AnEndThatGoesAwayEndsTheWaitAndIsNamed) {
  ASSERT_EQ(open_radio(), serial_ok);
  // Copied first, since pty is null after the reset.
  const std::string device = pty->slave_path();
  pty.reset();
  // Without the hang-up seen this would wait about 82 s and name nothing.
  EXPECT_EQ(port.wait_sync(), 0);
  EXPECT_FALSE(port.line_ok());
  EXPECT_EQ(port.error_message(), device + ": the device is gone");
}

}  // namespace
}  // namespace qm590::link
