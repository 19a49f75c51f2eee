#pragma once
// The radio image from the command line, without a radio:
//   qm590 check FILE.DAT            the data check; prints the reference step in kHz
//   qm590 encode FILE.DAT -o IMAGE  one pass of the image as Program sends it
//   qm590 decode IMAGE -o FILE.DAT  a received image decoded as Read decodes it
// Each takes the arguments after its name and answers 0 done, 1 refused or
// failed (one line on standard error naming the file), 2 a usage error.

#include <string>
#include <vector>

#include "image/radio_image.h"

namespace qm590 {

int check_command(const std::vector<std::string>& args);
int encode_command(const std::vector<std::string>& args);
int decode_command(const std::vector<std::string>& args);

// A received image from a file: 17424 bytes, the sync bytes first. False
// after saying, for the file, why it is not one.
bool read_radio_image(const std::string& name, RadioImage& image);
// The same for bytes already read from the file of that name.
bool take_radio_image(const std::string& name, const std::string& bytes, RadioImage& image);

}  // namespace qm590
