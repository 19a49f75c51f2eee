#include "app/startup.h"

#include <charconv>

#include "app/main_screen.h"
#include "dialogs/wait_box.h"
#include "files/data_file.h"
#include "link/serial_port.h"
#include "model/defaults.h"
#include "model/number_text.h"
#include "platform/dos_files.h"
#include "platform/enlarge_notice.h"
#include "platform/terminal.h"
#include "toolkit/general.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

// A display.cfg is ten bytes; anything far longer is not one.
constexpr std::size_t config_read_limit = 64 * 1024;

constexpr ColourSet monochrome_set{15, 0, {0, 7, 15, 8, 7, 0, 15}};
constexpr ColourSet colour_monitor_set{15, 1, {0, 7, 4, 8, 15, 0, 12}};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// The next number of the text from `pos`; false when the next field is not one.
bool next_number(std::string_view text, std::size_t& pos, int16_t& value) {
  while (pos < text.size() && is_separator(text[pos])) ++pos;
  std::size_t start = pos;
  while (pos < text.size() && !is_separator(text[pos])) ++pos;
  std::string_view field = text.substr(start, pos - start);
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  int parsed = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), parsed);
  if (error != std::errc() || end != field.data() + field.size()) return false;
  if (parsed < INT16_MIN || parsed > INT16_MAX) return false;
  value = static_cast<int16_t>(parsed);
  return true;
}

}  // namespace

bool parse_config(std::string_view text, int16_t& monitor, int16_t& com_port) {
  // A DOS editor may end the file with Ctrl-Z.
  text = text.substr(0, text.find('\x1a'));
  std::size_t pos = 0;
  int16_t first = 0, second = 0;
  if (!next_number(text, pos, first) || !next_number(text, pos, second)) return false;
  monitor = first;
  com_port = second;
  return true;
}

std::string config_text(const AppConfig& config) {
  return number_field(config.monitor) + "\r\n" + number_field(config.com_port) + "\r\n";
}

void read_config() {
  app_config.monitor = monitor_monochrome;
  app_config.com_port = 1;
  auto found = platform::dos_find("DISPLAY.CFG");
  if (found.empty() || found.front() != "DISPLAY.CFG") return;
  std::string text;
  if (platform::dos_read_file(config_file_name, text, config_read_limit) != platform::DiskError::none) return;
  parse_config(text, app_config.monitor, app_config.com_port);
}

int16_t choose_port(int16_t mask) {
  if (mask == 1 || mask == 3) return 1;
  if (mask == 2) return 2;
  return 0;
}

std::array<std::string, 2> port_choices(const std::string& com1_option, const std::string& com2_option,
                                        const link::KeptPorts& kept) {
  const std::array<std::string, 2> options{com1_option, com2_option};
  std::array<std::string, 2> choices;
  for (std::size_t i = 0; i < choices.size(); ++i) choices[i] = options[i].empty() ? kept.device[i] : options[i];
  return choices;
}

void configure_ports(const std::string& com1_option, const std::string& com2_option) {
  std::string warning;
  const auto choices = port_choices(com1_option, com2_option,
                                    link::read_ports_conf(link::ports_conf_path(), warning));
  link::serial_configure_ports(choices[0], choices[1]);
}

const ColourSet& colour_set(bool colour) { return colour ? colour_monitor_set : monochrome_set; }

void run_program() {
  // The channel table and the toolkit's tables are static; the steps below
  // give them their start values.
  file_error = false;
  link::serial_calibrate();
  port_mask = com1_base = com2_base = 0;  // detection writes only what it finds
  link::serial_detect_ports(port_mask, com1_base, com2_base);
  set_defaults();
  note_data_kept();  // the start-up data holds nothing to lose
  menu_init();
  ui_init();
  ui_mouse_show();
  platform::remove_stale_temporaries();  // what a killed run left of a save
  read_config();
  app_config.com_port = choose_port(port_mask);
  build_first_main_screen();
  // Ctrl-X at the request to enlarge the terminal asks before this is lost.
  platform::set_unsaved_work_check([] { return data_unsaved() || ui_fields_open(); });
  main_loop();
}

}  // namespace qm590
