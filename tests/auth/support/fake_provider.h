#pragma once

// A small HTTP server on 127.0.0.1 that plays an OAuth provider's endpoints in the test
// process. It lives on the test's (main) thread: tests wait with QTest::qWaitFor so that it
// serves while they wait.

#include <QTcpServer>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "auth/http_request.h"

namespace keldo::testing {

class FakeProvider {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string query;
        http::Fields headers;
        std::string body;
        std::string header(const std::string& name) const;  // case-insensitive; empty if none
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool silent = false;  // never answers: the connection stays open
    };
    using Route = std::function<Reply(const Request&)>;

    FakeProvider();

    std::string base_url() const;  // http://127.0.0.1:<port>
    void route(const std::string& path, Route route) { routes_[path] = std::move(route); }

    const std::vector<Request>& requests() const { return requests_; }
    int count(const std::string& path) const;
    const Request* last(const std::string& path) const;

private:
    QTcpServer server_;
    std::map<std::string, Route> routes_;
    std::vector<Request> requests_;
};

}  // namespace keldo::testing
