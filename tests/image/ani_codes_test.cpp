#include "image/ani_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/image_fixtures.h"
#include "image/radio_image.h"
#include "model/defaults.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

using testing::ImageTest;

// ---- The first code and its numbers ----

TEST(AniFirstCode, NumbersKeepTheWidth) {
  struct Case {
    const char* first;
    std::size_t k;
    const char* code;  // nullptr: the number no longer fits the width
  };
  const Case cases[] = {
      {"1201", 0, "1201"},
      {"1201", 2, "1203"},
      {"0099", 1, "0100"},        // the width stays, the carry goes on into the zeros
      {"12*0001", 9, "12*0010"},  // the number is what follows the last non-digit
      {"#*9", 0, "#*9"},
      {"99", 1, nullptr},  // a carry out of the first digit
      {"0999", 9001, nullptr},
      {"0999", 9000, "9999"},
      {"A1B2", 7, "A1B9"},  // only the digits after the last letter count
      {"a1", 1, "A2"},      // letters are taken in capitals, as the code field types them
      {"12345678901234567890123456789012", 1, "12345678901234567890123456789013"},  // 32 digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + std::string(" + ") + std::to_string(c.k));
    AniNumbering numbering;
    ASSERT_EQ(parse_ani_first(c.first, numbering), "");
    std::string code;
    EXPECT_EQ(numbered_ani_code(numbering, c.k, code), c.code != nullptr);
    if (c.code) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST(AniFirstCode, RefusedFirstCodes) {
  struct Case {
    const char* first;
    const char* says;
  };
  const Case cases[] = {
      {"12E1", "ANI code should only contain 0-9, A-D, *, #"},  // refused by the code check
      {"12.1", "ANI code should only contain 0-9, A-D, *, #"},
      {"12@1", "ANI code should only contain 0-9, A-D, *, #"},   // passes the check, but no DTMF digit
      {"12 01", "ANI code should only contain 0-9, A-D, *, #"},  // the code field types no blank
      {"12*", "does not end in a decimal number"},
      {"", "the ANI code is empty"},
      {"123456789012345678901234567890123", "has 33 characters; the radio holds 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    AniNumbering numbering;
    EXPECT_NE(parse_ani_first(c.first, numbering).find(c.says), std::string::npos)
        << parse_ani_first(c.first, numbering);
  }
}

std::vector<std::string> take(AniCodes& codes, std::size_t radios) {
  std::vector<std::string> batch;
  std::string problem;
  EXPECT_TRUE(codes.take(radios, batch, problem)) << problem;
  return batch;
}

using Codes = std::vector<std::string>;

TEST(AniNumbering, CountsOnAcrossBatchesAndFailedCodesComeFirst) {
  AniNumbering first;
  ASSERT_EQ(parse_ani_first("0098", first), "");
  AniCodes codes = AniCodes::numbered(first);
  Codes batch = take(codes, 3);
  EXPECT_EQ(batch, (Codes{"0098", "0099", "0100"}));
  codes.give_back(batch, {true, false, true});  // the second radio failed
  EXPECT_EQ(codes.not_programmed(), Codes{"0099"});

  batch = take(codes, 3);
  EXPECT_EQ(batch, (Codes{"0099", "0101", "0102"}));
  codes.give_back(batch, {false, true, false});  // two stopped
  EXPECT_EQ(codes.not_programmed(), (Codes{"0099", "0102"}));

  batch = take(codes, 3);
  EXPECT_EQ(batch, (Codes{"0099", "0102", "0103"}));
  codes.give_back(batch, {true, true, true});
  EXPECT_TRUE(codes.not_programmed().empty());
}

TEST(AniNumbering, OverflowIsRefusedBeforeTheBatch) {
  AniNumbering first;
  ASSERT_EQ(parse_ani_first("97", first), "");
  AniCodes codes = AniCodes::numbered(first);
  Codes batch;
  std::string problem;
  EXPECT_FALSE(codes.take(4, batch, problem));
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(problem, "counting from 97 in its width ends at 99, short of a code for each of the 4 radios");
  // Three fit; once they are programmed the next batch is refused.
  batch = take(codes, 3);
  EXPECT_EQ(batch, (Codes{"97", "98", "99"}));
  codes.give_back(batch, {true, false, true});
  EXPECT_FALSE(codes.take(2, batch, problem));
  EXPECT_EQ(take(codes, 1), Codes{"98"});  // the code that came back still goes
}

// ---- Lists ----

TEST(AniList, CommentsBlanksAndCase) {
  std::vector<AniListCode> list;
  ASSERT_EQ(parse_ani_list("# brigade north\n\n1201\r\n  1202  \n\t# spare\n12a*\n   \n#\n1204", list), "");
  ASSERT_EQ(list.size(), 4u);
  const Codes expected = {"1201", "1202", "12A*", "1204"};
  const std::size_t lines[] = {3, 4, 6, 9};
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].code, expected[i]);
    EXPECT_EQ(list[i].line, lines[i]);
  }
}

// A list saved with a UTF-8 byte order mark reads as one without; only the
// file's start has one.
TEST(AniList, AByteOrderMarkAtTheStartIsNoPartOfTheFirstCode) {
  std::vector<AniListCode> list;
  ASSERT_EQ(parse_ani_list("\xEF\xBB\xBF"
                           "1201\r\n1202\r\n",
                           list),
            "");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].code, "1201");
  EXPECT_EQ(list[0].line, 1u);
  EXPECT_EQ(list[1].code, "1202");
  EXPECT_EQ(parse_ani_list("\xEF\xBB\xBF# radios of the north\n1201\n", list), "");
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(parse_ani_list("1201\n\xEF\xBB\xBF"
                           "1202\n",
                           list)
                .find("line 2: invalid ANI code"),
            0u);
}

TEST(AniList, RefusedLists) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"1201\n1202\n\n1201\n", "line 4: the ANI code 1201 is given twice (first on line 1)"},
      {"12a\n# x\n12A\n", "line 3: the ANI code 12A is given twice (first on line 1)"},
      {"1201\n12F1\n", "line 2: invalid ANI code 12F1: ANI code should only contain 0-9, A-D, *, #"},
      {"1201\n1 2\n", "line 2: invalid ANI code 1 2"},
      {"123456789012345678901234567890123\n", "line 1: the ANI code 123456789012345678901234567890123 has 33"},
      {"# nothing yet\n\n", "it holds no ANI code"},
      {"", "it holds no ANI code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<AniListCode> list;
    const std::string problem = parse_ani_list(c.text, list);
    EXPECT_EQ(problem.find(c.says), 0u) << problem;
  }
}

TEST(AniList, RunsOutWithTheLastCodes) {
  std::vector<AniListCode> list;
  ASSERT_EQ(parse_ani_list("1\n2\n3\n4\n5\n", list), "");
  AniCodes codes = AniCodes::listed(list);
  EXPECT_TRUE(codes.is_list());
  EXPECT_EQ(codes.left(), 5u);
  Codes batch = take(codes, 3);
  EXPECT_EQ(batch, (Codes{"1", "2", "3"}));
  EXPECT_EQ(codes.left(), 2u);
  codes.give_back(batch, {true, false, true});
  EXPECT_EQ(codes.left(), 3u);  // the failed radio's code is left to give out
  batch = take(codes, 3);
  EXPECT_EQ(batch, (Codes{"2", "4", "5"}));
  EXPECT_EQ(codes.left(), 0u);
  codes.give_back(batch, {true, true, false});
  batch = take(codes, 3);  // a short batch: only the code that came back
  EXPECT_EQ(batch, Codes{"5"});
  codes.give_back(batch, {true});
  EXPECT_EQ(codes.left(), 0u);
  EXPECT_TRUE(take(codes, 3).empty());
  EXPECT_TRUE(codes.not_programmed().empty());
}

// ---- The refusal ----

class AniRefusal : public ImageTest {};

TEST_F(AniRefusal, NamesTheSettingToChange) {
  CommonData& c = programming_data.common;
  c.ani_transmit_timing = ani_timing_off;
  EXPECT_EQ(ani_refusal(programming_data).find("ANI Transmit Timing is ANI OFF"), 0u)
      << ani_refusal(programming_data);
  c.ani_transmit_timing = ani_timing_ptt_on;
  EXPECT_EQ(ani_refusal(programming_data), "");
  c.dtmf_signalling = off;
  EXPECT_EQ(ani_refusal(programming_data).find("DTMF Signalling is OFF"), 0u) << ani_refusal(programming_data);
  for (const int16_t timing : {ani_timing_ptt_off, ani_timing_ptt_on_off}) {
    c.dtmf_signalling = on;
    c.ani_transmit_timing = timing;
    EXPECT_EQ(ani_refusal(programming_data), "");
  }
  EXPECT_EQ(ani_refusal(programming_data).find('\n'), std::string::npos);
}

// ---- One image, a code per radio ----

class FleetAniImage : public ImageTest {};

// The image of the data with `code` for its ANI code, encoded whole.
RadioImage encoded_with(const std::string& code) {
  ProgrammingData data = programming_data;
  data.common.ani_code = code;
  return encode_image(data, reference_step);
}

// Whether the frame of the block at `address` is one that an ANI code fills:
// its two code blocks, the code length and the code flag.
bool holds_ani_code(uint16_t address) {
  return address == ani_code_block || address == ani_code_rest_block || address == code_length_block ||
         address == dtmf_block;
}

std::string random_code(std::mt19937& random) {
  static const std::string digits = "0123456789ABCD*#";
  std::string code(std::uniform_int_distribution<std::size_t>(1, ani_code_capacity)(random), '0');
  for (char& c : code) c = digits[std::uniform_int_distribution<std::size_t>(0, digits.size() - 1)(random)];
  return code;
}

// The radios of a fleet differ in their ANI code only: the image of each
// code differs from the data's own only in the frames the code fills, and
// reads back with that code.
void expect_only_ani_frames_differ(std::mt19937& random, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(ani_code_sent(programming_data));
  const RadioImage own = encode_image();
  std::vector<std::string> codes = {
      "1201", "0", "#", "12*0001", std::string(32, '9'), programming_data.common.ani_code};
  for (int i = 0; i < 40; ++i) codes.push_back(random_code(random));
  for (const std::string& code : codes) {
    const RadioImage image = encoded_with(code);
    for (int k = 1; k <= block_count; ++k) {
      if (holds_ani_code(block_address(k))) continue;
      const auto at = static_cast<std::ptrdiff_t>((k - 1) * frame_size);
      ASSERT_TRUE(std::equal(own.begin() + at, own.begin() + at + frame_size, image.begin() + at))
          << "code " << code << ", block " << k;
    }
    if (code.find(' ') == std::string::npos) {
      EXPECT_EQ(decode_image(image, programming_data.band).data.common.ani_code, code);
    }
  }
}

TEST_F(FleetAniImage, DiffersOnlyInTheFramesOfTheCode) {
  std::mt19937 random(31);
  const std::string own_codes[] = {"", " ", "1203", " 123456789ABCD*#0123456789ABCD*#", "  7 "};
  const int16_t timings[] = {ani_timing_ptt_on, ani_timing_ptt_off, ani_timing_ptt_on_off};
  for (const std::string& own : own_codes)
    for (const int16_t timing : timings)
      for (const int16_t emergency : {int16_t{0}, int16_t{5}}) {
        testing::reset_program_state();
        programming_data.channels = testing::channel_table({{1, 450.0, 450.0}, {5, 460.0125, 465.0}});
        programming_data.band = band_u;
        programming_data.emergency_channel = emergency;
        programming_data.channels[5].emergency_code = fixed_text("911", emergency_code_length);
        programming_data.common.ani_transmit_timing = timing;
        programming_data.common.ani_code = own;
        const DataCheck check = find_reference_step(programming_data.channels, programming_data.band);
        ASSERT_EQ(check.result, check_passed);
        reference_step = check.step;
        expect_only_ani_frames_differ(random, "own code '" + own + "', timing " + std::to_string(timing) +
                                                  ", emergency channel " + std::to_string(emergency));
      }
}

TEST_F(FleetAniImage, DataFilesWithTheirAniSent) {
  std::mt19937 random(26);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QM590_TEST_DATA)) {
    if (entry.path().extension() != ".dat") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    set_defaults();
    ASSERT_TRUE(read_data_file(bytes, programming_data)) << entry.path();
    const DataCheck check = find_reference_step(programming_data.channels, programming_data.band);
    if (check.result != check_passed) continue;
    reference_step = check.step;
    // A fleet's data sends its ANI code; a file that does not is made to.
    programming_data.common.dtmf_signalling = on;
    if (programming_data.common.ani_transmit_timing == ani_timing_off)
      programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
    expect_only_ani_frames_differ(random, entry.path().filename().string());
    ++files;
  }
  EXPECT_GE(files, 3);
}

}  // namespace
}  // namespace qm590
