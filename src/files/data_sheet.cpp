#include "files/data_sheet.h"

#include "dialogs/wait_box.h"
#include "model/number_text.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// A table index that a data file brought in outside its table prints as "?".
std::string tone_value(const std::string& text) { return " " + (text.empty() ? "?" : text) + " "; }

std::string on_off_text(int16_t value) { return value == off ? " OFF" : " ON "; }

std::string tone_text(int16_t type, int16_t index, const std::string& label) {
  switch (type) {
    case tone_none: return " NO TONE";
    case tone_ctcss: return " CTCSS            " + label + tone_value(ctcss_tone_text(index));
    case tone_dcs_invert: return " DCS INVERT       DCS Code      :" + tone_value(dcs_code_text(index));
    default: return " DCS NONINVERT    DCS Code      :" + tone_value(dcs_code_text(index));
  }
}

std::string lock_out_text(int16_t value) {
  switch (value) {
    case lock_out_off: return " OFF";
    case busy_lock_out: return " BUSY LOCK OUT";
    default: return " TONE BUSY LOCK OUT";
  }
}

std::string ani_emergency_text(int16_t value) {
  switch (value) {
    case ani_emergency_off: return " OFF";
    case ani_emergency_ani: return " ANI";
    default: return " EMERGENCY ";
  }
}

std::string ani_timing_text(int16_t value) {
  switch (value) {
    case ani_timing_off: return "ANI OFF";
    case ani_timing_ptt_on: return "PTT ON";
    case ani_timing_ptt_off: return "PTT OFF";
    default: return "PTT ON/OFF";
  }
}

void add_common_page(std::vector<SheetLine>& out, const ProgrammingData& data) {
  const CommonData& common = data.common;
  const std::size_t first = out.size();
  auto line = [&out](std::string text, bool key_check = false) {
    out.push_back({std::move(text), key_check});
  };

  line(std::string("                  ************ QM590 ") + (data.band == band_u ? "U " : "V ") +
       "************");
  line("");
  line("", true);
  line(std::string("     Battery Save Timer  : ") + (common.battery_save == off ? "OFF" : "ON"));
  if (common.battery_save != off) {
    line("             ON     time :" + number_text(common.battery_save_on_time) + " msec.");
    line("             OFF    time :" + number_text(common.battery_save_off_time) + " msec.");
    line("             RESUME time :" + number_text(common.battery_save_resume_time) + " sec.");
    line("");
  }
  line(std::string("     Time-out Timer      : ") + (common.time_out_timer == off ? "OFF" : "ON"),
       true);
  if (common.time_out_timer != off) {
    line("             TX Time-out time :" + number_text(common.tx_time_out_time) + " min.");
    line("             TX Inhibit time  :" + number_text(common.tx_inhibit_time) + " sec.");
    line("");
  }
  line("     CTCSS Reverse Burst :" + on_off_text(common.ctcss_reverse_burst) + " ");
  line("     ANI/EMERGENCY       :              First Delay         :" +
           number_text(common.first_delay) + " msec.",
       true);
  line("             DTMF Timing");
  line("                 Tone On         :" + number_text(common.tone_on) + " msec.");
  line("                 Tone Off        :" + number_text(common.tone_off) + " msec.");
  line("             ANI Transmit Timing : " + ani_timing_text(common.ani_transmit_timing));
  if (common.ani_transmit_timing > ani_timing_off) {
    line("             ANI code            : " + common.ani_code);
  }
  line("");
  out.resize(first + sheet_common_page_lines);
}

// Every line of the channel part counts; a full page is padded with blank
// lines, which may cut a block.
class ChannelPart {
 public:
  explicit ChannelPart(std::vector<SheetLine>& out) : out_(out) {}

  void line(std::string text, bool key_check = false) {
    out_.push_back({std::move(text), key_check});
    if (++count_ == sheet_channel_page_lines) {
      out_.resize(out_.size() + sheet_page_gap_lines);
      count_ = 0;
    }
  }

 private:
  std::vector<SheetLine>& out_;
  int count_ = 0;
};

void add_channel_block(ChannelPart& part, const ProgrammingData& data, int channel) {
  const ChannelRecord& record = data.channels[channel];
  const bool emergency = record.ani_emergency != ani_emergency_off &&
                         record.ani_emergency != ani_emergency_ani;
  part.line("     Channel" + number_text(channel) + " :", true);
  part.line("");
  part.line("         RX Frequency       :" + number_text(record.rx_frequency));
  part.line("         RX Tone Type       :" +
            tone_text(record.rx_tone_type, record.rx_tone_index, "RX Tone       :"));
  part.line("         TX Frequency       :" + number_text(record.tx_frequency));
  part.line("         TX Tone Type       :" +
            tone_text(record.tx_tone_type, record.tx_tone_index, "TX Tone       :"));
  part.line("         TX Time-out Timer  :" + on_off_text(record.tx_time_out_timer) +
                "         TX Inhibit Timer   :" + on_off_text(record.tx_inhibit_timer) + " ",
            true);
  part.line("         Lock Out           :" + lock_out_text(record.lock_out));
  part.line(std::string("         Emergency Channel  :") +
            (channel == data.emergency_channel ? " YES" : " NO ") +
            "              TX Low Power  :" + on_off_text(record.tx_low_power) + " ");
  part.line("         ANI/Emergency      :" + ani_emergency_text(record.ani_emergency), true);
  if (emergency) {
    part.line("         Emergency Code     : " + record.emergency_code, true);
    part.line("");
  } else {
    part.line("", true);
  }
}

}  // namespace

std::vector<SheetLine> data_sheet_lines(const ProgrammingData& data) {
  std::vector<SheetLine> out;
  add_common_page(out, data);
  ChannelPart part(out);
  for (int channel = 1; channel <= channel_total; ++channel) {
    if (data.channels[channel].rx_frequency > 0) add_channel_block(part, data, channel);
  }
  return out;
}

std::string format_data_sheet(const ProgrammingData& data) {
  std::string out = sheet_check_line + "\r\n";
  for (const SheetLine& line : data_sheet_lines(data)) out += line.text + "\r\n";
  return out;
}

namespace {

// After a failed line: a fault drops the job, closes the wait box and is shown
// once; an error without a fault bit is passed over. True on a fault.
bool printer_fault(uint8_t status) {
  if ((status & platform::printer_fault_bits) == 0) return false;
  file_error = true;
  platform::printer().cancel_job();
  ui_close_window(wait_box_window);
  ui_alert(print_centred, "Printer fault|", 6, 22, 9, 58, "Cancel", "", "");
  return true;
}

}  // namespace

void print_data_sheet() {
  platform::Printer& printer = platform::printer();
  file_error = false;
  show_wait_box("....Checking....", "Please Wait", "");
  if (printer_fault(printer.print_line(sheet_check_line))) return;
  ui_close_window(wait_box_window);

  show_wait_box("....Printing....", "Please Wait", "< ESC : Abort >");
  for (const SheetLine& line : data_sheet_lines(programming_data)) {
    // One key is taken at each look; only Esc means anything.
    if (line.key_check && ui_inkey() == keys::esc) {
      printer.cancel_job();
      ui_close_window(wait_box_window);
      return;
    }
    if (printer_fault(printer.print_line(line.text))) return;
  }
  // The job goes to paper only when it is ended, so its end can fail as well.
  if (printer_fault(printer.end_job())) return;
  ui_close_window(wait_box_window);
}

}  // namespace qm590
