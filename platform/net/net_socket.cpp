// The sockets stand-in over POSIX sockets. POSIX error numbers become Windows
// Sockets' (EAGAIN is WSAEWOULDBLOCK; a refused datagram's ECONNREFUSED, which
// Linux reports on the next call after an ICMP "port unreachable", is
// WSAECONNRESET as on Windows).
#include "net.h"
#include "net_testctl.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Offers UDP sockets in Windows Sockets style over POSIX calls and keeps their traffic on the
// loopback network. A caller starts the service, opens a socket, binds, sends or receives, then
// closes it. Calls check their arguments first, then for a failure injected by a test, and then go
// to the system, whose errno is translated by FromErrno. Failures are stored per thread by Fail
// for NetLastError to return. Open descriptors, injected failures and the counters are shared by
// the whole process, the lists under mutexes and the counters as atomics.
struct NetSocketRecord {
    int fd;
};

namespace {

// Each thread sees its own last error. Successful calls don't clear it, so it means something only
// right after a failure.
thread_local int t_LastError = 0;
std::atomic<int> g_Started{0};
std::atomic<int> g_OpenSockets{0};
std::atomic<int> g_SentDatagrams{0}; // since the last NetTestReset

// The descriptors of the open sockets, for tests that wait for a datagram to arrive.
struct OpenDescriptors {
    // Guards fds. NetClose also closes the descriptor under it, so a number leaves the list before
    // the system can give it to a new socket.
    std::mutex lock;
    std::vector<int> fds;
};

OpenDescriptors &AllDescriptors() {
    static OpenDescriptors descriptors;
    return descriptors;
}

struct Injected {
    std::string call;
    int error;
};

struct Injections {
    std::mutex lock;
    // Kept in the order the failures were injected. Several entries may name the same call.
    std::vector<Injected> list;
};

Injections &AllInjections() {
    static Injections injections;
    return injections;
}

// True (with the error recorded) when a failure was injected for this call.
bool TakeInjected(const char *call) {
    Injections &i = AllInjections();
    std::lock_guard<std::mutex> lock(i.lock);
    // The oldest matching entry is taken, so two failures queued for one call hit two successive
    // calls in order. Erasing invalidates the iterator, hence the return straight after it.
    for (auto entry = i.list.begin(); entry != i.list.end(); ++entry) {
        if (entry->call == call) {
            t_LastError = entry->error;
            i.list.erase(entry);
            return true;
        }
    }
    return false;
}

// Returns NET_SOCKET_ERROR so that a caller can record and return in one statement. NetOpenUdp
// ignores that value and returns null.
int Fail(int error) {
    t_LastError = error;
    return NET_SOCKET_ERROR;
}

// Several POSIX numbers may share one Windows number, and a number without a case of its own
// becomes WSAEINVAL.
int FromErrno(int e) {
    switch (e) {
    case EAGAIN:
        return WSAEWOULDBLOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ECONNREFUSED:
    case ECONNRESET:
        return WSAECONNRESET;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EFAULT:
        return WSAEFAULT;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    default:
        return WSAEINVAL;
    }
}

// Both structures hold the address and port in network order, so they are copied without swapping
// bytes.
sockaddr_in ToSockaddr(const NetAddress &a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = a.address;
    s.sin_port = a.port;
    return s;
}

} // namespace

int NetStartup(WORD version) {
    // Both bytes must be 2, one for the major and one for the minor version. A failure here
    // returns the error number itself, not NET_SOCKET_ERROR.
    if (version != 0x0202) {
        return t_LastError = WSAEINVAL; // Windows: WSAVERNOTSUPPORTED; only 2.2 is asked for
    }
    ++g_Started;
    return 0;
}

int NetCleanup(void) {
    int started = g_Started.load();
    // Lowers the count without ever going below zero, even when threads race. A failed exchange
    // reloads started and tries again; a successful one leaves the old value there. From 1 the
    // count drops to 0 and the call returns 0, while from 0 the loop body is skipped and the call
    // fails.
    while (started > 0 && !g_Started.compare_exchange_weak(started, started - 1)) {
    }
    return started > 0 ? 0 : Fail(WSANOTINITIALISED);
}

int NetLastError(void) { return t_LastError; }

NetSocket NetOpenUdp(void) {
    // Comes before the injection check, so a call made without the service started does not use up
    // an injected failure.
    if (g_Started.load() == 0) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    if (TakeInjected("NetOpenUdp")) {
        return nullptr;
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        Fail(FromErrno(errno));
        return nullptr;
    }
    ++g_OpenSockets;
    OpenDescriptors &open = AllDescriptors();
    std::lock_guard<std::mutex> lock(open.lock);
    open.fds.push_back(fd);
    return new NetSocketRecord{fd};
}

int NetClose(NetSocket s) {
    if (!s) {
        return Fail(WSAENOTSOCK);
    }
    {
        OpenDescriptors &open = AllDescriptors();
        std::lock_guard<std::mutex> lock(open.lock);
        for (auto fd = open.fds.begin(); fd != open.fds.end(); ++fd) {
            if (*fd == s->fd) {
                open.fds.erase(fd);
                break;
            }
        }
        // Still inside the lock: otherwise a new socket could get the same number and be listed
        // while this one is being removed.
        close(s->fd);
    }
    delete s;
    --g_OpenSockets;
    return 0;
}

int NetSetNonBlocking(NetSocket s, BOOL on) {
    if (!s) {
        return Fail(WSAENOTSOCK);
    }
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    int flags = fcntl(s->fd, F_GETFL);
    if (flags < 0 || fcntl(s->fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0) {
        return Fail(FromErrno(errno));
    }
    return 0;
}

int NetAllowBroadcast(NetSocket s) {
    if (!s) {
        return Fail(WSAENOTSOCK);
    }
    int one = 1;
    return setsockopt(s->fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one)) == 0 ? 0 : Fail(FromErrno(errno));
}

int NetBind(NetSocket s, const NetAddress *local) {
    if (!s) {
        return Fail(WSAENOTSOCK);
    }
    if (!local) {
        return Fail(WSAEFAULT);
    }
    if (!NetIsLoopback(local->address)) {
        return Fail(WSAEADDRNOTAVAIL);
    }
    if (TakeInjected("NetBind")) {
        return NET_SOCKET_ERROR;
    }
    sockaddr_in a = ToSockaddr(*local);
    return bind(s->fd, reinterpret_cast<const sockaddr *>(&a), sizeof(a)) == 0 ? 0 : Fail(FromErrno(errno));
}

int NetSendTo(NetSocket s, const void *data, int size, const NetAddress *to) {
    if (!s) {
        return Fail(WSAENOTSOCK);
    }
    if (!data || !to || size < 0) {
        return Fail(WSAEFAULT);
    }
    if (!NetIsLoopback(to->address)) {
        return Fail(WSAEADDRNOTAVAIL);
    }
    if (TakeInjected("NetSendTo")) {
        return NET_SOCKET_ERROR;
    }
    sockaddr_in a = ToSockaddr(*to);
    ssize_t sent = sendto(s->fd, data, (size_t)size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&a), sizeof(a));
    if (sent < 0) {
        return Fail(FromErrno(errno));
    }
    // Counts datagrams the system accepted, which does not mean that they were received. An empty
    // datagram counts as well and returns 0.
    ++g_SentDatagrams;
    return (int)sent;
}

int NetReceiveFrom(NetSocket s, void *data, int size, NetAddress *from) {
    if (!s) {
        return Fail(WSAENOTSOCK);
    }
    if (!data || size < 0) {
        return Fail(WSAEFAULT);
    }
    if (TakeInjected("NetReceiveFrom")) {
        return NET_SOCKET_ERROR;
    }
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    // With MSG_TRUNC the call returns the datagram's full length, even when it is longer than the
    // buffer. A 100-byte datagram read with size 64 gives 100, which is how the check below
    // notices the cut.
    ssize_t got = recvfrom(s->fd, data, (size_t)size, MSG_TRUNC, reinterpret_cast<sockaddr *>(&a), &length);
    if (got < 0) {
        return Fail(FromErrno(errno));
    }
    // Filled in before the length check, so the sender is known even when WSAEMSGSIZE is reported.
    if (from) {
        from->address = a.sin_addr.s_addr;
        from->port = a.sin_port;
    }
    if (got > size) {
        return Fail(WSAEMSGSIZE);
    }
    return (int)got;
}

BOOL NetParseAddress(const char *text, uint32_t *address) {
    in_addr a{};
    if (!text || !address || inet_pton(AF_INET, text, &a) != 1) {
        return FALSE;
    }
    *address = a.s_addr;
    return TRUE;
}

BOOL NetResolve(const char *name, uint32_t *address) {
    if (!name || !address || strcasecmp(name, "localhost") != 0) {
        return FALSE;
    }
    *address = htonl(INADDR_LOOPBACK);
    return TRUE;
}

BOOL NetIsLoopback(uint32_t address) { return (ntohl(address) >> 24) == 127; }

uint16_t NetPort(uint16_t hostOrder) { return htons(hostOrder); }

uint16_t NetHostPort(uint16_t networkOrder) { return ntohs(networkOrder); }

void NetTestFailNext(const char *call, int error) {
    Injections &i = AllInjections();
    std::lock_guard<std::mutex> lock(i.lock);
    // A null name is replaced because a std::string can't be built from a null pointer.
    i.list.push_back(Injected{call ? call : "", error});
}

int NetTestStartedServices(void) { return g_Started.load(); }

int NetTestOpenSockets(void) { return g_OpenSockets.load(); }

int NetTestSentDatagrams(void) { return g_SentDatagrams.load(); }

// Waits until some open socket has something to report, without taking the datagram. The
// descriptors are copied under the lock and polled after its release, so other threads can open
// and close sockets meanwhile. With no socket open it returns FALSE at once instead of waiting out
// the time.
BOOL NetTestWaitForInput(int milliseconds) {
    std::vector<pollfd> polled;
    {
        OpenDescriptors &open = AllDescriptors();
        std::lock_guard<std::mutex> lock(open.lock);
        for (int fd : open.fds) {
            polled.push_back(pollfd{fd, POLLIN, 0});
        }
    }
    if (polled.empty()) {
        return FALSE;
    }
    return poll(polled.data(), polled.size(), milliseconds) > 0 ? TRUE : FALSE;
}

// Drops pending failures and zeroes the sent count. The service count and open sockets are left
// alone, as they mirror what callers still hold.
void NetTestReset(void) {
    Injections &i = AllInjections();
    std::lock_guard<std::mutex> lock(i.lock);
    i.list.clear();
    g_SentDatagrams = 0;
}
