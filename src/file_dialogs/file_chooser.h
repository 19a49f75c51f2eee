#pragma once
// Choosing a data file from the current directory, and the File menu's Delete.

#include <string>
#include <string_view>

#include "files/data_file.h"

namespace qm590 {

// The list box holds at most this many names.
inline constexpr int data_file_list_limit = 120;

// The number of data files in the current directory, at most the list limit.
int count_data_files();
// Offers the data files in a list box, in name order (the first ones when
// there are more than the list holds), and sets data_file_name.
void choose_data_file();
// Load's and Delete's first step: choose_data_file under a wait box with the
// given first line, and "No data file exist" when there is none. True when
// data_file_name holds a chosen name.
bool pick_data_file(const std::string& wait_line);
// Picks a data file and deletes it after a question.
void delete_data_file();

}  // namespace qm590
