/*
 * Builds the HTML shown in the browser when a sign-in ends. A single frame function joins title,
 * style, body and script into a document; the success page and the red card of the other two
 * outcomes each supply their own body and put their own rules after a common card style. The
 * success text can name a provider, while the three ready-made pages are built once during static
 * initialisation and stay constant afterwards. Everything is inline, so a page needs no further
 * request to the listener.
 */
#include "auth/callback_pages.h"

namespace keldo {

namespace {

// The document frame both pages share: language, character set, a viewport for small screens.
std::string page(const char* title, const char* style, const std::string& body,
                 const char* script) {
    // Each part is inserted as it stands, without escaping, so callers must pass text that is
    // already valid HTML, CSS or script.
    std::string html = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";
    html += title;
    html += "</title>\n<style>\n";
    html += style;
    html += "</style>\n</head>\n<body>\n";
    html += body;
    html += script;
    html += "</body>\n</html>\n";
    return html;
}

// Goes in front of the page's own style, because of two CSS rules of equal weight the later one
// wins. The badge, for example, is #a3a3a3 here and turns #f87171 on the red card, whose style
// follows.
constexpr const char* kCardStyle = R"(*{box-sizing:border-box;margin:0;padding:0}
html,body{height:100%}
body{background:#000;color:#f5f5f5;font-family:Inter,"Segoe UI",system-ui,sans-serif;display:flex;align-items:center;justify-content:center;min-height:100vh;overflow:hidden;position:relative}
.card{position:relative;z-index:2;width:min(420px,92vw);padding:48px 40px;border-radius:28px;background:rgba(18,18,18,.92);border:1px solid rgba(255,255,255,.10);text-align:center}
.badge{font-size:11px;font-weight:700;text-transform:uppercase;letter-spacing:.2em;color:#a3a3a3;margin-bottom:28px}
.icon{width:88px;height:88px;border-radius:50%;margin:0 auto 28px;display:flex;align-items:center;justify-content:center}
.icon svg{width:44px;height:44px}
h1{font-size:26px;font-weight:800;letter-spacing:-.3px;margin-bottom:12px}
p{font-size:15px;line-height:1.6;color:#a3a3a3}
.footer{margin-top:28px;font-size:12px;color:#525252}
)";

// The icon starts at scale 0 and is invisible until "pop" runs: it begins at .15s, lasts .5s and
// so ends at .65s, just when "ring" starts. Without "forwards" the icon would shrink back to
// nothing after the pop.
constexpr const char* kSuccessStyle =
    R"(.glow{position:fixed;inset:0;z-index:0;background:radial-gradient(circle at 50% 0%,rgba(88,101,242,.28),transparent 60%),radial-gradient(circle at 100% 100%,rgba(255,255,255,.06),transparent 55%);animation:pulse 8s ease-in-out infinite}
@keyframes pulse{0%,100%{filter:brightness(1)}50%{filter:brightness(1.12)}}
.orb{position:fixed;z-index:1;border-radius:50%;filter:blur(60px);opacity:.35}
.orb.one{width:280px;height:280px;background:#5865F2;top:-60px;left:-60px;animation:drift 12s ease-in-out infinite}
.orb.two{width:220px;height:220px;background:#22c55e;bottom:-50px;right:-50px;animation:drift 14s ease-in-out infinite}
@keyframes drift{0%,100%{transform:translate(0,0)}50%{transform:translate(30px,20px)}}
.card{backdrop-filter:blur(24px);-webkit-backdrop-filter:blur(24px);box-shadow:0 30px 80px rgba(0,0,0,.65),0 8px 24px rgba(0,0,0,.45);animation:enter .7s cubic-bezier(.2,.8,.2,1) both}
@keyframes enter{from{opacity:0;transform:translateY(28px) scale(.96)}to{opacity:1;transform:translateY(0) scale(1)}}
.icon{background:linear-gradient(135deg,#22c55e,#16a34a);transform:scale(0);animation:pop .5s cubic-bezier(.2,1.4,.4,1) .15s forwards,ring 2.2s ease-out .65s infinite}
@keyframes pop{from{transform:scale(0)}to{transform:scale(1)}}
@keyframes ring{0%{box-shadow:0 0 0 0 rgba(34,197,94,.55)}100%{box-shadow:0 0 0 16px rgba(34,197,94,0)}}
)";

// Has its own copy of "enter", since the success style is not part of this page. The icon gets no
// scale here, so it shows without a pop animation.
constexpr const char* kCancelStyle =
    R"(.glow{position:fixed;inset:0;z-index:0;background:radial-gradient(circle at 50% -10%,rgba(239,68,68,.22),transparent 60%)}
.card{animation:enter .65s cubic-bezier(.2,.8,.2,1) both}
@keyframes enter{from{opacity:0;transform:translateY(28px) scale(.96)}to{opacity:1;transform:translateY(0) scale(1)}}
.badge{color:#f87171}
.icon{background:linear-gradient(135deg,#ef4444,#f97316)}
)";

// Hidden from screen readers, as the heading below it already tells the result in words. Its size
// comes from the ".icon svg" rule.
constexpr const char* kCheckMark =
    R"(<svg viewBox="0 0 24 24" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5"/></svg>)";

constexpr const char* kCross =
    R"(<svg viewBox="0 0 24 24" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg>)";

// Browsers close only tabs that a script opened; when they refuse, the page just stays.
constexpr const char* kCloseScript =
    "<script>setTimeout(function(){try{window.close();}catch(e){}},2500);</script>\n";

}  // namespace

std::string success_html(const std::string& provider_line) {
    std::string body = R"(<div class="glow"></div>
<div class="orb one"></div>
<div class="orb two"></div>
<main class="card">
<div class="badge">KELDO'S OPTIMIZER</div>
<div class="icon">)";
    body += kCheckMark;
    body += R"(</div>
<h1>You're connected</h1>
<p>)";
    // Lands inside the paragraph, before the line break and the fixed closing sentence.
    body += provider_line;
    body += R"(<br>You can close this tab and return to the app.</p>
<div class="footer">Session is ready · KELDO'S OPTIMIZER</div>
</main>
)";
    // The joined style is a temporary that lives until the end of this full expression, so the
    // pointer from c_str() stays valid while page() copies from it.
    return page("KELDO'S OPTIMIZER — Connected", (std::string(kCardStyle) + kSuccessStyle).c_str(),
                body, kCloseScript);
}

// The parts are constexpr pointers to literals, so this does not depend on another object being
// initialised first. A static object in another source file must not read it while initialising,
// as the order between files is not fixed.
const std::string SUCCESS_HTML = success_html("Discord authentication succeeded.");

namespace {

// The red card of a sign-in that connected no account, with its heading and first line.
std::string unconnected_html(const char* title, const char* heading, const char* line) {
    std::string body = R"(<div class="glow"></div>
<main class="card">
<div class="badge">KELDO'S OPTIMIZER</div>
<div class="icon">)";
    body += kCross;
    body += "</div>\n<h1>";
    body += heading;
    body += "</h1>\n<p>";
    body += line;
    body += R"(<br>You can close this tab safely.</p>
<div class="footer">Return to the app to try again</div>
</main>
)";
    // The empty script leaves this page open, so the user has time to read it; the success page
    // tries to close itself after 2500 ms.
    return page(title, (std::string(kCardStyle) + kCancelStyle).c_str(), body, "");
}

}  // namespace

const std::string CANCEL_HTML =
    unconnected_html("KELDO'S OPTIMIZER — Cancelled", "Cancelled", "No account was connected.");

const std::string FAILURE_HTML =
    unconnected_html("KELDO'S OPTIMIZER — Sign-in failed", "Sign-in failed",
                     "No account was connected. The app says what went wrong.");

}  // namespace keldo
