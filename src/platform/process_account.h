#pragma once

// The account the process runs as, by its security identifier.

#include <string>

namespace keldo::platform {

// The SID of the process's user in its text form ("S-1-5-21-..."); empty when the system
// cannot tell. Where there are no SIDs, a fixed stand-in.
std::string process_account_sid();

// The stand-in process_account_sid gives on systems without SIDs.
inline constexpr const char* kStandInAccountSid = "S-1-5-21-0-0-0-1000";

}  // namespace keldo::platform
