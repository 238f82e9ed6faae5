// The link to a database server: its socket kept alive and watched, and what a lost one means.
#include "platform/db/firebird/server_link.h"

#include "platform/db/firebird/fb_common.h"

#include <ibase.h>

#include <QDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::db::fb {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex gLimitsMutex;
Database::ServerSilence gLimits;

// The inode of \p fd when it is a socket, else 0.
ino_t socketInode(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) ? info.st_ino : 0;
}

// The process's sockets: descriptor and inode.
std::vector<std::pair<int, ino_t>> processSockets() {
    std::vector<std::pair<int, ino_t>> out;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok)
            continue;
        if (const ino_t inode = socketInode(fd))
            out.emplace_back(fd, inode);
    }
    return out;
}

// A TCP socket connected to \p port (any port for 0).
bool connectedTo(int fd, int port) {
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer{};
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    int peerPort = 0;
    if (peer.ss_family == AF_INET)
        peerPort = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
    else if (peer.ss_family == AF_INET6)
        peerPort = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
    else
        return false;
    return port == 0 || peerPort == port;
}

// The one socket opened since \p before that is connected to \p port, or (-1, 0).
std::pair<int, ino_t> newSocket(const std::set<ino_t>& before, int port) {
    std::pair<int, ino_t> found{-1, 0};
    int count = 0;
    for (const auto& [fd, inode] : processSockets()) {
        if (before.count(inode) || !connectedTo(fd, port))
            continue;
        found = {fd, inode};
        ++count;
    }
    // Two new connections to the same port at once cannot be told apart: watch neither.
    return count == 1 ? found : std::pair<int, ino_t>{-1, 0};
}

// The first packet a client sends on the wire protocol (an offer to attach, in XDR): a server
// replies to it at once, accepting or refusing the protocol offered, whatever its attachments do.
QByteArray firstPacket() {
    QByteArray out;
    const auto put = [&out](quint32 value) {
        const quint32 big = htonl(value);
        out.append(reinterpret_cast<const char*>(&big), 4);
    };
    put(1);  // op_connect
    put(19); // op_attach
    put(3);  // CONNECT_VERSION3
    put(1);  // arch_generic
    put(0);  // no file name
    put(1);  // one protocol offered
    put(0);  // no user identification
    // Protocol 10, generic architecture, remote procedure calls to batch sends, weight 2.
    for (const quint32 value : {10u, 1u, 2u, 3u, 2u})
        put(value);
    return out;
}

// Whether the status vector names \p code among its errors.
bool names(const ISC_STATUS* errors, ISC_STATUS code) {
    for (const ISC_STATUS* p = errors; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && *p == code)
            return true;
        if (kind == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return false;
}

} // namespace

Database::ServerSilence serverSilence() {
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    return gLimits;
}

bool isConnectionLoss(Status& status) {
    if (!status.failed())
        return false;
    const ISC_STATUS* errors = status.get()->getErrors();
    for (const ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                  isc_lost_db_connection, isc_att_shutdown})
        if (names(errors, code))
            return true;
    return false;
}

bool isConnectFailure(Status& status) {
    if (!status.failed())
        return false;
    const ISC_STATUS* errors = status.get()->getErrors();
    return isConnectionLoss(status) || names(errors, isc_connect_reject) ||
           names(errors, isc_net_connect_err);
}

ServerLink::ServerLink(const QString& databaseName) {
    // "host:path" or "host/port:path" (a port by name is the standard one's alias).
    const QString name = databaseName.trimmed();
    mServer = name.left(name.indexOf(u':'));
    const qsizetype slash = mServer.indexOf(u'/');
    if (slash >= 0) {
        bool ok = false;
        const int port = mServer.mid(slash + 1).toInt(&ok);
        mPort = ok ? port : 0;
    }
}

ServerLink::~ServerLink() {
    endProbe();
}

void ServerLink::attaching() {
    mEnded = std::chrono::seconds(0);
    mBefore.clear();
    for (const auto& socket : processSockets())
        mBefore.insert(socket.second);
    mSocket = -1;
    mInode = 0;
}

void ServerLink::attached() {
    findSocket();
    mBefore.clear();
}

void ServerLink::findSocket() {
    if (mSocket >= 0)
        return;
    const auto [fd, inode] = newSocket(mBefore, mPort);
    if (fd < 0)
        return;
    mSocket = fd;
    mInode = inode;
    // The system's keep-alive ends a connection whose peer vanished within about 45 s, also while
    // no call is on its way, and data the peer does not acknowledge for 45 s ends it too.
    const int on = 1, idle = 15, interval = 5, count = 6;
    const unsigned userTimeout = 45000;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    mPeerLength = sizeof mPeer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&mPeer), &mPeerLength) != 0)
        mPeerLength = 0;
}

void ServerLink::detached() {
    endProbe();
    mEnded = std::chrono::seconds(0);
    mBefore.clear();
    mSocket = -1;
    mInode = 0;
    mPeerLength = 0;
}

void ServerLink::endProbe() {
    if (mProbe >= 0)
        ::close(mProbe);
    mProbe = -1;
    mProbeSent = false;
}

void ServerLink::cut(int socket) {
    // The descriptor is the attachment's as long as the attachment lives, and a call of it is on
    // its way; the inode makes sure all the same.
    if (socket >= 0 && socketInode(socket) == mInode)
        ::shutdown(socket, SHUT_RDWR);
}

void ServerLink::watch(Clock::duration silence) {
    const Database::ServerSilence limits = serverSilence();
    if (silence < mLastSilence) { // another call: the first question comes again after askAfter
        endProbe();
        mNextProbe = Clock::duration::zero();
    }
    mLastSilence = silence;
    if (mNextProbe == Clock::duration::zero())
        mNextProbe = limits.askAfter;
    if (mSocket < 0 && !mBefore.empty())
        findSocket(); // an attach whose reply is late: its socket is there already
    if (mSocket < 0 || mPeerLength == 0 || mEnded.count() > 0)
        return;
    if (mProbe < 0) {
        if (silence < mNextProbe)
            return;
        mProbe = ::socket(mPeer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        mProbeStarted = silence;
        if (mProbe < 0) // no question this time (out of descriptors): the next watch asks
            return;
        if (::connect(mProbe, reinterpret_cast<const sockaddr*>(&mPeer), mPeerLength) != 0 &&
            errno != EINPROGRESS)
            end(silence); // refused at once: nobody listens there any more, or no route leads there
        return;
    }
    pollfd p{mProbe, short(mProbeSent ? POLLIN : POLLOUT), 0};
    bool answered = false, refused = false;
    if (::poll(&p, 1, 0) > 0) {
        int error = 0;
        socklen_t length = sizeof error;
        if ((p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLIN))
            refused = true;
        else if (!mProbeSent) {
            ::getsockopt(mProbe, SOL_SOCKET, SO_ERROR, &error, &length);
            static const QByteArray packet = firstPacket();
            refused = error != 0 || ::send(mProbe, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) !=
                                        packet.size();
            mProbeSent = true;
        } else {
            char reply[64];
            answered = ::recv(mProbe, reply, sizeof reply, 0) > 0;
            refused = !answered;
        }
    }
    if (answered) {
        // Busy, not gone: ask again later.
        endProbe();
        mNextProbe = silence + limits.askAgain;
        return;
    }
    if (refused || silence - mProbeStarted >= limits.askTimeout)
        end(silence);
}

void ServerLink::end(Clock::duration silence) {
    endProbe();
    mEnded = std::max(std::chrono::seconds(1), std::chrono::duration_cast<std::chrono::seconds>(silence));
    cut(mSocket);
}

void ServerLink::callEnded() {
    mLastSilence = Clock::duration::zero();
    mNextProbe = Clock::duration::zero();
    endProbe();
}

ConnectionLostError ServerLink::lostError(CallStage stage) const {
    const QString cause =
        mEnded.count() > 0
            ? QStringLiteral("The database server %1 did not answer for %2 s, so the connection to it was "
                             "closed.")
                  .arg(mServer)
                  .arg(mEnded.count())
            : QStringLiteral("The connection to the database server %1 was lost.").arg(mServer);
    return ConnectionLostError(cause, stage == CallStage::Commit
                                          ? QStringLiteral("The work was being committed: whether it was "
                                                           "stored is not known.")
                                          : QStringLiteral("Nothing was stored."));
}

} // namespace plat::db::fb

namespace plat::db {

ConnectionLostError::ConnectionLostError(const QString& cause, const QString& outcome)
    : DbError(cause + u' ' + outcome + QStringLiteral(" The next command connects again.")), mCause(cause) {}

ConnectionLostError ConnectionLostError::afterCommittedWork() const {
    return ConnectionLostError(mCause, storedOutcome());
}

QString ConnectionLostError::storedOutcome() {
    return QStringLiteral("The work was stored; only the view could not be refreshed.");
}

void Database::setServerSilence(const ServerSilence& limits) {
    std::lock_guard<std::mutex> lock(fb::gLimitsMutex);
    fb::gLimits = limits;
}

} // namespace plat::db
