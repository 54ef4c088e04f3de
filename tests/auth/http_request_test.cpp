/*
 * Checks the steps that turn received bytes into a redirect's parameters. scan_head tells whether
 * a header is complete, still incomplete or too large, parse_head splits a complete one into its
 * parts or refuses it, and parse_query decodes the query into ordered pairs. form_encode is the
 * way back, used for building queries and bodies. The functions keep no state between calls, so a
 * caller that reads in pieces must itself remember how far it has searched.
 */
#include "auth/http_request.h"

#include <gtest/gtest.h>

namespace keldo::http {
namespace {

// The extra blanks around the User-Agent value and the field without a value are there for the
// trimming that ParseHead expects.
const std::string kRequest =
    "GET /callback?code=a%2Bb+c&state=xyz HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n"
    "User-Agent:  Browser/1.0 \r\nX-Empty:\r\n\r\n";

TEST(HeadScan, FindsTheEndHoweverTheBytesArrive) {
    // The small steps cut the closing CR LF CR LF at different places, while the last one delivers
    // everything at once.
    for (std::size_t step :
         {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), kRequest.size()}) {
        SCOPED_TRACE(step);
        std::size_t searched = 0;
        HeadScan scan;
        std::size_t received = 0;
        while (received < kRequest.size()) {
            received = std::min(kRequest.size(), received + step);
            // The second argument says how much was searched before. With a step of 1 the final
            // call has only the last line feed as new, so the scan must look back a few bytes to
            // see the whole four-byte ending.
            scan = scan_head(std::string_view(kRequest).substr(0, received), searched);
            searched = received;
            if (scan.state != HeadState::Incomplete) break;
        }
        EXPECT_EQ(scan.state, HeadState::Complete);
        EXPECT_EQ(scan.length, kRequest.size());
        // Equality shows that the scan did not report an end before the last byte was there.
        EXPECT_EQ(received, kRequest.size());
    }
}

TEST(HeadScan, AHeaderMayFillTheLimitButNotExceedIt) {
    const std::string start = "GET / HTTP/1.1\r\nX: ";
    const std::string end = "\r\n\r\n";
    // The start takes 19 bytes and the end 4, so the filler is the limit less 23 and the header
    // comes to the limit exactly.
    const std::string exact =
        start + std::string(kMaxHeaderBytes - start.size() - end.size(), 'a') + end;
    ASSERT_EQ(exact.size(), kMaxHeaderBytes);
    // Bytes after the end of the header do not count against the limit.
    EXPECT_EQ(scan_head(exact + "more").state, HeadState::Complete);
    EXPECT_EQ(scan_head(exact).length, kMaxHeaderBytes);

    const std::string over =
        start + std::string(kMaxHeaderBytes - start.size() - end.size() + 1, 'a') + end;
    EXPECT_EQ(scan_head(over).state, HeadState::TooLarge);
    // A full limit without an end is already too large, since any end would lie beyond it. One
    // byte less still waits for more.
    EXPECT_EQ(scan_head(std::string(kMaxHeaderBytes, 'a')).state, HeadState::TooLarge);
    EXPECT_EQ(scan_head(std::string(kMaxHeaderBytes - 1, 'a')).state, HeadState::Incomplete);
    // Bare line feeds do not end a header.
    EXPECT_EQ(scan_head("GET / HTTP/1.1\n\n").state, HeadState::Incomplete);
}

TEST(ParseHead, ReadsAWellFormedRequest) {
    const auto request = parse_head(kRequest);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/callback?code=a%2Bb+c&state=xyz");
    EXPECT_EQ(request->path(), "/callback");
    EXPECT_EQ(request->query(), "code=a%2Bb+c&state=xyz");
    EXPECT_EQ(request->version, "HTTP/1.1");
    const Fields expected = {
        {"Host", "127.0.0.1:8765"}, {"User-Agent", "Browser/1.0"}, {"X-Empty", ""}};
    EXPECT_EQ(request->headers, expected);
    EXPECT_TRUE(parse_head("GET / HTTP/1.0\r\n\r\n").has_value());
    EXPECT_EQ(parse_head("GET /callback HTTP/1.1\r\n\r\n")->query(), "");
}

// The request line allows exactly one blank between its three parts, and a field name must be
// followed directly by its colon. The last two rows show that parse_head wants one whole header:
// text after the empty line is refused, and so is a header that lacks that line.
TEST(ParseHead, RefusesWhatIsNotHttp) {
    for (const std::string& head : std::vector<std::string>{
             "\r\n\r\n",
             "GET\r\n\r\n",
             "GET /\r\n\r\n",
             "GET / HTTP/1.1 extra\r\n\r\n",
             "GET  / HTTP/1.1\r\n\r\n",
             " GET / HTTP/1.1\r\n\r\n",
             "GET / http/1.1\r\n\r\n",
             "GET / HTTP/2\r\n\r\n",
             "G(T / HTTP/1.1\r\n\r\n",
             "GET /a\x7f HTTP/1.1\r\n\r\n",
             "GET /caf\xc3\xa9 HTTP/1.1\r\n\r\n",
             "GET / HTTP/1.1\r\nNoColon\r\n\r\n",
             "GET / HTTP/1.1\r\n: no name\r\n\r\n",
             "GET / HTTP/1.1\r\nName : value\r\n\r\n",
             "GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n",
             "GET / HTTP/1.1\r\nA: x\ry\r\n\r\n",
             "GET / HTTP/1.1\r\nA: x\ny\r\n\r\n",
             "GET / HTTP/1.1\r\nA: \x01\r\n\r\n",
             std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 23),
             "GET / HTTP/1.1\r\n\r\nA: after the end\r\n\r\n",
             "GET / HTTP/1.1\r\n",
         }) {
        EXPECT_FALSE(parse_head(head).has_value()) << head;
    }
}

TEST(Query, DecodesFormPairsFirstValueFirstAndDropsBlankValues) {
    // A plus must become a blank before %2B becomes a plus, or a%2Bb+c would lose the difference
    // and not give "a+b c". Pairs with a blank value vanish, with or without an equals sign, while
    // a blank name stays. Escapes that are not two hex digits are kept as they stand.
    const Fields fields =
        parse_query("code=a%2Bb+c&code=second&state=&error&=anon&bad=%zz%4&x=%C3%A9");
    const Fields expected = {
        {"code", "a+b c"}, {"code", "second"}, {"", "anon"}, {"bad", "%zz%4"}, {"x", "\xc3\xa9"}};
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(first_value(fields, "code"), "a+b c");
    // A parameter sent without a value looks the same as one not sent, so callers have one case to
    // handle.
    EXPECT_EQ(first_value(fields, "state"), std::nullopt);
    EXPECT_EQ(first_value(fields, "error"), std::nullopt);
    EXPECT_TRUE(parse_query("").empty());
}

TEST(Query, EncodesAsFormsDo) {
    // Text outside ASCII is encoded byte by byte from its UTF-8 form, so é gives %C3%A9; tilde,
    // hyphen, dot and underscore stay as they are.
    EXPECT_EQ(form_encode({{"scope", "openid email profile"},
                           {"redirect_uri", "http://127.0.0.1:8765/callback"},
                           {"odd", "a+b&c=d/é~-._"}}),
              "scope=openid+email+profile&redirect_uri=http%3A%2F%2F127.0.0.1%3A8765%2Fcallback"
              "&odd=a%2Bb%26c%3Dd%2F%C3%A9~-._");
    // The separators and the percent sign occur inside a name and a value, where an encoder that
    // missed one would split or change the pair.
    const Fields round = {{"k y", "v&=+%"}, {"code", "abc"}};
    EXPECT_EQ(parse_query(form_encode(round)), round);
}

}  // namespace
}  // namespace keldo::http
