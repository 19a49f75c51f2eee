// The printer on a real print server that the test runs itself.
#include "platform/cups/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/wait_box.h"
#include "files/data_sheet.h"
#include "support/cups_server.h"
#include "support/headless_fixture.h"

namespace qm590 {
namespace {

using platform::CupsPrinter;
using testing::CupsServer;
using testing::ScopedEnv;

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }

  // A queue of its own for each test, so that no test sees another's jobs.
  void add_queue(const std::string& name) { ASSERT_TRUE(server.add_queue(name)) << name; }
  bool queue_empty(const std::string& name) {
    return server.run("test -z \"$(lpstat -o " + name + ")\"");
  }

  CupsServer& server = CupsServer::instance();
};

std::string with_line_ends(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

TEST_F(CupsPrinterTest, TheDefaultDestinationGetsExactlyTheSheetLines) {
  ProgrammingData data;
  data.channels[1].rx_frequency = 450.025;
  data.channels[7].rx_frequency = 151.5;
  std::vector<std::string> lines = {sheet_check_line};
  for (const SheetLine& line : data_sheet_lines(data)) lines.push_back(line.text);

  CupsPrinter printer;
  for (const auto& line : lines) ASSERT_EQ(int{printer.print_line(line)}, 0) << line;
  ASSERT_EQ(int{printer.end_job()}, 0);
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(server.output("sheet"), with_line_ends(lines));
}

struct DestinationCase {
  const char* name;
  const char* lpdest;
  const char* printer;
  const char* lpoptions_default;  // a "Default" line in ~/.cups/lpoptions
  const char* expected;           // the queue that prints
};

TEST_F(CupsPrinterTest, TheDefaultDestinationFollowsLpdestPrinterAndLpoptions) {
  add_queue("left");
  add_queue("right");
  const DestinationCase cases[] = {
      {"PRINTER names the destination", nullptr, "left", nullptr, "left"},
      {"LPDEST comes before PRINTER", "right", "left", nullptr, "right"},
      {"lpoptions name a default", nullptr, nullptr, "left", "left"},
      {"PRINTER comes before lpoptions", nullptr, "right", "left", "right"},
  };
  const std::filesystem::path lpoptions = std::filesystem::path(server.dir()) / ".cups/lpoptions";
  int run = 0;
  for (const auto& c : cases) {
    ScopedEnv lpdest("LPDEST", c.lpdest);
    ScopedEnv printer_env("PRINTER", c.printer);
    std::filesystem::remove(lpoptions);
    if (c.lpoptions_default != nullptr) {
      std::filesystem::create_directories(lpoptions.parent_path());
      std::ofstream(lpoptions) << "Default " << c.lpoptions_default << "\n";
    }
    const std::string line = "run " + std::to_string(++run);
    CupsPrinter printer;
    ASSERT_EQ(int{printer.print_line(line)}, 0) << c.name;
    ASSERT_EQ(int{printer.end_job()}, 0) << c.name;
    ASSERT_TRUE(server.wait_idle());
    EXPECT_EQ(server.output(c.expected), line + "\r\n") << c.name;
  }
  std::filesystem::remove(lpoptions);
}

struct FaultCase {
  const char* name;
  const char* queue;
  const char* command;  // what makes the queue faulty; empty: the queue does not exist
  int status;
};

TEST_F(CupsPrinterTest, AFaultyDestinationFailsTheFirstLineAndGetsNoJob) {
  const FaultCase cases[] = {
      {"a stopped printer", "stopped", "cupsdisable stopped", platform::printer_time_out},
      {"a queue that refuses jobs", "refusing", "cupsreject refusing", platform::printer_io_error},
      {"no such destination", "missing", "", platform::printer_time_out},
  };
  for (const auto& c : cases) {
    if (*c.command != '\0') {
      add_queue(c.queue);
      ASSERT_TRUE(server.run(c.command)) << c.name;
    }
    ScopedEnv printer_env("PRINTER", c.queue);
    CupsPrinter printer;
    EXPECT_EQ(int{printer.print_line(sheet_check_line)}, c.status) << c.name;
    EXPECT_EQ(int{printer.print_line("more")}, c.status) << c.name;  // still no job to write into
    printer.cancel_job();
    if (*c.command != '\0') {
      EXPECT_TRUE(queue_empty(c.queue)) << c.name;
    }
  }
  // Started again, the stopped queue prints nothing of the refused lines.
  ASSERT_TRUE(server.run("cupsenable stopped"));
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(server.output("stopped"), "");
}

TEST_F(CupsPrinterTest, APrinterStoppedWhileTheJobIsSentFailsTheEndAndTheJobCanBeDropped) {
  add_queue("halting");
  ScopedEnv printer_env("PRINTER", "halting");
  CupsPrinter printer;
  ASSERT_EQ(int{printer.print_line(sheet_check_line)}, 0);
  ASSERT_EQ(int{printer.print_line("half a sheet")}, 0);
  ASSERT_TRUE(server.run("cupsdisable halting"));
  EXPECT_EQ(int{printer.end_job()}, platform::printer_time_out);
  printer.cancel_job();
  ASSERT_TRUE(server.run("cupsenable halting"));
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(server.output("halting"), "");
}

TEST_F(CupsPrinterTest, CancellingTheJobPrintsNothingAndTheNextJobPrints) {
  add_queue("aborted");
  ScopedEnv printer_env("PRINTER", "aborted");
  CupsPrinter printer;
  ASSERT_EQ(int{printer.print_line(sheet_check_line)}, 0);
  ASSERT_EQ(int{printer.print_line("first line")}, 0);
  printer.cancel_job();
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(server.output("aborted"), "");
  EXPECT_TRUE(queue_empty("aborted"));

  // The same printer opens a fresh job for the next line.
  ASSERT_EQ(int{printer.print_line("again")}, 0);
  ASSERT_EQ(int{printer.end_job()}, 0);
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(server.output("aborted"), "again\r\n");
}

struct PrintCase {
  const char* name;
  const char* queue;
  const char* command;  // run on the queue first; nullptr: the queue does not exist
  bool esc;             // Esc at the first look at the keyboard
  bool fault;
};

class PrintOnCups : public testing::HeadlessTest {
 protected:
  PrintOnCups() { platform::use_printer(&printer); }
  ~PrintOnCups() override { platform::use_printer(nullptr); }

  CupsServer& server = CupsServer::instance();
  CupsPrinter printer;
};

TEST_F(PrintOnCups, PrintDeliversTheSheetOrShowsTheFaultOnceOrIsCancelled) {
  ASSERT_TRUE(server.ok()) << server.error();
  programming_data = ProgrammingData{};
  programming_data.channels[2].rx_frequency = 155.5;
  programming_data.channels[2].rx_tone_type = tone_ctcss;
  const PrintCase cases[] = {
      {"a sheet on a working printer", "working", "", false, false},
      {"a stopped printer", "halted", "cupsdisable halted", false, true},
      {"no such destination", "absent", nullptr, false, true},
      {"Esc while printing", "escaped", "", true, false},
  };
  for (const auto& c : cases) {
    if (c.command != nullptr) {
      ASSERT_TRUE(server.add_queue(c.queue)) << c.name;
      if (*c.command != '\0') {
        ASSERT_TRUE(server.run(c.command)) << c.name;
      }
    }
    ScopedEnv printer_env("PRINTER", c.queue);
    ui_init();
    if (c.esc || c.fault) term.key(c.esc ? keys::esc : keys::enter);  // Esc, or the alert's Cancel
    print_data_sheet();
    EXPECT_EQ(file_error, c.fault) << c.name;
    EXPECT_EQ(term.pending(), 0u) << c.name;
    ASSERT_FALSE(term.starved()) << c.name << ": an alert too many";
    EXPECT_EQ(ui_current_window(), 0) << c.name;
    if (c.command == nullptr) continue;
    if (*c.command != '\0') {
      ASSERT_TRUE(server.run(std::string("cupsenable ") + c.queue));
    }
    ASSERT_TRUE(server.wait_idle()) << c.name;
    const bool whole = !c.esc && !c.fault;
    EXPECT_EQ(server.output(c.queue), whole ? format_data_sheet(programming_data) : "") << c.name;
  }
}

}  // namespace
}  // namespace qm590
