// Test controls of the sockets stand-in: a call of a given name fails the next
// time with a given error, as a network would make it fail. The game never
// calls these.
#pragma once

#include "net.h"

// The next call of that name (NetSendTo, NetReceiveFrom, NetOpenUdp, NetBind) fails with
// error and does nothing else.
void NetTestFailNext(const char *call, int error);
// How many services are started (NetStartup without NetCleanup) and sockets are open.
int NetTestStartedServices(void);
int NetTestOpenSockets(void);
// Datagrams sent (NetSendTo calls that succeeded) since the last NetTestReset.
int NetTestSentDatagrams(void);
// Waits up to that long until a datagram (or an error) waits on one of the open sockets;
// TRUE when one does, FALSE after the wait or with no socket open.
BOOL NetTestWaitForInput(int milliseconds);
// Forgets injected failures and the count of datagrams sent.
void NetTestReset(void);
