// The sockets this process holds connected to a local port: whether a
// client really let go of a connection, not only said it did.
#pragma once

#include <QtGlobal>

#include <cstdlib>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace devsupport {

// The open descriptors of this process that are TCP sockets whose peer is
// 127.0.0.1 at port; -1 when /proc cannot tell.
inline int socketsConnectedTo(quint16 port)
{
    int count = 0;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return -1;
    while (const dirent* entry = ::readdir(descriptors)) {
        const int fd = std::atoi(entry->d_name);
        struct stat status {};
        if (entry->d_name[0] == '.' || fd == ::dirfd(descriptors) || ::fstat(fd, &status) != 0
            || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port && ntohl(peer.sin_addr.s_addr) == INADDR_LOOPBACK)
            ++count;
    }
    ::closedir(descriptors);
    return count;
}

} // namespace devsupport
