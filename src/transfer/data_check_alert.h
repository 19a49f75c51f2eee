#pragma once
// What Program shows when the data check is over.

#include "image/data_check.h"

namespace qm590 {

// Closes the wait box of the check and, on a refusal, shows why and makes
// current the channel to open the channel editor on.
void show_data_check_result(const DataCheck& check);

}  // namespace qm590
