/*
 * Lays the programming data out as a vector of SheetLine entries, page by page, and turns that
 * vector into bytes for the printer. data_sheet_lines adds the common page first, then sends the
 * blocks of the programmed channels through one ChannelPart, whose line count runs on from block
 * to block. Both kinds of page close through end_page, which measures from the index of the page's
 * first line, so that index is taken before the page's lines are added. format_data_sheet puts the
 * line ends on last.
 */
#include "files/data_sheet.h"

#include "model/number_text.h"

namespace qm590 {

namespace {

// A table index that a data file brought in outside its table prints as "?".
std::string tone_value(const std::string& text) { return " " + (text.empty() ? "?" : text) + " "; }

// Both texts are four characters wide, so what follows on the same line keeps its column. A value
// other than off counts as ON.
std::string on_off_text(int16_t value) { return value == off ? " OFF" : " ON "; }

// The label serves CTCSS alone; both DCS kinds print the same fixed heading. A type outside the
// named ones, which a data file can bring in, prints as DCS NONINVERT.
std::string tone_text(int16_t type, int16_t index, const std::string& label) {
  switch (type) {
    case tone_none:
      return " NO TONE";
    case tone_ctcss:
      return " CTCSS            " + label + tone_value(ctcss_tone_text(index));
    case tone_dcs_invert:
      return " DCS INVERT       DCS Code      :" + tone_value(dcs_code_text(index));
    default:
      return " DCS NONINVERT    DCS Code      :" + tone_value(dcs_code_text(index));
  }
}

std::string lock_out_text(int16_t value) {
  switch (value) {
    case lock_out_off:
      return " OFF";
    case busy_lock_out:
      return " BUSY LOCK OUT";
    default:
      return " TONE BUSY LOCK OUT";
  }
}

std::string ani_emergency_text(int16_t value) {
  switch (value) {
    case ani_emergency_off:
      return " OFF";
    case ani_emergency_ani:
      return " ANI";
    default:
      return " EMERGENCY ";
  }
}

std::string ani_timing_text(int16_t value) {
  switch (value) {
    case ani_timing_off:
      return "ANI OFF";
    case ani_timing_ptt_on:
      return "PTT ON";
    case ani_timing_ptt_off:
      return "PTT OFF";
    default:
      return "PTT ON/OFF";
  }
}

// Ends the page whose first line is out[first]: blank lines up to the page's
// length, or a form feed in their place.
void end_page(std::vector<SheetLine>& out, std::size_t first, PageEnd page_end) {
  if (page_end == PageEnd::form_feed) {
    out.push_back({"", false, true});
  } else {
    // The added entries are default SheetLines: blank, with no key check. A common page of 20
    // lines gets 44 of them, a full channel page of 50 gets 14. A page must not be longer than
    // sheet_page_lines here, because resize would then drop its last lines.
    out.resize(first + sheet_page_lines);
  }
}

// Takes at most 20 lines, with both timers on and an ANI code shown. The details of a timer that
// is off are left out and the lines below move up; end_page makes up the difference.
void add_common_page(std::vector<SheetLine>& out, const ProgrammingData& data, PageEnd page_end) {
  const CommonData& common = data.common;
  const std::size_t first = out.size();
  auto line = [&out](std::string text, bool key_check = false) { out.push_back({std::move(text), key_check}); };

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
  line(std::string("     Time-out Timer      : ") + (common.time_out_timer == off ? "OFF" : "ON"), true);
  if (common.time_out_timer != off) {
    line("             TX Time-out time :" + number_text(common.tx_time_out_time) + " min.");
    line("             TX Inhibit time  :" + number_text(common.tx_inhibit_time) + " sec.");
    line("");
  }
  line("     CTCSS Reverse Burst :" + on_off_text(common.ctcss_reverse_burst) + " ");
  line("     ANI/EMERGENCY       :              First Delay         :" + number_text(common.first_delay) +
           " msec.",
       true);
  line("             DTMF Timing");
  line("                 Tone On         :" + number_text(common.tone_on) + " msec.");
  line("                 Tone Off        :" + number_text(common.tone_off) + " msec.");
  line("             ANI Transmit Timing : " + ani_timing_text(common.ani_transmit_timing));
  if (common.ani_transmit_timing > ani_timing_off) {
    line("             ANI code            : " + common.ani_code);
  }
  line("");
  end_page(out, first, page_end);
}

// Every line of the channel part counts; a page ends after a fixed number of
// them, which may cut a block.
class ChannelPart {
 public:
  ChannelPart(std::vector<SheetLine>& out, PageEnd page_end)
      : out_(out), page_end_(page_end), first_(out.size()) {}

  void line(std::string text, bool key_check = false) {
    out_.push_back({std::move(text), key_check});
    // Checked after each line, so the page closes as soon as its 50th line is in. first_ then
    // moves behind the padding or the form feed, which therefore does not count towards the next
    // page.
    if (out_.size() - first_ == sheet_channel_page_lines) {
      end_page(out_, first_, page_end_);
      first_ = out_.size();
    }
  }
  // The last page is a page like the others.
  void end() {
    // Adds nothing when the last line has just filled a page or when no channel was printed;
    // without the test an empty page would follow.
    if (out_.size() > first_) end_page(out_, first_, page_end_);
  }

 private:
  std::vector<SheetLine>& out_;
  PageEnd page_end_;
  std::size_t first_;  // the first line of the page
};

// A block has 11 lines, or 12 with an emergency code. Four blocks of 11 fill 44 lines of a page,
// so a fifth is cut after its TX Tone Type line and goes on at the top of the next page.
void add_channel_block(ChannelPart& part, const ProgrammingData& data, int channel) {
  const ChannelRecord& record = data.channels[channel];
  // Mirrors the default case of ani_emergency_text: whatever value prints as EMERGENCY also shows
  // its code. The two have to change together.
  const bool emergency = record.ani_emergency != ani_emergency_off && record.ani_emergency != ani_emergency_ani;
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
  // Channels count from 1, so an emergency channel of 0 matches none and all blocks say NO.
  part.line(std::string("         Emergency Channel  :") + (channel == data.emergency_channel ? " YES" : " NO ") +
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

std::vector<SheetLine> data_sheet_lines(const ProgrammingData& data, PageEnd page_end) {
  std::vector<SheetLine> out;
  add_common_page(out, data, page_end);
  // Created after the common page is complete, because the constructor takes the current size of
  // out as the start of its first page.
  ChannelPart part(out, page_end);
  for (int channel = 1; channel <= channel_total; ++channel) {
    // A receive frequency above 0 makes a channel count as programmed; one with a transmit
    // frequency alone is skipped and leaves no gap.
    if (data.channels[channel].rx_frequency > 0) add_channel_block(part, data, channel);
  }
  part.end();
  return out;
}

std::string format_data_sheet(const ProgrammingData& data, PageEnd page_end) {
  std::string out;
  for (const SheetLine& line : data_sheet_lines(data, page_end)) {
    // A form feed goes out without CR LF, which would push the next page down by one line.
    out += line.form_feed ? "\f" : line.text + "\r\n";
  }
  return out;
}

}  // namespace qm590
