// A small request-and-answer client over UDP, port 3666. Nothing in the game
// calls it; it is kept whole and safe all the same.
//
// Every datagram is 128 bytes: byte 0 the message type, byte 1 the value 1,
// the rest the payload (126 bytes). Keep-alives are 6 bytes: type, 1, a token.
// A request is tried five times; a try sends it and polls for the answer 30
// times, waiting before each poll until the millisecond tick has changed ten
// times (and never longer than a second per try, should the tick stand
// still). Only 128-byte answers of the awaited type from the server count, and
// only those that come after the request: whatever waited before it is dropped.
// A send or receive that would block counts as nothing sent or received; any
// other failure closes the client.
//
// Loopback only. The client binds its own address, OSTELIN_UDP_CLIENT (a
// dotted address, default 127.0.0.1; never every interface) at port 3666;
// the server is OSTELIN_UDP_SERVER ("address:port" or "address", default
// 127.0.0.2:3666; the name "localhost" is also understood). An address
// outside 127.0.0.0/8 keeps the client from starting.
#pragma once

#include "net.h"

constexpr int UDP_PORT = 3666;
constexpr int UDP_DATAGRAM_SIZE = 128;
constexpr int UDP_PAYLOAD_SIZE = UDP_DATAGRAM_SIZE - 2;
constexpr int UDP_TRIES = 5;
constexpr int UDP_POLLS = 30;
constexpr int UDP_TICK_CHANGES = 10;    // tick changes waited for before each poll
constexpr DWORD UDP_TRY_LIMIT_MS = 1000; // wall-clock limit of one try's waits
constexpr DWORD UDP_KEEPALIVE_MS = 2000;
constexpr int UDP_RECORD_SIZE = 24;
constexpr int UDP_LIST_SIZE = 246;
constexpr int UDP_QUERY5_MAX = UDP_DATAGRAM_SIZE - 3; // type, 1 and n before the n bytes
constexpr int UDP_QUERY6_MAX = UDP_PAYLOAD_SIZE - 4;  // the answer's token before the n bytes

// 1 when the client is (or already was) up; 0 when it cannot start (everything it made is closed).
int UdpClient();
// Marks the client down, closes the socket and ends the sockets service.
void UdpClose();
// An address record for an IPv4 address (network order) and port 3666; null while the client is down.
// The record is the client's own and changes with the next call.
const NetAddress *UdpMakeAddress(uint32_t address);
// Request type 4 with the 24-byte record: 1 on a type-4 answer, 0 after every try, -1 when down.
int UdpSendRecord(const unsigned char record[UDP_RECORD_SIZE]);
// Type 0 until a type-2 answer (its payload to out[0..125]), then type 1 until a type-3 answer
// (its payload to out[120..245]); each good answer gives the next request its five tries again.
// 1 when complete, 0 after every try, -1 when down.
int UdpFetchList(unsigned char out[UDP_LIST_SIZE]);
// Request type 6 with n and the n bytes (n at most UDP_QUERY6_MAX). On the type-6 answer its
// payload bytes 0-3 become the type-6 token and bytes 4 to 4 + n - 1 go back into the buffer.
// True when answered and the buffer's first byte is not 0; false otherwise, and for a larger n.
bool UdpQuery6(unsigned char *buffer, int n);
// Request type 5 with n and the n bytes (n at most UDP_QUERY5_MAX). On the type-5 answer its
// payload bytes 0-3 become the type-5 token and bytes 4-7 the value (little-endian).
// True when answered with a value other than 0; false otherwise, and for a larger n.
bool UdpQuery5(const unsigned char *buffer, int n, uint32_t *value);
// At least 2000 ms after the last keep-alive: 6 bytes of type 7 with the type-6 token (type 8
// with the type-5 token), and the time noted. A tick that went backwards restarts the interval.
void UdpKeepAlive7();
void UdpKeepAlive8();

// ---- For tests and the fuzz target ----

// Readers of answer datagrams (what the server sent, as it came): each is true only for a
// datagram of 128 bytes and the awaited type, and then copies out what that answer carries.
// A list answer (type 2 for half 0, type 3 for half 1): its 126 payload bytes to out[0] or out[120].
bool UdpReadListAnswer(const unsigned char *datagram, int size, int half, unsigned char out[UDP_LIST_SIZE]);
// A type-6 answer: payload 0-3 to token, payload 4 to 4 + n - 1 to bytes; false for n outside 0..122.
bool UdpReadQuery6Answer(const unsigned char *datagram, int size, int n, unsigned char token[4],
                         unsigned char *bytes);
// A type-5 answer: payload 0-3 to token, payload 4-7 to value (little-endian).
bool UdpReadQuery5Answer(const unsigned char *datagram, int size, unsigned char token[4], uint32_t *value);
// A type-4 answer (nothing to copy).
bool UdpReadRecordAnswer(const unsigned char *datagram, int size);

// Time as the client sees it: the tick count, a sleep, and a clock that always advances.
struct UdpTime {
    DWORD (*tickCount)();
    void (*sleep)(DWORD milliseconds);
    uint64_t (*wallMilliseconds)();
};
// Puts tests' time in place of GetTickCount, Sleep and the monotonic clock; null restores them.
void UdpSetTime(const UdpTime *time);
// The tokens last received (little-endian as they came).
uint32_t UdpToken6();
uint32_t UdpToken5();
