// What a connection to a server costs in requests: a client of Firebird's remote protocol sends
// each request in one segment (when it fits the client's buffer) and waits for its answer, so the
// segments sent over a piece of work are its round trips.
#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace kelb::test {

/// Requests this process has sent so far to the server listening on \p port of 127.0.0.1: the
/// data segments its open connections to it have sent (the kernel's count). A client of the
/// remote protocol sends each request in one segment and waits for the answer before the next,
/// so the difference over a piece of work is its number of round trips.
inline qint64 requestsSentTo(int port) {
    qint64 total = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    while (dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(fds))
            continue;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != port)
            continue;
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
            total += qint64(info.tcpi_data_segs_out);
    }
    closedir(fds);
    return total;
}

} // namespace kelb::test
