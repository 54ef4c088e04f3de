#pragma once

// The pages the loopback listener shows in the browser at the end of a sign-in: one when the
// sign-in succeeded, one when the browser came back without a code (consent refused), one when
// the sign-in failed after the code arrived. Self-contained HTML5 (no remote assets).

#include <string>

namespace keldo {

// The success page with the paragraph line that names the provider, for example
// "Discord authentication succeeded.".
std::string success_html(const std::string& provider_line);

// Discord's success page, and the cancel and failure pages shared by both flows.
extern const std::string SUCCESS_HTML;
extern const std::string CANCEL_HTML;
extern const std::string FAILURE_HTML;

}  // namespace keldo
