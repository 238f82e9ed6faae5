// The link to a database server: its socket kept alive and watched, and what a lost one means.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <chrono>
#include <set>
#include <sys/socket.h>
#include <sys/types.h>

namespace plat::db::fb {

class Status;

/// What a call was doing when its connection to the server was lost.
enum class CallStage {
    Work,   ///< anything but a commit: the server undoes what the transaction did
    Commit, ///< a commit on its way: whether the server stored it is not known
};

/// The limits a call through a server is held to (see Database::setServerSilence()).
Database::ServerSilence serverSilence();

/// True when \p status holds the client's report of a connection that is gone (a reset, a socket
/// closed under a call, a server that ended the attachment).
bool isConnectionLoss(Status& status);

/// True when \p status holds the client's report of a connection it could not make or keep (no
/// reply to its first packet within the connect time-out included).
bool isConnectFailure(Status& status);

/// The socket of one server attachment, and the watch over calls that wait for its answer.
///
/// libfbclient owns the socket and sets no time-out on a reply: a server whose answers stop
/// arriving (a cable pulled, a VPN gone) keeps a call waiting for ever. So right after attaching the
/// link finds the attachment's socket among the process's sockets (the new one connected to the
/// server's port) and turns on the system's keep-alive, which ends a connection whose peer has
/// vanished also while it is idle. A call still waiting after ServerSilence::askAfter is watched
/// closely: the link asks the server, on a connection of its own, whether it still answers (the
/// first packet of the wire protocol, to which any server replies at once, however busy its
/// attachments are). A server that does not reply within ServerSilence::askTimeout is out of reach:
/// the link shuts the attachment's socket down, the waiting call fails at once, and the layer says
/// so. A server that replies is only busy, and the call goes on waiting (and is asked about again).
/// The watch runs while the thread that waits for the database (see Database::setWaitHandler())
/// waits for a call, and while any thread waits for a bulk writer's block; a call made in place on
/// another thread ends through the keep-alive alone (within about 45 s of a vanished peer's last
/// answer).
///
/// Used on the thread that owns the attachment only (never on the connection's sender).
class ServerLink {
public:
    /// \p databaseName is a server's database name ("host:path", "host/port:path").
    explicit ServerLink(const QString& databaseName);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    /// The server as the database name gives it ("host" or "host/port").
    const QString& server() const { return mServer; }

    /// Takes note of the process's sockets before an attach: the attachment's is the new one.
    void attaching();
    /// After a successful attach: finds the attachment's socket and keeps it alive.
    void attached();
    /// The attachment is gone or going, or its attach failed: its socket is never touched again.
    void detached();

    /// Watches a call that has waited \p silence for its answer (called every few tens of
    /// milliseconds while it waits); ends it when the server is out of reach.
    void watch(std::chrono::steady_clock::duration silence);
    /// A call has returned: the watch of the next one starts afresh.
    void callEnded();
    /// How long the call had waited under which watch() closed the connection; zero while it has
    /// not (since the attach). Every later failure on the connection comes from that closing, and
    /// whichever call meets it first (a fetch served from rows the client held, a block on its way,
    /// the next call) the silence stays the cause.
    std::chrono::seconds cutSilence() const { return mEnded; }

    /// What a call whose connection was lost in \p stage throws: the cause is the silence when
    /// watch() closed the connection, else a connection lost (a reset, a server gone). The client's
    /// own words are left out: they name the socket operation that happened to meet the cut
    /// ("Error reading data from the connection.", "Error writing data to the connection."), which
    /// differs from call to call for one cut.
    ConnectionLostError lostError(CallStage stage) const;

private:
    void findSocket();
    void endProbe();
    /// Ends the call that waited \p silence: the server is out of reach.
    void end(std::chrono::steady_clock::duration silence);
    void cut(int socket);

    QString mServer;
    int mPort = 3050;
    std::set<ino_t> mBefore; // socket inodes before the attach
    int mSocket = -1;        // the attachment's socket, while known
    ino_t mInode = 0;
    sockaddr_storage mPeer{};
    socklen_t mPeerLength = 0;
    // The question whether the server still answers, while one is on its way.
    int mProbe = -1;
    bool mProbeSent = false;
    std::chrono::steady_clock::duration mProbeStarted{};
    std::chrono::steady_clock::duration mNextProbe{};
    std::chrono::steady_clock::duration mLastSilence{};
    std::chrono::seconds mEnded{0};
};

} // namespace plat::db::fb
