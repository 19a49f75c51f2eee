/*
 * Checks that channels written by format_channel_csv() come back through import_channel_csv(), and
 * that lists written by hand give the expected channels, warnings or refusals. Most tests are
 * tables whose rows run through exported_rows() on the way out and import_over() on the way in.
 * import_over() leaves its result in the global programming_data, where the assertions read it, so
 * each import replaces the result of the one before. A refused list is expected to give the base
 * back untouched. The last test repeats the round trip over stored data files and generated data
 * sets.
 */
#include "files/channel_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "files/csv_text.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "model/defaults.h"
#include "support/fixture_files.h"
#include "support/programming_data_print.h"
#include "support/random_data_sets.h"

namespace qm590 {
namespace {

using Row = std::map<std::string, std::string>;  // column name -> field

// An export with the same step on every channel.
ChannelCsvExport form(double step, bool all_columns = true) {
  ChannelCsvExport f;
  // The steps are indexed by channel number, so a test can change one entry afterwards, as
  // TheDefaultExportHasTheLayoutsColumnsOnly does for channel 2.
  f.step_khz.fill(step);
  f.all_columns = all_columns;
  return f;
}

// The records of an export with every column, by column name, after
// checking the header.
std::vector<Row> exported_rows(const ProgrammingData& data, double step = 5.0) {
  // Goes through the CSV reader instead of splitting at commas, so quoted fields are undone before
  // the comparison. The rows stand in the order of the records, and empty channels have none:
  // rows[1] is the second programmed channel, not channel 2.
  const CsvText csv = parse_csv(format_channel_csv(data, form(step)));
  EXPECT_EQ(csv.problem, "");
  std::vector<Row> rows;
  // A failed EXPECT does not end the function, so an empty result has to leave here before
  // records[0] is read.
  if (csv.records.empty()) return rows;
  const std::vector<std::string>& header = csv.records[0].fields;
  EXPECT_EQ(header, std::vector<std::string>(channel_csv_columns.begin(), channel_csv_columns.end()));
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    Row row;
    EXPECT_EQ(csv.records[r].fields.size(), header.size());
    // Bounded by the shorter of the two for the same reason: a record of the wrong length has been
    // reported above, but the loop still runs.
    for (std::size_t i = 0; i < header.size() && i < csv.records[r].fields.size(); ++i)
      row[header[i]] = csv.records[r].fields[i];
    rows.push_back(row);
  }
  return rows;
}

// Joins the line number and the reason into one string, so that a whole list of problems can be
// compared, and printed on failure, as plain text.
std::vector<std::string> as_lines(const std::vector<CsvProblem>& problems) {
  std::vector<std::string> lines;
  for (const CsvProblem& p : problems) lines.push_back("line " + std::to_string(p.line) + ": " + p.reason);
  return lines;
}

// The records of a list written by hand given as many fields as its header
// (lines without quoted commas only), as CHIRP's lists have them.
std::string padded(const std::string& csv) {
  // Needed because the import refuses a record whose field count differs from the header's, while
  // short rows keep the tables readable. Under "Location,Frequency,Duplex", which has two commas,
  // the row "4,151.0" has one and becomes "4,151.0,". A row with too many fields is left as it is.
  std::string out;
  std::size_t header = std::string::npos;
  for (std::size_t at = 0; at < csv.size();) {
    std::size_t end = csv.find('\n', at);
    // The last line may lack a line feed; `end` is then the end of the text and the loop stops
    // after it.
    end = end == std::string::npos ? csv.size() : end + 1;
    std::string line = csv.substr(at, end - at);
    at = end;
    std::string ending;
    // The line end is taken off first so that the commas go before it, and is put back unchanged.
    // Inserting at the front keeps the order: LF is taken first, then CR goes before it, giving CR
    // LF again.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      ending.insert(0, 1, line.back());
      line.pop_back();
    }
    const auto commas = static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
    // Blank lines and comment lines are neither the header nor records. Without this test a
    // comment above the header would set the number of commas for the whole list.
    if (!line.empty() && line[0] != '#') {
      if (header == std::string::npos) header = commas;
      else if (commas < header) line += std::string(header - commas, ',');
    }
    out += line + ending;
  }
  return out;
}

// Imports over `base`; the problems as "line N: reason", the warnings too
// when asked for.
std::vector<std::string> import_over(const ProgrammingData& base, const std::string& csv, bool renumber = false,
                                     std::vector<std::string>* warnings = nullptr) {
  const ChannelCsvImport read = import_channel_csv(padded(csv), base, renumber);
  // For a refused list read.data equals the base, which the callers check by comparing
  // programming_data with it. Since this overwrites the global, a caller that wants to use the
  // global as its base has to copy it first.
  programming_data = read.data;  // what the cases look at
  if (warnings != nullptr) *warnings = as_lines(read.warnings);
  return as_lines(read.problems);
}

ChannelRecord channel(double rx, double tx) {
  ChannelRecord r;
  r.rx_frequency = rx;
  r.tx_frequency = tx;
  return r;
}

// The receive side comes first here, while the list names the transmit side first. An index is a
// position in the radio's own table, counted from 1: CTCSS 1 is 67.0, 9 is 88.5, 13 is 100.0 and
// 18 is 118.8; DCS 1 is 023, 17 is 114 and 104 is 754. A side without a tone is written as
// tone_none with index 1, and the records are compared with that index too.
ChannelRecord toned(double rx, double tx, int16_t rx_type, int16_t rx_index, int16_t tx_type, int16_t tx_index) {
  ChannelRecord r = channel(rx, tx);
  r.rx_tone_type = rx_type;
  r.rx_tone_index = rx_index;
  r.tx_tone_type = tx_type;
  r.tx_tone_index = tx_index;
  return r;
}

// A simplex channel on 150 MHz with its tag.
ChannelRecord tagged(const std::string& tag) {
  // The tag has to be given with its trailing blanks, "+A1 " and not "+A1": the import fills the
  // tag up to four characters, and records are compared whole.
  ChannelRecord r = channel(150.0, 150.0);
  r.tag_text = tag;
  return r;
}

// A base in which every channel option may be set: the common time-out timer
// on and ANI sent with a code.
ProgrammingData open_base() {
  ProgrammingData base;
  base.band = band_v;
  base.common.time_out_timer = on;
  // With the timing off the import would turn a channel's ANI off and warn, as the no_ani base
  // further down shows.
  base.common.ani_transmit_timing = ani_timing_ptt_on;
  base.common.ani_code = "123";
  return base;
}

// Every tone pair the radio has, the three duplex forms, receive only, the
// radio's own options: out as the layout writes them and back unchanged.
TEST(ChannelCsv, ChannelShapesGoOutAsTheLayoutHasThemAndComeBack) {
  // Which tone form a row expects follows from its two sides. The same CTCSS tone both ways is
  // TSQL with its tone in cToneFreq; a CTCSS tone on transmit alone is Tone with rToneFreq; the
  // same DCS code and polarity both ways is DTCS. Other pairs are Cross, with transmit before the
  // arrow of CrossMode and receive after it. DtcsPolarity has the transmit letter first, R for
  // inverted: receive inverted and transmit not gives "NR".
  struct Case {
    const char* what;
    ChannelRecord record;
    // Columns not named here are not compared in the export. The import that follows covers them,
    // since the record must come back equal as a whole.
    Row expected;  // the columns that matter for the case
  };
  ChannelRecord options = channel(146.52, 146.52);
  options.tx_time_out_timer = on;
  options.tx_inhibit_timer = on;
  options.lock_out = busy_lock_out;
  options.tx_low_power = on;
  options.ani_emergency = ani_emergency_ani;
  // Mark 2 goes out as FIRST and mark 3 as SECOND, which the second options record below uses.
  options.priority_mark = 2;
  options.tag_text = "RP1 ";
  // A lock out on tone is possible only with a receive tone, so this record carries CTCSS 13.
  // Without it the import would turn the option off.
  ChannelRecord tone_lock = toned(150.0, 150.0, tone_ctcss, 13, tone_none, 1);
  tone_lock.lock_out = tone_busy_lock_out;
  tone_lock.priority_mark = 3;
  // Duplex and Offset come from transmit minus receive. 145.0 - 145.6 gives "-" and 0.600000;
  // 155.0125 - 150.0125 gives "+" and 5.000000. From a distance of 10 MHz on it is "split", and
  // Offset then holds the transmit frequency itself: 140 and 150 give 150.000000, while 9.999999
  // apart is still an offset. A transmit frequency of zero is "off". Columns that the tone form
  // does not use still hold 88.5 or 023.
  const Case cases[] = {
      {"simplex, no tones",
       channel(146.52, 146.52),
       {{"Frequency", "146.520000"},
        {"Duplex", ""},
        {"Offset", "0.000000"},
        {"Tone", ""},
        {"rToneFreq", "88.5"},
        {"cToneFreq", "88.5"},
        {"DtcsCode", "023"},
        {"DtcsPolarity", "NN"},
        {"RxDtcsCode", "023"},
        {"CrossMode", "Tone->Tone"},
        {"Mode", "FM"},
        {"Power", "5.0W"},
        {"TimeOutTimer", "OFF"},
        {"TxInhibit", "OFF"},
        {"LockOut", "OFF"},
        {"AniEmergency", "OFF"},
        {"EmergencyChannel", "NO"},
        {"EmergencyCode", ""},
        {"Priority", "OFF"},
        {"Name", ""}}},
      {"repeater input above",
       toned(145.6, 145.0, tone_none, 1, tone_ctcss, 9),
       {{"Duplex", "-"}, {"Offset", "0.600000"}, {"Tone", "Tone"}, {"rToneFreq", "88.5"}, {"cToneFreq", "88.5"}}},
      {"offset upwards",
       toned(150.0125, 155.0125, tone_ctcss, 13, tone_ctcss, 13),
       {{"Frequency", "150.012500"},
        {"Duplex", "+"},
        {"Offset", "5.000000"},
        {"Tone", "TSQL"},
        {"cToneFreq", "100.0"},
        {"rToneFreq", "88.5"}}},
      {"ten MHz apart is a split",
       toned(140.0, 150.0, tone_ctcss, 1, tone_ctcss, 50),
       {{"Duplex", "split"},
        {"Offset", "150.000000"},
        {"Tone", "Cross"},
        {"CrossMode", "Tone->Tone"},
        {"rToneFreq", "254.1"},
        {"cToneFreq", "67.0"}}},
      {"just under ten MHz is an offset", channel(140.0, 149.999999), {{"Duplex", "+"}, {"Offset", "9.999999"}}},
      {"receive only",
       toned(163.5725, 0.0, tone_ctcss, 13, tone_none, 1),
       {{"Duplex", "off"},
        {"Offset", "0.000000"},
        {"Tone", "Cross"},
        {"CrossMode", "->Tone"},
        {"cToneFreq", "100.0"}}},
      {"DCS one code both ways",
       toned(146.52, 146.52, tone_dcs_invert, 17, tone_dcs_invert, 17),
       {{"Tone", "DTCS"}, {"DtcsCode", "114"}, {"DtcsPolarity", "RR"}, {"RxDtcsCode", "023"}}},
      {"DCS polarity differs",
       toned(146.52, 146.52, tone_dcs_invert, 17, tone_dcs_noninvert, 17),
       {{"Tone", "Cross"},
        {"CrossMode", "DTCS->DTCS"},
        {"DtcsCode", "114"},
        {"RxDtcsCode", "114"},
        {"DtcsPolarity", "NR"}}},
      {"DCS codes differ",
       toned(146.52, 146.52, tone_dcs_noninvert, 1, tone_dcs_noninvert, 104),
       {{"CrossMode", "DTCS->DTCS"}, {"DtcsCode", "754"}, {"RxDtcsCode", "023"}, {"DtcsPolarity", "NN"}}},
      {"DCS transmit only",
       toned(146.52, 146.52, tone_none, 1, tone_dcs_invert, 12),
       {{"Tone", "Cross"}, {"CrossMode", "DTCS->"}, {"DtcsCode", "065"}, {"DtcsPolarity", "RN"}}},
      {"DCS receive only",
       toned(146.52, 146.52, tone_dcs_noninvert, 77, tone_none, 1),
       {{"Tone", "Cross"}, {"CrossMode", "->DTCS"}, {"RxDtcsCode", "464"}, {"DtcsCode", "023"}}},
      {"the radio's options",
       options,
       {{"Power", "1.0W"},
        {"TimeOutTimer", "ON"},
        {"TxInhibit", "ON"},
        {"LockOut", "BUSY LOCK OUT"},
        {"AniEmergency", "ANI"},
        {"Priority", "FIRST"},
        {"Name", "RP1"}}},
      {"tone busy lock out, second priority",
       tone_lock,
       {{"LockOut", "TONE BUSY LOCK OUT"}, {"Priority", "SECOND"}}},
  };
  for (const Case& c : cases) {
    ProgrammingData data = open_base();
    data.channels[4] = c.record;
    const std::vector<Row> rows = exported_rows(data, 5.0);
    // The later checks read rows[0], so the test has to stop here if the number of records is
    // wrong.
    ASSERT_EQ(rows.size(), 1u) << c.what;
    EXPECT_EQ(rows[0].at("Location"), "4") << c.what;
    EXPECT_EQ(rows[0].at("TStep"), "5.00") << c.what;
    for (const auto& [column, field] : c.expected)
      EXPECT_EQ(rows[0].at(column), field) << c.what << ": " << column;

    // Back over the defaults with the same common data, the channel is the same.
    ProgrammingData base = open_base();
    // The exported data are on band V. With the band unset in the base, the band_v found after the
    // import can only have come from the frequencies in the list.
    base.band = band_unset;
    EXPECT_EQ(import_over(base, format_channel_csv(data, form(5.0))), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(programming_data.channels[4], c.record) << c.what;
    EXPECT_EQ(programming_data.band, band_v) << c.what;
  }
}

TEST(ChannelCsv, TheEmergencyChannelAndChannelA) {
  ProgrammingData data = open_base();
  ChannelRecord emergency = channel(150.0, 150.0);
  emergency.ani_emergency = ani_emergency_emergency;
  emergency.emergency_code = fixed_text("12A*#", emergency_code_length);
  data.channels[2] = emergency;
  data.emergency_channel = 2;
  // Channel A starts as the copy of emergency channel 2: the same record, but with the ANI option
  // off and a blank code. The import compares channel A with this form when it decides whether the
  // copy should follow.
  data.channels[13] = data.channels[2];
  data.channels[13].ani_emergency = ani_emergency_off;
  data.channels[13].emergency_code = fixed_text("", emergency_code_length);
  data.channels[5] = channel(151.0, 151.0);

  const std::vector<Row> rows = exported_rows(data);
  // Records come in channel order, here 2, 5 and 13, so channel A is rows[2].
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("EmergencyChannel"), "YES");
  EXPECT_EQ(rows[0].at("AniEmergency"), "EMERGENCY");
  EXPECT_EQ(rows[0].at("EmergencyCode"), "12A*#");
  EXPECT_EQ(rows[2].at("Location"), "13");
  EXPECT_EQ(rows[2].at("EmergencyChannel"), "NO");

  // The designation moves to channel 5 on import, the way the editor moves
  // it: channel 2 loses EMERGENCY and its code. A record for channel A that
  // is not the copy of channel 5 is kept as it says, with a warning.
  std::string csv =
      "Location,Frequency,AniEmergency,EmergencyChannel,EmergencyCode\r\n"
      "2,150.0,EMERGENCY,NO,12A*#\r\n"
      "5,151.0,emergency,yes,9d\r\n"
      "13,160.0,OFF,NO,\r\n";
  // Channel 5 takes the designation with YES, in small letters, and so does its code. Channel 2
  // still says EMERGENCY although it is no longer the emergency channel, which costs it the option
  // and gives the first warning. Channel A says 160.0 where channel 5 has 151.0, hence the second.
  std::vector<std::string> warnings;
  ASSERT_EQ(import_over(data, csv, false, &warnings), std::vector<std::string>{});
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "line 2: Location 2: AniEmergency EMERGENCY is turned off: EMERGENCY is for the emergency "
                "channel only (EmergencyChannel YES)",
                "line 4: Location 13: channel A is kept as the list gives it, not as the copy of emergency "
                "channel 5; the channel editor makes it the copy when channel 5 is next saved"}));
  // The list's own value wins over the copy when channel A has a record that says something else.
  EXPECT_EQ(programming_data.channels[13].rx_frequency, 160.0);
  // Without a record for channel A it becomes the copy of the new emergency channel.
  csv.replace(csv.find("13,160.0,OFF,NO,\r\n"), 17, "");
  ASSERT_EQ(import_over(data, csv), std::vector<std::string>{});
  EXPECT_EQ(programming_data.emergency_channel, 5);
  // With channel 5 as the emergency channel, channel A is taken up by its copy and the count is 12
  // instead of 13.
  EXPECT_EQ(channel_count_for(programming_data.emergency_channel), 12);
  EXPECT_EQ(programming_data.channels[2].ani_emergency, ani_emergency_off);
  // A code that has been cleared is 33 blanks and not an empty string; a comparison with "" would
  // fail.
  EXPECT_EQ(programming_data.channels[2].emergency_code, std::string(33, ' '));
  EXPECT_EQ(programming_data.channels[5].emergency_code, fixed_text("9D", emergency_code_length));
  // The expected copy is made from the imported channel 5, not from the list, so it holds whatever
  // else the import put into that channel.
  ChannelRecord copy = programming_data.channels[5];
  copy.ani_emergency = ani_emergency_off;
  copy.emergency_code = std::string(33, ' ');
  EXPECT_EQ(programming_data.channels[13], copy);
}

// A list as a repeater directory offers it: only the layout's columns (here
// in another order and case), columns of its own, quotes, CR LF or LF.
TEST(ChannelCsv, ADirectoryListImportsOverTheDefaults) {
  const std::string list =
      "location,name,frequency,duplex,offset,tone,rtonefreq,ctonefreq,dtcscode,dtcspolarity,"
      "rxdtcscode,crossmode,mode,tstep,skip,power,comment,urcall,rpt1call,rpt2call,dvcode,Country\n"
      "1,\"GB3,XX\",145.600000,-,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,50W,"
      "\"Hill, north \"\"top\"\"\",,,,,UK\n"
      "\n"
      "2,Town,145.725000,-,0.600000,TSQL,88.5,118.8,023,NN,023,Tone->Tone,NFM,12.50,S,Low,,,,,,UK\n"
      "3,LongName,433.0,+,1.6,,,,,,,,FM,,,,,,,,,UK\n";
  set_defaults();
  // A copy is needed here: import_over() writes the global programming_data, which would otherwise
  // change the base between the imports below.
  const ProgrammingData defaults = programming_data;
  // The comma of the first name stays within the tag's four characters.
  EXPECT_EQ(
      import_over(defaults, list),
      (std::vector<std::string>{"line 2: Name GB3,XX holds a character the channel tag cannot keep (plain ASCII "
                                "letters, digits and marks only, no comma)",
                                "line 5: the list mixes bands: 2 records of band V, 1 of band U (the first on "
                                "this line); the radio has one band, so every record is measured against band V "
                                "(138-175 MHz)",
                                "line 5: Frequency 433.0: RX frequency is out of range [138-175] MHz"}));
  // Both faults of the list are repaired in place: the name without its comma becomes GB3XX, later
  // cut to GB3X, and 145.0 with "+" and 1.6 gives a transmit frequency of 146.6 within band V.
  std::string fixed = list;
  fixed.replace(fixed.find("GB3,XX"), 6, "GB3XX");
  fixed.replace(fixed.find("433.0,+"), 7, "145.0,+");
  for (const char* end : {"\n", "\r\n"}) {
    std::string text = fixed;
    // The search has to go on behind the whole new line end. For CR LF a step of one would land on
    // the line feed just written, find it again and never finish.
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += std::string(end).size())
      text.replace(at, 1, end);
    // For "\n" the second character is the terminating zero, so the test on end[1] tells the two
    // line ends apart.
    ASSERT_EQ(import_over(defaults, text), std::vector<std::string>{})
        << "line ends " << (end[1] ? "CR LF" : "LF");
    const ChannelTable& c = programming_data.channels;
    EXPECT_EQ(programming_data.band, band_v);
    ChannelRecord gb3 = toned(145.6, 145.0, tone_none, 1, tone_ctcss, 9);
    gb3.tag_text = "GB3X";
    EXPECT_EQ(c[1], gb3);
    // TSQL takes cToneFreq for both directions: 118.8, index 18. The 88.5 in rToneFreq of the same
    // record does not count. The first record uses Tone, so there the 88.5 is the transmit tone
    // and the receive side stays without one.
    ChannelRecord town = toned(145.725, 145.125, tone_ctcss, 18, tone_ctcss, 18);
    town.tx_low_power = on;
    town.tag_text = "Town";
    EXPECT_EQ(c[2], town);
    EXPECT_EQ(c[3].rx_frequency, 145.0);
    EXPECT_EQ(c[3].tx_frequency, 146.6);
    EXPECT_EQ(c[3].tag_text, "Long");
    EXPECT_TRUE(is_empty_channel(c[4]));
  }
}

TEST(ChannelCsv, TheBaseKeepsWhatTheListLeavesOut) {
  // Each channel holds something different that a list with few columns says nothing about:
  // options and a tag in 1, a channel the lists leave out in 2, an empty one in 3, an offset with
  // tones in 4, receive only in 5 and a split in 6.
  ProgrammingData base = open_base();
  base.channels[1] = channel(150.0, 150.0);
  base.channels[1].tx_time_out_timer = on;
  base.channels[1].priority_mark = 3;
  base.channels[1].tag_text = "KEEP";
  base.channels[2] = channel(151.0, 151.0);
  base.channels[3] = channel(0.0, 152.0);  // empty, with a leftover the list cannot hold
  base.channels[4] = toned(150.0, 155.0, tone_dcs_invert, 17, tone_ctcss, 13);
  base.channels[5] = toned(150.0, 0.0, tone_ctcss, 13, tone_none, 1);
  base.channels[6] = channel(140.0, 150.0);
  // Without Duplex and Tone columns a channel keeps its offset, its
  // receive-only state or its transmit frequency, and its tones.
  ASSERT_EQ(import_over(base, "Location,Frequency\n4,151.0\n5,151.0\n6,141.0\n7,142.0\n"),
            std::vector<std::string>{});
  // Channel 4 keeps its offset of +5 MHz, so a receive frequency of 151 gives 156 on transmit.
  // Channel 6 is 10 MHz apart, which counts as a split, so its transmit frequency stays at 150 and
  // does not move with the receive side.
  EXPECT_EQ(programming_data.channels[4], toned(151.0, 156.0, tone_dcs_invert, 17, tone_ctcss, 13));
  EXPECT_EQ(programming_data.channels[5], toned(151.0, 0.0, tone_ctcss, 13, tone_none, 1));
  EXPECT_EQ(programming_data.channels[6], channel(141.0, 150.0));
  EXPECT_EQ(programming_data.channels[7], channel(142.0, 142.0));  // a new channel is simplex
  // Without an Offset column, + and - keep the base channel's offset.
  ASSERT_EQ(import_over(base, "Location,Frequency,Duplex\n4,151.0,-\n"), std::vector<std::string>{});
  // The direction comes from the list and the amount from the base: "-" with the 5 MHz of channel
  // 4 gives 151 - 5 = 146.
  EXPECT_EQ(programming_data.channels[4].tx_frequency, 146.0);
  ASSERT_EQ(import_over(base, "Location,Frequency,Duplex,Offset\n1,150.5,+,1\n"), std::vector<std::string>{});
  // Just the two frequencies may differ from the base: 150.5, and 150.5 + 1 = 151.5. The timer,
  // the priority and the tag have no column in this list and must stay.
  ChannelRecord first = base.channels[1];
  first.rx_frequency = 150.5;
  first.tx_frequency = 151.5;
  EXPECT_EQ(programming_data.channels[1], first);
  // A programmed channel without a record is emptied, so a list describes all channels and not
  // changes to some of them.
  EXPECT_TRUE(is_empty_channel(programming_data.channels[2]));
  EXPECT_EQ(programming_data.channels[2], ChannelRecord{});
  // Channel 3 was empty already, so it is left alone together with its leftover transmit
  // frequency. Resetting it would change the data file for nothing, and the byte for byte round
  // trip would fail.
  EXPECT_EQ(programming_data.channels[3], base.channels[3]);
  EXPECT_EQ(programming_data.common, base.common);
}

// Each rule once, every bad record of a list reported in one run.
TEST(ChannelCsv, RefusedRecordsSayLineColumnAndReason) {
  ProgrammingData plain;  // the defaults: time-out timer off, no ANI
  ProgrammingData open = open_base();
  // Unset, so that the band is taken from the records as it is for the other base.
  open.band = band_unset;
  const std::string tones =
      "Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,Power\n";
  const std::string options =
      "Location,Frequency,Duplex,Tone,cToneFreq,TimeOutTimer,TxInhibit,LockOut,"
      "AniEmergency,EmergencyChannel,EmergencyCode,Priority,Name\n";
  const struct {
    const ProgrammingData* base;
    std::string csv;
    std::vector<std::string> problems;
  } cases[] = {
      {&plain,
       tones + "1,146.52,,,Tone,101.1\n2,146.52,,,Cross,,,024,NN,023,DTCS->\n",
       {"line 2: rToneFreq 101.1 is not a CTCSS tone of the radio (the nearest tone of the radio is 100.0)",
        "line 3: DtcsCode 024 is not a DCS code of the radio (the nearest code of the radio is 023)"}},
      {&plain,
       tones + "1,146.52,,,Tone,69.35\n2,146.52,,,Cross,,,800,NN,023,DTCS->\n3,146.52,,,Tone,x\n",
       {"line 2: rToneFreq 69.35 is not a CTCSS tone of the radio (the nearest tone of the radio is 69.3)",
        "line 3: DtcsCode 800 is not a DCS code of the radio (the nearest code of the radio is 754)",
        "line 4: rToneFreq x is not a CTCSS tone of the radio"}},
      {&plain,
       tones + "1,146.52,,,TSQL-R\n2,146.52,,,DTCS-R\n3,146.52,,,DCS\n4,146.52,,,DTCS,,,023,N\n",
       {"line 2: Tone TSQL-R is a tone mode the radio does not have (no reverse tone squelch)",
        "line 3: Tone DTCS-R is a tone mode the radio does not have (no reverse tone squelch)",
        "line 4: Tone DCS is not a tone mode (blank, Tone, TSQL, DTCS or Cross)",
        "line 5: DtcsPolarity N is not two letters N or R (transmit, then receive)"}},
      {&plain,
       tones + "3,146.52,,,Cross,,,,,,Tone-DTCS\n",
       {"line 2: CrossMode Tone-DTCS is not a cross mode (Tone->Tone, Tone->DTCS, DTCS->Tone, DTCS->DTCS, Tone->, "
        "DTCS->, ->Tone or ->DTCS)"}},
      {&plain,
       tones + "1,146.52,,,,,,,,,,AM\n2,146.52,,,,,,,,,,,5 X\n3,146.5x\n4,146.52,x\n5,146.52,-,.6.\n"
               "6,1.2,-,1.3\n7,146.5200001\n",
       {"line 2: Mode AM is not FM or NFM: the radio sends and receives FM only",
        "line 3: Power 5 X is not a power in watts (5.0W), High or Low",
        "line 4: Frequency 146.5x is not a frequency in MHz with at most six decimals",
        "line 5: Duplex x is not blank, +, -, split or off",
        "line 6: Offset .6. is not a frequency in MHz with at most six decimals",
        "line 7: Offset 1.3 is larger than the receive frequency",
        "line 8: Frequency 146.5200001 is not a frequency in MHz with at most six decimals"}},
      // The band is that of most records, whichever comes first; the others
      // are measured against it, and the list is said to mix bands once.
      {&plain,
       tones + "1,300.0\n2,146.52\n3,450.0\n4,146.52,split,450\n5,146.52,+,30\n6,460.0\n",
       {"line 2: Frequency 300.0: RX frequency is out of range [138-175] MHz",
        "line 4: the list mixes bands: 3 records of band V, 2 of band U (the first on this line); the radio has one "
        "band, so every record is measured against band V (138-175 MHz)",
        "line 4: Frequency 450.0: RX frequency is out of range [138-175] MHz",
        "line 5: Offset 450: TX frequency is out of range [138-175] MHz",
        "line 6: Offset 30: TX frequency is out of range [138-175] MHz",
        "line 7: Frequency 460.0: RX frequency is out of range [138-175] MHz"}},
      // Out of range, a first record does not choose the band of the rest.
      {&plain,
       tones + "1,136.0\n2,146.52\n",
       {"line 2: Frequency 136.0: RX frequency is out of range [138-175] MHz"}},
      {&open,
       options + "1,146.52,,,,,,,EMERGENCY,YES,12E\n2,146.52,,,,,,,EMERGENCY,YES,\n"
                 "3,146.52,,,,,,,EMERGENCY,YES,1 2\n4,146.52,,,,,,,EMERGENCY,YES,1234\n"
                 "5,146.52,,,,,,,OFF,YES,\n6,146.52,,,,,,,,,,THIRD\n7,146.52,,,,,,,,MAYBE\n",
       {"line 2: EmergencyCode 12E: Invalid Emergency Code Emergency code should only contain 0-9, A-D, *, #",
        "line 4: EmergencyChannel YES: line 3 makes another channel the emergency channel",
        "line 5: EmergencyChannel YES: line 4 makes another channel the emergency channel",
        "line 6: EmergencyChannel YES: line 5 makes another channel the emergency channel",
        "line 7: Priority THIRD is not OFF, FIRST or SECOND", "line 8: EmergencyChannel MAYBE is not NO or YES"}},
      {&open,
       options + "1,146.52,,,,,,,,," + std::string(33, '1') + "\n2,146.52,,,,,,,,,,,\x01\n",
       {"line 2: EmergencyCode " + std::string(33, '1') + " is longer than 32 characters",
        "line 3: Name \x01 holds a character the channel tag cannot keep (plain ASCII letters, digits and marks "
        "only, no comma)"}},
      {&plain,
       "Location,Frequency\n0,146.52\n14,146.52\nA,146.52\n3,146.52\n3,146.52\n",
       {"line 2: Location 0 is not a channel (1 to 13, 13 for channel A): use --renumber to take the records in "
        "order as channels 1 to 13",
        "line 3: Location 14 is not a channel (1 to 13, 13 for channel A): use --renumber to take the records in "
        "order as channels 1 to 13",
        "line 4: Location A is not a channel (1 to 13, 13 for channel A)",
        "line 6: Location 3 is given twice (also on line 5)"}},
      {&plain,
       "Location,Frequency\n1,146\n2,146\n3,146\n4,146\n5,146\n6,146\n7,146\n8,146\n9,146\n10,146\n"
       "11,146\n12,146\n13,146\n1,146\n1,146\n",
       {"line 15: more than 13 channel records: this is the 14th, and the radio has 13 channels (1 to 12 and A)"}},
      {&plain, "Location,Frequency\n1,\"146.52\n", {"line 2: not a CSV file: a quoted field is not closed"}},
      {&plain, "QM590\r\n 0 \r\n", {"line 1: not a channel list: its header names no Location column"}},
      {&plain, "\n\nLocation,Name,Location\n", {"line 3: the column Location is named twice"}},
      {&plain, "", {"line 1: not a channel list: it holds no header"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import_over(*c.base, c.csv), c.problems) << c.csv;
    // A list is taken whole or not at all: one bad record keeps the others out as well, even where
    // they are correct.
    EXPECT_EQ(programming_data, *c.base) << c.csv;
  }
}

TEST(ChannelCsv, AZeroFrequencyStoresTheEmptyChannel) {
  ProgrammingData base = open_base();
  base.channels[2] = channel(150.0, 150.0);
  base.channels[2].tag_text = "OLD ";
  base.emergency_channel = 2;
  // A frequency of 0, or none, makes the record an empty channel, and its other fields are not
  // looked at: the tone 999, which the radio does not have, gives no problem. The record for
  // channel 3 has nothing but its Location.
  ASSERT_EQ(import_over(base, "Location,Frequency,Tone,rToneFreq\n2,0,Tone,999\n3,,,\n"),
            std::vector<std::string>{});
  // The old tag goes too, so the channel equals a new ChannelRecord and does not merely lack a
  // frequency.
  EXPECT_EQ(programming_data.channels[2], ChannelRecord{});
  EXPECT_EQ(programming_data.channels[3], ChannelRecord{});
  // An emptied channel cannot remain the emergency channel, so the designation falls back to 0,
  // meaning none.
  EXPECT_EQ(programming_data.emergency_channel, 0);
}

// Export and then import with the same file as the base gives the file back
// byte for byte, with the layout's columns alone and with every column, also
// where the list cannot hold a value.
TEST(ChannelCsv, RoundTripOverTheDataFiles) {
  for (const char* name :
       {"defaults.dat", "band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat", "emergency-ch5.dat"}) {
    const std::string file = testing::fixture_bytes(name);
    ProgrammingData data;
    ASSERT_TRUE(read_data_file(file, data)) << name;
    // Makes sure first that reading and writing the file alone changes nothing. A difference
    // further down then comes from the list.
    ASSERT_EQ(format_data_file(data), file) << name;
    for (bool all : {false, true}) {
      // A file without a record to export has no list to read back; the import would refuse one
      // that holds a header alone.
      if (!holds_a_record(data, all)) continue;  // export refuses it
      // The step goes out in the TStep column of each record and must leave no trace in the data
      // that come back.
      const std::string csv = format_channel_csv(data, form(6.25, all));
      EXPECT_EQ(import_over(data, csv), std::vector<std::string>{}) << name << (all ? " --all" : "");
      EXPECT_EQ(format_data_file(programming_data), file) << name << (all ? " --all" : "");
    }
  }
}

// The header CHIRP writes, and a record in its form: the tone columns, the
// polarity, the cross mode and the power as it writes them.
const std::string chirp_header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,"
    "Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
// `tones` fills seven columns at once, from Tone to CrossMode, so it needs exactly six commas or
// the record no longer has the header's 21 fields. The offset of 0.600000 is there on purpose
// without a Duplex: it has no effect, and the channels are expected to be simplex.
std::string chirp_record(int location, const std::string& frequency, const std::string& tones,
                         const std::string& power = "50W") {
  return std::to_string(location) + ",," + frequency + ",,0.600000," + tones + ",FM,5.00,," + power + ",,,,,\r\n";
}
// Tone, rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode, CrossMode.
const std::string no_tones = ",88.5,88.5,023,NN,023,Tone->Tone";

// Lists in the shapes CHIRP writes and reads, each with the channels it
// gives or the lines it is refused or warned with.
TEST(ChannelCsv, ListsInChirpsShapes) {
  // Channel 5 is the emergency channel and channel 13 its exact copy. The four last rows of the
  // table change one or both, to show when channel A follows and when it keeps its own record.
  ProgrammingData emergency_base = open_base();
  emergency_base.channels[5] = channel(150.0, 150.0);
  emergency_base.emergency_channel = 5;
  emergency_base.channels[13] = channel(150.0, 150.0);
  const ProgrammingData plain;
  const struct Case {
    const char* what;
    const ProgrammingData* base;
    std::string csv;
    bool renumber;
    // Channels that are not in this map have to be empty after the import, so a record that lands
    // on a wrong channel is found too.
    std::map<int, ChannelRecord> channels;  // the programmed channels afterwards
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a new list starts at 0",
       &plain,
       chirp_header + chirp_record(0, "146.520000", no_tones) + chirp_record(1, "147.000000", no_tones),
       false,
       {},
       {"line 2: Location 0 is not a channel (1 to 13, 13 for channel A): use --renumber to take the records in order "
        "as channels 1 to 13"},
       {}},
      {"--renumber takes the records in order",
       &plain,
       chirp_header + chirp_record(0, "146.520000", no_tones) + chirp_record(7, "147.000000", no_tones) +
           chirp_record(3, "148.000000", no_tones),
       true,
       {{1, channel(146.52, 146.52)}, {2, channel(147.0, 147.0)}, {3, channel(148.0, 148.0)}},
       {},
       {}},
      {"--renumber: a 14th record",
       &plain,
       [] {
         std::string csv = chirp_header;
         for (int i = 0; i < 15; ++i) csv += chirp_record(i * 10, "146.520000", no_tones);
         return csv;
       }(),
       true,
       {},
       {"line 15: more than 13 channel records: this is the 14th, and the radio has 13 channels (1 to 12 and A)"},
       {}},
      {"comment lines anywhere",
       &plain,
       "# made for the club\r\n" + chirp_header + "# simplex,below\r\n" + chirp_record(1, "146.520000", no_tones) +
           "#\r\n",
       false,
       {{1, channel(146.52, 146.52)}},
       {},
       {}},
      {"watts to the nearer level",
       &plain,
       chirp_header + chirp_record(1, "146.520000", no_tones, "50W") +
           chirp_record(2, "146.520000", no_tones, "5.0W") + chirp_record(3, "146.520000", no_tones, "2.3W") +
           chirp_record(4, "146.520000", no_tones, "2.2W") + chirp_record(5, "146.520000", no_tones, "1.0W") +
           chirp_record(6, "146.520000", no_tones, "0.1W") + chirp_record(7, "146.520000", no_tones, "1") +
           chirp_record(8, "146.520000", no_tones, " 5 w") + chirp_record(9, "146.520000", no_tones, "Low") +
           chirp_record(10, "146.520000", no_tones, ""),
       false,
       [] {
         std::map<int, ChannelRecord> m;
         for (int c = 1; c <= 10; ++c) m[c] = channel(146.52, 146.52);
         // The radio has 5.0 W and 1.0 W, and the change lies between 2.2 and 2.3 W, below the
         // plain middle of 3 W. Measured as ratios, 5 / 2.3 is 2.17 and so nearer to 5 W, while 5
         // / 2.2 is 2.27 and 2.2 W nearer to 1 W. A bare "1" is read as watts, and an empty field
         // gives the high level.
         for (int c : {4, 5, 6, 7, 9}) m[c].tx_low_power = on;
         return m;
       }(),
       {},
       {}},
      {"rToneFreq alone is the tone both ways",
       &plain,
       "Location,Frequency,Tone,rToneFreq\r\n1,146.52,TSQL,100.0\r\n"
       "2,146.52,Cross,69.3\r\n",
       false,
       {{1, toned(146.52, 146.52, tone_ctcss, 13, tone_ctcss, 13)},
        {2, toned(146.52, 146.52, tone_ctcss, 2, tone_ctcss, 2)}},
       {},
       {}},
      {"cToneFreq alone is the tone both ways",
       &plain,
       "Location,Frequency,Tone,cToneFreq\r\n1,146.52,Tone,69.4\r\n",
       false,
       {{1, toned(146.52, 146.52, tone_none, 1, tone_ctcss, 2)}},
       {},
       {}},
      {"DtcsCode alone, as older lists have it",
       &plain,
       "Location,Frequency,Tone,DtcsCode,DtcsPolarity\r\n1,146.52,DTCS,071,NR\r\n",
       false,
       {{1, toned(146.52, 146.52, tone_dcs_invert, 13, tone_dcs_noninvert, 13)}},
       {},
       {}},
      {"every cross mode",
       &plain,
       chirp_header + chirp_record(1, "146.520000", "Cross,100.0,67.0,023,NN,023,Tone->Tone") +
           chirp_record(2, "146.520000", "Cross,100.0,88.5,023,NR,114,Tone->DTCS") +
           chirp_record(3, "146.520000", "Cross,88.5,67.0,754,RN,023,DTCS->Tone") +
           chirp_record(4, "146.520000", "Cross,88.5,88.5,754,RN,114,DTCS->DTCS") +
           chirp_record(5, "146.520000", "Cross,100.0,88.5,023,NN,023,Tone->") +
           chirp_record(6, "146.520000", "Cross,88.5,88.5,754,RN,023,DTCS->") +
           chirp_record(7, "146.520000", "Cross,88.5,67.0,023,NN,023,->Tone") +
           chirp_record(8, "146.520000", "Cross,88.5,88.5,023,NR,114,->DTCS"),
       false,
       {{1, toned(146.52, 146.52, tone_ctcss, 1, tone_ctcss, 13)},
        {2, toned(146.52, 146.52, tone_dcs_invert, 17, tone_ctcss, 13)},
        {3, toned(146.52, 146.52, tone_ctcss, 1, tone_dcs_invert, 104)},
        {4, toned(146.52, 146.52, tone_dcs_noninvert, 17, tone_dcs_invert, 104)},
        {5, toned(146.52, 146.52, tone_none, 1, tone_ctcss, 13)},
        {6, toned(146.52, 146.52, tone_none, 1, tone_dcs_invert, 104)},
        {7, toned(146.52, 146.52, tone_ctcss, 1, tone_none, 1)},
        {8, toned(146.52, 146.52, tone_dcs_invert, 17, tone_none, 1)}},
       {},
       {"line 3: CrossMode Tone->DTCS: the channel editor pairs a DCS receive code with a DCS transmit code or none; "
        "the data file keeps this pair as it is",
        "line 4: CrossMode DTCS->Tone: the channel editor pairs a CTCSS receive tone with a CTCSS transmit tone or "
        "none; the data file keeps this pair as it is"}},
      {"Location 13 over the emergency channel's copy",
       &emergency_base,
       "Location,Frequency\r\n5,150.0\r\n13,160.0\r\n",
       false,
       {{5, channel(150.0, 150.0)}, {13, channel(160.0, 160.0)}},
       {},
       {"line 3: Location 13: channel A is kept as the list gives it, not as the copy of emergency channel 5; the "
        "channel editor makes it the copy when channel 5 is next saved"}},
      {"Location 13 as the base holds it follows the emergency channel the list changes",
       &emergency_base,
       "Location,Frequency\r\n5,151.0\r\n13,150.0\r\n",
       false,
       {{5, channel(151.0, 151.0)}, {13, channel(151.0, 151.0)}},
       {},
       {}},
      {"Location 13 that says the copy",
       &emergency_base,
       "Location,Frequency\r\n5,151.0\r\n13,151.0\r\n",
       false,
       {{5, channel(151.0, 151.0)}, {13, channel(151.0, 151.0)}},
       {},
       {}},
      {"Location 13 once the emergency channel is cleared",
       &emergency_base,
       "Location,Frequency,EmergencyChannel\r\n5,150.0,NO\r\n13,160.0,NO\r\n",
       false,
       {{5, channel(150.0, 150.0)}, {13, channel(160.0, 160.0)}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(import_over(*c.base, c.csv, c.renumber, &warnings), c.problems) << c.what;
    // For a refused list the warnings are compared with themselves, which leaves them out of the
    // check. They count only when the import went through.
    EXPECT_EQ(warnings, c.problems.empty() ? c.warnings : warnings) << c.what;
    if (!c.problems.empty()) {
      EXPECT_EQ(programming_data, *c.base) << c.what;
      continue;
    }
    // Goes over the whole table, not over the map, so that channels which should have stayed empty
    // are looked at as well.
    for (int ch = 1; ch <= channel_total; ++ch) {
      const auto expected = c.channels.find(ch);
      if (expected == c.channels.end()) {
        EXPECT_TRUE(is_empty_channel(programming_data.channels[ch])) << c.what << ": channel " << ch;
      } else {
        EXPECT_EQ(programming_data.channels[ch], expected->second) << c.what << ": channel " << ch;
      }
    }
  }
}

// The radio's 69.4 Hz goes out under the name of the standard list, 69.3.
TEST(ChannelCsv, TheSecondToneGoesOutAs693) {
  // Channel 1 has the tone both ways and channel 2 on transmit alone, so that the name is checked
  // in both tone columns. The import takes 69.3 and 69.4 alike as index 2, so the tone is not lost
  // on the way back.
  ProgrammingData data = open_base();
  data.channels[1] = toned(146.52, 146.52, tone_ctcss, 2, tone_ctcss, 2);
  data.channels[2] = toned(146.52, 146.52, tone_none, 1, tone_ctcss, 2);
  const std::vector<Row> rows = exported_rows(data);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("cToneFreq"), "69.3");
  EXPECT_EQ(rows[1].at("rToneFreq"), "69.3");
}

// By default only the layout's columns: power in watts, a step on every
// record, nothing CHIRP would call unknown.
TEST(ChannelCsv, TheDefaultExportHasTheLayoutsColumnsOnly) {
  ProgrammingData data = open_base();
  data.channels[1] = channel(146.52, 146.52);
  data.channels[2] = channel(146.52, 146.52);
  data.channels[2].tx_low_power = on;
  ChannelCsvExport f = form(2.5, false);
  // Channel 2 differs from channel 1 in its step and its power, which shows that both columns are
  // filled per channel.
  f.step_khz[2] = 12.5;
  // Compared as text and not through the reader, so the order of the columns, the number of
  // decimals, the empty fields and the CR LF line ends are all fixed here.
  EXPECT_EQ(format_channel_csv(data, f),
            chirp_header + "1,,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,2.50,,5.0W,,,,,\r\n" +
                "2,,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,1.0W,,,,,\r\n");
}

// The lists kept in tests/data are in CHIRP's exact form, written by hand:
// one as CHIRP saves a list it made (from Location 0, with comments), one in
// the shorter column set of older lists.
TEST(ChannelCsv, ChirpListFixturesImport) {
  const ProgrammingData plain;
  std::vector<std::string> warnings;
  // Without renumbering the record for Location 0 is refused. The first 29 characters are enough
  // to know the message by its line, location and reason; its full text is checked elsewhere.
  EXPECT_EQ(import_over(plain, testing::fixture_bytes("chirp-new-list.csv"), false)[0].substr(0, 29),
            "line 3: Location 0 is not a c");
  ASSERT_EQ(import_over(plain, testing::fixture_bytes("chirp-new-list.csv"), true, &warnings),
            std::vector<std::string>{});
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "line 3: Name Simplex is cut to the 4 characters of the channel tag: Simp",
                          "line 8: CrossMode Tone->DTCS: the channel editor pairs a DCS receive code with a DCS "
                          "transmit code or none; the data file keeps this pair as it is",
                          "line 8: Name Cross is cut to the 4 characters of the channel tag: Cros",
                          "line 9: Name Rx only is cut to the 4 characters of the channel tag: Rx o"}));
  // A reference into the global, not a copy: after the second import below, the same `c` shows the
  // channels of the other list.
  const ChannelTable& c = programming_data.channels;
  EXPECT_EQ(programming_data.band, band_v);
  EXPECT_EQ(c[1].tag_text, "Simp");
  EXPECT_EQ(c[2], [] {
    // The offset is 0.6 MHz downwards, and the transmit tone is index 2, which lists call 69.3.
    ChannelRecord r = toned(145.65, 145.05, tone_none, 1, tone_ctcss, 2);
    r.tag_text = "Hill";
    return r;
  }());
  EXPECT_EQ(c[3].tx_low_power, on);  // 2.0W
  EXPECT_EQ(c[3].rx_tone_index, 18);
  EXPECT_EQ(c[4].rx_tone_type, tone_dcs_noninvert);
  EXPECT_EQ(c[4].tx_tone_type, tone_dcs_invert);
  // The receive side is DCS and the transmit side CTCSS. The channel editor does not make such a
  // pair, so the import warns about it but keeps it.
  EXPECT_EQ(c[5].rx_tone_type, tone_dcs_noninvert);
  EXPECT_EQ(c[5].tx_tone_type, tone_ctcss);
  // A transmit frequency of zero is how a channel that only receives is stored.
  EXPECT_EQ(c[6].tx_frequency, 0.0);
  EXPECT_TRUE(is_empty_channel(c[7]));

  ASSERT_EQ(import_over(plain, testing::fixture_bytes("chirp-stock-shape.csv")), std::vector<std::string>{});
  // The base holds nothing of the first list, so band U has to come from the 446 MHz channels of
  // this one.
  EXPECT_EQ(programming_data.band, band_u);
  EXPECT_EQ(c[1].rx_frequency, 446.00625);
  EXPECT_EQ(c[2], [] {
    ChannelRecord r = toned(446.01875, 446.01875, tone_ctcss, 11, tone_ctcss, 11);
    r.tag_text = "PMR2";
    return r;
  }());
  EXPECT_EQ(c[3].rx_tone_type, tone_dcs_noninvert);
  EXPECT_EQ(c[3].tx_tone_index, 13);
  EXPECT_EQ(c[4].tx_tone_index, 1);
}

// Records in CHIRP's shapes for each rule that takes a record otherwise
// than it says, or refuses it: the channel it gives and the lines it is
// warned or refused with.
TEST(ChannelCsv, RecordsTakenOtherwiseThanTheySay) {
  const std::string header = chirp_header;
  ProgrammingData open = open_base();
  open.band = band_unset;
  ProgrammingData plain;  // the defaults: time-out timer off, no ANI
  // Base channels whose options a CHIRP record, which cannot say them, traps.
  ProgrammingData trapping = open_base();
  // Allowed as it stands, since the channel has a receive tone. A record without tones takes that
  // away and leaves the lock out without its condition; the timers below depend on a transmit
  // frequency in the same way.
  ChannelRecord lock = toned(150.0, 150.0, tone_ctcss, 13, tone_ctcss, 13);
  lock.lock_out = tone_busy_lock_out;
  trapping.channels[1] = lock;
  ChannelRecord timers = channel(150.0, 150.0);
  timers.tx_time_out_timer = on;
  timers.tx_inhibit_timer = on;
  trapping.channels[2] = timers;
  ChannelRecord ani = channel(150.0, 150.0);
  ani.ani_emergency = ani_emergency_ani;
  trapping.channels[3] = ani;
  // Copied before channel 13 is made the emergency channel, so this base has none. Its one
  // difference from the others is that ANI is off in the common data, which takes the condition
  // from channel 3.
  ProgrammingData no_ani = trapping;
  no_ani.common.ani_transmit_timing = ani_timing_off;
  ChannelRecord emergency = channel(150.0, 150.0);
  emergency.ani_emergency = ani_emergency_emergency;
  emergency.emergency_code = fixed_text("12", emergency_code_length);
  trapping.channels[13] = emergency;
  trapping.emergency_channel = 13;
  ChannelRecord receive_only = toned(150.0, 0.0, tone_ctcss, 13, tone_none, 1);
  ChannelRecord off_timers = receive_only;
  // Starts with the comma before the frequency, so whatever is put in front ends as the name: "1,"
  // gives an empty name and "3,'+A1" the name '+A1. It ends with CR LF, which the row with a field
  // too many cuts off before adding ",x".
  const std::string simplex = ",150.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n";
  const struct Case {
    const char* what;
    const ProgrammingData* base;
    std::string csv;
    // Other channels are not looked at. The map is empty for refused lists, where the base has to
    // be unchanged instead.
    std::map<int, ChannelRecord> channels;  // the channels that matter afterwards
    // On a channel that only receives, the receive half of the tones is kept. DTCS with 114 and
    // "NR" gives an inverted receive code, index 17, because the second letter is the receive
    // side. ->Tone sends nothing, so nothing is dropped and no warning is expected for it. The
    // large cell is quoted with 37 characters and three points, 40 in all.
    std::vector<std::string> lines;         // problems, or else warnings
  } cases[] = {
      {"receive only with Tone: the tone is the transmit side, dropped",
       &plain,
       header + "1,,150.000000,off,0.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {{1, channel(150.0, 0.0)}},
       {"line 2: Duplex off: the channel only receives, so the transmit side of Tone Tone is dropped"}},
      {"receive only with TSQL",
       &plain,
       header + "1,,150.000000,off,0.000000,TSQL,88.5,100.0,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {{1, receive_only}},
       {"line 2: Duplex off: the channel only receives, so the transmit side of Tone TSQL is dropped"}},
      {"receive only with DTCS: the receive polarity stays",
       &plain,
       header + "1,,150.000000,off,0.000000,DTCS,88.5,88.5,114,NR,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {{1, toned(150.0, 0.0, tone_dcs_invert, 17, tone_none, 1)}},
       {"line 2: Duplex off: the channel only receives, so the transmit side of Tone DTCS is dropped"}},
      {"receive only with every cross mode that sends",
       &plain,
       header + "1,,150.000000,off,0.000000,Cross,100.0,67.0,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n" +
           "2,,150.000000,off,0.000000,Cross,100.0,88.5,023,NR,114,Tone->DTCS,FM,5.00,,5.0W,,,,,\r\n" +
           "3,,150.000000,off,0.000000,Cross,88.5,67.0,754,RN,023,DTCS->Tone,FM,5.00,,5.0W,,,,,\r\n" +
           "4,,150.000000,off,0.000000,Cross,88.5,88.5,754,RN,114,DTCS->DTCS,FM,5.00,,5.0W,,,,,\r\n" +
           "5,,150.000000,off,0.000000,Cross,100.0,88.5,023,NN,023,Tone->,FM,5.00,,5.0W,,,,,\r\n" +
           "6,,150.000000,off,0.000000,Cross,88.5,67.0,023,NN,023,->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {{1, toned(150.0, 0.0, tone_ctcss, 1, tone_none, 1)},
        {2, toned(150.0, 0.0, tone_dcs_invert, 17, tone_none, 1)},
        {3, toned(150.0, 0.0, tone_ctcss, 1, tone_none, 1)},
        {4, toned(150.0, 0.0, tone_dcs_noninvert, 17, tone_none, 1)},
        {5, channel(150.0, 0.0)},
        {6, toned(150.0, 0.0, tone_ctcss, 1, tone_none, 1)}},
       {"line 2: Duplex off: the channel only receives, so the transmit side of Tone Cross is dropped",
        "line 3: Duplex off: the channel only receives, so the transmit side of Tone Cross is dropped",
        "line 4: Duplex off: the channel only receives, so the transmit side of Tone Cross is dropped",
        "line 5: Duplex off: the channel only receives, so the transmit side of Tone Cross is dropped",
        "line 6: Duplex off: the channel only receives, so the transmit side of Tone Cross is dropped"}},
      {"the base's options that a record traps are turned off",
       &trapping,
       header + "1," + simplex +
           "2,,150.000000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {{1, channel(150.0, 150.0)}, {2, channel(150.0, 0.0)}},
       {"line 2: Location 1: LockOut TONE BUSY LOCK OUT (the base channel's) is turned off: You cannot select TONE "
        "BUSY LOCK OUT while RX Tone Type is OFF",
        "line 3: Location 2: TimeOutTimer ON (the base channel's) is turned off: You cannot select TX Time-out Timer "
        "while TX frequency equals zero",
        "line 3: Location 2: TxInhibit ON (the base channel's) is turned off: You cannot select TX Inhibit timer "
        "while TX frequency equals zero"}},
      {"ANI of the base once the common data has ANI off",
       &no_ani,
       header + "3,,151.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {{3, channel(151.0, 151.0)}},
       {"line 2: Location 3: AniEmergency ANI (the base channel's) is turned off: You cannot select ANI while ANI "
        "in DTMF is OFF"}},
      {"EMERGENCY of the base without its code",
       &trapping,
       "Location,Frequency,EmergencyCode\r\n13,150.0,\r\n",
       {{13, channel(150.0, 150.0)}},
       {"line 2: Location 13: AniEmergency EMERGENCY (the base channel's) is turned off: Please enter the "
        "EMERGENCY code"}},
      {"options a record says that its channel cannot have are turned off too",
       &open,
       "Location,Frequency,Duplex,Tone,cToneFreq,TimeOutTimer,TxInhibit,LockOut,AniEmergency\r\n"
       "1,146.52,off,,,ON,,,\r\n2,146.52,,,,OFF,ON,,\r\n3,146.52,,,,,,TONE BUSY LOCK OUT,\r\n",
       {{1, channel(146.52, 0.0)}, {2, channel(146.52, 146.52)}, {3, channel(146.52, 146.52)}},
       {"line 2: Location 1: TimeOutTimer ON is turned off: You cannot select TX Time-out Timer while TX frequency "
        "equals zero",
        "line 3: Location 2: TxInhibit ON is turned off: You cannot select TX Inhibit Timer while TX Time-out Timer "
        "is OFF",
        "line 4: Location 3: LockOut TONE BUSY LOCK OUT is turned off: You cannot select TONE BUSY LOCK OUT while "
        "RX Tone Type is OFF"}},
      {"a short row, as CHIRP writes a D-STAR one, and a long row",
       &plain,
       header + "1,,150.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,DV,5.00,,5.0W,,CQCQCQ,,\r\n" + "2," +
           simplex.substr(0, simplex.size() - 2) + ",x\r\n",
       {},
       {"line 2: the record has 20 fields and the header 21",
        "line 3: the record has 22 fields and the header 21"}},
      {"a header alone",
       &plain,
       header,
       {},
       {"line 1: the list holds no channel record, so it would empty every "
        "channel; nothing is taken"}},
      {"formula names lose the apostrophe the export puts before them",
       &plain,
       header + "1,'=cmd|' /C calc'!A0" + simplex + "2,'@SUM(1)" + simplex + "3,'+A1" + simplex + "4,'-2+3" +
           simplex + "5,'Hi" + simplex + "6,''-1" + simplex,
       {{1, tagged("=cmd")},
        {2, tagged("@SUM")},
        {3, tagged("+A1 ")},
        {4, tagged("-2+3")},
        {5, tagged("'Hi ")},
        {6, tagged("'-1 ")}},
       {"line 2: Name '=cmd|' /C calc'!A0 is cut to the 4 characters of the channel tag: =cmd",
        "line 3: Name '@SUM(1) is cut to the 4 characters of the channel tag: @SUM"}},
      {"a large cell is quoted in part",
       &plain,
       header + "1,," + std::string(100000, '7') +
           ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
       {},
       {"line 2: Frequency " + std::string(37, '7') + "... is not a frequency in MHz with at most six decimals"}},
  };
  for (const Case& c : cases) {
    // Calls the import directly, because import_over() would pad the short row to the header's
    // length and its problem would never appear.
    const ChannelCsvImport read = import_channel_csv(c.csv, *c.base);
    programming_data = read.data;  // what the cases look at
    if (!read.problems.empty()) {
      EXPECT_EQ(as_lines(read.problems), c.lines) << c.what;
      EXPECT_EQ(programming_data, *c.base) << c.what;
      // Guards the table itself: a row that is refused but lists channels would have those
      // expectations passed over in silence.
      EXPECT_TRUE(c.channels.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(as_lines(read.warnings), c.lines) << c.what;
    for (const auto& [number, expected] : c.channels)
      EXPECT_EQ(programming_data.channels[number], expected) << c.what << ": channel " << number;
  }
}

// Formula names go out after an apostrophe; a name that begins with one
// gets one more, so that the import gives each back as it was.
TEST(ChannelCsv, FormulaNamesGoOutAsText) {
  ProgrammingData data = open_base();
  // The two arrays run in parallel, with channel n at position n - 1. An apostrophe is added
  // before =, +, -, @ and a tab. It is also added when a tag already has an apostrophe before one
  // of these, so "'=x" goes out as "''=x" and the import, which takes one off, gives the tag back.
  // "'AB" and "A=B" need nothing.
  const char* const tags[] = {"=1+2", "+A1 ", "-2  ", "@SUM", "\tAB ", "'=x ", "'AB ", "A=B "};
  const char* const names[] = {"'=1+2", "'+A1", "'-2", "'@SUM", "'\tAB", "''=x", "'AB", "A=B"};
  for (int n = 1; n <= 8; ++n) {
    data.channels[n] = channel(150.0, 150.0);
    data.channels[n].tag_text = tags[n - 1];
  }
  const std::vector<Row> rows = exported_rows(data);
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].at("Name"), names[i]) << tags[i];
  ProgrammingData base = open_base();
  // A tab is no character of a tag; the others come back.
  data.channels[5] = ChannelRecord{};
  EXPECT_EQ(import_over(base, format_channel_csv(data, form(5.0))), std::vector<std::string>{});
  EXPECT_EQ(programming_data.channels, data.channels);
}

// A channel that only transmits has no record in CHIRP's columns, and is
// named; with every column it goes out as Frequency 0 and a split, and back.
TEST(ChannelCsv, AChannelThatOnlyTransmits) {
  ProgrammingData data = open_base();
  data.channels[2] = channel(150.0, 150.0);
  // The receive frequency is zero and the receive side has no tone. In the full export the
  // transmit frequency therefore goes into Offset as a split, and the DCS code makes it a Cross
  // with nothing after the arrow.
  data.channels[4] = toned(0.0, 151.0025, tone_none, 1, tone_dcs_invert, 5);
  EXPECT_EQ(
      channels_left_out(data, false),
      std::vector<std::string>{"CHANNEL 4 is left out: it only transmits, and CHIRP has no form for a channel "
                               "that only transmits (--all carries it)"});
  EXPECT_EQ(channels_left_out(data, true), std::vector<std::string>{});
  // Searching for the line end and the location together finds the start of a record, so a 4
  // inside another field cannot be mistaken for it.
  EXPECT_EQ(format_channel_csv(data, form(2.5, false)).find("\r\n4,"), std::string::npos);
  const std::vector<Row> rows = exported_rows(data, 2.5);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].at("Frequency"), "0.000000");
  EXPECT_EQ(rows[1].at("Duplex"), "split");
  EXPECT_EQ(rows[1].at("Offset"), "151.002500");
  EXPECT_EQ(rows[1].at("CrossMode"), "DTCS->");
  EXPECT_EQ(import_over(ProgrammingData{}, format_channel_csv(data, form(2.5))), std::vector<std::string>{});
  EXPECT_EQ(programming_data.channels[4], data.channels[4]);
  // Nothing to export: no record at all.
  ProgrammingData none = open_base();
  EXPECT_FALSE(holds_a_record(none, true));
  // The same data now hold a record or none, depending on the columns asked for, which is why
  // holds_a_record() needs to be told about them.
  none.channels[4] = data.channels[4];
  EXPECT_FALSE(holds_a_record(none, false));
  EXPECT_TRUE(holds_a_record(none, true));
}

// Codes with blanks before and between their characters go out with them,
// and come back.
TEST(ChannelCsv, CodesWithBlanksComeBack) {
  struct Case {
    const char* code;  // as the channel holds it
    const char* back;  // as the import gives it back
    bool warned;       // one warning line for the record
  };
  const Case cases[] = {
      {"1 2  #", "1 2  #", false},  // blanks between the characters stay
      // Leading blanks: no data file keeps them (its reader drops them), so
      // the import says so rather than write a file that loads otherwise.
      {" 1 2  #", "1 2  #", true},
  };
  for (const Case& c : cases) {
    ProgrammingData data = open_base();
    data.channels[5] = channel(150.0, 150.0);
    data.channels[5].ani_emergency = ani_emergency_emergency;
    // fixed_text() fills the code up to its full length. The export drops the blanks at the end
    // again but keeps those in front and in between, so the column can be compared with the code
    // as written in the table.
    data.channels[5].emergency_code = fixed_text(c.code, emergency_code_length);
    data.emergency_channel = 5;
    const std::vector<Row> rows = exported_rows(data);
    ASSERT_EQ(rows.size(), 1u) << c.code;
    EXPECT_EQ(rows[0].at("EmergencyCode"), c.code);
    ProgrammingData base = open_base();
    std::vector<std::string> warnings;
    EXPECT_EQ(import_over(base, format_channel_csv(data, form(5.0)), false, &warnings), std::vector<std::string>{})
        << c.code;
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.code;
    // `data` is changed into the expected result here, after the export, so that the whole record
    // can be compared and not just its code.
    data.channels[5].emergency_code = fixed_text(c.back, emergency_code_length);
    EXPECT_EQ(programming_data.channels[5], data.channels[5]) << c.code;
    // What the import gives, a data file keeps.
    ProgrammingData loaded;
    // The code from the import has to survive a data file. A leading blank kept by the import
    // would be gone after this step, and the comparison would fail.
    ASSERT_TRUE(read_data_file(format_data_file(programming_data), loaded));
    EXPECT_EQ(loaded.channels[5].emergency_code, programming_data.channels[5].emergency_code) << c.code;
  }
}

// 1 MiB of blank lines, of commas and of one cell: the reader keeps the
// header and at most one record more than the radio has channels.
TEST(ChannelCsv, ALargeListKeepsFewRecords) {
  const std::size_t mib = 1u << 20;
  // A million empty lines stand between the header and the one record, so the record is found only
  // if lines without fields do not use up the limit on records.
  const std::string blank_lines = chirp_header + std::string(mib, '\n') + "1" +
                                  ",,150.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n";
  // The numbers limit what is kept: at most 256 fields of a record and at most 15 records, the
  // header and 14 more. A 14th channel record must still be kept, since the import reports it. The
  // function lets a record count only if it has more than one field, which shuts out the blank
  // lines.
  const CsvText csv = parse_csv(blank_lines, {256, [](const CsvRecord& r) { return r.fields.size() > 1; }, 15});
  EXPECT_EQ(csv.records.size(), 2u);
  const CsvText commas = parse_csv(std::string(mib, ','), {256, nullptr, 15});
  ASSERT_EQ(commas.records.size(), 1u);
  EXPECT_EQ(commas.records[0].fields.size(), 256u);
  // field_count goes on counting past the 256 fields that are kept. N commas separate N + 1
  // fields, and the true number is needed to compare a record with its header.
  EXPECT_EQ(commas.records[0].field_count, mib + 1);
  EXPECT_EQ(import_over(ProgrammingData{}, blank_lines), std::vector<std::string>{});
  EXPECT_EQ(programming_data.channels[1].rx_frequency, 150.0);
}

// Tells whether the export with all columns has a record for the channel; one that only transmits
// has one there too.
bool exported(const ChannelRecord& r) { return r.rx_frequency != 0.0 || r.tx_frequency != 0.0; }

// What import without a base gives back of a channel: what the radio does
// with it on the sides that have a frequency. Its options depend on the
// common data, which the defaults hold instead of the file's.
bool gives_the_channel_back(const ChannelRecord& d, const ChannelRecord& back) {
  const bool rx = d.rx_frequency != 0.0, tx = d.tx_frequency != 0.0;
  // Without any frequency there was no record, so the channel must come back empty. The transmit
  // frequency is checked besides, because a channel can count as empty with one left over.
  if (!rx && !tx) return is_empty_channel(back) && back.tx_frequency == 0.0;
  // A tone on a side without a frequency does nothing in the radio and may be lost. The power
  // level counts only when the channel transmits.
  return back.rx_frequency == d.rx_frequency && back.tx_frequency == d.tx_frequency &&
         (!rx || (back.rx_tone_type == d.rx_tone_type && back.rx_tone_index == d.rx_tone_index)) &&
         (!tx || (back.tx_tone_type == d.tx_tone_type && back.tx_tone_index == d.tx_tone_index &&
                  back.tx_low_power == d.tx_low_power)) &&
         back.tag_text == d.tag_text && back.priority_mark == d.priority_mark;
}

// Every data file that passes the check goes out and comes back: over
// itself byte for byte, from CHIRP's columns and from every column; and
// without a base, every channel that holds a frequency.
TEST(ChannelCsv, EveryDataFileThatPassesTheCheckComesBack) {
  std::vector<std::pair<std::string, std::string>> files;  // name, data file
  for (const char* name :
       {"defaults.dat", "band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat", "emergency-ch5.dat"})
    files.emplace_back(name, testing::fixture_bytes(name));
  // The seeds are fixed, so a failure can be repeated from the name printed with it. With the five
  // stored files this makes 405 data sets.
  for (unsigned seed = 1; seed <= 400; ++seed)
    files.emplace_back("seed " + std::to_string(seed), format_data_file(testing::file_data(seed)));
  int compared = 0;
  for (const auto& [name, file] : files) {
    ProgrammingData data;
    ASSERT_TRUE(read_data_file(file, data)) << name;
    // A data file holds what it reads back as (a comma of a tag is a blank).
    const std::string bytes = format_data_file(data);
    // Data sets whose frequencies fit no reference step, or which have no record for one of the
    // two exports, are skipped. The count at the end makes sure that enough are left.
    if (find_reference_step(data.channels, data.band).result != check_passed) continue;
    if (!holds_a_record(data, false) || !holds_a_record(data, true)) continue;  // export refuses it
    ++compared;
    for (bool all : {false, true}) {
      const std::string csv = format_channel_csv(data, form(5.0, all));
      EXPECT_EQ(import_over(data, csv), std::vector<std::string>{}) << name << (all ? " --all" : "");
      EXPECT_EQ(format_data_file(programming_data), bytes) << name << (all ? " --all" : "") << "\n" << csv;
    }
    // A fresh base, so nothing the list leaves out can be filled in from the original data. That
    // is why the looser gives_the_channel_back() is used below instead of comparing bytes.
    ProgrammingData defaults;
    std::vector<std::string> warnings;
    const std::string csv = format_channel_csv(data, form(5.0));
    ASSERT_EQ(import_over(defaults, csv, false, &warnings), std::vector<std::string>{}) << name << "\n" << csv;
    for (int n = 1; n <= channel_total; ++n) {
      const int16_t e = data.emergency_channel;
      // Applies when channel A has no record in the list and the emergency channel is one of 1 to
      // 12. What the file held in channel A is then not expected back.
      if (n == channel_a && e >= 1 && e < channel_a && !exported(data.channels[n])) {
        // Channel A without a record follows the emergency channel the list names.
        ChannelRecord copy = programming_data.channels[e];
        // The ANI option and the code are cleared only if the emergency channel came through with
        // EMERGENCY. Otherwise the copy is the same in all fields.
        if (copy.ani_emergency == ani_emergency_emergency) {
          copy.ani_emergency = ani_emergency_off;
          copy.emergency_code = fixed_text("", emergency_code_length);
        }
        EXPECT_EQ(programming_data.channels[n], copy) << name;
        continue;
      }
      EXPECT_TRUE(gives_the_channel_back(data.channels[n], programming_data.channels[n]))
          << name << ": channel " << n << "\n"
          << csv;
    }
  }
  // Keeps the test from passing with nothing done: should the skips above ever take most of the
  // 405 data sets, this fails.
  EXPECT_GT(compared, 300) << "of " << files.size();
}

}  // namespace
}  // namespace qm590
