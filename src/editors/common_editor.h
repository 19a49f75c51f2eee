#pragma once
// The common data editor: the radio-wide switches of the battery saver, the
// time-out timer and the CTCSS reverse burst, and the way into the dialogs
// that hold their details and the DTMF settings.

namespace qm590 {

// The dialog "COMMON DATA". OK stores the three switches in
// programming_data.common, Cancel and Esc leave them; what the sub-dialogs
// store with their own OK stays stored either way.
void edit_common_data();

}  // namespace qm590
