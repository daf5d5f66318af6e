// The commentary sample table: the names of the commentary recordings, which
// the sound back end turns into its numbered commentary streams (the k-th
// non-empty name is stream k). The application hands the table to the sound
// through its SoundHost; the commentator plays the streams by number.
#pragma once

#include "SoundHost.h"

constexpr int COMMENTARY_SAMPLE_ENTRIES = 544; // two of them empty
constexpr int COMMENTARY_STREAM_COUNT = 542;

// The table and its entry count (empty entries included).
const CommentaryPhrase *GetCommentarySamples(int *count);
// The number of non-empty entries, that is of commentary streams.
int CountCommentaryStreams();
// The name of stream k, or null outside 0 .. COMMENTARY_STREAM_COUNT - 1.
const char *GetCommentaryStreamName(int stream);
