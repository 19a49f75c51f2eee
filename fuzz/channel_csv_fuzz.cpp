// A channel list import on any bytes: it must neither crash nor hang; a
// refused list leaves the data as it was; an accepted one gives data that a
// data file keeps exactly and whose own export imports back to the same file.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/channel_csv.h"
#include "files/data_file.h"
#include "model/defaults.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qm590;
  const std::string_view list(reinterpret_cast<const char*>(bytes), size);
  set_defaults();
  // A base in which every channel option can be chosen.
  programming_data.common.time_out_timer = on;
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  programming_data.common.ani_code = "12";
  const ProgrammingData base = programming_data;
  if (!import_channel_csv(list).problems.empty()) {
    require(programming_data == base);
    return 0;
  }
  const ProgrammingData imported = programming_data;
  require(imported.emergency_channel >= 0 && imported.emergency_channel <= channel_total);
  const std::string file = format_data_file(imported);
  ProgrammingData back = base;
  require(read_data_file(file, back));
  require(format_data_file(back) == file);

  for (bool all_columns : {false, true}) {
    ChannelCsvExport form;
    form.step_khz.fill(5.0);
    form.all_columns = all_columns;
    programming_data = imported;
    if (!holds_a_record(imported, all_columns)) continue;  // export writes nothing then
    require(import_channel_csv(format_channel_csv(imported, form)).problems.empty());
    require(format_data_file(programming_data) == file);
  }
  return 0;
}
