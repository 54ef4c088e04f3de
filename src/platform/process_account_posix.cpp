#include "platform/process_account.h"

namespace keldo::platform {

std::string process_account_sid() {
    return kStandInAccountSid;
}

}  // namespace keldo::platform
