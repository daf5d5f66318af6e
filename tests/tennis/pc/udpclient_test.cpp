// The UDP client against a fake server on loopback. Each test process takes
// its own pair of loopback addresses from its process id (client 127.a.b.1,
// server 127.a.b.2, both port 3666), so test processes run side by side. The
// client's time is the test's: its tick and wall clock move one millisecond
// per sleep and no real time passes, and the server answers inside those
// sleeps, so every try and every answer happens in the same order on a
// loaded machine as on an idle one.
#include "UdpClient.h"

#include "TraceCapture.h"
#include "net_testctl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string LoopbackPair(int host)
{
    unsigned id = (unsigned)getpid() & 0xFFFF;
    return "127." + std::to_string(id >> 8) + "." + std::to_string(id & 0xFF) + "." + std::to_string(host);
}

int BoundSocket(const std::string &address, int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reply: the datagram, and whether a stranger (another port) sends it instead of the server.
struct Reply {
    Bytes data;
    bool stranger = false;
};

Bytes Answer(unsigned char type, const Bytes &payload = {}, size_t size = UDP_DATAGRAM_SIZE)
{
    Bytes d(size, 0);
    if (!d.empty())
        d[0] = type;
    if (d.size() > 1)
        d[1] = 1;
    for (size_t i = 0; i < payload.size() && 2 + i < d.size(); ++i)
        d[2 + i] = payload[i];
    return d;
}

// The fake server, with no thread of its own: it answers inside the client's
// waits (the test's sleep), or when the test calls Serve, every datagram the
// client has sent by then, in order, each through the script, and records them.
// Nothing depends on how the machine schedules threads or how fast it runs.
class FakeServer;
FakeServer *g_Server = nullptr;

class FakeServer {
public:
    using Script = std::function<std::vector<Reply>(const Bytes &request, int index)>;

    explicit FakeServer(Script script) : m_Script(std::move(script))
    {
        m_Socket = BoundSocket(LoopbackPair(2), UDP_PORT);
        m_Stranger = BoundSocket(LoopbackPair(2), 0);
        m_SentBefore = NetTestSentDatagrams();
        g_Server = this;
    }
    ~FakeServer()
    {
        g_Server = nullptr;
        close(m_Socket);
        close(m_Stranger);
    }
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    bool Ready() const { return m_Socket >= 0 && m_Stranger >= 0; }
    const std::vector<Bytes> &Received() const { return m_Received; }

    // Takes every datagram the client has sent since the server was made and not yet
    // served, answers each, and waits until the answers wait on the client's socket.
    // The waits are bounds for a loaded machine: loopback delivers at once.
    void Serve()
    {
        while (Ready() && m_Received.size() < (size_t)(NetTestSentDatagrams() - m_SentBefore)) {
            pollfd p = {m_Socket, POLLIN, 0};
            if (poll(&p, 1, kDeliveryBoundMs) <= 0) {
                ADD_FAILURE() << "a datagram the client sent never reached the server";
                return;
            }
            unsigned char buffer[512];
            sockaddr_in from = {};
            socklen_t length = sizeof(from);
            ssize_t got = recvfrom(m_Socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (got < 0)
                continue;
            Bytes request(buffer, buffer + got);
            m_Received.push_back(request);
            std::vector<Reply> replies = m_Script(request, (int)m_Received.size() - 1);
            for (const Reply &reply : replies)
                sendto(reply.stranger ? m_Stranger : m_Socket, reply.data.data(), reply.data.size(), 0,
                       reinterpret_cast<sockaddr *>(&from), length);
            if (!replies.empty() && !NetTestWaitForInput(kDeliveryBoundMs))
                ADD_FAILURE() << "an answer never reached the client";
        }
    }

private:
    static constexpr int kDeliveryBoundMs = 10000;

    Script m_Script;
    int m_Socket = -1, m_Stranger = -1;
    int m_SentBefore = 0;
    std::vector<Bytes> m_Received;
};

// Test time: a tick and a wall clock that move only in the client's sleeps (one
// millisecond each; the tick not at all while frozen). Each sleep first lets the
// server answer what the client sent.
DWORD g_Tick = 5000;
bool g_TickFrozen = false;
uint64_t g_Wall = 0;
DWORD TestTick() { return g_Tick; }
void TestSleep(DWORD)
{
    if (g_Server != nullptr)
        g_Server->Serve();
    if (!g_TickFrozen)
        g_Tick += 1;
    g_Wall += 1;
}
uint64_t TestWall() { return g_Wall; }

class UdpClientTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        NetTestReset();
        g_Tick = 5000;
        g_TickFrozen = false;
        g_Wall = 0;
        static const UdpTime time = {TestTick, TestSleep, TestWall};
        UdpSetTime(&time);
        setenv("OSTELIN_UDP_CLIENT", LoopbackPair(1).c_str(), 1);
        setenv("OSTELIN_UDP_SERVER", (LoopbackPair(2) + ":3666").c_str(), 1);
    }
    void TearDown() override
    {
        UdpClose();
        UdpSetTime(nullptr);
        NetTestReset();
        unsetenv("OSTELIN_UDP_CLIENT");
        unsetenv("OSTELIN_UDP_SERVER");
        EXPECT_EQ(0, NetTestOpenSockets());
        EXPECT_EQ(0, NetTestStartedServices());
        TraceCapture::TearDown();
    }

    static Bytes Record()
    {
        Bytes r(UDP_RECORD_SIZE);
        for (int i = 0; i < UDP_RECORD_SIZE; ++i)
            r[i] = (unsigned char)(0xA0 + i);
        return r;
    }
};

TEST_F(UdpClientTest, StartsOnlyOnLoopback)
{
    struct Case {
        const char *client;
        const char *server;
        int started;
    } cases[] = {
        {nullptr, "10.0.0.1:3666", 0},
        {nullptr, "example.com:3666", 0},
        {nullptr, "127.0.0.2:0", 0},
        {nullptr, "127.0.0.2:65536", 0},
        {nullptr, "127.0.0.2:36x", 0},
        {nullptr, "127.0.0.2:", 0},
        {"0.0.0.0", nullptr, 0}, // every interface
        {"192.168.1.5", nullptr, 0},
        {nullptr, "localhost:3667", 1},
        {nullptr, "LOCALHOST", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.client ? c.client : "-") + " " + (c.server ? c.server : "-"));
        if (c.client != nullptr)
            setenv("OSTELIN_UDP_CLIENT", c.client, 1);
        if (c.server != nullptr)
            setenv("OSTELIN_UDP_SERVER", c.server, 1);
        EXPECT_EQ(c.started, UdpClient());
        EXPECT_EQ(c.started, NetTestOpenSockets());
        EXPECT_EQ(c.started == 0, UdpMakeAddress(0x0100007F) == nullptr);
        UdpClose();
        SetUp();
    }
}

TEST_F(UdpClientTest, StartsOnceAndClosesCleanly)
{
    EXPECT_EQ(-1, UdpSendRecord(Record().data())) << "down before it starts";
    ASSERT_EQ(1, UdpClient());
    EXPECT_EQ(1, UdpClient());
    EXPECT_EQ(1, NetTestOpenSockets());
    EXPECT_EQ(1, NetTestStartedServices());
    const NetAddress *made = UdpMakeAddress(0x0500007F);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0x0500007Fu, made->address);
    EXPECT_EQ(UDP_PORT, NetHostPort(made->port));
    UdpClose();
    EXPECT_EQ(nullptr, UdpMakeAddress(0x0500007F));
    unsigned char list[UDP_LIST_SIZE];
    EXPECT_EQ(-1, UdpFetchList(list));
}

TEST_F(UdpClientTest, SendRecordSucceedsOnATypeFourAnswer)
{
    FakeServer server([](const Bytes &request, int) { return std::vector<Reply>{{Answer(request[0])}}; });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    EXPECT_EQ(1, UdpSendRecord(Record().data()));
    std::vector<Bytes> got = server.Received();
    ASSERT_EQ(got.size(), 1u) << "answered at the first try";
    Bytes expected = Answer(4, Record());
    EXPECT_EQ(expected, got[0]);
}

TEST_F(UdpClientTest, GivesUpAfterFiveTriesOfThirtyPolls)
{
    FakeServer server([](const Bytes &, int) { return std::vector<Reply>{}; });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    DWORD before = g_Tick;
    EXPECT_EQ(0, UdpSendRecord(Record().data()));
    EXPECT_EQ(5u, server.Received().size());
    EXPECT_EQ(5u * UDP_POLLS * UDP_TICK_CHANGES, g_Tick - before) << "ten tick changes before each poll";
    EXPECT_NE(nullptr, UdpMakeAddress(0x0100007F)) << "still up";
}

TEST_F(UdpClientTest, ATickThatStandsStillEndsEachTryByTheWallClock)
{
    FakeServer server([](const Bytes &, int) { return std::vector<Reply>{}; });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    g_TickFrozen = true;
    EXPECT_EQ(0, UdpSendRecord(Record().data()));
    EXPECT_EQ(5u, server.Received().size());
    EXPECT_LE(g_Wall, 5u * (UDP_TRY_LIMIT_MS + 1));
    EXPECT_GE(g_Wall, 5u * UDP_TRY_LIMIT_MS);
}

TEST_F(UdpClientTest, AnswersOfTheWrongSizeTypeOrSenderAreIgnored)
{
    struct Case {
        const char *name;
        Reply junk;
    } cases[] = {
        {"short", {Answer(4, {}, 127)}},
        {"long", {Answer(4, {}, 200)}},
        {"empty", {Bytes()}},
        {"wrong type", {Answer(5)}},
        {"from a stranger", {Answer(4), true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Junk for the first request; the good answer follows only the second.
        FakeServer server([&c](const Bytes &request, int index) {
            return index == 0 ? std::vector<Reply>{c.junk} : std::vector<Reply>{{Answer(request[0])}};
        });
        ASSERT_TRUE(server.Ready());
        ASSERT_EQ(1, UdpClient());
        EXPECT_EQ(1, UdpSendRecord(Record().data()));
        EXPECT_EQ(server.Received().size(), 2u) << "the junk did not answer the first try";
        UdpClose();
    }
}

TEST_F(UdpClientTest, FetchListTakesBothHalvesEachWithItsOwnTries)
{
    Bytes first(UDP_PAYLOAD_SIZE), second(UDP_PAYLOAD_SIZE);
    for (int i = 0; i < UDP_PAYLOAD_SIZE; ++i) {
        first[i] = (unsigned char)i;
        second[i] = (unsigned char)(128 + i);
    }
    // Each half is answered only on its fifth (last) try.
    int typeZero = 0, typeOne = 0;
    FakeServer server([&](const Bytes &request, int) {
        if (request[0] == 0 && ++typeZero == UDP_TRIES)
            return std::vector<Reply>{{Answer(2, first)}};
        if (request[0] == 1 && ++typeOne == UDP_TRIES)
            return std::vector<Reply>{{Answer(3, second)}};
        return std::vector<Reply>{};
    });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    unsigned char list[UDP_LIST_SIZE] = {};
    EXPECT_EQ(1, UdpFetchList(list));
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(first[i], list[i]) << i;
    for (int i = 120; i < UDP_LIST_SIZE; ++i)
        EXPECT_EQ(second[i - 120], list[i]) << i;
    EXPECT_EQ(UDP_TRIES, typeZero);
    EXPECT_EQ(UDP_TRIES, typeOne);
}

TEST_F(UdpClientTest, QueriesStoreTokensAndResults)
{
    // Type 6: token 0x44332211, then the buffer's bytes plus one each. Type 5: token, then the value.
    uint32_t value = 0;
    FakeServer server([&value](const Bytes &request, int) {
        Bytes payload = {0x11, 0x22, 0x33, 0x44};
        if (request[0] == 6) {
            for (int i = 0; i < request[2]; ++i)
                payload.push_back((unsigned char)(request[3 + i] + 1));
            return std::vector<Reply>{{Answer(6, payload)}};
        }
        payload = {0x55, 0x66, 0x77, 0x88};
        uint32_t v = value;
        for (int i = 0; i < 4; ++i)
            payload.push_back((unsigned char)(v >> (8 * i)));
        return std::vector<Reply>{{Answer(5, payload)}};
    });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());

    unsigned char buffer[UDP_QUERY6_MAX + 1];
    memset(buffer, 0xEE, sizeof(buffer));
    buffer[0] = 9;
    buffer[1] = 20;
    EXPECT_TRUE(UdpQuery6(buffer, 2));
    EXPECT_EQ(10, buffer[0]);
    EXPECT_EQ(21, buffer[1]);
    EXPECT_EQ(0xEE, buffer[2]) << "only n bytes come back";
    EXPECT_EQ(0x44332211u, UdpToken6());
    Bytes sent = server.Received().back();
    EXPECT_EQ((Bytes{6, 1, 2, 9, 20}), Bytes(sent.begin(), sent.begin() + 5));
    buffer[0] = 0xFF; // comes back as 0: a false result
    EXPECT_FALSE(UdpQuery6(buffer, 1));

    uint32_t out = 0;
    value = 0x01020304;
    EXPECT_TRUE(UdpQuery5(buffer, 3, &out));
    EXPECT_EQ(0x01020304u, out);
    EXPECT_EQ(0x88776655u, UdpToken5());
    value = 0;
    EXPECT_FALSE(UdpQuery5(buffer, 3, &out));
    EXPECT_EQ(0u, out);
}

TEST_F(UdpClientTest, AnAnswerLeftFromTheLastRequestDoesNotAnswerTheNext)
{
    // A slow server answers the first request twice (once for each try it saw);
    // the second answer is still waiting when the next request of the same type goes out.
    FakeServer server([](const Bytes &request, int index) {
        unsigned char token = (unsigned char)(0x10 + index);
        Bytes payload = {token, 0, 0, 0, (unsigned char)(request[3] + 1)};
        std::vector<Reply> replies{{Answer(6, payload)}};
        if (index == 0)
            replies.push_back({Answer(6, payload)});
        return replies;
    });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    unsigned char buffer[1] = {40};
    EXPECT_TRUE(UdpQuery6(buffer, 1));
    EXPECT_EQ(0x10u, UdpToken6());
    buffer[0] = 0xFF; // answered as 0: false
    EXPECT_FALSE(UdpQuery6(buffer, 1)) << "the first request's second answer was taken";
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(0x11u, UdpToken6());
    EXPECT_EQ(2u, server.Received().size());
}

TEST_F(UdpClientTest, QueryLengthsAreBoundedByTheDatagram)
{
    FakeServer server([](const Bytes &request, int) { return std::vector<Reply>{{Answer(request[0])}}; });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    std::vector<unsigned char> buffer(300, 1);
    uint32_t out = 0;
    struct Case {
        int query;
        int n;
        bool sent;
    } cases[] = {
        {6, UDP_QUERY6_MAX, true}, {6, UDP_QUERY6_MAX + 1, false}, {6, 255, false}, {6, -1, false},
        {5, UDP_QUERY5_MAX, true}, {5, UDP_QUERY5_MAX + 1, false}, {5, 255, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.query) + " " + std::to_string(c.n));
        size_t before = server.Received().size();
        if (c.query == 6)
            UdpQuery6(buffer.data(), c.n);
        else
            UdpQuery5(buffer.data(), c.n, &out);
        std::vector<Bytes> got = server.Received();
        EXPECT_EQ(before + (c.sent ? 1 : 0), got.size());
        if (c.sent && !got.empty()) {
            EXPECT_EQ((size_t)UDP_DATAGRAM_SIZE, got.back().size());
            EXPECT_EQ(c.n, got.back()[2]);
        }
    }
    // n = 0: asked and answered, but there is no first byte to test, so the result is false.
    size_t before = server.Received().size();
    EXPECT_FALSE(UdpQuery6(nullptr, 0));
    EXPECT_EQ(before + 1, server.Received().size());
    EXPECT_TRUE(Contains("UdpQuery6: a length of 123 is outside 0 to 122 - refused.\n"));
    EXPECT_TRUE(Contains("UdpQuery5: a length of 126 is outside 0 to 125 - refused.\n"));
}

TEST_F(UdpClientTest, KeepAlivesGoOutEveryTwoSecondsOfTheTick)
{
    FakeServer server([](const Bytes &request, int) {
        Bytes payload = {1, 2, 3, 4, 0, 0, 0, 0};
        return std::vector<Reply>{{Answer(request[0], payload)}};
    });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    unsigned char buffer[1] = {7};
    UdpQuery6(buffer, 1); // token 0x04030201
    size_t base = server.Received().size();
    g_Tick = 10000; // the interval restarts from the client's start-up tick, 5000
    UdpKeepAlive7();
    server.Serve();
    ASSERT_EQ(base + 1, server.Received().size());
    EXPECT_EQ((Bytes{7, 1, 1, 2, 3, 4}), server.Received().back());

    struct Step {
        DWORD tick;
        bool sent;
    } steps[] = {
        {11999, false}, {12000, true}, {12001, false},
        {9000, false},  // backwards: the interval restarts at 9000
        {10999, false}, {11000, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.tick);
        size_t before = server.Received().size();
        g_Tick = step.tick;
        UdpKeepAlive8();
        server.Serve();
        EXPECT_EQ(before + (step.sent ? 1 : 0), server.Received().size());
    }
    EXPECT_EQ(8, server.Received().back()[0]);
    EXPECT_EQ(6u, server.Received().back().size());
}

TEST_F(UdpClientTest, WouldBlockIsNothingAnyOtherErrorClosesTheClient)
{
    FakeServer server([](const Bytes &request, int) { return std::vector<Reply>{{Answer(request[0])}}; });
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(1, UdpClient());
    // The first try's send would block: nothing goes out, the second try is answered.
    NetTestFailNext("NetSendTo", WSAEWOULDBLOCK);
    EXPECT_EQ(1, UdpSendRecord(Record().data()));
    EXPECT_EQ(1u, server.Received().size());

    struct Case {
        const char *call;
        int error;
    } cases[] = {{"NetReceiveFrom", WSAENETUNREACH}, {"NetSendTo", WSAENOBUFS}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(1, UdpClient());
        NetTestFailNext(c.call, c.error);
        EXPECT_EQ(-1, UdpSendRecord(Record().data()));
        EXPECT_EQ(nullptr, UdpMakeAddress(0x0100007F)) << "closed";
        EXPECT_EQ(-1, UdpSendRecord(Record().data()));
        EXPECT_FALSE(UdpQuery6(Record().data(), 1));
        EXPECT_EQ(0, NetTestOpenSockets());
        EXPECT_EQ(0, NetTestStartedServices());
    }
}

} // namespace
