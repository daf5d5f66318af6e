// The commentator's demo data. Records are 116 bytes: 8 unread, a 92-byte
// name, the condition word, the event type, an unread byte, then the
// required, optional and score words; all little-endian.
#include "CommentaryDemo.h"

#include "CommentarySamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shifting the value apart puts the low byte first on a host of either byte order: 0x0210 is
// appended as 10 02.
void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

} // namespace

// Nine phrases give 4 + 9 * 116 = 1048 bytes.
std::vector<uint8_t> DemoPhraseRecords(const std::vector<CDemoPhrase> &phrases)
{
    std::vector<uint8_t> out;
    Put32(out, (uint32_t)phrases.size());
    for (const CDemoPhrase &p : phrases) {
        out.insert(out.end(), 8, 0);
        char name[92] = {};
        // The clamp keeps a long name inside the field. A shorter one is zero-padded by the
        // initialiser, but 92 characters or more leave no terminating zero.
        memcpy(name, p.m_Name.data(), std::min(p.m_Name.size(), sizeof(name)));
        out.insert(out.end(), name, name + sizeof(name));
        Put16(out, p.m_Condition);
        out.push_back(p.m_Event);
        out.push_back(0);
        Put32(out, p.m_Required);
        Put32(out, p.m_Optional);
        Put32(out, p.m_Score);
    }
    return out;
}

// The five lengths are always written, 0 for a list not given, and lists past the fifth are
// dropped. One list of ten entries gives 10, 0, 0, 0, 0 and its entries, 30 bytes.
std::vector<uint8_t> DemoPhraseLists(const std::vector<std::vector<int16_t>> &lists)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < 5; i++)
        Put16(out, (uint16_t)(i < lists.size() ? lists[i].size() : 0));
    for (size_t i = 0; i < lists.size() && i < 5; i++)
        for (int16_t entry : lists[i])
            Put16(out, (uint16_t)entry);
    return out;
}

const std::vector<CDemoPhrase> &DemoPhraseTable()
{
    // DemoStreamPhrases refers to these records by position, so inserting or reordering one means
    // renumbering there.
    static const std::vector<CDemoPhrase> table = {
        {"Anything in the rally", 0, 1, 0, 0, 0},
        {"End of a point", 0, 2, 0, 0, 0},
        {"End of a game", 0, 3, 0, 0, 0},
        {"End of a set", 0, 4, 0, 0, 0},
        {"Start of the match", 0, 5, 0, 0, 0},
        {"End of the match", 0, 6, 0, 0, 0},
        {"Forty thirty", 0, 2, 0x40000000, 0, 2u << 16 | 40u << 8 | 30u},
        {"On the first court", 16, 2, 0, 0, 0},
        {"A doubles point", 0x2, 2, 0, 0, 0},
    };
    return table;
}

const std::vector<int16_t> &DemoStreamPhrases()
{
    // Streams 2 and 3 both speak record 2, so from stream 3 on the record is k - 1.
    static const std::vector<int16_t> streams = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8};
    return streams;
}

std::vector<uint8_t> DemoToneWave(float seconds, float hertz, int rate)
{
    uint32_t samples = (uint32_t)(seconds * (float)rate);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data header, then the
    // samples.
    Put32(out, 36 + 2 * samples);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);                      // PCM
    Put16(out, 1);                      // mono
    Put32(out, (uint32_t)rate);
    Put32(out, (uint32_t)rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, 2 * samples);
    for (uint32_t i = 0; i < samples; i++) {
        double phase = 2.0 * 3.14159265358979 * hertz * (double)i / rate;
        // The signed cast comes first because converting a negative double straight to an unsigned
        // type is undefined.
        Put16(out, (uint16_t)(int16_t)(8000.0 * std::sin(phase)));
    }
    return out;
}

DemoFiles DemoCommentaryDataFiles()
{
    return {{"AV\\PACMTRY.BIN", DemoPhraseRecords(DemoPhraseTable())},
            {"AV\\PACMTRYL.BIN", DemoPhraseLists({DemoStreamPhrases()})}};
}

DemoFiles DemoCommentaryVoiceFiles()
{
    DemoFiles files;
    // k is both the stream number and the pitch step, so the ten tones rise from 300 to 660 Hz.
    for (size_t k = 0; k < DemoStreamPhrases().size(); k++)
        files.push_back({std::string("comm\\") + GetCommentaryStreamName((int)k) + ".wav",
                         DemoToneWave(0.3f, 300.0f + 40.0f * (float)k, 22050)});
    return files;
}
