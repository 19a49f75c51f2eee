#pragma once
// The machine's own log: the system journal where one runs, else syslog(3).
// The journal's client library is loaded when the first record goes, not at
// start-up, and a machine without it still runs everything else.
//
// A record never fails nor holds up its caller: one that the log does not
// take within a tenth of a second is left to finish on a thread of its own,
// and while such a record is still under way further records are dropped.
//
// QM590_SYSLOG=off in the environment turns the log off.

#include <string>
#include <vector>

namespace qm590::platform {

// One field of a record: "MESSAGE" is the line a person reads; further
// names are upper-case letters, digits and '_' ("QM590_ACTION").
struct LogField {
  std::string name;
  std::string value;
};

// Where the system journal takes records, and syslog's socket.
inline constexpr const char* journal_socket_path = "/run/systemd/journal/socket";
inline constexpr const char* syslog_socket_path = "/dev/log";
// What the records are kept under (SYSLOG_IDENTIFIER, syslog's tag).
inline constexpr const char* system_log_identifier = "qm590";

// Whether a record would go anywhere: not turned off, and a journal or a
// syslog socket is there.
bool system_log_enabled();

// Sends the record (MESSAGE among its fields); empty values are left out.
void system_log(const std::vector<LogField>& fields);

}  // namespace qm590::platform
