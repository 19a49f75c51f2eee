/*
 * Puts the channel rules of the model on the screen. A refused field becomes an alert at the place
 * the refusal itself gives, and clearing runs in a fixed order: question, wait box, erasing,
 * closing the box.
 */
#include "dialogs/channel_rules.h"

#include "dialogs/wait_box.h"
#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/number_text.h"
#include "model/programming_data.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

bool confirmed(int16_t mode) {
  std::string question;
  if (mode == clear_all_asking) {
    question = "Do you really want to erase data of all channel ?|";
  } else if (mode == clear_current_asking) {
    question = "Do you really want to erase data of CHANNEL" + number_text(current_channel) + " ?|";
  } else {
    return true;
  }
  // Only button 1, OK, counts as consent; any other answer leaves the channels as they are.
  return ui_alert(print_centred, question, 8, 15, 11, 65, "OK", "Cancel", "") == 1;
}

}  // namespace

int check_channel_field(int field, int16_t rx_tone_type, int16_t tx_tone_type, int16_t tx_time_out_timer,
                        int16_t tx_inhibit_timer, int16_t lock_out, int16_t ani_emergency,
                        const std::string& text) {
  const FieldRefusal a = channel_field_refusal(field, rx_tone_type, tx_tone_type, tx_time_out_timer,
                                               tx_inhibit_timer, lock_out, ani_emergency, text);
  if (!a.refused()) return 0;
  ui_alert(print_centred, a.text, a.row1, a.col1, a.row2, a.col2, "OK", "", "");
  return 1;
}

int16_t clear_channels(int16_t mode) {
  if (!confirmed(mode)) return 0;
  if (mode == clear_all_asking) show_wait_box("....Erasing data....", "Please Wait", "");
  erase_channels(mode);
  // Closed under the same test that opened it: in the other modes wait_box_window does not belong
  // to this call.
  if (mode == clear_all_asking) ui_close_window(wait_box_window);
  return 1;
}

}  // namespace qm590
