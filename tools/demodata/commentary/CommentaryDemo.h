// The commentator's demo data and the writers behind it: phrase records
// ("AV\PACMTRY.BIN") and phrase lists ("AV\PACMTRYL.BIN") written field by
// field from tables, and short generated recordings "comm\<name>.wav" for the
// streams list 0 names. Tests build their own tables with the same writers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One phrase record as the file holds it.
struct CDemoPhrase {
    std::string m_Name;     // at most 91 characters are kept by the reader
    uint16_t m_Condition;   // match-state flags and a court or rubber code
    uint8_t m_Event;        // 1 to 6
    uint32_t m_Required;
    uint32_t m_Optional;
    uint32_t m_Score;
};

// The records file of the phrases (count first).
std::vector<uint8_t> DemoPhraseRecords(const std::vector<CDemoPhrase> &phrases);
// The lists file: five lengths, then the entries of each list.
std::vector<uint8_t> DemoPhraseLists(const std::vector<std::vector<int16_t>> &lists);

// The demo's phrases: one always-fitting record per event type 1 to 6, then
// one with a 40/30 score condition, one for court 0 and one for doubles.
const std::vector<CDemoPhrase> &DemoPhraseTable();
// The demo's list 0: stream k speaks record entry k (record 2 has two recordings).
const std::vector<int16_t> &DemoStreamPhrases();

// A short mono 16-bit PCM WAV: a tone of the given pitch.
std::vector<uint8_t> DemoToneWave(float seconds, float hertz, int rate);

using DemoFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
// "AV\PACMTRY.BIN" and "AV\PACMTRYL.BIN" for the main archive.
DemoFiles DemoCommentaryDataFiles();
// "comm\<name>.wav" for each stream of list 0, for the voice-over archive.
DemoFiles DemoCommentaryVoiceFiles();
