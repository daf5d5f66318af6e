// The movie decoder's time arithmetic on the values a movie file gives
// (timestamps, start times, time bases, lengths): every result lies within
// 0..kMaxPosition whatever the file says, so a time plus a frame length, or a
// sample frame count plus one record's frames, never overflows.
#pragma once

#include "dshow_decoder_protocol.h"

#include <stdint.h>

namespace dshow {
namespace decoder {

// A rational time base: one unit is num / den seconds.
struct TimeBase {
    int num = 0, den = 1;
};

// Bounds a time to 0..kMaxPosition.
inline int64_t BoundPosition(int64_t time) { return time < 0 ? 0 : time > kMaxPosition ? kMaxPosition : time; }

// A stream time (in units of from) past the stream's start, in units of to, rounded to the
// nearest: 0 for times before the start or a time base that is not positive, kMaxPosition for
// any time that far or further.
inline int64_t StreamPosition(int64_t time, int64_t start, TimeBase from, TimeBase to) {
    if (from.num <= 0 || from.den <= 0 || to.num <= 0 || to.den <= 0) {
        return 0;
    }
    const __int128 offset = (__int128)time - start;
    if (offset <= 0) {
        return 0;
    }
    // offset < 2^64 and each product of two ints < 2^62: offset * scale < 2^126.
    const __int128 scale = (__int128)from.num * to.den, divisor = (__int128)from.den * to.num;
    const __int128 position = (offset * scale + divisor / 2) / divisor;
    return position > kMaxPosition ? kMaxPosition : (int64_t)position;
}

// The time that follows a time by a length (both bounded first), bounded.
inline int64_t NextPosition(int64_t time, int64_t length) {
    return BoundPosition(BoundPosition(time) + BoundPosition(length));
}

} // namespace decoder
} // namespace dshow
