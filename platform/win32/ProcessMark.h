// ProcessMark.h - a text that names this process among every process of every machine, and the
// question whether the process a mark names has ended.
//
// The mark joins the machine's identity (/etc/machine-id), the boot (the kernel's boot id), the
// process-id namespace, the process id and the process's start time, so that a process id used
// again by a later process, a process of another boot of the same machine, or a process of
// another machine is never taken for the one the mark names. Only what can be told for certain
// counts as ended: a mark of another machine (or of a machine whose parts cannot be read) is
// never known to have ended.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The computer's name (its host name, at most 31 characters as the server library reads it); ""
// when it cannot be read.
std::string computerName();

// This process's mark ("machine/boot/namespace/pid/start"); parts that cannot be read are empty.
std::string currentProcessMark();

// True when the process the mark names is known to have ended: it ran on this machine, and in
// an earlier boot, or in this boot and in this process-id namespace with no such process alive
// now (none of that id, or one that started at another time).
bool processKnownEnded(std::string_view mark);

}  // namespace platform::win32
