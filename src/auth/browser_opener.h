#pragma once

// Opens an address in the user's default web browser. The sign-in flows reach the browser
// only through the installed opener, so tests can play the browser themselves; the program
// uses the system's, which is installed from the start. Called on the flows' worker threads.

#include <memory>
#include <string>

#include "platform/replaceable.h"

namespace keldo {

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // Returns false when no browser could be started. Must be safe to call on any thread.
    virtual bool open(const std::string& url) = 0;
};

// The system's opener: the shell's "open" on Windows, xdg-open elsewhere. It opens http:// and
// https:// addresses only, never a program or a file.
std::shared_ptr<BrowserOpener> make_system_browser_opener();

platform::Replaceable<BrowserOpener>& browser_opener_slot();

// The opener in use (the system's unless another was installed), shared.
std::shared_ptr<BrowserOpener> browser_opener();
// Installs `opener` (the system's when null) and returns the previous one.
std::shared_ptr<BrowserOpener> install_browser_opener(std::shared_ptr<BrowserOpener> opener);

using ScopedBrowserOpener = platform::ScopedBackend<BrowserOpener, &browser_opener_slot>;

}  // namespace keldo
