// Test fixture: a relay on 127.0.0.1 between a test's clients and a server, which a test can make
// fall silent or reset, as a pulled cable or a dropped VPN would.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kelb::test {

/// Listens on a free port of 127.0.0.1 and forwards every connection to 127.0.0.1:targetPort, both
/// ways, on a thread of its own. stall() stops it forwarding anything without closing anything:
/// every connection stays open (the system still acknowledges what arrives) but nothing passes, and
/// new connections are not taken. resetAll() ends every connection it holds with a reset (both
/// sides) and forwards again, new connections included; resume() forwards again after a stall.
class TcpRelay {
public:
    explicit TcpRelay(int targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    /// The port clients connect to (0 when the relay could not listen).
    int port() const { return mPort; }
    /// "127.0.0.1/<port>": the host part of a Firebird database name that goes through the relay.
    QString server() const { return QStringLiteral("127.0.0.1/%1").arg(mPort); }

    void stall();
    void resume();
    void resetAll();
    /// Connections taken so far.
    int connectionsTaken() const { return mTaken; }

private:
    enum class Mode { Forward, Stall };
    void run();
    void command(char c);

    int mTarget;
    int mPort = 0;
    int mListen = -1;
    int mWake[2] = {-1, -1};
    std::atomic<int> mTaken{0};
    std::thread mThread;
};

} // namespace kelb::test
