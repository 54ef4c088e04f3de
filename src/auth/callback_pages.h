#pragma once

// The two pages the loopback listener shows in the browser at the end of a sign-in: one when
// an authorization code arrived, one otherwise. Self-contained HTML5 (no remote assets).

#include <string>

namespace keldo {

// The success page with the paragraph line that names the provider, for example
// "Discord authentication succeeded.".
std::string success_html(const std::string& provider_line);

// Discord's success page and the cancel page shared by both flows.
extern const std::string SUCCESS_HTML;
extern const std::string CANCEL_HTML;

}  // namespace keldo
