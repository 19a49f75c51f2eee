// The Print command on the capturing printer and the headless terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/wait_box.h"
#include "file_dialogs/print_dialog.h"
#include "files/data_sheet.h"
#include "platform/printer.h"
#include "support/headless_fixture.h"
#include "support/key_when_shown.h"
#include "support/screen_recorder.h"

namespace qm590 {
namespace {

using platform::CapturingPrinter;

class PrintDataSheet : public testing::HeadlessTest {
 protected:
  PrintDataSheet() {
    programming_data = ProgrammingData{};
    programming_data.channels[3].rx_frequency = 450.5;  // one block of 11 lines
    file_error = true;                                  // Print clears it first
    all_lines.push_back(sheet_check_line);
    for (const SheetLine& line : data_sheet_lines(programming_data, PageEnd::form_feed)) {
      all_lines.push_back(line.form_feed ? "\f" : line.text);
    }
  }

  // The first n lines that go to the printer: the check line, then the sheet.
  std::vector<std::string> first_lines(std::size_t n) const {
    return {all_lines.begin(), all_lines.begin() + static_cast<long>(n)};
  }
  // The number of screens shown with the alert of a printer fault in its box
  // (rows 6 to 9, columns 22 to 58).
  int fault_screens() const {
    int count = 0;
    for (const auto& screen : shown.screens()) {
      for (int r = 6; r <= 9; ++r) count += screen.text(r, 22, 58).find("Printer fault") != std::string::npos;
    }
    return count;
  }

  // The check line, the common page (12 lines and its form feed), a block.
  static constexpr std::size_t common_page = 13;
  std::vector<std::string> all_lines;  // 1 + 13 + 11
  CapturingPrinter printer;
  testing::ScreenRecorder shown{term};
};

TEST_F(PrintDataSheet, PrintsTheCheckLineAndTheSheetInOneJobUnderTheTwoWaitBoxes) {
  const platform::Screen before = platform::screen();
  // The wait box rows 7 to 9 as each line went out.
  std::vector<std::vector<std::string>> boxes;
  printer.on_print = [&](int, const std::string&) { boxes.push_back({row(7), row(8), row(9)}); };
  print_data_sheet();

  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].lines, all_lines);
  EXPECT_EQ(all_lines[common_page], "\f");  // the common page's blank lines are one form feed
  EXPECT_TRUE(printer.jobs()[0].ended);
  // The job lays the sheet's pages out on the paper.
  EXPECT_EQ(printer.jobs()[0].page_lines, 64);
  EXPECT_EQ(printer.jobs()[0].page_columns, 80);
  EXPECT_FALSE(file_error);
  ASSERT_EQ(boxes.size(), all_lines.size());
  auto shows = [](const std::string& row_text, const char* text) {
    return row_text.find(text) != std::string::npos;
  };
  EXPECT_TRUE(shows(boxes[0][0], "....Checking....")) << boxes[0][0];
  EXPECT_TRUE(shows(boxes[0][1], "Please Wait")) << boxes[0][1];
  EXPECT_FALSE(shows(boxes[0][2], "< ESC : Abort >")) << boxes[0][2];
  for (std::size_t i = 1; i < boxes.size(); ++i) {
    ASSERT_TRUE(shows(boxes[i][0], "....Printing....") && shows(boxes[i][1], "Please Wait") &&
                shows(boxes[i][2], "< ESC : Abort >"))
        << "line " << i + 1 << "\n"
        << boxes[i][0] << "\n"
        << boxes[i][1] << "\n"
        << boxes[i][2];
  }
  EXPECT_EQ(ui_current_window(), 0);
  EXPECT_EQ(screen_difference(before), "");
  EXPECT_FALSE(term.starved());  // looking at the keyboard never waits, and no alert came
}

TEST_F(PrintDataSheet, OtherKeysAreTakenAndDropped) {
  term.type("xq ");
  term.key(keys::enter);
  print_data_sheet();
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].lines, all_lines);
  EXPECT_TRUE(printer.jobs()[0].ended);
  EXPECT_EQ(term.pending(), 0u);
}

struct EscCase {
  const char* name;
  int dropped_keys;   // keys before Esc: the looks at the keyboard that pass
  std::size_t lines;  // lines printed before Esc ends it, check line included
};

TEST_F(PrintDataSheet, EscEndsThePrintingAtOnceAndDropsTheJob) {
  const EscCase cases[] = {
      {"between lines 2 and 3 of the common page", 0, 1 + 2}, {"after the battery section", 1, 1 + 4},
      {"after line 6 of the common page", 2, 1 + 6},          {"before a channel block", 3, 1 + common_page},
      {"after line 6 of a block", 4, 1 + common_page + 6},    {"after line 9 of a block", 5, 1 + common_page + 9},
      {"after line 10 of a block", 6, 1 + common_page + 10},
  };
  for (const auto& c : cases) {
    CapturingPrinter fresh;
    ui_init();
    for (int i = 0; i < c.dropped_keys; ++i) term.key("x");
    term.key(keys::esc);
    file_error = true;
    print_data_sheet();
    ASSERT_EQ(fresh.jobs().size(), 1u) << c.name;
    EXPECT_EQ(fresh.jobs()[0].lines, first_lines(c.lines)) << c.name;
    EXPECT_TRUE(fresh.jobs()[0].cancelled) << c.name;
    EXPECT_FALSE(fresh.jobs()[0].ended) << c.name;
    EXPECT_EQ(fresh.calls(), static_cast<int>(c.lines)) << c.name;
    EXPECT_EQ(ui_current_window(), 0) << c.name;
    EXPECT_FALSE(file_error) << c.name;
  }
  EXPECT_FALSE(term.starved());
}

struct FaultCase {
  const char* name;
  int failing_line;  // 0: the end of the job fails
  uint8_t status;
  bool from_then_on;  // every later line fails too (the printer is off)
};

TEST_F(PrintDataSheet, AFaultIsShownOnceAndNothingMoreIsPrinted) {
  const FaultCase cases[] = {
      {"out of paper at the check line", 1, platform::printer_out_of_paper, false},
      {"switched off from the start", 1, platform::printer_time_out, true},
      {"an I/O error on the common page", 10, platform::printer_io_error, false},
      {"the common page's form feed", 14, platform::printer_out_of_paper, false},
      {"a time-out in a channel block", 20, platform::printer_time_out | 0x10, true},
      {"the last line", 25, platform::printer_io_error, false},
      {"the job's end", 0, platform::printer_time_out, false},
  };
  for (const auto& c : cases) {
    CapturingPrinter fresh;
    ui_init();
    shown.clear();
    const int failing = c.failing_line != 0 ? c.failing_line : static_cast<int>(all_lines.size()) + 1;
    if (c.failing_line == 0) fresh.fail_end(c.status);
    else if (c.from_then_on) fresh.fail_from(c.failing_line, c.status);
    else fresh.fail_line(c.failing_line, c.status);
    // The alert's Cancel is pressed once the last line before the fault is
    // out, so that no look at the keyboard takes it.
    const int key_at = std::min(failing, static_cast<int>(all_lines.size()));
    fresh.on_print = [&](int n, const std::string&) {
      if (n == key_at) term.key(keys::enter);
    };
    print_data_sheet();

    const std::size_t good = static_cast<std::size_t>(failing - 1);
    EXPECT_EQ(fresh.calls(), key_at) << c.name;
    if (good == 0) {
      EXPECT_TRUE(fresh.jobs().empty()) << c.name;
    } else {
      ASSERT_EQ(fresh.jobs().size(), 1u) << c.name;
      EXPECT_EQ(fresh.jobs()[0].lines, first_lines(std::min(good, all_lines.size()))) << c.name;
      EXPECT_TRUE(fresh.jobs()[0].cancelled) << c.name;
    }
    EXPECT_TRUE(file_error) << c.name;
    EXPECT_GT(fault_screens(), 0) << c.name;
    EXPECT_EQ(ui_current_window(), 0) << c.name;
    EXPECT_EQ(term.pending(), 0u) << c.name;
    ASSERT_FALSE(term.starved()) << c.name << ": a second alert waited for a key";
  }
}

struct StallCase {
  const char* name;
  int stalled_call;  // the call that waits for a printer that never answers
  int dropped_keys;  // keys typed before Esc, taken while it waits
  bool esc;
};

TEST_F(PrintDataSheet, EscGivesUpAWaitForThePrinterAndAWaitWithoutEscEndsInAFault) {
  const StallCase cases[] = {
      {"Esc while checking the printer", 1, 2, true},
      {"Esc while the printer holds a channel line", 16, 0, true},
      {"Esc while the printer holds the form feed", 14, 1, true},
      {"a printer that never answers the check line", 1, 0, false},
      {"a printer that stops answering in a block", 16, 1, false},
  };
  for (const auto& c : cases) {
    CapturingPrinter fresh;
    ui_init();
    shown.clear();
    testing::KeyWhenShown cancel(term, shown, "Printer fault", keys::enter);
    fresh.stall_call(c.stalled_call);
    // Typed as the stalled call begins, so that only its wait takes them.
    fresh.on_print = [&](int n, const std::string&) {
      if (n != c.stalled_call) return;
      for (int i = 0; i < c.dropped_keys; ++i) term.key("x");
      if (c.esc) term.key(keys::esc);
    };
    print_data_sheet();
    const std::size_t before = static_cast<std::size_t>(c.stalled_call - 1);
    EXPECT_EQ(fresh.calls(), c.stalled_call) << c.name;  // nothing after the wait
    if (before == 0) {
      EXPECT_TRUE(fresh.jobs().empty()) << c.name;
    } else {
      ASSERT_EQ(fresh.jobs().size(), 1u) << c.name;
      EXPECT_EQ(fresh.jobs()[0].lines, first_lines(before)) << c.name;
      EXPECT_TRUE(fresh.jobs()[0].cancelled) << c.name;
    }
    EXPECT_EQ(file_error, !c.esc) << c.name;
    EXPECT_EQ(cancel.pressed(), c.esc ? 0 : 1) << c.name << ": the fault's alert";
    EXPECT_EQ(ui_current_window(), 0) << c.name;
    EXPECT_EQ(term.pending(), 0u) << c.name;
    ASSERT_FALSE(term.starved()) << c.name;
  }
}

// The print job's sheet is the sheet as text with each page's padding lines
// replaced by one form feed (the last page too), and nothing else changed.
TEST(PrintedSheet, EachPageEndsWithAFormFeedInPlaceOfItsBlankLines) {
  struct Case {
    const char* name;
    int channels;             // programmed from channel 1 on, none with EMERGENCY
    std::size_t block_lines;  // 11 a channel
  };
  const Case cases[] = {
      {"the common page alone", 0, 0},
      {"five channels: 50 lines, a page end, 5 lines", 5, 55},
      {"a last page that ends full", 10, 110},  // 50 + 50 + 10
  };
  for (const auto& c : cases) {
    ProgrammingData data;
    for (int ch = 1; ch <= c.channels; ++ch) data.channels[ch].rx_frequency = 450.0 + ch;
    std::vector<SheetLine> text_lines = data_sheet_lines(data);
    // As text: 64 lines of the common page, then pages of 50 block lines and 14 blank ones.
    std::string expected;  // the check line goes to the printer alone, not into the sheet
    auto add = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to && i < text_lines.size(); ++i) expected += text_lines[i].text + "\r\n";
    };
    add(0, 12);  // the common page's own 12 lines
    expected += "\f";
    for (std::size_t page = 0; page * 50 < c.block_lines; ++page) {
      const std::size_t first = 64 + page * 64;
      add(first, first + std::min<std::size_t>(50, c.block_lines - page * 50));
      expected += "\f";  // the last page too
    }
    EXPECT_EQ(format_data_sheet(data, PageEnd::form_feed), expected) << c.name;
  }
}

TEST_F(PrintDataSheet, AnErrorWithoutAFaultBitIsPassedOver) {
  printer.fail_line(5, 0x10 | 0x40);  // selected, acknowledge: no fault
  print_data_sheet();
  std::vector<std::string> expected = all_lines;
  expected.erase(expected.begin() + 4);
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].lines, expected);
  EXPECT_TRUE(printer.jobs()[0].ended);
  EXPECT_FALSE(file_error);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
