// The UDP client. Its addresses come from two settings and must lie on
// loopback; its waits are short sleeps on the tick count, each try bounded by
// a wall-clock limit; only the server's own answers count (a datagram from any
// other sender is ignored like one of the wrong size or type); and a request
// starts by dropping what waits, so a late answer to the last one never
// answers it.
#include "UdpClient.h"

#include "trace.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct ClientState {
    bool up = false;
    NetSocket socket = nullptr;
    NetAddress server = {};
    NetAddress local = {};
    int lastError = 0;
    DWORD lastKeepAlive = 0;
    unsigned char token6[4] = {};
    unsigned char token5[4] = {};
    NetAddress made = {};
};

ClientState g_Client;

DWORD SystemTick() { return GetTickCount(); }
void SystemSleep(DWORD milliseconds) { Sleep(milliseconds); }
uint64_t SystemWall()
{
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const UdpTime kSystemTime = {SystemTick, SystemSleep, SystemWall};
UdpTime g_Time = kSystemTime;

// "localhost" or a dotted address, on loopback.
bool LoopbackAddress(const std::string &text, uint32_t *address)
{
    return (NetParseAddress(text.c_str(), address) || NetResolve(text.c_str(), address)) &&
           NetIsLoopback(*address);
}

// OSTELIN_UDP_SERVER: "address:port" or "address" (port 3666).
bool ServerSetting(NetAddress *server)
{
    const char *value = getenv("OSTELIN_UDP_SERVER");
    std::string text = value != nullptr && *value != '\0' ? value : "127.0.0.2:3666";
    std::string host = text;
    long port = UDP_PORT;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        std::string digits = text.substr(colon + 1);
        char *end = nullptr;
        port = digits.empty() || digits.size() > 5 ? 0 : strtol(digits.c_str(), &end, 10);
        if (end == nullptr || *end != '\0' || port < 1 || port > 65535)
            port = 0;
    }
    if (port == 0 || !LoopbackAddress(host, &server->address)) {
        Trace(-1, TRACE_PLATFORM, "UdpClient: the server \"%s\" is not a loopback address and port - not started.\n",
              text.c_str());
        return false;
    }
    server->port = NetPort((uint16_t)port);
    return true;
}

// OSTELIN_UDP_CLIENT: the address bound, port 3666.
bool ClientSetting(NetAddress *local)
{
    const char *value = getenv("OSTELIN_UDP_CLIENT");
    std::string text = value != nullptr && *value != '\0' ? value : "127.0.0.1";
    if (!LoopbackAddress(text, &local->address)) {
        Trace(-1, TRACE_PLATFORM, "UdpClient: the client address \"%s\" is not on loopback - not started.\n",
              text.c_str());
        return false;
    }
    local->port = NetPort(UDP_PORT);
    return true;
}

// A failed send or receive other than "would block": everything is closed.
int CloseOnError()
{
    g_Client.lastError = NetLastError();
    Trace(-1, TRACE_PLATFORM, "UdpClient: socket error %d - closed.\n", g_Client.lastError);
    UdpClose();
    return -1;
}

// 1 sent, 0 would have blocked, -1 failed (the client is closed).
int Send(const unsigned char *data, int size)
{
    if (NetSendTo(g_Client.socket, data, size, &g_Client.server) != NET_SOCKET_ERROR)
        return 1;
    return NetLastError() == WSAEWOULDBLOCK ? 0 : CloseOnError();
}

// The datagram's length (0: none waiting, or one to ignore), -1 failed (the client is closed).
int Receive(unsigned char *data, int size)
{
    NetAddress from = {};
    int got = NetReceiveFrom(g_Client.socket, data, size, &from);
    if (got == NET_SOCKET_ERROR) {
        int error = NetLastError();
        // A longer datagram is cut and reported; it is simply not an answer.
        return error == WSAEWOULDBLOCK || error == WSAEMSGSIZE ? 0 : CloseOnError();
    }
    if (from.address != g_Client.server.address || from.port != g_Client.server.port)
        return 0;
    return got;
}

// Reads and drops whatever waits on the socket: answers that came too late for an
// earlier request (a slow server answers every try it was sent) must not answer the
// next one. 0 done, -1 failed (the client is closed).
int DropWaiting()
{
    unsigned char datagram[UDP_DATAGRAM_SIZE];
    for (int dropped = 0; dropped < 64; ++dropped) { // a flood cannot hold the caller here
        NetAddress from = {};
        if (NetReceiveFrom(g_Client.socket, datagram, sizeof(datagram), &from) != NET_SOCKET_ERROR)
            continue;
        int error = NetLastError();
        if (error == WSAEWOULDBLOCK)
            return 0;
        if (error != WSAEMSGSIZE)
            return CloseOnError();
    }
    return 0;
}

// 128 bytes of the awaited type: the only datagrams that answer a request.
bool IsAnswer(const unsigned char *datagram, int size, unsigned char type)
{
    return datagram != nullptr && size == UDP_DATAGRAM_SIZE && datagram[0] == type;
}

// Waits until the tick has changed ten times, or the try's deadline has passed.
void WaitForTicks(uint64_t deadline)
{
    DWORD last = g_Time.tickCount();
    int changes = 0;
    while (changes < UDP_TICK_CHANGES && g_Time.wallMilliseconds() < deadline) {
        g_Time.sleep(1);
        DWORD now = g_Time.tickCount();
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

// Sends a request until an answer of the awaited type comes: 1 answered, 0 after every try, -1 down.
int Request(unsigned char type, const unsigned char *payload, int payloadSize, unsigned char awaited,
            unsigned char answer[UDP_DATAGRAM_SIZE])
{
    if (!g_Client.up)
        return -1;
    unsigned char request[UDP_DATAGRAM_SIZE] = {};
    request[0] = type;
    request[1] = 1;
    if (payloadSize > 0)
        memcpy(request + 2, payload, (size_t)payloadSize);
    if (DropWaiting() < 0)
        return -1;
    for (int attempt = 0; attempt < UDP_TRIES; ++attempt) {
        if (Send(request, sizeof(request)) < 0)
            return -1;
        uint64_t deadline = g_Time.wallMilliseconds() + UDP_TRY_LIMIT_MS;
        for (int poll = 0; poll < UDP_POLLS; ++poll) {
            WaitForTicks(deadline);
            int got = Receive(answer, UDP_DATAGRAM_SIZE);
            if (got < 0)
                return -1;
            if (IsAnswer(answer, got, awaited))
                return 1;
        }
    }
    return 0;
}

void KeepAlive(unsigned char type, const unsigned char token[4])
{
    if (!g_Client.up)
        return;
    DWORD now = g_Time.tickCount();
    if (now < g_Client.lastKeepAlive) {
        g_Client.lastKeepAlive = now; // the tick went backwards: a new interval starts here
        return;
    }
    if (now - g_Client.lastKeepAlive < UDP_KEEPALIVE_MS)
        return;
    unsigned char datagram[6] = {type, 1, token[0], token[1], token[2], token[3]};
    if (Send(datagram, sizeof(datagram)) < 0)
        return;
    g_Client.lastKeepAlive = now;
}

uint32_t Little32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

} // namespace

bool UdpReadListAnswer(const unsigned char *datagram, int size, int half, unsigned char out[UDP_LIST_SIZE])
{
    if ((half != 0 && half != 1) || out == nullptr || !IsAnswer(datagram, size, half == 0 ? 2 : 3))
        return false;
    memcpy(out + (half == 0 ? 0 : 120), datagram + 2, UDP_PAYLOAD_SIZE);
    return true;
}

bool UdpReadQuery6Answer(const unsigned char *datagram, int size, int n, unsigned char token[4],
                         unsigned char *bytes)
{
    if (n < 0 || n > UDP_QUERY6_MAX || token == nullptr || (bytes == nullptr && n > 0) ||
        !IsAnswer(datagram, size, 6))
        return false;
    memcpy(token, datagram + 2, 4);
    if (n > 0)
        memcpy(bytes, datagram + 6, (size_t)n);
    return true;
}

bool UdpReadQuery5Answer(const unsigned char *datagram, int size, unsigned char token[4], uint32_t *value)
{
    if (token == nullptr || value == nullptr || !IsAnswer(datagram, size, 5))
        return false;
    memcpy(token, datagram + 2, 4);
    *value = Little32(datagram + 6);
    return true;
}

bool UdpReadRecordAnswer(const unsigned char *datagram, int size) { return IsAnswer(datagram, size, 4); }

int UdpClient()
{
    if (g_Client.up)
        return 1;
    NetAddress server = {}, local = {};
    if (!ServerSetting(&server) || !ClientSetting(&local))
        return 0;
    int started = NetStartup(0x0202);
    if (started != 0) {
        g_Client.lastError = started;
        return 0;
    }
    NetSocket socket = NetOpenUdp();
    if (socket == nullptr || NetSetNonBlocking(socket, TRUE) != 0 || NetAllowBroadcast(socket) != 0 ||
        NetBind(socket, &local) != 0) {
        g_Client.lastError = NetLastError();
        Trace(-1, TRACE_PLATFORM, "UdpClient: no socket (error %d).\n", g_Client.lastError);
        if (socket != nullptr)
            NetClose(socket);
        NetCleanup();
        return 0;
    }
    g_Client.socket = socket;
    g_Client.server = server;
    g_Client.local = local;
    g_Client.lastKeepAlive = g_Time.tickCount();
    g_Client.up = true;
    return 1;
}

void UdpClose()
{
    if (!g_Client.up)
        return;
    g_Client.up = false;
    NetClose(g_Client.socket);
    g_Client.socket = nullptr;
    NetCleanup();
}

const NetAddress *UdpMakeAddress(uint32_t address)
{
    if (!g_Client.up)
        return nullptr;
    g_Client.made.address = address;
    g_Client.made.port = NetPort(UDP_PORT);
    return &g_Client.made;
}

int UdpSendRecord(const unsigned char record[UDP_RECORD_SIZE])
{
    if (record == nullptr)
        return g_Client.up ? 0 : -1;
    unsigned char answer[UDP_DATAGRAM_SIZE];
    int got = Request(4, record, UDP_RECORD_SIZE, 4, answer);
    return got == 1 && !UdpReadRecordAnswer(answer, UDP_DATAGRAM_SIZE) ? 0 : got;
}

int UdpFetchList(unsigned char out[UDP_LIST_SIZE])
{
    if (out == nullptr)
        return g_Client.up ? 0 : -1;
    for (int half = 0; half < 2; ++half) {
        unsigned char answer[UDP_DATAGRAM_SIZE];
        int got = Request((unsigned char)half, nullptr, 0, (unsigned char)(half == 0 ? 2 : 3), answer);
        if (got != 1)
            return got;
        UdpReadListAnswer(answer, UDP_DATAGRAM_SIZE, half, out);
    }
    return 1;
}

bool UdpQuery6(unsigned char *buffer, int n)
{
    if (n < 0 || n > UDP_QUERY6_MAX || (buffer == nullptr && n > 0)) {
        Trace(-1, TRACE_PLATFORM, "UdpQuery6: a length of %d is outside 0 to %d - refused.\n", n, UDP_QUERY6_MAX);
        return false;
    }
    unsigned char payload[1 + UDP_QUERY6_MAX];
    payload[0] = (unsigned char)n;
    if (n > 0)
        memcpy(payload + 1, buffer, (size_t)n);
    unsigned char answer[UDP_DATAGRAM_SIZE];
    if (Request(6, payload, 1 + n, 6, answer) != 1 ||
        !UdpReadQuery6Answer(answer, UDP_DATAGRAM_SIZE, n, g_Client.token6, buffer))
        return false;
    return n > 0 && buffer[0] != 0; // nothing came back to test with an empty buffer
}

bool UdpQuery5(const unsigned char *buffer, int n, uint32_t *value)
{
    if (value == nullptr)
        return false;
    if (n < 0 || n > UDP_QUERY5_MAX || (buffer == nullptr && n > 0)) {
        Trace(-1, TRACE_PLATFORM, "UdpQuery5: a length of %d is outside 0 to %d - refused.\n", n, UDP_QUERY5_MAX);
        return false;
    }
    unsigned char payload[1 + UDP_QUERY5_MAX];
    payload[0] = (unsigned char)n;
    if (n > 0)
        memcpy(payload + 1, buffer, (size_t)n);
    unsigned char answer[UDP_DATAGRAM_SIZE];
    if (Request(5, payload, 1 + n, 5, answer) != 1 ||
        !UdpReadQuery5Answer(answer, UDP_DATAGRAM_SIZE, g_Client.token5, value))
        return false;
    return *value != 0;
}

void UdpKeepAlive7() { KeepAlive(7, g_Client.token6); }

void UdpKeepAlive8() { KeepAlive(8, g_Client.token5); }

void UdpSetTime(const UdpTime *time) { g_Time = time != nullptr ? *time : kSystemTime; }

uint32_t UdpToken6() { return Little32(g_Client.token6); }

uint32_t UdpToken5() { return Little32(g_Client.token5); }
