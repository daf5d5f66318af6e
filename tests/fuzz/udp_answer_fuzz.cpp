// Fuzz target for the UDP client's answer readers: the first two bytes pick
// the length n a query asked for and the list half, the rest is the datagram
// exactly as it came off the wire (any length). Each reader writes into a
// buffer sized as the client's own, with guard bytes after it; whatever it
// accepts must be 128 bytes of its type, and an n above the bound is refused.
#include "UdpClient.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0xA5;

void CheckGuards(const unsigned char *from, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (from[i] != kGuard)
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int n = data[0]; // a one-byte length, as the queries take it
    int half = data[1] & 3;
    // The datagram on a heap block of its own size, so a read past it is caught.
    std::vector<unsigned char> datagram(data + 2, data + size);
    const unsigned char *d = datagram.empty() ? nullptr : datagram.data();
    int length = (int)datagram.size();
    bool fullSize = length == UDP_DATAGRAM_SIZE;

    unsigned char list[UDP_LIST_SIZE + 16];
    memset(list, kGuard, sizeof(list));
    bool took = UdpReadListAnswer(d, length, half, list);
    if (took && (!fullSize || half > 1 || d[0] != (half == 0 ? 2 : 3)))
        abort();
    CheckGuards(list + UDP_LIST_SIZE, 16);

    unsigned char token[4 + 16], bytes[UDP_QUERY6_MAX + 16];
    memset(token, kGuard, sizeof(token));
    memset(bytes, kGuard, sizeof(bytes));
    took = UdpReadQuery6Answer(d, length, n, token, bytes);
    if (took && (!fullSize || d[0] != 6 || n > UDP_QUERY6_MAX))
        abort();
    if (took && n > 0 && memcmp(bytes, d + 6, (size_t)n) != 0)
        abort();
    CheckGuards(token + 4, 16);
    CheckGuards(bytes + UDP_QUERY6_MAX, 16);

    uint32_t value = 0;
    took = UdpReadQuery5Answer(d, length, token, &value);
    if (took && (!fullSize || d[0] != 5))
        abort();
    CheckGuards(token + 4, 16);

    if (UdpReadRecordAnswer(d, length) && (!fullSize || d[0] != 4))
        abort();
    return 0;
}
