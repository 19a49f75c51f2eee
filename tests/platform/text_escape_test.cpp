/*
 * Runs escape_control_bytes over a table of byte strings and compares whole results, so the bytes
 * that must turn into \xNN and the text that must stay are both fixed. A backslash is not doubled,
 * so the escaping cannot be undone for certain.
 */
#include "platform/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace qm590::platform {
namespace {

TEST(EscapeControlBytes, ControlBytesBecomeHexAndTextStays) {
  struct Case {
    std::string in, out;
    const char* fault;
  };
  // Some literals are split because a \x escape takes in all hex digits that follow: "\x9b2J" in
  // one piece would read 9b2 as one value. The NUL case gives its length, 7, as the text would
  // otherwise end at the NUL.
  const Case cases[] = {
      {"FIELD.DAT", "FIELD.DAT", "plain text changed"},
      {"\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07", "a title sequence reaches the terminal"},
      {"a\tb\r\nc", "a\\x09b\\x0d\\x0ac", "tab and line ends kept raw"},
      {std::string("nul\0end", 7), "nul\\x00end", "a NUL cuts the message"},
      {"del\x7f", "del\\x7f", "DEL kept raw"},
      {"C:\\DATA", "C:\\DATA", "a backslash changed"},
      {"K\xc3\xa4se \xe2\x82\xac \xf0\x9f\x93\xbb", "K\xc3\xa4se \xe2\x82\xac \xf0\x9f\x93\xbb",
       "valid UTF-8 escaped"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J", "a C1 CSI in UTF-8 reaches the terminal"},
      {"\x9b"
       "2J",
       "\\x9b2J", "a raw C1 byte reaches a Latin-1 terminal"},
      {"\xc3", "\\xc3", "a cut sequence at the end read past the text"},
      {"\xc0\xaf", "\\xc0\\xaf", "an overlong form passed as text"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80", "a surrogate passed as text"},
      {"\xe2\x82"
       "A",
       "\\xe2\\x82A", "a broken sequence swallowed the next character"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_control_bytes(c.in), c.out) << c.fault;
}

}  // namespace
}  // namespace qm590::platform
