// Test fixture: a relay on 127.0.0.1 between a test's clients and a server, which a test can make
// fall silent or reset, as a pulled cable or a dropped VPN would.
#include "tests/support/tcp_relay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelb::test {

namespace {

// Copies bytes between client and server sockets in one poll loop, steered from the test's thread
// by one-byte commands written to a pipe. The constructor opens the listening socket and the pipe
// and starts the loop; the destructor sends 'q' and joins the thread before it closes them. The
// socket pairs, the mode and the armed cut are locals of run(), so only the worker touches them. A
// cut request crosses over in mCut under its mutex, and results come back through atomics. A Pair
// holds one connection's two descriptors, -1 meaning closed.
struct Pair {
    int client = -1;
    int server = -1;
};

void closeWithReset(int fd) {
    const linger hard{1, 0}; // a close that sends a reset instead of ending in order
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

bool sendAll(int fd, const char* data, ssize_t length) {
    while (length > 0) {
        // send() may take only part of a chunk, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return; a SIGPIPE would end the whole test program.
        const ssize_t sent = ::send(fd, data, size_t(length), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        length -= sent;
    }
    return true;
}

} // namespace

TcpRelay::TcpRelay(int targetPort) : mTarget(targetPort) {
    mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose a free port, which getsockname() reads back. If a step fails,
    // mPort stays 0 and no thread starts.
    if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(mListen, 16) != 0 ||
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(mWake, O_CLOEXEC) != 0)
        return;
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay() {
    if (mThread.joinable()) {
        // Joining before the descriptors are closed keeps the loop from polling closed ones.
        command('q');
        mThread.join();
    }
    for (int fd : {mListen, mWake[0], mWake[1]})
        if (fd >= 0)
            ::close(fd);
}

void TcpRelay::command(char c) {
    if (mWake[1] >= 0)
        (void)!::write(mWake[1], &c, 1);
}

void TcpRelay::stall() {
    command('s');
}

void TcpRelay::resume() {
    command('f');
}

void TcpRelay::resetAll() {
    command('r');
}

void TcpRelay::cutAfterClientText(const QByteArray& text, int after, bool reset) {
    {
        std::lock_guard<std::mutex> lock(mCutMutex);
        mCut = TextCut{text, after, reset};
    }
    // Cleared before the command goes out, so that it cannot overwrite the worker's report of this
    // cut.
    mCutDone = false;
    command('t');
}

void TcpRelay::run() {
    std::vector<Pair> pairs;
    Mode mode = Mode::Forward;
    // The cut asked for, taken over from mCut; the client it watches once its text was seen (-1
    // before), and how many of its chunks still pass.
    std::optional<TextCut> cut;
    int cutClient = -1;
    int cutAfter = 0;

    // Setting both ends to -1 makes a second drop harmless and marks the pair for removal at the
    // end of the round.
    const auto drop = [](Pair& p, bool reset) {
        for (int* fd : {&p.client, &p.server}) {
            if (*fd < 0)
                continue;
            if (reset)
                closeWithReset(*fd);
            else
                ::close(*fd);
            *fd = -1;
        }
    };
    for (;;) {
        std::vector<pollfd> polled{{mWake[0], POLLIN, 0}};
        // During a stall only the pipe is polled; arriving data waits in the system's socket
        // buffers until forwarding resumes.
        if (mode == Mode::Forward) {
            polled.push_back({mListen, POLLIN, 0});
            for (const Pair& p : pairs) {
                polled.push_back({p.client, POLLIN, 0});
                polled.push_back({p.server, POLLIN, 0});
            }
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (polled[0].revents & POLLIN) {
            char c = 0;
            if (::read(mWake[0], &c, 1) != 1 || c == 'q')
                break;
            if (c == 's')
                mode = Mode::Stall;
            else if (c == 'f')
                mode = Mode::Forward;
            else if (c == 't') {
                std::lock_guard<std::mutex> lock(mCutMutex);
                cut = mCut;
                mCut.reset();
                cutClient = -1;
            } else if (c == 'r') {
                for (Pair& p : pairs)
                    drop(p, true);
                pairs.clear();
                mode = Mode::Forward;
            }
            // Mode and pairs may have changed, so `polled` is rebuilt. Sockets that were ready are
            // reported again by the next poll.
            continue;
        }
        if (mode != Mode::Forward)
            continue;
        // A pair taken below was not polled yet: it waits for the next round.
        const size_t polledPairs = pairs.size();
        if (polled[1].revents & POLLIN) {
            Pair p;
            p.client = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (p.client >= 0) {
                p.server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in target{};
                target.sin_family = AF_INET;
                target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                target.sin_port = htons(uint16_t(mTarget));
                if (p.server < 0 ||
                    ::connect(p.server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
                    drop(p, true);
                else {
                    pairs.push_back(p);
                    ++mTaken;
                }
            }
        }
        // Each pair's two ends follow the listening socket in `polled`, in the order of `pairs`.
        for (size_t i = 0; i < polledPairs; ++i) {
            Pair& p = pairs[i];
            for (const int side : {0, 1}) {
                // Slot 0 is the pipe and slot 1 the listener, so the server end of pair 1 is at 2
                // + 2 * 1 + 1 = 5.
                const pollfd& f = polled[2 + 2 * i + size_t(side)];
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR)) || p.client < 0)
                    continue;
                const int from = side == 0 ? p.client : p.server, to = side == 0 ? p.server : p.client;
                char buffer[65536];
                const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
                if (got > 0 && side == 0 && cut) {
                    bool counted = false;
                    // The text has to lie whole within one received chunk to be found.
                    if (cutClient < 0 && QByteArray::fromRawData(buffer, got).contains(cut->text)) {
                        cutClient = p.client;
                        cutAfter = cut->after;
                        counted = true;
                    } else if (cutClient == p.client) {
                        --cutAfter;
                        counted = true;
                    }
                    // With after = 2 the matching chunk passes, the next lowers the count to 1 and
                    // passes, and the one after reaches 0 and is lost. `counted` keeps the initial
                    // 0 from cutting before the text was seen.
                    if (counted && cutAfter == 0) {
                        mCutDone = true;
                        const bool reset = cut->reset;
                        cut.reset();
                        if (reset) {
                            for (Pair& each : pairs)
                                drop(each, true);
                            break;
                        }
                        mode = Mode::Stall;
                        break;
                    }
                }
                // An end of stream or an error on either side closes both.
                if (got <= 0 || !sendAll(to, buffer, got))
                    drop(p, false);
            }
            if (mode != Mode::Forward)
                break;
        }
        // Removal waits until here because the indexes into `polled` rely on `pairs` keeping its
        // order.
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    for (Pair& p : pairs)
        drop(p, false);
}

} // namespace kelb::test
