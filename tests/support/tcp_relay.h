// Test fixture: a relay on 127.0.0.1 between a test's clients and a server, which a test can make
// fall silent or reset, as a pulled cable or a dropped VPN would.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kelb::test {

/// Listens on a free port of 127.0.0.1 and forwards every connection to 127.0.0.1:targetPort, both
/// ways, on a thread of its own. stall() stops it forwarding anything without closing anything:
/// every connection stays open (the system still acknowledges what arrives) but nothing passes, and
/// new connections are not taken. resetAll() ends every connection it holds with a reset (both
/// sides) and forwards again, new connections included; resume() forwards again after a stall.
/// cutAfterClientText() does either at a given point of what a client sends, so a test can cut a
/// program's connection under one call of its choice.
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
    /// Ends forwarding at the first chunk a client sends that holds \p text (a statement's text)
    /// or, with \p after > 0, at the chunk that many chunks of that client after it: that chunk is
    /// lost, as on a pulled cable, and the relay falls silent (stall()) or, with \p reset,
    /// resets every connection (resetAll()). Once, from the next chunk on.
    void cutAfterClientText(const QByteArray& text, int after = 0, bool reset = false);
    /// True once the cut asked by cutAfterClientText() has happened.
    bool cutDone() const { return mCutDone; }
    /// Connections taken so far.
    int connectionsTaken() const { return mTaken; }

private:
    enum class Mode { Forward, Stall };
    void run();
    void command(char c);

    struct TextCut {
        QByteArray text;
        int after = 0;
        bool reset = false;
    };

    int mTarget;
    int mPort = 0;
    int mListen = -1;
    int mWake[2] = {-1, -1};
    std::atomic<int> mTaken{0};
    std::mutex mCutMutex;
    std::optional<TextCut> mCut; // under mCutMutex
    std::atomic<bool> mCutDone{false};
    std::thread mThread;
};

} // namespace kelb::test
