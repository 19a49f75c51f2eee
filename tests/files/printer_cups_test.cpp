// The printer on a real print server that the test runs itself.
#include "platform/cups/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/wait_box.h"
#include "file_dialogs/print_dialog.h"
#include "files/data_sheet.h"
#include "platform/cups/text_layout.h"
#include "support/cups_server.h"
#include "support/headless_fixture.h"
#include "support/key_when_shown.h"

namespace qm590 {
namespace {

using platform::CupsPrinter;
using platform::PaperSize;
using testing::CupsServer;
using testing::ScopedEnv;
using testing::SilentServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Far above a bound of a second, far below the minute that a wait on a
// silent server took without one.
constexpr auto well_within_bound = seconds(5);

std::map<std::string, std::string> option_map(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return out;
}

// The text filter's own count of the lines (or columns) that fit: whole
// units of an extent in points, in single precision as it counts them.
int filter_count(float extent_points, const std::string& per_inch) {
  return static_cast<int>(extent_points / 72.0f * static_cast<float>(std::atof(per_inch.c_str())));
}

struct LayoutCase {
  const char* name;
  std::optional<PaperSize> paper;
  float filter_width, filter_length;  // the paper in points, as the filter's PPD gives it
  std::map<std::string, std::string> expected;
  bool columns_exact;  // 80 columns fill the width (no cap on the type size)
};

TEST(TextLayout, SixtyFourLinesFillThePrintableHeightAndEightyColumnsItsWidth) {
  const LayoutCase cases[] = {
      {"Letter, a quarter inch at the sides and half an inch at the ends",
       PaperSize{"na_letter_8.5x11in", 21590, 27940, 1270, 635, 635, 1270},
       612,
       792,
       {{"media", "na_letter_8.5x11in"},
        {"page-top", "36"},
        {"page-bottom", "36"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"lpi", "6.450"},
        {"cpi", "10.063"}},
       true},
      {"A4 with margins of 14 and 28 points, rounded to hundredths of a millimetre",
       PaperSize{"iso_a4_210x297mm", 21000, 29700, 988, 494, 494, 988},
       595,
       842,
       {{"media", "iso_a4_210x297mm"},
        {"page-top", "28"},
        {"page-bottom", "28"},
        {"page-left", "14"},
        {"page-right", "14"},
        {"lpi", "5.916"},
        {"cpi", "10.222"}},
       true},
      {"nothing said: A4 with the text filter's margins",
       std::nullopt,
       595,
       842,
       {{"media", "iso_a4_210x297mm"},
        {"page-top", "36"},
        {"page-bottom", "36"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"lpi", "6.039"},
        {"cpi", "10.369"}},
       true},
      {"A4 to the edges: 80 columns would need type larger than pica",
       PaperSize{"iso_a4_210x297mm", 21000, 29700, 0, 0, 0, 0},
       595,
       842,
       {{"media", "iso_a4_210x297mm"},
        {"page-top", "0"},
        {"page-bottom", "0"},
        {"page-left", "0"},
        {"page-right", "0"},
        {"lpi", "5.522"},
        {"cpi", "10.000"}},
       false},
      {"a 3 inch strip: no type smaller than 20 cpi",
       PaperSize{"custom_3x11in", 7620, 27940, 0, 0, 0, 0},
       216,
       792,
       {{"media", "custom_3x11in"},
        {"page-top", "0"},
        {"page-bottom", "0"},
        {"page-left", "0"},
        {"page-right", "0"},
        {"lpi", "5.864"},
        {"cpi", "20.000"}},
       false},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> got;
    for (const auto& [name, value] : platform::text_layout(c.paper, 64, 80)) got[name] = value;
    EXPECT_EQ(got, c.expected) << c.name;
    // The filter then puts exactly 64 lines on the page, also when its paper
    // is a point longer or shorter than the service's.
    const auto number = [&](const char* name) { return std::stof(got[name]); };
    const float height = c.filter_length - number("page-top") - number("page-bottom");
    for (float slack : {-1.0f, 0.0f, 1.0f}) {
      EXPECT_EQ(filter_count(height + slack, got["lpi"]), 64) << c.name << ", " << slack;
    }
    const int columns = filter_count(c.filter_width - number("page-left") - number("page-right"), got["cpi"]);
    if (c.columns_exact) {
      EXPECT_EQ(columns, 80) << c.name;
    } else {
      EXPECT_NE(columns, 80) << c.name;  // capped: the case shows the cap
    }
  }
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }

  // A queue of its own for each test, so that no test sees another's jobs.
  void add_queue(const std::string& name, const std::string& paper = "") {
    ASSERT_TRUE(server.add_queue(name, paper)) << name;
  }
  bool queue_empty(const std::string& name) { return server.run("test -z \"$(lpstat -o " + name + ")\""); }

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

struct PaperCase {
  const char* paper;
  std::map<std::string, std::string> expected;  // among the job's options
};

TEST_F(CupsPrinterTest, TheJobLaysTheSheetOutOnTheDestinationsDefaultPaper) {
  // Margins as the test PPDs give them: Letter 18 and 36 points, A4 14 and
  // 28. The PPD's A4 is 595 by 842 points, a little longer than ISO A4's
  // 841.9: 786 points of printable height.
  const PaperCase cases[] = {
      {"letter",
       {{"media", "na_letter_8.5x11in"},
        {"page-top", "36"},
        {"page-bottom", "36"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"lpi", "6.450"},
        {"cpi", "10.063"}}},
      {"a4",
       {{"media", "iso_a4_210x297mm"},
        {"page-top", "28"},
        {"page-bottom", "28"},
        {"page-left", "14"},
        {"page-right", "14"},
        {"lpi", "5.908"},
        {"cpi", "10.222"}}},
  };
  for (const auto& c : cases) {
    const std::string queue = std::string("paper-") + c.paper;
    add_queue(queue, c.paper);
    ScopedEnv printer_env("PRINTER", queue.c_str());
    CupsPrinter printer;
    printer.set_page(64, 80);
    ASSERT_EQ(int{printer.print_line("page one")}, 0) << c.paper;
    ASSERT_EQ(int{printer.form_feed()}, 0) << c.paper;
    ASSERT_EQ(int{printer.print_line("page two")}, 0) << c.paper;
    ASSERT_EQ(int{printer.end_job()}, 0) << c.paper;
    ASSERT_TRUE(server.wait_idle());
    EXPECT_EQ(server.output(queue), "page one\r\n\fpage two\r\n") << c.paper;
    std::map<std::string, std::string> options = option_map(server.options(queue));
    for (const auto& [name, value] : c.expected) {
      EXPECT_EQ(options[name], value) << c.paper << " " << name << " in " << server.options(queue);
    }
  }
  // Without a page to lay out, the job keeps the service's layout.
  ScopedEnv printer_env("PRINTER", "paper-a4");
  CupsPrinter printer;
  ASSERT_EQ(int{printer.print_line("as it comes")}, 0);
  ASSERT_EQ(int{printer.end_job()}, 0);
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(option_map(server.options("paper-a4")).count("lpi"), 0u) << server.options("paper-a4");
}

// The pages of a PDF that the text filter wrote.
int pdf_pages(const std::string& pdf) {
  int pages = 0;
  for (auto at = pdf.find("/Type/Page"); at != std::string::npos; at = pdf.find("/Type/Page", at + 1)) {
    pages += pdf.compare(at, 11, "/Type/Pages") != 0;
  }
  return pages;
}

struct FilterCase {
  const char* name;
  std::vector<int> pages;  // lines on each page of the job, ended by a form feed
  std::size_t width;       // columns of each line
  int paper_pages;
};

TEST_F(CupsPrinterTest, TheTextFilterPutsSixtyFourLinesOfEightyColumnsOnAPageOfLetterOrA4) {
  if (!std::filesystem::exists("/usr/lib/cups/filter/texttopdf")) {
    GTEST_SKIP() << "the text filter texttopdf is not installed";
  }
  ProgrammingData ten;  // a sheet of four pages: the common page, 50, 50 and 10 block lines
  for (int ch = 1; ch <= 10; ++ch) ten.channels[ch].rx_frequency = 450.0 + ch;
  const FilterCase cases[] = {
      {"64 lines of 80 columns fill a page", {64}, 80, 1},
      {"a form feed ends a page of 50", {50, 64}, 80, 2},
      {"a 65th line goes over", {65}, 80, 2},
      {"an 81st column wraps, and the wrapped lines go over", {64}, 81, 2},
  };
  for (const char* paper : {"letter", "a4"}) {
    const std::string queue = std::string("filter-") + paper;
    add_queue(queue, std::string(paper) + "-pdf");
    ScopedEnv printer_env("PRINTER", queue.c_str());
    for (const auto& c : cases) {
      CupsPrinter printer;
      printer.set_page(64, 80);
      for (std::size_t page = 0; page < c.pages.size(); ++page) {
        if (page > 0) {
          ASSERT_EQ(int{printer.form_feed()}, 0);
        }
        for (int n = 1; n <= c.pages[page]; ++n) {
          const std::string number = std::to_string(n);
          ASSERT_EQ(int{printer.print_line(number + std::string(c.width - number.size(), 'x'))}, 0);
        }
      }
      ASSERT_EQ(int{printer.end_job()}, 0);
      ASSERT_TRUE(server.wait_idle());
      EXPECT_EQ(pdf_pages(server.output(queue)), c.paper_pages) << paper << ": " << c.name;
    }
    // The data sheet: every page of it on a sheet of paper of its own.
    CupsPrinter printer;
    printer.set_page(64, 80);
    for (const SheetLine& line : data_sheet_lines(ten, PageEnd::form_feed)) {
      ASSERT_EQ(int{line.form_feed ? printer.form_feed() : printer.print_line(line.text)}, 0);
    }
    ASSERT_EQ(int{printer.end_job()}, 0);
    ASSERT_TRUE(server.wait_idle());
    EXPECT_EQ(pdf_pages(server.output(queue)), 4) << paper << ": the sheet of ten channels";
  }
}

// Runs a short job; the first status that is not 0.
uint8_t run_job(CupsPrinter& printer) {
  for (const char* line : {"    ", "one", "two"}) {
    if (const uint8_t status = printer.print_line(line)) return status;
  }
  if (const uint8_t status = printer.form_feed()) return status;
  return printer.end_job();
}

TEST_F(CupsPrinterTest, AServerThatFallsSilentAtAnyRequestFailsWithinTheBound) {
  add_queue("muted");
  // The whole job through the go-between first: how many requests it takes.
  int requests = 0;
  {
    SilentServer relay(server.socket(), 1000);
    ASSERT_TRUE(relay.ok());
    ScopedEnv server_env("CUPS_SERVER", relay.socket().c_str());
    ScopedEnv printer_env("PRINTER", "muted");
    CupsPrinter printer(platform::cups_soname, seconds(1));
    printer.set_page(64, 80);
    ASSERT_EQ(int{run_job(printer)}, 0) << printer.fault_reason();
    requests = relay.requests();
  }
  ASSERT_TRUE(server.wait_idle());
  EXPECT_EQ(server.output("muted"), "    \r\none\r\ntwo\r\n\f");
  // The destination, its description, the job, the document, the state.
  ASSERT_GE(requests, 5);

  // Silent from the first request on (a listener that takes the connection
  // and never answers), then from each later one.
  for (int answered = 0; answered < requests; ++answered) {
    {
      SilentServer relay(server.socket(), answered);
      ASSERT_TRUE(relay.ok());
      ScopedEnv server_env("CUPS_SERVER", relay.socket().c_str());
      ScopedEnv printer_env("PRINTER", "muted");
      CupsPrinter printer(platform::cups_soname, seconds(1));
      printer.set_page(64, 80);
      const Clock::time_point start = Clock::now();
      const uint8_t status = run_job(printer);
      EXPECT_NE(status & platform::printer_fault_bits, 0) << "silent after " << answered;
      EXPECT_NE(printer.fault_reason().find("did not answer within 1 s"), std::string::npos)
          << "silent after " << answered << ": " << printer.fault_reason();
      printer.cancel_job();  // no second wait on a server that did not answer
      EXPECT_LT(Clock::now() - start, well_within_bound) << "silent after " << answered;
    }
    ASSERT_TRUE(server.run("cancel -a muted"));
    ASSERT_TRUE(server.wait_idle());
  }
}

TEST_F(CupsPrinterTest, TheWaitCheckGivesUpAWaitOnASilentServerAtOnce) {
  SilentServer silent;
  ASSERT_TRUE(silent.ok());
  ScopedEnv server_env("CUPS_SERVER", silent.socket().c_str());
  CupsPrinter printer;  // the full bound of several seconds
  int asks = 0;
  printer.set_wait_check([&] { return ++asks >= 3; });
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(int{printer.print_line(sheet_check_line)}, platform::printer_time_out);
  EXPECT_LT(Clock::now() - start, seconds(2));
  EXPECT_GE(asks, 3);
  EXPECT_EQ(printer.fault_reason(), "");  // given up, not a fault of the server
}

TEST_F(CupsPrinterTest, NoServerToReachFailsAtOnceAndSaysWhy) {
  const std::string nowhere = server.dir() + "/nobody.sock";
  ScopedEnv server_env("CUPS_SERVER", nowhere.c_str());
  CupsPrinter printer;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(int{printer.print_line(sheet_check_line)}, platform::printer_time_out);
  EXPECT_LT(Clock::now() - start, seconds(2));  // not tried again until the bound
  EXPECT_NE(printer.fault_reason().find("cannot reach the print server " + nowhere + ": "), std::string::npos)
      << printer.fault_reason();
}

TEST_F(CupsPrinterTest, WithoutTheClientLibraryEveryJobFailsAndSaysWhy) {
  CupsPrinter printer("libqm590-absent.so.2");
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(int{printer.print_line(sheet_check_line)}, platform::printer_time_out);
    EXPECT_NE(printer.fault_reason().find("libqm590-absent.so.2"), std::string::npos) << printer.fault_reason();
    EXPECT_NE(printer.fault_reason().find("libcups2"), std::string::npos) << printer.fault_reason();
  }
  printer.cancel_job();
  EXPECT_EQ(int{printer.end_job()}, 0);  // no job was opened
}

struct PrintCase {
  const char* name;
  const char* queue;
  const char* command;  // run on the queue first; nullptr: the queue does not exist
  bool esc;             // Esc at the first look at the keyboard
  bool fault;
};

class HeadlessPrintOnCups : public testing::HeadlessTest {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }
  CupsServer& server = CupsServer::instance();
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
    // The alert's Cancel once it shows: a key typed ahead would be taken by
    // a wait for the server.
    testing::KeyWhenShown cancel(term, term, "Printer fault", keys::enter);
    if (c.esc) term.key(keys::esc);
    print_data_sheet();
    EXPECT_EQ(file_error, c.fault) << c.name;
    EXPECT_EQ(cancel.pressed(), c.fault ? 1 : 0) << c.name;
    EXPECT_EQ(term.pending(), 0u) << c.name;
    ASSERT_FALSE(term.starved()) << c.name << ": an alert too many";
    EXPECT_EQ(ui_current_window(), 0) << c.name;
    if (c.command == nullptr) continue;
    if (*c.command != '\0') {
      ASSERT_TRUE(server.run(std::string("cupsenable ") + c.queue));
    }
    ASSERT_TRUE(server.wait_idle()) << c.name;
    const bool whole = !c.esc && !c.fault;
    EXPECT_EQ(server.output(c.queue),
              whole ? sheet_check_line + "\r\n" + format_data_sheet(programming_data, PageEnd::form_feed) : "")
        << c.name;
  }
}

struct StuckCase {
  const char* name;
  const char* library;
  const char* listener;  // "silent": a server that takes the connection and never answers
  bool esc;
  milliseconds bound;
};

TEST_F(HeadlessPrintOnCups, PrintShowsAFaultWithinTheBoundOrEndsAtEscWhenThePrinterCannotAnswer) {
  SilentServer silent;
  ASSERT_TRUE(silent.ok());
  programming_data = ProgrammingData{};
  const StuckCase cases[] = {
      {"a server that never answers", platform::cups_soname, "silent", false, seconds(1)},
      {"Esc while it waits", platform::cups_soname, "silent", true, seconds(9)},
      {"no client library", "libqm590-absent.so.2", nullptr, false, seconds(9)},
  };
  const std::string real_server = server.socket();
  for (const auto& c : cases) {
    ScopedEnv server_env("CUPS_SERVER", c.listener != nullptr ? silent.socket().c_str() : real_server.c_str());
    CupsPrinter stuck(c.library, c.bound);
    platform::use_printer(&stuck);
    ui_init();
    testing::KeyWhenShown cancel(term, term, "Printer fault", keys::enter);
    if (c.esc) term.key(keys::esc);
    const Clock::time_point start = Clock::now();
    print_data_sheet();
    EXPECT_LT(Clock::now() - start, well_within_bound) << c.name;
    EXPECT_EQ(file_error, !c.esc) << c.name;
    EXPECT_EQ(cancel.pressed(), c.esc ? 0 : 1) << c.name;
    EXPECT_EQ(stuck.fault_reason().empty(), c.esc) << c.name << ": " << stuck.fault_reason();
    EXPECT_EQ(term.pending(), 0u) << c.name;
    EXPECT_FALSE(term.starved()) << c.name;
    EXPECT_EQ(ui_current_window(), 0) << c.name;
    platform::use_printer(nullptr);
  }
}

}  // namespace
}  // namespace qm590
