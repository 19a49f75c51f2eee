/*
 * Keeps the seven help texts in one table and shows the one that help_topic selects. A caller sets
 * help_topic and then calls show_help, which checks the number, joins the lines into one alert
 * text and waits for its OK button. The texts are spaced by hand for the width of their boxes, so
 * a change of wording has to keep the columns in line.
 */
#include "dialogs/help.h"

#include <string>
#include <vector>

#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

// One topic: its lines from top to bottom and the corners of its box. The rows must fit the text:
// in each topic the box spans two rows more than there are lines, as in the main menu's text with
// 15 lines in rows 6 to 22, which are 17. A line added or removed therefore moves row1 or row2 as
// well.
struct HelpText {
  std::vector<const char*> lines;
  int row1, col1, row2, col2;
};

// Topics 4, 5 and 6 differ only in two lines, and in how a value is typed.
// The typing line comes last, in a box one row taller, so that every other
// line keeps its place.
std::vector<const char*> dialog_help(const char* line5, const char* line6, const char* typing) {
  // These are 11 lines, which is why the three boxes built from them span 13 rows (11 to 23, or 4
  // to 16). The vector holds pointers only, so the arguments must be string literals or other text
  // that outlives the table.
  return {
      "                HELP FILE",
      "",
      " +      : Increase value of selected item.",
      " -      : Decrease value of selected item.",
      line5,
      line6,
      " Cancel : Go back to the previous menu without",
      "          saving any data.",
      " Help   : Display this help file.",
      typing,
      "",
  };
}

// Does not check the topic; the caller must have made sure that it is 1 to 7.
const HelpText& help_text(int topic) {
  // Built on the first call and kept, so the reference handed out stays valid. The order of the
  // entries is the order of the topic constants.
  static const HelpText texts[] = {
      {{
           "",
           " File       : Load    - Loads a programming data file from disk.",
           "              Save    - Saves programming data to disk.",
           "              Delete  - Erases a programming data file.",
           "              Print   - Prints programming data",
           "              Help    - Displays this help file.",
           "              Exit    - Quits program and Returns to DOS.",
           " Data       : Clear   - Clears all channel data.",
           "              Common Data - Gets the common data of all channels.",
           "              Channel Data- Gets the data for a channel.",
           " Transfer   : Program - Programs data to the radio.",
           "              Read    - Reads data from the radio.",
           " SetUp      : Select the Monitor and COM port.",
           " MOUSE      : Only use the left mouse button",
           "",
       },
       6,
       3,
       22,
       77},
      {{
           "                   HELP FILE",
           "",
           " +            : Increase value of selected item.",
           " -            : Decrease value of selected item.",
           " space        : Toggle ON/OFF or YES/NO",
           " OK           : Save  all of  channel data  & go",
           "                back to main menu.",
           " Cancel       : Go back  to  main menu  without",
           "                saving any data.",
           " Help         : Display this help file.",
           " Clear        : Erase the currently edited data.",
           " Goto Ch.     : Go to a specified channel.",
           " Previous Ch. : Go to the previous channel.",
           " Next Ch.     : Go to the next channel.",
           " Copy         : Copy from a channel to another one.",
           " 0-9 .        : Type the tone or DCS code wanted.",
           "",
       },
       5,
       26,
       23,
       78},
      {{
           "                   HELP FILE",
           "",
           " +            : Increase value of selected item.",
           " -            : Decrease value of selected item.",
           " space        : Toggle ON/OFF or PRI CH/BUSY CH.",
           " EDIT         : Change values of Battery Save or",
           "                TX Time-out Timer.",
           " OK           : Save  all of  common data  & go",
           "                back to main menu.",
           " Cancel       : Go back  to  main menu  without",
           "                saving any data.",
           " Help         : Display this help file.",
           "",
       },
       8,
       29,
       22,
       78},
      {dialog_help(" OK     : Save current values of battery save", "          timer & exit to the previous menu.",
                   " 0-9    : Type the time wanted."),
       11, 4, 23, 50},
      {dialog_help(" OK     : Save current values of time-out", "          timer & exit to the previous menu.",
                   " 0-9 .  : Type the time wanted."),
       11, 4, 23, 50},
      {dialog_help(" space  : Toggle.", " OK     : Save current values of DTMF.",
                   " 0-9    : Type the time wanted."),
       4, 4, 16, 50},
      {{
           "                HELP FILE",
           "",
           " OK     : Save all of current data under",
           "          chosen file name.",
           " Cancel : Go back to main menu without saving",
           "          any data.",
           " Help   : Display this help file.",
           " Note   : File name should contain at most 8",
           "          characters (.DAT extension will be",
           "          appended if necessary.)",
           "",
       },
       11,
       29,
       23,
       75},
  };
  // Topics count from 1 and the table from 0: topic 7, the save dialog, is texts[6].
  return texts[topic - 1];
}

}  // namespace

// 0 is no topic, so show_help shows nothing until a caller has set one.
int16_t help_topic = 0;

void show_help() {
  // This test is what keeps the table index inside its seven entries.
  if (help_topic < help_main_menu || help_topic > help_save_dialog) return;
  const HelpText& help = help_text(help_topic);
  std::string text;
  // The bar ends a line in an alert's text, so an empty string becomes a blank row, and no help
  // line may contain a bar of its own.
  for (const char* line : help.lines) text += std::string(line) + "|";
  // Cut rather than centred, because centring each line by itself would break the columns. With a
  // single button the answer carries nothing and is dropped.
  ui_alert(print_cut, text, help.row1, help.col1, help.row2, help.col2, "OK", "", "");
}

}  // namespace qm590
