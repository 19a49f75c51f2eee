/*
 * Turns the values the commands have worked out into JSON text. The helpers build nlohmann values
 * for a channel, a radio's data and a list of differences, and the public functions put these
 * under their keys and pass the document to dumped. The journal is the exception: its opening,
 * entries and end are separate strings that form one document only when written in that order.
 * Nothing is printed here; the caller writes the returned text.
 */
#include "cli/json_output.h"

#include <nlohmann/json.hpp>

#include "cli/command_support.h"

namespace qm590 {
namespace {

using Json = nlohmann::ordered_json;  // keys in the order the manual lists them

// One line. A byte that is no UTF-8 (a tag typed in another code page)
// becomes U+FFFD rather than an error: the document stays whole.
std::string dumped(const Json& document) {
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A text, or null for nothing.
Json text_or_null(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// A frequency appears twice: as a number in Hz for computing, and as the text shown to the user.
// Only an empty emergency code becomes null; the other texts stay strings even when empty.
Json channel_json(const ChannelShown& c) {
  return {{"channel", c.channel},
          {"name", c.name},
          {"rx_frequency_hz", frequency_hz(c.rx_mhz)},
          {"rx_frequency", c.rx_frequency},
          {"rx_tone", c.rx_tone},
          {"tx_frequency_hz", frequency_hz(c.tx_mhz)},
          {"tx_frequency", c.tx_frequency},
          {"tx_tone", c.tx_tone},
          {"low_power", c.low_power},
          {"lock_out", c.lock_out},
          {"time_out_timer", c.time_out_timer},
          {"inhibit_timer", c.inhibit_timer},
          {"emergency_channel", c.emergency_channel},
          {"ani_emergency", c.ani_emergency},
          {"emergency_code", text_or_null(c.emergency_code)},
          {"priority", c.priority},
          {"tag", c.tag}};
}

// Starting from an explicit array and object keeps the types fixed: with nothing to add, the
// result holds [] and {}, where a default-made Json would be null. The common keys come from
// shown_common in its order; should a key come twice, the later value replaces the earlier one in
// the same place.
Json data_json(const ProgrammingData& data) {
  Json channels = Json::array();
  for (const ChannelShown& c : shown_channels(data)) channels.push_back(channel_json(c));
  Json common = Json::object();
  for (const CommonShown& line : shown_common(data)) common[line.key] = line.value;
  return {{"channels", std::move(channels)}, {"common", std::move(common)}};
}

Json differences_json(const std::vector<ValueDifference>& differences) {
  Json list = Json::array();
  for (const ValueDifference& d : differences) {
    Json item = {{"where", d.where}, {"what", d.what}, {"a", d.a}, {"b", d.b}};
    // The Hz values exist only for differences in a frequency, so a reader has to test for a_hz
    // and b_hz before using them. The texts a and b are there for every difference.
    if (d.frequency) {
      item["a_hz"] = frequency_hz(d.a_mhz);
      item["b_hz"] = frequency_hz(d.b_mhz);
    }
    list.push_back(std::move(item));
  }
  return list;
}

// These words are part of the output that scripts read, so they are kept apart from the
// enumerators' names. A result without a case of its own is given as "refused", which still agrees
// with "passed" being false in check_json.
const char* check_result_name(int16_t result) {
  switch (result) {
    case check_passed:
      return "passed";
    case check_no_channel:
      return "no_channel";
    case check_no_common_step:
      return "no_common_step";
    case check_out_of_range:
      return "out_of_range";
  }
  return "refused";
}

// There is no default case, so a compiler that checks enum switches can point out a state added
// without a name. The last return covers a value outside the enumerators.
const char* port_state_name(link::PortState state) {
  switch (state) {
    case link::PortState::free:
      return "free";
    case link::PortState::console:
      return "console";
    case link::PortState::not_a_line:
      return "not_a_line";
    case link::PortState::open_elsewhere:
      return "open_elsewhere";
    case link::PortState::locked:
      return "locked";
    case link::PortState::join_group:
      return "join_group";
    case link::PortState::log_in_again:
      return "log_in_again";
    case link::PortState::owner_only:
      return "owner_only";
    case link::PortState::missing:
      return "missing";
    case link::PortState::not_terminal:
      return "not_terminal";
    case link::PortState::no_uart:
      return "no_uart";
  }
  return "unknown";
}

}  // namespace

std::string show_json(const std::string& file, const ProgrammingData& data) {
  Json document = {{"file", input_name(file)}};
  // update adds the channels and common keys beside "file" at the top level, after it, as
  // ordered_json keeps the order of insertion. verify_json puts the same data under a "radio" key
  // of its own instead.
  document.update(data_json(data));
  return dumped(document);
}

std::string check_json(const std::string& file, const DataCheck& check) {
  Json document = {{"file", input_name(file)},
                   {"passed", check.result == check_passed},
                   {"result", check_result_name(check.result)}};
  // The two outcomes have different keys: the reference step, as a number and as text, after a
  // pass; the channel and the reason after a refusal.
  if (check.result == check_passed) {
    document["reference_step_khz"] = check.step;
    document["reference_step"] = step_text(check.step);
  } else {
    // The channel the editor would open on; none when no channel is programmed.
    const bool named = check.result != check_no_channel && check.channel != 0;
    document["channel"] = named ? Json(check.channel) : Json(nullptr);
    document["reason"] = data_check_refusal(check);
  }
  return dumped(document);
}

std::string diff_json(const std::string& a, const std::string& b,
                      const std::vector<ValueDifference>& differences) {
  return dumped({{"a", input_name(a)},
                 {"b", input_name(b)},
                 {"same", differences.empty()},
                 {"differences", differences_json(differences)}});
}

// "holds" and "verdict" come from the comparison itself and are not derived from the list of
// differences being empty.
std::string verify_json(const std::string& file, const std::string& device, const ImageComparison& comparison,
                        const ProgrammingData& radio) {
  return dumped({{"file", input_name(file)},
                 {"device", device},
                 {"holds", comparison.holds},
                 {"verdict", verify_verdict(comparison)},
                 {"summary", verify_summary(file, comparison)},
                 {"differences", differences_json(comparison.differences)},
                 {"radio", data_json(radio)}});
}

std::string journal_json_opening() { return "{\"entries\":["; }

// Gives one object without a line end, since it is a piece of a longer line. For two entries the
// caller's text becomes the opening, {...}, then ,{...}, then the end.
std::string journal_entry_json(const JournalListing& entry, bool first) {
  // A field that the line lacks and one written as "-" both become null, so a short journal line
  // gives the same keys as a full one.
  auto field = [&](std::size_t i) {
    return i < entry.fields.size() && entry.fields[i] != "-" ? Json(entry.fields[i]) : Json(nullptr);
  };
  // Fields 0 to 5 have keys of their own; what follows is passed on in order. With eight fields, 6
  // and 7 land here. A "-" among them stays a "-", as they do not go through field().
  Json further = Json::array();
  for (std::size_t i = 6; i < entry.fields.size(); ++i) further.push_back(entry.fields[i]);
  // "result" is the name of the outcome as listing_outcome classes it, while "outcome" is the
  // journal's own text from field 2.
  const Json item = {{"number", entry.number},
                     {"time", field(0)},
                     {"what", field(1)},
                     {"result", journal_outcome_name(listing_outcome(entry))},
                     {"outcome", field(2)},
                     {"device", field(3)},
                     {"data_file", field(4)},
                     {"amount", field(5)},
                     {"ani_code", text_or_null(listing_ani_code(entry))},
                     {"further", std::move(further)},
                     {"image", text_or_null(entry.image)}};
  std::string text = item.dump(-1, ' ', false, Json::error_handler_t::replace);
  return first ? text : "," + text;
}

// The count comes last because it is known only once the whole journal has been read. The line end
// of the document is here too.
std::string journal_json_end(std::size_t skipped) { return "],\"skipped\":" + std::to_string(skipped) + "}\n"; }

std::string ports_json(const std::vector<PortRow>& rows, const std::vector<ComPortLine>& com) {
  Json devices = Json::array();
  for (const PortRow& r : rows) {
    devices.push_back({{"device", r.device},
                       {"by_id", text_or_null(r.by_id)},
                       {"what", text_or_null(r.kind)},
                       {"ports", r.ports},
                       {"state", port_state_name(r.state)},
                       {"state_text", r.state_text},
                       {"usable", r.usable}});
  }
  Json ports = Json::object();
  for (const ComPortLine& line : com) {
    // The key is chosen by comparison with COM1 alone, so a line for any other port would land
    // under "com2". ports_listing makes just one line for COM1 and one for COM2.
    ports[line.port == "COM1" ? "com1" : "com2"] = {
        {"device", text_or_null(line.device)}, {"source", line.source}, {"text", line.text}};
  }
  return dumped({{"devices", std::move(devices)}, {"com", std::move(ports)}});
}

}  // namespace qm590
