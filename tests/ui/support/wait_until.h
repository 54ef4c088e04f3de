#pragma once

#include <QTest>

namespace keldo::test {

// Processes events until `done` holds or the limit passes (a safety net, not a timing check).
template <typename Pred>
bool wait_until(Pred done, int limit_ms = 5000) {
    for (int waited = 0; !done() && waited < limit_ms; waited += 10) QTest::qWait(10);
    return done();
}

}  // namespace keldo::test
