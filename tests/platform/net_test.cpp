// The sockets stand-in: loopback only, names resolved only for "localhost",
// and POSIX results turned into Windows Sockets' error numbers.
#include "net.h"
#include "net_testctl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Exercises address parsing, the start of the service and UDP datagrams through the Net calls,
// reading NetLastError after calls that should fail. The fixture starts the service before its
// tests and afterwards checks that no socket and no start is left over, so a fixture test must
// close what it opens. The two plain TEST cases run without a started service. Addresses are built
// by a helper that records a failure when the text does not parse but does not insist on loopback,
// which lets a test build outside addresses too.
NetAddress Loopback(const char *text, uint16_t port)
{
    NetAddress a = {};
    EXPECT_TRUE(NetParseAddress(text, &a.address)) << text;
    a.port = NetPort(port);
    return a;
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetTestReset();
        ASSERT_EQ(0, NetStartup(0x0202));
    }
    void TearDown() override
    {
        // This balances the one start in SetUp. The counts are read before the reset, so they show
        // what the test itself left behind.
        EXPECT_EQ(0, NetCleanup());
        EXPECT_EQ(0, NetTestOpenSockets());
        EXPECT_EQ(0, NetTestStartedServices());
        NetTestReset();
    }
    // A loopback address of this process's own (port 0 binds: the system picks the port).
    static std::string Own(int host)
    {
        // The low 16 bits of the process id become the middle two parts, so tests run side by side
        // rarely share an address: id 0x1234 with host 1 gives 127.18.52.1.
        unsigned id = (unsigned)getpid() & 0xFFFF;
        return "127." + std::to_string(id >> 8) + "." + std::to_string(id & 0xFF) + "." + std::to_string(host);
    }
};

TEST(NetAddressTest, DottedAddressesAndOnlyLocalhostAsAName)
{
    struct Case {
        const char *text;
        BOOL parsed, resolved, loopback;
    } cases[] = {
        {"127.0.0.1", TRUE, FALSE, TRUE}, {"127.255.3.9", TRUE, FALSE, TRUE}, {"10.0.0.1", TRUE, FALSE, FALSE},
        {"0.0.0.0", TRUE, FALSE, FALSE},  {"localhost", FALSE, TRUE, TRUE},   {"LocalHost", FALSE, TRUE, TRUE},
        {"example.com", FALSE, FALSE, FALSE}, {"127.0.0", FALSE, FALSE, FALSE}, {"", FALSE, FALSE, FALSE},
    };
    for (const Case &c : cases) {
        uint32_t address = 0;
        BOOL parsed = NetParseAddress(c.text, &address);
        BOOL resolved = parsed ? FALSE : NetResolve(c.text, &address);
        EXPECT_EQ(c.parsed, parsed) << c.text;
        EXPECT_EQ(c.resolved, resolved) << c.text;
        // The address means something only after one of the two calls succeeded, so a refused text
        // never reaches NetIsLoopback.
        EXPECT_EQ(c.loopback, (parsed || resolved) && NetIsLoopback(address)) << c.text;
    }
    EXPECT_EQ(3666, NetHostPort(NetPort(3666)));
}

TEST(NetServiceTest, OnlyVersionTwoTwoAndSocketsNeedTheService)
{
    EXPECT_NE(0, NetStartup(0x0101));
    EXPECT_EQ(nullptr, NetOpenUdp());
    EXPECT_EQ(WSANOTINITIALISED, NetLastError());
    EXPECT_EQ(NET_SOCKET_ERROR, NetCleanup());
    EXPECT_EQ(WSANOTINITIALISED, NetLastError());
}

TEST_F(NetTest, NothingOutsideLoopback)
{
    NetSocket s = NetOpenUdp();
    ASSERT_NE(nullptr, s);
    NetAddress outside = Loopback("192.168.1.1", 3666);
    NetAddress any = Loopback("0.0.0.0", 3666);
    // The wildcard address is refused as well, since binding it would listen on every interface.
    EXPECT_EQ(NET_SOCKET_ERROR, NetBind(s, &any));
    EXPECT_EQ(WSAEADDRNOTAVAIL, NetLastError());
    EXPECT_EQ(NET_SOCKET_ERROR, NetSendTo(s, "x", 1, &outside));
    EXPECT_EQ(WSAEADDRNOTAVAIL, NetLastError());
    EXPECT_EQ(0, NetClose(s));
    EXPECT_EQ(NET_SOCKET_ERROR, NetClose(nullptr));
    EXPECT_EQ(WSAENOTSOCK, NetLastError());
}

TEST_F(NetTest, DatagramsWouldBlockAndOversizeAreReported)
{
    NetSocket a = NetOpenUdp(), b = NetOpenUdp();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The receiver's port is fixed because bt is also where the datagrams are sent.
    NetAddress at = Loopback(Own(1).c_str(), 0), bt = Loopback(Own(2).c_str(), 3666);
    ASSERT_EQ(0, NetBind(a, &at));
    ASSERT_EQ(0, NetBind(b, &bt));
    // Without this the receive on the still empty socket below would hang the test.
    ASSERT_EQ(0, NetSetNonBlocking(b, TRUE));
    ASSERT_EQ(0, NetAllowBroadcast(a));

    char buffer[8];
    EXPECT_EQ(NET_SOCKET_ERROR, NetReceiveFrom(b, buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(WSAEWOULDBLOCK, NetLastError());

    // Loopback delivers at once; the wait's bound is only for a machine under heavy load.
    constexpr int kDeliveryBoundMs = 10000;
    EXPECT_EQ(5, NetSendTo(a, "hello", 5, &bt));
    ASSERT_TRUE(NetTestWaitForInput(kDeliveryBoundMs));
    NetAddress from = {};
    EXPECT_EQ(5, NetReceiveFrom(b, buffer, sizeof(buffer), &from));
    EXPECT_EQ(0, memcmp(buffer, "hello", 5));
    EXPECT_EQ(at.address, from.address);

    // Twelve bytes are sent whole but cannot fit the eight-byte buffer, so the receive must fail.
    EXPECT_EQ(12, NetSendTo(a, "twelve bytes", 12, &bt));
    ASSERT_TRUE(NetTestWaitForInput(kDeliveryBoundMs));
    EXPECT_EQ(NET_SOCKET_ERROR, NetReceiveFrom(b, buffer, sizeof(buffer), &from));
    EXPECT_EQ(WSAEMSGSIZE, NetLastError()) << "a datagram longer than the buffer";

    NetTestFailNext("NetSendTo", WSAENOBUFS);
    EXPECT_EQ(NET_SOCKET_ERROR, NetSendTo(a, "x", 1, &bt));
    EXPECT_EQ(WSAENOBUFS, NetLastError());
    EXPECT_EQ(1, NetSendTo(a, "x", 1, &bt)) << "only the next call fails";
    NetClose(a);
    NetClose(b);
}

} // namespace
