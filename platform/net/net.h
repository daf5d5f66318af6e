// The Windows Sockets calls the UDP client makes, over POSIX sockets, in our
// own words: start and end of the sockets service, one non-blocking UDP
// socket with broadcast allowed, bind, send to and receive from an IPv4
// address. Errors are Windows Sockets' own numbers (NetLastError), so a
// caller tells "nothing there yet" (WSAEWOULDBLOCK) from a real failure.
//
// Loopback only: this build talks to nothing outside the machine. Binding or
// sending to an address outside 127.0.0.0/8 fails with WSAEADDRNOTAVAIL, and
// the only name resolved is "localhost".
#pragma once

#include "win32.h"

// Error numbers (NetLastError).
#define WSAEACCES 10013
#define WSAEINVAL 10022
#define WSAEWOULDBLOCK 10035
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETUNREACH 10051
#define WSAECONNRESET 10054
#define WSANOTINITIALISED 10093
#define WSAEHOSTUNREACH 10065
#define WSAHOST_NOT_FOUND 11001
#define WSAEFAULT 10014
#define WSAENOBUFS 10055

#define NET_SOCKET_ERROR (-1)

// An IPv4 address and port, both in network byte order (as a sockaddr_in holds them).
typedef struct NetAddress {
    uint32_t address;
    uint16_t port;
} NetAddress;

typedef struct NetSocketRecord *NetSocket; // null: no socket

// Starts the service (version 2.2 only: the high byte is the minor version). 0 on success,
// else the error number. Each success is paired with one NetCleanup.
int NetStartup(WORD version);
// Ends one NetStartup; NET_SOCKET_ERROR (WSANOTINITIALISED) without one.
int NetCleanup(void);
// The error of this thread's last failed call.
int NetLastError(void);

// A UDP socket over IPv4; null on failure (NetLastError says why).
NetSocket NetOpenUdp(void);
// Closes the socket; NET_SOCKET_ERROR (WSAENOTSOCK) for null.
int NetClose(NetSocket socket);
// Non-blocking (TRUE) or blocking calls; 0 or NET_SOCKET_ERROR.
int NetSetNonBlocking(NetSocket socket, BOOL on);
// Allows sending to broadcast addresses; 0 or NET_SOCKET_ERROR.
int NetAllowBroadcast(NetSocket socket);
// Binds to a local loopback address and port; 0 or NET_SOCKET_ERROR.
int NetBind(NetSocket socket, const NetAddress *local);
// Sends one datagram to a loopback address: the bytes sent, or NET_SOCKET_ERROR.
int NetSendTo(NetSocket socket, const void *data, int size, const NetAddress *to);
// Takes one datagram (at most size bytes; a longer one is cut and WSAEMSGSIZE reported,
// as Windows does): its length, or NET_SOCKET_ERROR (WSAEWOULDBLOCK when none is waiting
// on a non-blocking socket). from (may be null) gets the sender.
int NetReceiveFrom(NetSocket socket, void *data, int size, NetAddress *from);

// A dotted IPv4 address ("127.0.0.2") in network order; FALSE for anything else.
BOOL NetParseAddress(const char *text, uint32_t *address);
// The address of a host name: only "localhost" (127.0.0.1), any case; FALSE otherwise.
BOOL NetResolve(const char *name, uint32_t *address);
// TRUE for an address (network order) in 127.0.0.0/8.
BOOL NetIsLoopback(uint32_t address);
// Host to network order of a port, and back.
uint16_t NetPort(uint16_t hostOrder);
uint16_t NetHostPort(uint16_t networkOrder);
