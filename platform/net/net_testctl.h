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
// Forgets injected failures.
void NetTestReset(void);
