#pragma once
// The File menu's Load: choose a data file and read it into the data.

namespace qm590 {

void load_data();

}  // namespace qm590
