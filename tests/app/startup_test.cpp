#include "app/startup.h"

#include <optional>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace qm590 {
namespace {

struct ConfigCase {
  const char* what;
  std::optional<std::string> file;  // nullopt: no display.cfg
  int16_t monitor;
  int16_t com_port;
  const char* name = "display.cfg";
};

TEST(ReadConfig, FillsTheConfigOrTakesTheDefaults) {
  const std::string megabytes(3 * 1024 * 1024, 'x');
  const ConfigCase cases[] = {
      {"missing file", std::nullopt, 0, 1},
      {"colour on COM1", "-1 \r\n 1 \r\n", -1, 1},
      {"monochrome on COM2", " 0 \r\n 2 \r\n", 0, 2},
      {"a 5 on line 1 is read as it stands", "5\r\n 1 \r\n", 5, 1},
      {"lines ending in LF only", "-1\n2\n", -1, 2},
      {"comma between the numbers", "-1,2", -1, 2},
      {"only the first two numbers count", "-1 \r\n 2 \r\n 7 \r\n", -1, 2},
      {"a DOS end-of-file mark", "-1 \r\n 2 \r\n\x1a junk", -1, 2},
      {"the name in capitals", "-1 \r\n 2 \r\n", -1, 2, "DISPLAY.CFG"},
      {"the name in mixed case", "-1 \r\n 2 \r\n", -1, 2, "Display.Cfg"},
      {"megabytes after two good lines", "-1 \r\n 2 \r\n" + megabytes, -1, 2},
      // Files that do not hold two numbers start as if there were none.
      {"empty", "", 0, 1},
      {"text", "colour\r\nCOM2\r\n", 0, 1},
      {"a single line", "-1 \r\n", 0, 1},
      {"a number then text", "-1 \r\n two\r\n", 0, 1},
      {"a number with a fraction", "-1 \r\n 1.5 \r\n", 0, 1},
      {"too large for 16 bits", "99999 \r\n 1 \r\n", 0, 1},
      {"binary", std::string("\x00\xff\x01\x80-1\x00 1", 10), 0, 1},
      {"megabytes of digits", std::string(2 * 1024 * 1024, '1'), 0, 1},
      {"only a Ctrl-Z mark before the numbers", "\x1a-1 \r\n 1 \r\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    if (c.file) dir.write(c.name, *c.file);
    dir.enter();
    app_config = {99, 99};
    read_config();
    EXPECT_EQ(app_config.monitor, c.monitor);
    EXPECT_EQ(app_config.com_port, c.com_port);
  }
}

TEST(ReadConfig, ADirectoryOfThatNameIsNoFile) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "display.cfg");
  dir.enter();
  app_config = {-1, 2};
  read_config();
  EXPECT_EQ(app_config, (AppConfig{0, 1}));
}

TEST(ConfigText, SignPositionDigitsBlankAndCrLf) {
  EXPECT_EQ(config_text({-1, 1}), "\x2D\x31\x20\x0D\x0A\x20\x31\x20\x0D\x0A");
  EXPECT_EQ(config_text({0, 2}), " 0 \r\n 2 \r\n");
  EXPECT_EQ(config_text({0, 0}), " 0 \r\n 0 \r\n");
}

TEST(ChoosePort, FollowsDetectionWithCom1First) {
  const int16_t expected[] = {0, 1, 2, 1};  // for masks 0..3
  for (int16_t mask = 0; mask <= 3; ++mask) EXPECT_EQ(choose_port(mask), expected[mask]) << mask;
}

}  // namespace
}  // namespace qm590
