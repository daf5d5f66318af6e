// Test back end for the sound manager: records every play and volume call
// with its levels, answers the started and playing questions from settable
// sets, and keeps the stream names it was given.
#pragma once

#include "SoundBackEnd.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

struct SoundBackEndCall {
    std::string what;  // "sfx", "crowd", "music", "commentary", "volume", "stop", "reverb"
    int id;            // effect, stream or track; -1 for volume and stop
    int channel;
    int left, right;
    bool operator==(const SoundBackEndCall &) const = default;
};

// Readable test failures.
inline std::ostream &operator<<(std::ostream &out, const SoundBackEndCall &call)
{
    return out << call.what << "(" << call.id << ", ch " << call.channel << ", " << call.left << ", " << call.right
               << ")";
}

class RecordingSoundBackEnd : public SoundBackEnd {
public:
    int Init() override { return 1; }
    void CreateEvents() override {}
    // Recorded as ("reverb", delay, block, left depth, right depth).
    void SetReverb(int block, int, int leftDepth, int rightDepth, int delay, int) override
    {
        Record("reverb", delay, block, leftDepth, rightDepth);
    }
    void ClearStreams() override { m_Streams.clear(); }
    bool AddStream(const char *name) override
    {
        m_Streams.push_back(name);
        return true;
    }
    void LoadCommentaryStreams() override { m_CommentaryBase = (int)m_Streams.size(); }
    int CommentaryBase() override { return m_CommentaryBase; }
    int PlaySfx(int id, int channel, int left, int right) override
    {
        Record("sfx", id, channel, left, right);
        m_Started.insert(channel);
        return 1;
    }
    int PlayCrowd(int stream, int mode, int channel, int left, int right) override
    {
        Record("crowd", stream, channel, left, right);
        m_LastCrowdMode = mode;
        m_Started.insert(channel);
        return 0;
    }
    void PlayMusic(int track, int level) override
    {
        Record("music", track, 3, level, level);
        m_Started.insert(3);
    }
    int PlayCommentary(int stream, int channel, int left, int right) override
    {
        Record("commentary", stream, channel, left, right);
        m_Started.insert(channel);
        return 1;
    }
    void SetVolume(int channel, int left, int right) override { Record("volume", -1, channel, left, right); }
    int StopChannel(int channel) override
    {
        Record("stop", -1, channel, 0, 0);
        m_Started.erase(channel);
        m_Playing.erase(channel);
        return 0;
    }
    bool IsChannelPlaying(int channel) override { return m_Playing.count(channel) != 0; }
    bool IsChannelStarted(int channel) override { return m_Started.count(channel) != 0; }
    void PauseAll() override { m_Paused = true; }
    void ResumeAll() override { m_Paused = false; }

    // Calls of one kind, in order.
    std::vector<SoundBackEndCall> Calls(const std::string &what) const
    {
        std::vector<SoundBackEndCall> out;
        for (const SoundBackEndCall &call : m_Calls)
            if (call.what == what)
                out.push_back(call);
        return out;
    }

    std::vector<SoundBackEndCall> m_Calls;
    std::vector<std::string> m_Streams;
    std::set<int> m_Started, m_Playing;
    int m_CommentaryBase = 0;
    int m_LastCrowdMode = -1;
    bool m_Paused = false;

private:
    void Record(const char *what, int id, int channel, int left, int right)
    {
        m_Calls.push_back({what, id, channel, left, right});
    }
};
