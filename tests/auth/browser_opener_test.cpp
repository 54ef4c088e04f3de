// The system's browser opener hands the shell web addresses only. On Windows the shell's "open"
// would just as well start a program or open a file, so anything else that reaches the opener
// (an address a provider or a settings file made up) must be refused before the shell sees it.

#include "auth/browser_opener.h"

#include <gtest/gtest.h>

#include <string>

namespace keldo {
namespace {

TEST(SystemBrowserOpener, RefusesEverythingButWebAddresses) {
    const auto opener = make_system_browser_opener();
    for (const std::string address :
         {"C:\\Windows\\System32\\calc.exe", "calc.exe", "file:///C:/Windows/win.ini",
          "\\\\server\\share\\setup.exe", "javascript:alert(1)", "mailto:someone@example.com",
          "ms-settings:privacy", " https://example.com/", "https:example.com", ""}) {
        EXPECT_FALSE(opener->open(address)) << address;
    }
}

}  // namespace
}  // namespace keldo
