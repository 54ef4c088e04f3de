#pragma once

// The small part of HTTP/1.1 that the loopback listener needs: finding the end of a request's
// header however the bytes arrive, checking that the header is well-formed, and the
// application/x-www-form-urlencoded coding of queries and form bodies. Plain C++, so that it
// can be fuzzed on its own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldo::http {

// Requests are small: an address with a code and a state, and a browser's usual headers.
inline constexpr std::size_t kMaxHeaderBytes = 8 * 1024;

enum class HeadState {
    Incomplete,  // no CRLF CRLF yet, and still under the limit
    Complete,    // `length` bytes (ending in CRLF CRLF) form the header
    TooLarge,    // the limit was reached without the end of a header
};

struct HeadScan {
    HeadState state = HeadState::Incomplete;
    std::size_t length = 0;
};

// Looks for the end of the header in the bytes received so far. `searched` is how many bytes
// earlier calls have already looked at (so a request that arrives byte by byte is not scanned
// again and again); pass 0 to look at everything.
HeadScan scan_head(std::string_view received, std::size_t searched = 0,
                   std::size_t limit = kMaxHeaderBytes);

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target;   // as sent: path and query
    std::string version;  // "HTTP/1.0" or "HTTP/1.1"
    Fields headers;       // names as sent, values without surrounding blanks

    std::string_view path() const;   // the target up to "?"
    std::string_view query() const;  // after "?", or empty
};

// Parses a complete header (as found by scan_head, CRLF CRLF included). Nothing when it is
// not a well-formed HTTP/1.x request header.
std::optional<Request> parse_head(std::string_view head);

// Decodes a query or form body: "&"-separated pairs, "+" as a blank, %XX escapes (a broken
// escape stays as it is). Pairs without a value are dropped, so "code=" counts as no code.
// Values are the decoded bytes, not checked for UTF-8.
Fields parse_query(std::string_view query);

// The first value of `key`, or nothing.
std::optional<std::string> first_value(const Fields& fields, std::string_view key);

// Encodes pairs in order: letters, digits and "-._~" as they are, blanks as "+", every other
// byte as %XX.
std::string form_encode(const Fields& fields);

}  // namespace keldo::http
