// Whether the client under test let go of an endless reply's connection.
#pragma once

#include "devsupport/ConnectedSockets.h"
#include "devsupport/EndlessReplyServer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace updatetest {

// The server saw the close, and this process holds no socket of it.
inline void expectClosedByClient(const devsupport::EndlessReplyServer& endless)
{
    EXPECT_EQ(devsupport::socketsConnectedTo(endless.port()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&endless] { return endless.closedByClient() == 1; }, 30000));
}

} // namespace updatetest
