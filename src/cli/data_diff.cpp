/*
 * Compares two sets of programming data, or two radio images, and gives the result as lines of
 * place, field and both values. The helpers feed a Differences collector, which keeps a line only
 * where the two shown texts differ, so the lines come out in the order of the calls.
 * compare_images works in two passes: it decodes both images and compares the values, then looks
 * for bytes of the radio that those values do not account for. radio_differences takes data
 * through the same path by encoding it first, and falls back on the plain values when either side
 * cannot be programmed. The verify functions put the outcome of compare_images into words.
 */
#include "cli/data_diff.h"

#include <functional>

#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "model/entry_rules.h"
#include "model/field_labels.h"
#include "model/number_text.h"
#include "model/value_text.h"

namespace qm590 {
namespace {

// A text field as the editors show it: trimmed on the right; a text of
// blanks shows nothing.
std::string shown_text(const std::string& text) {
  // An empty text and one of blanks both become "(none)" and so count as equal. Leading blanks of
  // other texts are kept, because a shifted text is a different one.
  const std::string trimmed = trim_right_blanks(text);
  return trimmed.find_first_not_of(' ') == std::string::npos ? "(none)" : trimmed;
}

// Number text can carry padding blanks, which would otherwise widen the gap that parts the fields
// of a line.
std::string number(double value) { return trim_blanks(number_text(value)); }

// Two blanks part the fields of a line, so a label keeps single blanks only
// (the screen's "TX Inhibit  Time" lines up with the label above it).
std::string label(int dialog, int field) {
  std::string text = field_label(dialog, field).text;
  // Takes one blank from the first pair and searches again, so three in a row shrink to one in two
  // rounds.
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Collects lines while the add functions walk the fields. What decides is the text shown, not the
// stored value: two values that read alike would make a line with the same words on both sides, so
// none is kept.
class Differences {
 public:
  void add(const std::string& where, const std::string& what, const std::string& a, const std::string& b) {
    if (a != b) lines_.push_back({where, what, a, b});
  }
  // Kept apart from add because the line also carries the two numbers, marked by the true, beside
  // their texts. The comparison still goes by the text, so a difference too small to show makes no
  // line.
  void add_frequency(const std::string& where, const std::string& what, double a, double b) {
    const std::string shown_a = frequency_text(a), shown_b = frequency_text(b);
    if (shown_a != shown_b) lines_.push_back({where, what, shown_a, shown_b, true, a, b});
  }
  // An option value of both files, in the words of the screens.
  void add_value(const std::string& where, const std::string& what, int kind, int a, int b) {
    add(where, what, trimmed_value_text(kind, a), trimmed_value_text(kind, b));
  }
  // Moves the lines out, so it is the last call on a collector.
  std::vector<ValueDifference> take() { return std::move(lines_); }

 private:
  std::vector<ValueDifference> lines_;
};

// The table a tone index is read in: 0 none, else the kind that shows it.
int tone_table(int16_t type) {
  // The two DCS types share one table, so an index means the same code under both. A change from
  // one to the other is therefore a change of type alone when the index stays.
  if (type == tone_ctcss) return kind_ctcss_tone;
  if (type == tone_dcs_invert || type == tone_dcs_noninvert) return kind_dcs_code;
  return 0;
}

// A tone is its type and, with a tone, its index in the type's table. When
// both sides use the same table, the type and the index are two fields as
// in the editor (fields 2 and 14, 4 and 15); across tables the index means
// something else, so it goes with the type.
void add_tone(Differences& d, const std::string& where, int type_field, int index_field, int16_t type_a,
              int16_t index_a, int16_t type_b, int16_t index_b) {
  const int table_a = tone_table(type_a), table_b = tone_table(type_b);
  const std::string type_label = label(dialog_channel_data, type_field);
  // Going from no tone to a CTCSS tone makes one line, with the tone itself in place of its type
  // and index.
  if (table_a != table_b) {
    d.add(where, type_label, shown_tone(type_a, index_a), shown_tone(type_b, index_b));
    return;
  }
  d.add(where, type_label, trimmed_value_text(kind_tone_type, type_a), trimmed_value_text(kind_tone_type, type_b));
  // With no tone on either side the index has no meaning, so a leftover index that differs is not
  // reported.
  if (table_a == 0) return;
  // "DCS Code" is the same label for both; the line says which tone it is.
  std::string index_label = field_label(dialog_channel_data, index_field, type_a).text;
  // Compares the first two letters with those of the type's label. If that label begins "TX ", an
  // index label "DCS Code" becomes "TX DCS Code", while one that already begins with TX stays as
  // it is.
  if (!index_label.starts_with(type_label.substr(0, 2))) index_label = type_label.substr(0, 3) + index_label;
  d.add(where, index_label, trimmed_value_text(table_a, index_a), trimmed_value_text(table_b, index_b));
}

// A mark outside 1 to 3 is shown as its number, so two odd values still show up as different.
std::string priority_text(int16_t mark) {
  switch (mark) {
    case 1:
      return "OFF";  // as the channel list names them
    case 2:
      return "FIRST";
    case 3:
      return "SECOND";
  }
  return std::to_string(mark);
}

// Falls back on the number like priority_text, for a band that is none of the named ones.
std::string band_text(int16_t band) {
  switch (band) {
    case band_u:
      return "U";
    case band_v:
      return "V";
    case band_unset:
      return "not set";
  }
  return std::to_string(band);
}

// The number n is both the index into channels and the channel's number. Fields with a screen
// label go by their number in the channel dialog; the priority mark and the tag text have their
// names written out here.
void add_channel(Differences& d, int n, const ProgrammingData& pa, const ProgrammingData& pb) {
  const ChannelRecord& a = pa.channels[n];
  const ChannelRecord& b = pb.channels[n];
  const std::string where = channel_title(n);
  auto field = [&](int f) { return label(dialog_channel_data, f); };
  d.add_frequency(where, field(1), a.rx_frequency, b.rx_frequency);
  add_tone(d, where, 2, 14, a.rx_tone_type, a.rx_tone_index, b.rx_tone_type, b.rx_tone_index);
  d.add_frequency(where, field(3), a.tx_frequency, b.tx_frequency);
  add_tone(d, where, 4, 15, a.tx_tone_type, a.tx_tone_index, b.tx_tone_type, b.tx_tone_index);
  d.add_value(where, field(5), kind_on_off, a.tx_time_out_timer, b.tx_time_out_timer);
  d.add_value(where, field(6), kind_on_off, a.tx_inhibit_timer, b.tx_inhibit_timer);
  d.add_value(where, field(7), kind_lock_out, a.lock_out, b.lock_out);
  // The emergency channel is one number for the whole data, turned here into a no (1) or yes (2)
  // for this channel. Moving it from channel 3 to channel 5 gives two lines, one under each
  // channel.
  d.add_value(where, field(8), kind_no_yes, pa.emergency_channel == n ? 2 : 1, pb.emergency_channel == n ? 2 : 1);
  d.add_value(where, field(9), kind_on_off, a.tx_low_power, b.tx_low_power);
  d.add_value(where, field(10), kind_ani_emergency, a.ani_emergency, b.ani_emergency);
  d.add(where, field(11), shown_text(a.emergency_code), shown_text(b.emergency_code));
  d.add(where, "Priority Mark", priority_text(a.priority_mark), priority_text(b.priority_mark));
  d.add(where, "Tag Text", shown_text(a.tag_text), shown_text(b.tag_text));
}

// The place named in a line follows the dialog the field belongs to, so the times of the battery
// saver stand under BATTERY SAVE while its switch stands under COMMON DATA. The times are compared
// even when the switch is off on both sides.
void add_common(Differences& d, const ProgrammingData& pa, const ProgrammingData& pb) {
  const CommonData& a = pa.common;
  const CommonData& b = pb.common;
  const std::string common = "COMMON DATA";
  d.add(common, "Band", band_text(pa.band), band_text(pb.band));
  d.add_value(common, label(dialog_common_data, 1), kind_on_off, a.battery_save, b.battery_save);
  const std::string battery = "BATTERY SAVE";
  d.add_value(battery, label(dialog_battery_save, 1), kind_integer_time, a.battery_save_on_time,
              b.battery_save_on_time);
  d.add_value(battery, label(dialog_battery_save, 2), kind_integer_time, a.battery_save_off_time,
              b.battery_save_off_time);
  d.add_value(battery, label(dialog_battery_save, 3), kind_integer_time, a.battery_save_resume_time,
              b.battery_save_resume_time);
  d.add_value(common, label(dialog_common_data, 2), kind_on_off, a.time_out_timer, b.time_out_timer);
  const std::string timer = "TIME-OUT TIMER";
  // The minutes go in as the third argument of trimmed_value_text, with 0 for the second.
  // add_value passes a value as the second argument only, so the two calls are written out.
  d.add(timer, label(dialog_time_out_timer, 1), trimmed_value_text(kind_minutes, 0, a.tx_time_out_time),
        trimmed_value_text(kind_minutes, 0, b.tx_time_out_time));
  d.add_value(timer, label(dialog_time_out_timer, 2), kind_integer_time, a.tx_inhibit_time, b.tx_inhibit_time);
  d.add_value(common, label(dialog_common_data, 3), kind_on_off, a.ctcss_reverse_burst, b.ctcss_reverse_burst);
  const std::string dtmf = "DTMF";
  d.add_value(dtmf, label(dialog_ani_emergency, 1), kind_integer_time, a.first_delay, b.first_delay);
  d.add_value(dtmf, label(dialog_ani_emergency, 2), kind_integer_time, a.tone_on, b.tone_on);
  d.add_value(dtmf, label(dialog_ani_emergency, 3), kind_integer_time, a.tone_off, b.tone_off);
  d.add_value(dtmf, label(dialog_ani_emergency, 4), kind_ani_timing, a.ani_transmit_timing, b.ani_transmit_timing);
  d.add(dtmf, label(dialog_ani_emergency, 5), shown_text(a.ani_code), shown_text(b.ani_code));
  d.add_value(common, "DTMF Signalling", kind_on_off, a.dtmf_signalling, b.dtmf_signalling);
  // From here on the values are shown as bare numbers under names given here, not through
  // field_label or the option words.
  d.add(common, "DTMF Flag", std::to_string(a.dtmf_flag), std::to_string(b.dtmf_flag));
  d.add(common, "Extra Time 1", number(a.extra_time_1), number(b.extra_time_1));
  d.add(common, "Extra Switch 2", std::to_string(a.extra_switch_2), std::to_string(b.extra_switch_2));
  d.add(common, "Extra Time 2", number(a.extra_time_2), number(b.extra_time_2));
  d.add(common, "Extra Switch 3", std::to_string(a.extra_switch_3), std::to_string(b.extra_switch_3));
}

// What a read of the image gives, from a fresh start.
ProgrammingData read_back(const RadioImage& image) { return decode_image(image, band_unset).data; }

std::string hex_byte(uint8_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // The high four bits give the first digit and the low four the second: 58 is 3 * 16 + 10 and
  // becomes "0x3A".
  return std::string("0x") + digits[value >> 4] + digits[value & 0x0F];
}

std::string block_name(int k) {
  const uint16_t address = block_address(k);
  std::string name = "BLOCK 0x";
  // Shifts of 12, 8, 4 and 0 give four digits, leading zeros included: address 0x0120 ends the
  // name with 0120. The shift binds tighter than the &, so the mask applies to the shifted value.
  for (int shift = 12; shift >= 0; shift -= 4) name += "0123456789ABCDEF"[address >> shift & 0x0F];
  return name;
}

// The bytes of `radio` that differ from `file` and that `explained` (the
// image the radio's values program, when they can be programmed) does not
// give either: a data byte by its offset when only its nibbles differ, else
// the frame byte whose tag or address differs.
void add_unexplained_bytes(Differences& d, const RadioImage& file, const RadioImage& radio,
                           const RadioImage* explained) {
  // A byte of the radio that equals the re-encoded one already follows from a decoded value, and a
  // line for that value covers it. With a null `explained`, every byte that differs counts as
  // unexplained.
  auto unexplained = [&](std::size_t p) {
    return radio[p] != file[p] && !(explained && radio[p] == (*explained)[p]);
  };
  // The upper four bits of a frame byte are its tag. 0x53 and 0x57 share the tag 5 and differ in
  // the nibble alone; 0x53 and 0x63 do not share it.
  auto same_tag = [&](std::size_t p) { return ((radio[p] ^ file[p]) & 0xF0) == 0; };
  // A data byte travels as two frame bytes, high nibble first, in their lower four bits: 0x53 and
  // 0x5A together carry 0x3A.
  auto data_byte = [](const RadioImage& image, std::size_t p) {
    return static_cast<uint8_t>((image[p] & 0x0F) << 4 | (image[p + 1] & 0x0F));
  };
  for (int k = 1; k <= block_count; ++k) {
    // Blocks count from 1 but the image from 0, so block 1 starts at byte 0 and block 2 at
    // frame_size.
    const std::size_t at = static_cast<std::size_t>(k - 1) * frame_size;
    auto frame_byte = [&](std::size_t p) {
      if (unexplained(p))
        d.add(block_name(k), "frame byte " + std::to_string(p - at + 1), hex_byte(file[p]), hex_byte(radio[p]));
    };
    // The first four bytes of a frame stand before the data and are not nibble pairs, so they are
    // reported singly.
    for (std::size_t p = at; p < at + 4; ++p) frame_byte(p);
    for (std::size_t i = 0; i < block_size; ++i) {
      // Data byte i sits two frame bytes apart from its neighbour: offset 3 is found at at + 10
      // and at + 11, which a line would call frame bytes 11 and 12, since those are counted from
      // 1.
      const std::size_t p = at + 4 + 2 * i;
      // One unexplained half is enough to go on, as the data byte is shown whole.
      if (!unexplained(p) && !unexplained(p + 1)) continue;
      if (same_tag(p) && same_tag(p + 1)) {
        d.add(block_name(k), "+" + std::to_string(i), hex_byte(data_byte(file, p)), hex_byte(data_byte(radio, p)));
      } else {
        // A changed tag cannot be shown as a data byte, so the halves go out raw. frame_byte tests
        // each again, and a half that is explained makes no line.
        frame_byte(p);
        frame_byte(p + 1);
      }
    }
  }
}

}  // namespace

// Fields are parted by two blanks, which is why label() reduces double blanks inside a name to
// one.
std::string difference_line(const ValueDifference& d) {
  return d.where + "  " + d.what + "  " + d.a + " -> " + d.b;
}

std::vector<std::string> difference_lines(const std::vector<ValueDifference>& differences) {
  std::vector<std::string> lines;
  for (const ValueDifference& d : differences) lines.push_back(difference_line(d));
  return lines;
}

// The common data comes first, then the channels from 1 up to and including channel_total; entry 0
// of channels is not looked at.
std::vector<ValueDifference> value_differences(const ProgrammingData& a, const ProgrammingData& b) {
  Differences d;
  add_common(d, a, b);
  for (int n = 1; n <= channel_total; ++n) add_channel(d, n, a, b);
  return d.take();
}

// The check has to run before the encoding, since it also supplies the reference step that
// encode_image needs. When the data is refused, `image` keeps what it held and the result is
// false.
bool programmed_image(const ProgrammingData& data, RadioImage& image) {
  const DataCheck check = check_data(data);
  if (check.result != check_passed) return false;
  image = encode_image(data, check.step);
  return true;
}

ImageComparison compare_images(const RadioImage& file, const RadioImage& radio) {
  // Whether the radio holds the file is settled on the bytes alone; equal images need no decoding
  // and carry no lines.
  if (file == radio) return {true, {}};
  // The file's side is decoded from its image as well, so both sides have passed through the same
  // rounding and defaults, and what the image cannot carry does not appear as a difference.
  const ProgrammingData file_values = read_back(file);
  const ProgrammingData radio_values = read_back(radio);
  std::vector<ValueDifference> lines = value_differences(file_values, radio_values);
  RadioImage explained{};
  // Encodes the radio's own values again to learn which of its bytes they account for. Values that
  // fail the data check cannot be encoded; the null pointer then makes the next step list every
  // differing byte beside the value lines.
  const bool programmable = programmed_image(radio_values, explained);
  Differences bytes;
  add_unexplained_bytes(bytes, file, radio, programmable ? &explained : nullptr);
  // The byte lines follow the value lines, so the readable part of the report comes first.
  for (ValueDifference& line : bytes.take()) lines.push_back(std::move(line));
  return {false, std::move(lines)};
}

std::vector<ValueDifference> radio_differences(const ProgrammingData& a, const ProgrammingData& b) {
  RadioImage image_a{}, image_b{};
  // If either side fails the check there is no image to compare, and the values are compared as
  // they stand. Otherwise two values that encode to the same bytes count as the same.
  if (!programmed_image(a, image_a) || !programmed_image(b, image_b)) return value_differences(a, b);
  return compare_images(image_a, image_b).differences;
}

std::string verify_summary(const std::string& file, const ImageComparison& comparison) {
  if (comparison.holds) return "the radio holds " + file;
  // The count is of report lines, not of bytes: a tone that changes both type and code within DCS
  // counts as two. One line gives "(1 difference)".
  const std::size_t n = comparison.differences.size();
  return "the radio does not hold " + file + " (" + std::to_string(n) +
         (n == 1 ? " difference)" : " differences)");
}

// A short form of the same outcome for places with little room: "holds", or "differs (3)" for
// three lines.
std::string verify_verdict(const ImageComparison& comparison) {
  if (comparison.holds) return "holds";
  return "differs (" + std::to_string(comparison.differences.size()) + ")";
}

}  // namespace qm590
