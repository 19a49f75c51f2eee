// A channel list import on any bytes: it must neither crash nor hang; a
// refused list leaves the data as it was; an accepted one gives data that a
// data file keeps exactly and whose own export imports back to the same file.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/channel_csv.h"
#include "files/data_file.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qm590;
  const std::string_view list(reinterpret_cast<const char*>(bytes), size);
  // A base in which every channel option can be chosen.
  ProgrammingData base;
  base.common.time_out_timer = on;
  base.common.ani_transmit_timing = ani_timing_ptt_on;
  base.common.ani_code = "12";
  const ChannelCsvImport read = import_channel_csv(list, base);
  if (!read.problems.empty()) {
    require(read.data == base);
    return 0;
  }
  const ProgrammingData& imported = read.data;
  require(imported.emergency_channel >= 0 && imported.emergency_channel <= channel_total);
  const std::string file = format_data_file(imported);
  ProgrammingData back = base;
  require(read_data_file(file, back));
  require(format_data_file(back) == file);

  for (bool all_columns : {false, true}) {
    ChannelCsvExport form;
    form.step_khz.fill(5.0);
    form.all_columns = all_columns;
    if (!holds_a_record(imported, all_columns)) continue;  // export writes nothing then
    const ChannelCsvImport again = import_channel_csv(format_channel_csv(imported, form), imported);
    require(again.problems.empty());
    require(format_data_file(again.data) == file);
  }
  return 0;
}
