// qm590-sim: a pseudo-terminal that plays the PB770 box and the QM590 radio,
// so Program and Read can be tried and tested with no radio. It prints the
// device to give the program as --com1, checks the box command lines and
// every frame of the image passes it receives, records the time of every
// byte, and can play a radio switched on with its cloning buttons held.
//
// The line format tells the traffic apart: what arrives while the program has
// the line at 4800 bit/s is for the box, what arrives at 9600 bit/s is for
// the radio.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/data_file.h"
#include "image/data_check.h"
#include "image/radio_image.h"
#include "model/programming_data.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/serial_device.h"
#include "qm590_version.h"  // written by the build: the project version

namespace {

using qm590::platform::clock;
using qm590::platform::Duration;
using qm590::platform::LineSettings;
using qm590::platform::TimePoint;

using qm590::frame_size;
constexpr std::size_t pass_size = qm590::radio_image_size;
constexpr std::size_t block_count = qm590::block_count;
// block_address counts blocks from 1, so the last of the 484 is at 483 * 16 = 0x1E30.
constexpr uint16_t last_address = qm590::block_address(qm590::block_count);
constexpr uint32_t box_speed = 4800;
constexpr uint32_t radio_speed = 9600;
// A character at 9600 bit/s with a start bit, 8 data bits, parity and 2 stop bits.
constexpr Duration radio_char_time{1'250'000};
// Problems printed one by one before only their count goes on.
constexpr int shown_problems = 20;

// Compared without the carriage return that ends each line. box_byte indexes this with its line
// count, so the number of entries and the 3 used there must change together.
const char* const box_lines[] = {"X", "L:05000000658A80040385", "R:0000000000"};

// The usage lines, as qm590 gives its own under a usage error.
const char* const usage =
    "usage: qm590-sim [--image-out FILE] [--times FILE] [--passes N] [--send FILE] [--echo]\n"
    "                 [--after SECONDS] [--prefix HEX] [--cut N] [--corrupt AT=HEX] [--fast]\n"
    "                 [--sends N] [--quiet]\n"
    "       qm590-sim --help | --version\n";

// Begins with an empty line because it is printed straight after the usage text. The sizes and
// defaults in it are typed out, so a change to the constants or to Options has to be made here
// too.
const char* const help_text =
    "\n"
    "Plays the PB770 programming box and a QM590 radio on a pseudo-terminal.\n"
    "The first line printed is the device to give the program: qm590 --com1 DEVICE.\n"
    "Reports go to stderr. The simulator runs until it is interrupted or an end\n"
    "condition below is met; it exits 0 when every check passed, 1 when one failed.\n"
    "\n"
    "Checks: the three box command lines (at 4800 bit/s 8N1), and every frame of\n"
    "the image passes (at 9600 bit/s, 8 data bits, 2 stop bits): 36 bytes, the tags\n"
    "0x6_ 0x7_ 0x8_ 0x90 then 0x4_ 0x5_ pairs, addresses in order from 0x0000 to\n"
    "0x1E30; the passes of one session must all be the same. A pseudo-terminal\n"
    "has no parity, so parity is not checked.\n"
    "\n"
    "Receiving (the radio being programmed):\n"
    "  --image-out FILE   write the last whole pass received as a raw image file\n"
    "                     (17424 bytes as they came over the line)\n"
    "  --times FILE       write the time of every radio byte: CSV lines\n"
    "                     pass,byte,seconds (seconds from the first byte of its pass,\n"
    "                     to the microsecond)\n"
    "  --passes N         end once N (1 or more) whole passes have been received\n"
    "\n"
    "Sending (a radio switched on with its cloning buttons held), after each box\n"
    "set-up that is not followed by image frames from the program:\n"
    "  --send FILE        what to send: a whole raw image file (17424 bytes from 0x60\n"
    "                     0x70 0x80), or a data file (.DAT), sent as Program would send it\n"
    "  --echo             send the last pass received instead, when there is one\n"
    "  --after SECONDS    wait this long after the box set-up first (default 3, 0 allowed),\n"
    "                     then until the program has the line at the radio's settings\n"
    "  --prefix HEX       bytes to send before the image, e.g. \"00 ff 60 60\"\n"
    "  --cut N            send only the first N bytes of the image (a radio that stops)\n"
    "  --corrupt AT=HEX   send the image's byte AT (counted from 0, the first sync\n"
    "                     byte) as HEX instead, e.g. 3066=4c; may be given again\n"
    "  --fast             send without waiting a character time between bytes\n"
    "  --sends N          end once the image has been sent N (1 or more) times and read\n"
    "\n"
    "  --quiet            report only problems and the final summary\n"
    "  -h, --help         show this text\n"
    "  --version          show the version\n"
    "\n"
    "Every option that takes a value also takes it as --option=VALUE.\n";

// volatile sig_atomic_t is what a signal handler may write portably. run() looks at it once a turn
// and waits at most 50 ms, so after Ctrl-C the output files and the summary are still written.
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

// An empty string, an empty optional or a zero count means that the option was not given. The
// Simulator keeps a reference to this struct, so it has to live as long as the Simulator does.
struct Options {
  std::string image_out;
  std::string times_out;
  std::string send_file;
  bool echo = false;
  double after_s = 3.0;
  std::vector<uint8_t> prefix;
  std::optional<std::size_t> cut;
  std::vector<std::pair<std::size_t, uint8_t>> corrupt;  // byte of the image, value sent instead
  bool fast = false;
  int passes = 0;  // 0: no limit
  int sends = 0;
  bool quiet = false;
};

// Reads words of one or two hex digits split by white space and appends them to out: "00 0xFF 6"
// adds 00, FF and 06. A lone "0x" fails, as strtoul stops at the x. Empty text succeeds and adds
// nothing, which is why --corrupt also checks that exactly one byte came.
bool parse_hex(const std::string& text, std::vector<uint8_t>& out) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word = word.substr(2);
    if (word.empty() || word.size() > 2) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 16);
    if (*end != '\0') return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// Takes 0 to 1000000, so the cast to int cannot overflow; a number too large for long comes back
// as LONG_MAX and is refused as well. Empty text has its own test because strtol then leaves end
// on the terminating zero.
bool parse_count(const std::string& text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > 1'000'000) return false;
  out = static_cast<int>(v);
  return true;
}

// Standard output written whole: a failed write (a full disk, a closed pipe)
// is status 1 with "write error", as qm590 ends.
int print_whole(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  // 3 tells main that the text was shown and the run ends there with status 0, while 0 from
  // parse_options means carry on.
  if (std::cout && std::fflush(stdout) == 0) return 3;
  std::cerr << "qm590-sim: write error: " << qm590::platform::errno_text(errno != 0 ? errno : EIO) << "\n";
  return 1;
}

// 0 ok, 2 usage error (message printed), 3 help or version shown, 1 it could
// not be written.
int parse_options(int argc, char** argv, Options& o) {
  auto fail = [](const std::string& message) {
    std::cerr << "qm590-sim: " << message << "\n" << usage;
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      // The end of the options; the simulator takes nothing else.
      if (i + 1 < argc)
        return fail(std::string("unexpected argument ") + argv[i + 1] + " (it takes options only)");
      break;
    }
    std::string v;
    bool joined = false;  // --option=VALUE
    // Only the first = splits, so --corrupt=3066=4c gives the option --corrupt and the value
    // 3066=4c.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      v = arg.substr(equals + 1);
      arg.resize(equals);
      joined = true;
    }
    // A name listed here needs a branch of its own below: one without it is read as a count and
    // lands in the last else, which sets sends.
    const bool takes_value = arg == "--image-out" || arg == "--times" || arg == "--send" || arg == "--after" ||
                             arg == "--prefix" || arg == "--cut" || arg == "--passes" || arg == "--sends" ||
                             arg == "--corrupt";
    if (joined && !takes_value) return fail(arg + " takes no value");
    if (arg == "--help" || arg == "-h") {
      return print_whole(std::string(usage) + help_text);
    } else if (arg == "--version") {
      return print_whole(std::string("qm590-sim ") + QM590_VERSION + "\n");
    } else if (arg == "--echo") {
      o.echo = true;
    } else if (arg == "--fast") {
      o.fast = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (takes_value) {
      if (!joined) {
        if (i + 1 >= argc) return fail("option " + arg + " needs a value");
        v = argv[++i];
      }
      // A value never looks like an option: an empty shell variable before
      // --echo must not make --echo the file.
      if (v.empty() || (v.size() > 1 && v[0] == '-' && arg != "--after"))
        return fail("option " + arg + " needs a value" +
                    (v.empty() ? "" : "; " + v + " begins with - and is never taken as one"));
      int n = 0;
      if (arg == "--corrupt") {
        const std::size_t eq = v.find('=');
        int at = 0;
        std::vector<uint8_t> byte;
        if (eq == std::string::npos || !parse_count(v.substr(0, eq), at) || !parse_hex(v.substr(eq + 1), byte) ||
            byte.size() != 1)
          return fail("--corrupt takes a byte and a hex value such as 3066=4c: " + v);
        // The position is not compared with the image length here; start_send passes over one
        // beyond the end.
        o.corrupt.emplace_back(static_cast<std::size_t>(at), byte[0]);
      } else if (arg == "--image-out") {
        o.image_out = v;
      } else if (arg == "--times") {
        o.times_out = v;
      } else if (arg == "--send") {
        o.send_file = v;
      } else if (arg == "--after") {
        // A value such as -1 is let through to here, so the message about the range answers it.
        char* end = nullptr;
        o.after_s = std::strtod(v.c_str(), &end);
        if (v.empty() || *end != '\0' || o.after_s < 0 || o.after_s > 3600)
          return fail("--after takes seconds from 0 to 3600: " + v);
      } else if (arg == "--prefix") {
        if (!parse_hex(v, o.prefix)) return fail("--prefix takes hex bytes such as \"00 ff\": " + v);
      } else if (!parse_count(v, n)) {
        return fail(arg + " takes a count: " + v);
      } else if (arg != "--cut" && n == 0) {
        // Zero would never be reached: the simulator would not end.
        return fail(arg + " takes a count from 1: " + v);
      } else if (arg == "--cut") {
        o.cut = static_cast<std::size_t>(n);
      } else if (arg == "--passes") {
        o.passes = n;
      } else {
        o.sends = n;
      }
    } else if (arg.starts_with("-")) {
      return fail("unknown option " + arg);
    } else {
      return fail("unexpected argument " + arg + " (it takes options only)");
    }
  }
  return 0;
}

std::string hex(unsigned v, int digits = 2) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

double ms(Duration d) { return static_cast<double>(d.count()) / 1e6; }
double seconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }

std::string format_ms(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f ms", v);
  return buf;
}

// The image that Program sends for a data file: loaded onto the default
// values as Load does, checked for its reference step, encoded.
bool image_of_data_file(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& image, std::string& why) {
  qm590::ProgrammingData data;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!qm590::read_data_file(text, data)) {
    why = "neither a raw image nor a data file";
    return false;
  }
  const qm590::DataCheck check = qm590::check_data(data);
  if (check.result == qm590::check_out_of_range) {
    why = "the data check refuses it (" + check.reason + ")";
    return false;
  }
  if (check.result != qm590::check_passed) {
    why = "the data check refuses it (channel " + std::to_string(check.channel) + ")";
    return false;
  }
  const qm590::RadioImage encoded = qm590::encode_image(data, check.step);
  image.assign(encoded.begin(), encoded.end());
  return true;
}

// One session at a time, driven by run() in a single thread, so no member needs a lock. take()
// hands each byte to box_byte or radio_byte by line speed. Three box lines complete a set-up and
// may set send_at_; image bytes build up in frame_, then in pass_, and end in pass_done(). Once
// send_at_ has passed and the line is at the radio's settings, start_send() fills outgoing_ and
// send_some() feeds it out. An image byte from the program cancels a send, and a box byte after a
// complete set-up starts a new session.
class Simulator {
 public:
  explicit Simulator(const Options& o) : o_(o) {}

  int run();

 private:
  void problem(const std::string& text);
  void note(const std::string& text) const {
    if (!o_.quiet) std::cerr << "qm590-sim: " << text << "\n";
  }
  void take(const uint8_t* bytes, std::size_t n, TimePoint t);
  void box_byte(uint8_t b, TimePoint t, const LineSettings& s);
  void radio_byte(uint8_t b, TimePoint t, const LineSettings& s);
  void end_radio_traffic();
  void frame_done();
  void pass_done();
  void start_send();
  void send_some(TimePoint now);
  bool finished() const;
  // The program has switched the line to the radio's format.
  bool line_at_radio_settings() const;
  void write_outputs();

  const Options& o_;
  qm590::platform::PseudoTerminal pty_;
  int problems_ = 0;

  // Box set-up of the current session.
  std::string box_text_;
  int box_lines_ = 0;
  bool box_done_ = false;
  TimePoint box_start_{};
  TimePoint last_box_char_{};
  Duration shortest_box_gap_ = Duration::max();
  bool warned_format_ = false;

  // Radio traffic: the frame being received and the pass it belongs to.
  std::vector<uint8_t> frame_;
  // Between frames this is the address expected next; once a header has been read it is the
  // address of the frame in progress, until frame_done() adds 16.
  uint16_t next_address_ = 0;
  std::vector<uint8_t> pass_;
  // One time for each byte in pass_ and frame_ together, so whatever drops bytes from those must
  // drop the same number here.
  std::vector<TimePoint> pass_times_;
  std::vector<uint8_t> session_first_pass_;
  // The last whole pass whose frames were all in order, kept across sessions for --echo and
  // --image-out.
  std::vector<uint8_t> last_pass_;
  // Once false it stays so until the pass ends or a new one begins, and it keeps that pass out of
  // the comparison and out of last_pass_.
  bool pass_ok_ = true;
  bool hunting_ = false;  // after a broken header: waiting for the next 0x6_ tag
  int passes_ = 0;
  int session_passes_ = 0;
  std::ostringstream times_;

  // Sending.
  std::optional<TimePoint> send_at_;
  std::vector<uint8_t> outgoing_;
  std::size_t sent_ = 0;
  TimePoint next_byte_{};
  bool sending_ = false;
  bool blocked_ = false;
  int sends_ = 0;
  std::vector<uint8_t> stored_image_;
};

void Simulator::problem(const std::string& text) {
  if (++problems_ <= shown_problems) std::cerr << "qm590-sim: problem: " << text << "\n";
  if (problems_ == shown_problems + 1) std::cerr << "qm590-sim: (further problems only counted)\n";
}

// The settings are read once and hold for the whole chunk, as does t: bytes that came in one read
// have a gap of zero between them in the times.
void Simulator::take(const uint8_t* bytes, std::size_t n, TimePoint t) {
  LineSettings s{};
  if (!pty_.slave_settings(s)) {
    problem("cannot read the line settings");
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (s.speed == box_speed) {
      box_byte(bytes[i], t, s);
    } else if (s.speed == radio_speed) {
      radio_byte(bytes[i], t, s);
    } else {
      problem("byte " + hex(bytes[i]) + " sent at " + std::to_string(s.speed) +
              " bit/s, which neither the box nor the radio uses");
    }
  }
}

void Simulator::box_byte(uint8_t b, TimePoint t, const LineSettings& s) {
  end_radio_traffic();
  // True for the first character after a finished set-up, and while nothing has been collected
  // yet. A send still waiting or running from the session before is called off here as well, since
  // the program is talking to the box again.
  if (box_done_ || (box_lines_ == 0 && box_text_.empty())) {
    // A new session: the program sets up the box again.
    box_done_ = false;
    box_lines_ = 0;
    box_text_.clear();
    box_start_ = t;
    shortest_box_gap_ = Duration::max();
    warned_format_ = false;
    send_at_.reset();
    sending_ = false;
    session_passes_ = 0;
    session_first_pass_.clear();
  } else {
    shortest_box_gap_ = std::min(shortest_box_gap_, t - last_box_char_);
  }
  last_box_char_ = t;
  if (!warned_format_ && (s.data_bits != 8 || s.stop_bits != 1)) {
    warned_format_ = true;
    problem("the box expects 8 data bits and 1 stop bit; the line has " + std::to_string(s.data_bits) + " and " +
            std::to_string(s.stop_bits));
  }
  if (b != '\r') {
    box_text_.push_back(static_cast<char>(b));
    // The longest expected line has 22 characters. The limit keeps the text from growing without
    // end when no carriage return comes.
    if (box_text_.size() <= 40) return;
    problem("box command line too long: \"" + box_text_.substr(0, 40) + "...\"");
    box_text_.clear();
    return;
  }
  // A wrong line is reported but still counts, so a set-up with errors also comes to its third
  // line and the session goes on.
  const int line = box_lines_++;
  if (line >= 3) {
    problem("box command line " + std::to_string(line + 1) + " (\"" + box_text_ +
            "\") after the three of the set-up");
  } else if (box_text_ != box_lines[line]) {
    problem("box command line " + std::to_string(line + 1) + " is \"" + box_text_ + "\", expected \"" +
            box_lines[line] + "\"");
  }
  box_text_.clear();
  if (box_lines_ == 3) {
    box_done_ = true;
    char buf[160];
    std::snprintf(buf, sizeof buf, "box set-up received in %.3f s, shortest gap between characters %.1f ms",
                  seconds(t - box_start_), ms(shortest_box_gap_));
    note(buf);
    if (!o_.send_file.empty() || o_.echo) {
      // With --after 0 the send is due at once and waits only for the line settings. A duration in
      // fractional seconds does not convert to whole nanoseconds without the cast.
      send_at_ = t + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(o_.after_s));
    }
  }
}

void Simulator::radio_byte(uint8_t b, TimePoint t, const LineSettings& s) {
  if (send_at_ || sending_) {
    // The program sends an image: this is a Program session, not a Read.
    if (sending_) note("the program is sending an image; the radio stops sending");
    send_at_.reset();
    sending_ = false;
  }
  // Checked once, at the first byte of a pass. Without the test of hunting_, each byte skipped
  // after a broken first header would bring these problems again.
  if (pass_.empty() && frame_.empty() && !hunting_) {
    if (!box_done_) problem("image data before the box set-up was complete");
    if (s.data_bits != 8 || s.stop_bits != 2)
      problem("the radio expects 8 data bits and 2 stop bits; the line has " + std::to_string(s.data_bits) +
              " and " + std::to_string(s.stop_bits));
  }
  if (hunting_) {
    if ((b & 0xF0) != 0x60) return;
    hunting_ = false;
  }
  frame_.push_back(b);
  pass_times_.push_back(t);
  const std::size_t pos = frame_.size() - 1;
  // Counted from 1 for the reader: with two frames in pass_, the fifth byte of the next is byte 5
  // of frame 3. pass_ holds whole frames only, so the division is exact.
  const std::string where = "frame " + std::to_string(pass_.size() / frame_size + 1) + " of pass " +
                            std::to_string(passes_ + 1) + ", byte " + std::to_string(pos + 1);
  static const uint8_t header_tags[] = {0x60, 0x70, 0x80, 0x90};
  if (pos < 4) {
    // The high half is the tag. In the first byte only bit 0 may be set besides it, so 0x60 and
    // 0x61 pass and 0x62 does not; the fourth byte carries no address bits and must be exactly
    // 0x90.
    const bool tag_ok = (b & 0xF0) == header_tags[pos] && (pos != 0 || (b & 0x0E) == 0) && (pos != 3 || b == 0x90);
    if (!tag_ok) {
      problem(where + " is " + hex(b) + ", not an address byte with the tag " + hex(header_tags[pos]));
      pass_ok_ = false;
      // Start again at the next byte that can begin a frame, this one
      // included when it can.
      pass_times_.resize(pass_times_.size() - frame_.size());
      frame_.clear();
      const bool can_begin = pos != 0 && (b == 0x60 || b == 0x61);
      hunting_ = !can_begin;
      // This goes one level deep: frame_ is empty now, and 0x60 or 0x61 always passes as a first
      // byte.
      if (can_begin) radio_byte(b, t, s);
      return;
    }
    if (pos == 3) {
      // Puts the address together from the low bits: 0x61 0x7E 0x83 gives 0x1000 + 0x0E00 + 0x0030
      // = 0x1E30. The lowest four bits are always zero, as a frame carries 16 data bytes in 32
      // half-byte characters.
      const uint16_t address = static_cast<uint16_t>(((frame_[0] & 0x01) << 12) | ((frame_[1] & 0x0F) << 8) |
                                                     ((frame_[2] & 0x0F) << 4));
      // Address 0 with frames already in pass_ means the program started over. The four header
      // bytes and their times move to the new pass and the older ones go. The broken pass is not
      // counted, and being cut short is not a problem in itself.
      if (address == 0 && !pass_.empty()) {
        note("pass " + std::to_string(passes_ + 1) + " cut short after " +
             std::to_string(pass_.size() / frame_size) + " frames; a new pass begins");
        const std::vector<uint8_t> head = frame_;
        const std::vector<TimePoint> head_times(pass_times_.end() - 4, pass_times_.end());
        pass_.clear();
        pass_times_ = head_times;
        pass_ok_ = true;
        frame_ = head;
        next_address_ = 0;
      } else if (address != next_address_) {
        problem(where + ": address " + hex(address, 4) + " out of order, expected " + hex(next_address_, 4));
        pass_ok_ = false;
      }
      // Follows the address received even when it was wrong, so one lost frame gives one problem:
      // after 0x0060 in place of 0x0050, the next one expected is 0x0070.
      next_address_ = address;
    }
    return;
  }
  // Data starts at position 4, so even positions take the first half of a pair. A wrong tag does
  // not end the frame: its length still holds, and only the pass is marked.
  const uint8_t want = (pos % 2 == 0) ? 0x40 : 0x50;
  if ((b & 0xF0) != want) {
    problem(where + " is " + hex(b) + ", expected a data byte with the tag " + hex(want));
    pass_ok_ = false;
  }
  if (frame_.size() == frame_size) frame_done();
}

void Simulator::frame_done() {
  pass_.insert(pass_.end(), frame_.begin(), frame_.end());
  frame_.clear();
  const bool last = next_address_ == last_address;
  next_address_ = static_cast<uint16_t>(next_address_ + 16);
  // The last address ends a pass even if frames were lost before it, and 484 frames end it even if
  // that address never came.
  if (last || pass_.size() >= pass_size) pass_done();
}

void Simulator::pass_done() {
  ++passes_;
  ++session_passes_;
  const bool whole = pass_.size() == pass_size;
  if (!whole) {
    problem("pass " + std::to_string(passes_) + " ended at address " + hex(last_address, 4) + " after " +
            std::to_string(pass_.size() / frame_size) + " frames, not " + std::to_string(block_count));
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < pass_times_.size(); ++i) gaps.push_back(ms(pass_times_[i] - pass_times_[i - 1]));
  for (std::size_t i = 0; i < pass_times_.size(); ++i) {
    // Microseconds: pacing is judged from these, a byte period is 5492.5 us.
    char at[32];
    std::snprintf(at, sizeof at, "%.6f", seconds(pass_times_[i] - pass_times_.front()));
    times_ << passes_ << ',' << i << ',' << at << '\n';
  }
  if (!gaps.empty()) {
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    // The mean is the whole span over the number of gaps, 17423 for a full pass. The 99th
    // percentile is then the sorted gap at index 17423 * 99 / 100 = 17248.
    const double mean = seconds(pass_times_.back() - pass_times_.front()) * 1e3 / static_cast<double>(gaps.size());
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "pass %d: %zu frames in %.3f s, byte period mean %s, 99th percentile %s, "
                  "longest %s",
                  passes_, pass_.size() / frame_size, seconds(pass_times_.back() - pass_times_.front()),
                  format_ms(mean).c_str(), format_ms(p99).c_str(), format_ms(sorted.back()).c_str());
    note(buf);
  }
  // Only good passes are compared, so one with a broken byte is not reported a second time as
  // different. The first good one of the session is the pattern for the rest.
  if (whole && pass_ok_) {
    if (session_first_pass_.empty()) {
      session_first_pass_ = pass_;
    } else if (pass_ != session_first_pass_) {
      const auto d = std::mismatch(pass_.begin(), pass_.end(), session_first_pass_.begin());
      problem("pass " + std::to_string(passes_) + " differs from the first pass of the session at byte " +
              std::to_string(d.first - pass_.begin() + 1));
    }
    last_pass_ = pass_;
  }
  pass_.clear();
  pass_times_.clear();
  pass_ok_ = true;
  next_address_ = 0;
}

// What arrives for the box ends the radio traffic: a pass that has not come
// whole was cut short.
void Simulator::end_radio_traffic() {
  // Runs on every box byte and once at the end of run(), so with nothing half received it returns
  // without a word. A cut pass is only noted and leaves the exit status alone.
  hunting_ = false;
  if (pass_.empty() && frame_.empty()) return;
  note("pass " + std::to_string(passes_ + 1) + " cut short after " + std::to_string(pass_.size() / frame_size) +
       " frames and " + std::to_string(frame_.size()) + " bytes");
  pass_.clear();
  pass_times_.clear();
  frame_.clear();
  pass_ok_ = true;
  next_address_ = 0;
}

void Simulator::start_send() {
  // Reset even when there turns out to be nothing to send, or run() would come back here every
  // turn. One set-up brings one image at most.
  send_at_.reset();
  const bool echoed = o_.echo && !last_pass_.empty();
  const std::vector<uint8_t>& image = echoed ? last_pass_ : stored_image_;
  if (image.empty()) {
    note("nothing to send yet (no pass received to echo)");
    return;
  }
  outgoing_ = o_.prefix;
  // A copy, because image refers to last_pass_ or stored_image_, and both may be needed again as
  // they are.
  std::vector<uint8_t> sent = image;
  // Positions count from the first image byte, not from the prefix: with a prefix of two bytes,
  // --corrupt 0=FF changes the third byte on the line. For a position given twice the last value
  // wins.
  for (const auto& [at, byte] : o_.corrupt)
    if (at < sent.size()) sent[at] = byte;
  const std::size_t n = std::min(sent.size(), o_.cut.value_or(sent.size()));
  outgoing_.insert(outgoing_.end(), sent.begin(), sent.begin() + static_cast<long>(n));
  note("the radio sends " + std::to_string(outgoing_.size()) + " bytes: " +
       (echoed    ? std::string("the last whole pass it received")
        : o_.echo ? "the image of " + o_.send_file + " (no whole pass received yet)"
                  : "the image of " + o_.send_file) +
       (o_.corrupt.empty() ? "" : ", with " + std::to_string(o_.corrupt.size()) + " bytes changed"));
  sent_ = 0;
  sending_ = true;
  next_byte_ = clock().now();
}

void Simulator::send_some(TimePoint now) {
  // One byte per write keeps the pacing. After a stall of 100 ms the lost time is not made up in a
  // long burst: the schedule is pulled up to one character time before now, so three bytes go at
  // once and then one each 1.25 ms.
  while (sending_ && sent_ < outgoing_.size() && (o_.fast || now >= next_byte_)) {
    const ssize_t n = ::write(pty_.master(), &outgoing_[sent_], 1);
    blocked_ = n != 1;
    if (blocked_) return;  // the line is full until the program reads
    ++sent_;
    // One character time after the last, not after now: no drift.
    next_byte_ = std::max(next_byte_ + radio_char_time, now - radio_char_time);
  }
  // Outside the loop, so an empty outgoing_, as from --cut 0 without a prefix, also counts as
  // sent.
  if (sending_ && sent_ == outgoing_.size()) {
    sending_ = false;
    ++sends_;
    note("the radio has sent its image");
  }
}

bool Simulator::line_at_radio_settings() const {
  LineSettings s{};
  return pty_.slave_settings(s) && s.speed == radio_speed && s.data_bits == 8 && s.stop_bits == 2;
}

// With neither limit given this is never true, and the run goes on until a signal or a failed
// wait.
bool Simulator::finished() const {
  if (o_.passes > 0 && passes_ >= o_.passes) return true;
  // Sent bytes must be read before the simulator goes: closing the master
  // would take them off the line.
  if (o_.sends > 0 && sends_ >= o_.sends && !sending_ && pty_.unread_by_slave() == 0) return true;
  return false;
}

void Simulator::write_outputs() {
  if (!o_.image_out.empty()) {
    if (last_pass_.empty()) {
      note("no whole pass received; " + o_.image_out + " not written");
    } else {
      std::ofstream out(o_.image_out, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(last_pass_.data()), static_cast<std::streamsize>(last_pass_.size()));
      if (!out) problem(o_.image_out + ": cannot write the image");
    }
  }
  if (!o_.times_out.empty()) {
    std::ofstream out(o_.times_out, std::ios::trunc);
    out << "pass,byte,seconds\n" << times_.str();
    if (!out) problem(o_.times_out + ": cannot write the times");
  }
}

int Simulator::run() {
  if (!o_.send_file.empty()) {
    std::ifstream in(o_.send_file, std::ios::binary);
    stored_image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) stored_image_.clear();
    if (stored_image_.empty()) {
      std::cerr << "qm590-sim: " << o_.send_file << ": cannot read the image, or it is empty\n";
      return 2;
    }
    // A raw image begins with the address bytes of block 0x0000.
    const bool raw = stored_image_.size() >= 3 && stored_image_[0] == 0x60 && stored_image_[1] == 0x70 &&
                     stored_image_[2] == 0x80;
    std::string why;
    if (!raw && !image_of_data_file(std::vector<uint8_t>(stored_image_), stored_image_, why)) {
      std::cerr << "qm590-sim: " << o_.send_file << ": " << why << "\n";
      return 2;
    }
    if (stored_image_.size() != pass_size) {
      std::cerr << "qm590-sim: " << o_.send_file << ": " << stored_image_.size()
                << " bytes, not a whole image of 17424 (--cut sends a part of one)\n";
      return 2;
    }
  }
  if (!pty_.ok() || !pty_.hold_slave()) {
    std::cerr << "qm590-sim: cannot create a pseudo-terminal: " << std::strerror(errno) << "\n";
    return 2;
  }
  ::fcntl(pty_.master(), F_SETFL, ::fcntl(pty_.master(), F_GETFL) | O_NONBLOCK);
  // endl flushes, so a script that reads the device from a pipe gets it at once. The terminal is
  // set up and nonblocking before this, because the program may connect as soon as it has the
  // name.
  std::cout << pty_.slave_path() << std::endl;
  note("radio and box on " + pty_.slave_path() + " (qm590 --com1 " + pty_.slave_path() + ")");

  uint8_t buf[4096];
  while (!stop_requested && !finished()) {
    TimePoint now = clock().now();
    // The radio answers only a line at its own settings: after the wait,
    // once the program has switched the line over.
    const bool due = send_at_ && now >= *send_at_;
    if (due && line_at_radio_settings()) start_send();
    send_some(now);
    // Wake for the next byte to send, or every 50 ms to look at the end
    // conditions; a change of the settings wakes nothing, so it is looked
    // for often.
    Duration wait = std::chrono::milliseconds(50);
    // Before the time is due, sleep up to it. After that the line is looked at every millisecond
    // until the program has switched it over.
    if (send_at_) wait = std::min(wait, due ? Duration{std::chrono::milliseconds(1)} : *send_at_ - now);
    // Not needed with --fast: send_some() then stops only when all is sent or the line is full,
    // and POLLOUT reports new room.
    if (sending_ && !o_.fast) wait = std::min(wait, next_byte_ - now);
    pollfd p{pty_.master(), POLLIN, 0};
    if (sending_ && blocked_) p.events |= POLLOUT;
    // next_byte_ can lie in the past. A negative time makes ppoll fail with EINVAL, and the test
    // below would end the run.
    const auto ns = std::max<int64_t>(0, wait.count());
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    const int r = ::ppoll(&p, 1, &ts, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
      if (n > 0) take(buf, static_cast<std::size_t>(n), clock().now());
    }
  }
  // In this order a pass left half received is noted first, and a failed output file still counts
  // in the summary and the exit status.
  end_radio_traffic();
  write_outputs();
  std::cerr << "qm590-sim: " << passes_ << (passes_ == 1 ? " pass" : " passes") << " received, " << sends_
            << (sends_ == 1 ? " image" : " images") << " sent, " << problems_
            << (problems_ == 1 ? " problem" : " problems") << "\n";
  return problems_ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int r = parse_options(argc, argv, options); r != 0) return r == 3 ? 0 : r;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);
  // A closed pipe then shows as a failed write; by default SIGPIPE would end the process before
  // the output files are written.
  std::signal(SIGPIPE, SIG_IGN);
  Simulator sim(options);
  return sim.run();
}
