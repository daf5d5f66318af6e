// One animation channel of a character and the ring of four that a character
// blends into its pose.
//
// A channel plays one sequence of the character file (or a blend of two) over
// a range of animation time and fades in over the channels before it. The ring
// keeps the channels in age order: m_FirstChannel is the oldest, the current
// channel is the newest; a new animation goes into the slot after the current
// one, and a channel that has faded in fully drops every older one. The ring
// holds its channels by value, so nothing is allocated per frame.
#pragma once

#include <cstddef>

class CCharFile;
struct RpHAnimHierarchy;

constexpr int ANIMCHAR_CHANNELS = 4;

class CAnimChannel {
public:
    CAnimChannel() { Reset(); }
    // Sequences -1, file and poses null, every number and flag 0.
    void Reset();
    // Time of the channel's sequence that the pose shows.
    float GetAnimTime() const { return m_Start + m_Time; }
    float GetRangeLength() const { return m_End - m_Start; }

    // Starts seq on this channel: the values stored, the weight, the second
    // sequence and the root yaw cleared. With a skeleton (the character has
    // atomics) the pose is set to the sequence's animation at
    // rangeStart + time; a channel without a pose gets one of the skeleton's
    // nodes, which it owns like the poses the character gives it.
    void Init(RpHAnimHierarchy *skeleton, CCharFile *file, int seq, float blendTime, float speed, bool held,
              float time, float rangeStart, float rangeEnd);
    // Blends seq2 into the channel by ratio (both sequences at the channel's
    // time); refused with a warning line when the channel is not active or
    // already has a second sequence. Pose work only with a skeleton.
    void AddSecondSequence(RpHAnimHierarchy *skeleton, int seq2, float ratio);
    // Sets the pose to m_Start + m_Time: one sequence when the pose has an
    // animation, two blended by m_SkelBlendRatio; then the root yaw turns
    // bone 1000 about +y.
    void UpdatePose();
    // Gives the poses their sequences' animations again, then UpdatePose
    // (after the poses were made anew or the channel restored from a replay).
    void RestorePose();

    CCharFile *m_pCharFile;      // not owned
    int m_Seq;                   // primary sequence; -1 when reset
    int m_Seq2;                  // second sequence blended in; -1 none
    RpHAnimHierarchy *m_pPose;   // the channel's output pose
    RpHAnimHierarchy *m_pPose1;  // primary sequence's pose when two are blended
    RpHAnimHierarchy *m_pPose2;  // second sequence's pose
    float m_SkelBlendRatio;      // weight of the second sequence, 0..1
    float m_Start;               // range start, animation seconds
    float m_End;                 // range end, animation seconds
    float m_Time;                // seconds from m_Start
    float m_PrevTime;            // m_Time before the last advance
    unsigned char m_bActive;     // takes part in the ring
    unsigned char m_bHeld;       // static pose: no time advance, no root motion
    float m_BlendRatio;          // fade-in weight over the older channels, 0..1
    float m_BlendTime;           // seconds the fade-in takes
    float m_Speed;               // playback rate
    float m_RootYaw;             // extra heading of the root bone, degrees
    // m_pPose's frames were written from elsewhere (a blend, the frozen copy
    // of the static blend, the root yaw) rather than from its animation at
    // its time, so the next time set must select the animation again: an
    // interpolator only recomputes frames the time actually moves.
    unsigned char m_bPoseForeign;
};

class CAnimChannelRing {
public:
    CAnimChannelRing() = default;

    void Empty() { m_FirstChannel = m_nChannels = 0; }
    // Slot of ring position i (0 the oldest).
    int SlotAt(int i) const { return (m_FirstChannel + i) % ANIMCHAR_CHANNELS; }
    // Slot of the current (newest) channel; -1 when the ring is empty.
    int GetCurrent() const { return m_nChannels > 0 ? SlotAt(m_nChannels - 1) : -1; }
    CAnimChannel *GetCurrentChannel();

    // Makes room for a new channel: with four in the ring the oldest is
    // dropped and the new oldest becomes the full base of the blend. Returns
    // the slot after the current channel; the caller counts it in with Push.
    int PrepareSlot();
    void Push() { m_nChannels++; }

    // Keeps only the current channel, held at full weight; every other slot
    // inactive. The slot kept, or -1 (nothing done) when the ring is empty.
    int MakeStatic();

    // Fades every channel after the oldest in by dt over its blend time. A
    // channel at full weight drops every older one. A blend time of 0 gives
    // full weight on the first positive step and leaves the weight as it is on
    // a step of 0. True while more than one channel remains.
    bool Fade(float dt);

    CAnimChannel m_Channels[ANIMCHAR_CHANNELS];
    int m_FirstChannel = 0; // slot of the oldest channel, 0..3
    int m_nChannels = 0;    // channels in the ring, 0..4
};

// Turns node of pose about +y by degrees after its own rotation (nothing for
// a node outside the pose).
void TurnNode(RpHAnimHierarchy *pose, int node, float degrees);

// The display name of a channel's sequences into buf: "<name>" while fading,
// else "name"; with a second sequence "<[name:name2]>" while fading, else
// "[name:name2]". A text that does not fit is cut at size - 1 characters (with
// the assert line); buf is always terminated. Returns buf.
const char *FormatSequenceName(char *buf, size_t size, const char *name, const char *name2, bool fading);
