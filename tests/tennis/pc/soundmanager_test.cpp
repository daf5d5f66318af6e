// The sound manager on a recording back end: levels of positioned, panned and
// delayed samples, ramps, the settings refresh, the streams and the tables.
#include "FakeSoundHost.h"
#include "RecordingSoundBackEnd.h"
#include "SoundManager.h"
#include "TraceCapture.h"

#include <memory>

namespace {

// Each test gets a fresh manager that is already initialized on a recording back end, so
// expectations compare recorded calls and not sound. A recorded call holds a name, an id, a
// channel, and a left and a right value; calls without an id record -1. Levels run from 0 to 255
// and turn into back end volumes by a factor of 64.247 with the fraction cut off: 255 gives 16382,
// 128 gives 8223, 100 gives 6424.
class SoundManagerTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        m_Sound = std::make_unique<SoundManager>();
        m_Sound->SetBackEnd(&m_BackEnd);
        m_Sound->Initialize();
        // Initialize makes calls of its own. They are kept aside and then cleared, so tests that
        // compare the whole call list see only what they caused themselves.
        m_StartCalls = m_BackEnd.m_Calls;
        m_BackEnd.m_Calls.clear();
        m_Host.SetDefaultSettings();
    }
    void TearDown() override
    {
        // The manager was given a plain pointer to m_BackEnd, so it is destroyed while the back
        // end and the trace capture still exist.
        m_Sound.reset();
        TraceCapture::TearDown();
    }
    // Returns a call named "none" when nothing was played, so a comparison fails with a readable
    // value; back() on an empty vector would be undefined.
    SoundBackEndCall LastSfx() const
    {
        auto calls = m_BackEnd.Calls("sfx");
        return calls.empty() ? SoundBackEndCall{"none", 0, 0, 0, 0} : calls.back();
    }
    // Counts by the first channel of a ramp only. A ramp started with RaiseLower(5, 8, ...) counts
    // for channel 5 and not for 8.
    int ActiveRamps(int channel) const
    {
        int count = 0;
        for (int i = 0; i < SOUND_RAMPS; i++)
            count += m_Sound->GetRamp(i).m_Active && m_Sound->GetRamp(i).m_ChannelA == channel;
        return count;
    }

    FakeSoundHost m_Host;
    RecordingSoundBackEnd m_BackEnd;
    std::unique_ptr<SoundManager> m_Sound;
    std::vector<SoundBackEndCall> m_StartCalls;  // what Initialize asked of the back end
};

TEST_F(SoundManagerTest, PositionedSamplesInStereo)
{
    // Full level is 16382. At 20 m half of it is left, 8191, and at 34 m 0.15 of it, 2457; both
    // fit 1 - distance / 40, and 100 m shows that 0.15 is the floor. With the camera looking down
    // +z, +x is heard on the left. Only the narrow view shifts the listener: 26 m less 6 m sounds
    // like 20 m, while the wide view changes nothing.
    struct Case {
        const char *what;
        float fov;
        RwV3d at, position;
        int left, right;
    } cases[] = {
        {"20 m ahead", 0.5f, {0, 0, 1}, {0, 0, 20}, 8191, 8191},
        {"wide view", 1.0f, {0, 0, 1}, {0, 0, 20}, 8191, 8191},
        {"90 degrees to +x", 0.5f, {0, 0, 1}, {20, 0, 0}, 8191, 0},
        {"90 degrees to -x", 0.5f, {0, 0, 1}, {-20, 0, 0}, 0, 8191},
        {"34 m keeps 0.15", 0.5f, {0, 0, 1}, {0, 0, 34}, 2457, 2457},
        {"100 m keeps 0.15", 0.5f, {0, 0, 1}, {0, 0, 100}, 2457, 2457},
        {"narrow view moves the listener 6 m", 0.25f, {0, 0, 1}, {0, 0, 26}, 8191, 8191},
        {"camera looking down +x", 0.5f, {1, 0, 0}, {20, 0, 0}, 8191, 8191},
    };
    for (const Case &c : cases) {
        m_Host.m_FOV = c.fov;
        m_Host.m_At = c.at;
        EXPECT_TRUE(m_Sound->Play3DSample(40, c.position.x, c.position.y, c.position.z, -1, 1.0f, -1));
        SoundBackEndCall call = LastSfx();
        EXPECT_EQ(call.channel, 0) << c.what;
        EXPECT_EQ(call.left, c.left) << c.what;
        EXPECT_EQ(call.right, c.right) << c.what;
        int left, right;
        // The manager's own record of the volume must agree with what it sent, because ramps start
        // from this live volume.
        m_Sound->GetLiveVolume(0, &left, &right);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(right, c.right) << c.what;
    }
}

TEST_F(SoundManagerTest, PositionedSamplesInMonoAndSurround)
{
    m_Sound->SetAudioMode(SOUND_MODE_MONO, false);
    m_Sound->SetSfxVolume(128, false);
    // The channel is 2 (level 255); 8191 x 128 / 255 in integers.
    m_Sound->Play3DSample(3, 0, 0, 20, -1, 1.0f, -1);
    EXPECT_EQ(LastSfx(), (SoundBackEndCall{"sfx", 3, 2, 4111, 4111}));

    m_Sound->SetSfxVolume(255, false);
    m_Sound->SetAudioMode(SOUND_MODE_SURROUND, false);
    // Cleared so that the size check below counts the surround call alone and not the earlier mono
    // one.
    m_BackEnd.m_Calls.clear();
    // Straight ahead: angle 0 has front gains only, so just the front channel plays.
    m_Sound->Play3DSample(3, 0, 0, 20, -1, 1.0f, -1);
    auto calls = m_BackEnd.Calls("sfx");
    ASSERT_EQ(calls.size(), 1u);
    // v = trunc(255 x 0.5) x 64.247 = 127 x 64.247.
    EXPECT_EQ(calls[0], (SoundBackEndCall{"sfx", 3, 2, (int)(0.9f * 127 * 64.247f), (int)(127 * 64.247f)}));
    // Behind: the rear partner plays too.
    m_BackEnd.m_Calls.clear();
    // At bearing 180 the pan table has front gains of 0 and a rear gain of 1, so the single call
    // is for the partner, channel 2 + 24 = 26. Its right value is the complement of the left in
    // 0x7FFF, not a level of its own.
    m_Sound->Play3DSample(3, 0, 0, -20, -1, 1.0f, -1);
    calls = m_BackEnd.Calls("sfx");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].channel, 26);
    EXPECT_EQ(calls[0].right, 0x7FFF - calls[0].left);
}

TEST_F(SoundManagerTest, SampleNowLevelsAndPans)
{
    m_Sound->SetSfxVolume(128, false); // channels 0 and 1 at level 128
    const int f = (int)(128 * 64.247f);
    // The level is clamped first: 300 counts as 255 and -20 as 0, but -1 means the channel's own
    // level. The pan is clamped to -1..1, so 5.0 silences the left side completely. A pan of -0.5
    // keeps the left at 8223 and halves the right to 4111; mono ignores the pan.
    struct Case {
        int mode, level;
        float pan;
        int left, right;
    } cases[] = {
        {SOUND_MODE_STEREO, 300, -0.5f, f, (int)(128 * 64.247f * 0.5f)},
        {SOUND_MODE_STEREO, -1, 0.5f, (int)(128 * 64.247f * 0.5f), f},
        {SOUND_MODE_STEREO, 255, SOUND_NO_PAN, f, f},
        {SOUND_MODE_STEREO, 255, 5.0f, 0, f},
        {SOUND_MODE_STEREO, 255, -5.0f, f, 0},
        {SOUND_MODE_STEREO, -20, 0.0f, 0, 0},
        {SOUND_MODE_MONO, 255, -0.5f, f, f},
    };
    for (const Case &c : cases) {
        m_Sound->SetAudioMode(c.mode, false);
        EXPECT_TRUE(m_Sound->PlaySampleNow(50, 0.0f, 0, c.level, c.pan, -1));
        EXPECT_EQ(LastSfx(), (SoundBackEndCall{"sfx", 50, 0, c.left, c.right})) << c.level << " " << c.pan;
    }
    // Surround without an angle: the channel and its partner + 24 with the rest of 0x7FFF.
    m_Sound->SetAudioMode(SOUND_MODE_SURROUND, false);
    m_BackEnd.m_Calls.clear();
    m_Sound->PlaySampleNow(50, 0.0f, 0, -1, 0.0f, -1);
    // PlaySurround weighs the level with the SFX volume once more (128 here).
    float v = 128 * 64.247f * 128 / 255.0f;
    // With the volume weighed twice, v is about 4127.9, so full is 3302 and rest is 32767 - 1651 =
    // 31116. The partner gets the same two numbers with the sides exchanged.
    int full = (int)(0.8f * v), rest = 0x7FFF - (int)(0.8f * v / 2.0f);
    auto calls = m_BackEnd.Calls("sfx");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (SoundBackEndCall{"sfx", 50, 0, full, rest}));
    EXPECT_EQ(calls[1], (SoundBackEndCall{"sfx", 50, 24, rest, full}));
}

TEST_F(SoundManagerTest, EffectsCrowdCommentaryAndMusicPlayInStereo)
{
    m_Sound->SetAudioMode(SOUND_MODE_MONO, false);
    // Sample 12 goes to channel 6 by default. Playing it switches the manager from mono to stereo,
    // and the mode stays changed after the call; the settings refresh is what brings the chosen
    // mode back.
    EXPECT_TRUE(m_Sound->PlaySfx(12, -1, -1));
    EXPECT_EQ(LastSfx(), (SoundBackEndCall{"sfx", 12, 6, 16382, 16382}));
    EXPECT_EQ(m_Sound->GetAudioMode(), SOUND_MODE_STEREO);

    m_Sound->LoadSoundBanks();
    m_Sound->LoadSoundBanks(); // loading again does not move the streams
    ASSERT_EQ(m_BackEnd.m_Streams.size(), 20u);
    EXPECT_EQ(m_BackEnd.m_Streams[0], "avpc\\crowds\\ambient.wav");
    EXPECT_EQ(m_BackEnd.m_Streams[15], "avpc\\crowds\\nc15.wav");
    EXPECT_EQ(m_BackEnd.m_Streams[19], "avpc\\music\\end_tourn.wav");
    // Commentary ids follow the 20 crowd and music streams, so phrase 3 is played as id 23 below.
    // A stream added to the tables would move this base.
    EXPECT_EQ(m_BackEnd.m_CommentaryBase, 20);

    m_BackEnd.m_Calls.clear();
    gc_TraceSettings.m_Verbosity = 0;
    EXPECT_TRUE(m_Sound->StartCrowdStream(4, -1));
    // Both crowd channels, 9 and 10, are stopped before the new stream starts on 9. The stream
    // plays at two thirds of the level, 16382 * 2 / 3 = 10921, while the trace line shows the
    // level before that reduction.
    std::vector<SoundBackEndCall> expected = {{"stop", -1, 9, 0, 0},
                                              {"stop", -1, 10, 0, 0},
                                              {"crowd", 4, 9, 16382 * 2 / 3, 16382 * 2 / 3}};
    EXPECT_EQ(m_BackEnd.m_Calls, expected);
    EXPECT_EQ(m_BackEnd.m_LastCrowdMode, 0);
    EXPECT_TRUE(Contains("@#@#@#@# Playing Crowd Stream 4 (16382)\n\n"));

    EXPECT_TRUE(m_Sound->PlayCommentaryStream(3, 128));
    EXPECT_EQ(m_BackEnd.m_Calls.back(), (SoundBackEndCall{"commentary", 23, 7, 8223, 8223}));

    m_Sound->SetMusicVolume(100, false);
    // Music takes the stream id as it is, whereas the commentary call above adds the base to its
    // phrase number.
    m_Sound->PlayMusic(27);
    EXPECT_EQ(m_BackEnd.m_Calls.back(), (SoundBackEndCall{"music", 27, 3, 6424, 6424}));
}

TEST_F(SoundManagerTest, RampOfChannelFiveReachesItsLevelOnTheSixtyFirstUpdate)
{
    m_BackEnd.m_Started.insert(5);
    // The ramp runs from 0 to 8223 in 60 steps, and the integer step is 8223 / 60 = 137. Sixty
    // steps reach 8220; the 61st update ends the ramp without sending a volume. That is why 61
    // updates give 60 calls and the last one is 8220, not 8223.
    m_Sound->RaiseLower(5, -1, 128, 1.0f, false);
    ASSERT_TRUE(m_Sound->GetRamp(0).m_Active);
    EXPECT_EQ(m_Sound->GetRamp(0).m_Step[0], 137);
    EXPECT_EQ(m_Sound->GetRamp(0).m_Step[1], 137);
    int updates = 0;
    while (m_Sound->GetRamp(0).m_Active && updates < 100) {
        m_Sound->Update(1.0f / 60.0f);
        updates++;
    }
    EXPECT_EQ(updates, 61);
    auto volumes = m_BackEnd.Calls("volume");
    ASSERT_EQ(volumes.size(), 60u);
    EXPECT_EQ(volumes.front(), (SoundBackEndCall{"volume", -1, 5, 137, 137}));
    EXPECT_EQ(volumes.back(), (SoundBackEndCall{"volume", -1, 5, 8220, 8220}));

    // No duration: the whole step at once, reached at the next update.
    m_Sound->RaiseLower(5, -1, 0, 0.0f, false);
    // The distance is measured from the live volume, 8220, where the previous ramp really ended,
    // and not from the nominal 8223.
    EXPECT_EQ(m_Sound->GetRamp(0).m_Step[0], -8220);
    m_Sound->Update(1.0f / 60.0f);
    EXPECT_EQ(m_BackEnd.Calls("volume").back(), (SoundBackEndCall{"volume", -1, 5, 0, 0}));
}

TEST_F(SoundManagerTest, RampsTowardsTheLiveVolumeAndRampReuse)
{
    // Already at the level: no ramp.
    m_Sound->RaiseLower(5, -1, 0, 1.0f, false);
    EXPECT_EQ(ActiveRamps(5), 0);

    // Ramp 0 for channel 6, ramp 1 fading channel 5 out to a stop; then ramp 0 is freed.
    m_Sound->PlaySfx(1, 5, -1);
    m_Sound->PlaySfx(1, 6, -1);
    m_Sound->RaiseLower(6, -1, 0, 1.0f, false);
    m_Sound->RaiseLower(5, 8, 0, 1.0f, true);
    ASSERT_EQ(m_Sound->GetRamp(1).m_ChannelA, 5);
    // Frees ramp 0 while ramp 1 still runs, so a search that took the first free ramp would leave
    // channel 5 with two ramps pulling in opposite directions.
    m_Sound->CancelRamp(6);
    m_Sound->Update(1.0f / 60.0f);

    // A fade-in of channel 5 takes its running ramp, not the free one before it.
    m_Sound->RaiseLower(5, -1, 255, 0.5f, false);
    EXPECT_FALSE(m_Sound->GetRamp(0).m_Active);
    EXPECT_TRUE(m_Sound->GetRamp(1).m_Active);
    // The reused ramp must drop the stop request of the old fade-out, or the channel would be
    // stopped at the end of its fade-in.
    EXPECT_FALSE(m_Sound->GetRamp(1).m_StopWhenDone);
    EXPECT_EQ(ActiveRamps(5), 1);
    // 200 updates are over 3 s, far longer than the 0.5 s ramp, so a stop left over from the
    // fade-out would have shown by now.
    for (int i = 0; i < 200; i++)
        m_Sound->Update(1.0f / 60.0f);
    EXPECT_TRUE(m_BackEnd.Calls("stop").empty());
    int left, right;
    m_Sound->GetLiveVolume(5, &left, &right);
    // A lower bound and not an exact value, because truncated steps can end a ramp a little below
    // 16382.
    EXPECT_GT(left, 16000);
}

TEST_F(SoundManagerTest, DelayedSamples)
{
    // Channel 2 stays busy: the sample falls due after 0.5 s and starts 1 s later.
    m_BackEnd.m_Playing.insert(2);
    EXPECT_TRUE(m_Sound->PlaySampleDelayed(1, 0.5f, -1, -1, SOUND_NO_PAN, -1));
    // Six updates make 1.5 s: two until the sample is due and four of waiting for the channel. The
    // seventh starts it although channel 2 is still marked as playing, so a busy channel delays a
    // sample but cannot hold it for good.
    for (int i = 0; i < 6; i++)
        m_Sound->Update(0.25f);
    EXPECT_TRUE(m_BackEnd.Calls("sfx").empty());
    m_Sound->Update(0.25f);
    EXPECT_EQ(LastSfx(), (SoundBackEndCall{"sfx", 1, 2, 16382, 16382}));

    // A free channel plays when due; a level of 0 is dropped.
    m_BackEnd.m_Calls.clear();
    m_BackEnd.m_Playing.clear();
    // Sample 11 goes to channel 6. Both samples fall due on the second update, and the single
    // recorded call shows that the one with level 0 never reached the back end.
    m_Sound->PlaySampleDelayed(11, 0.5f, -1, 128, 0.0f, -1);
    m_Sound->PlaySampleDelayed(12, 0.5f, -1, 0, 0.0f, -1);
    m_Sound->Update(0.25f);
    EXPECT_TRUE(m_BackEnd.Calls("sfx").empty());
    m_Sound->Update(0.25f);
    auto calls = m_BackEnd.Calls("sfx");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (SoundBackEndCall{"sfx", 11, 6, 8223, 8223}));

    // Every slot busy.
    gc_TraceSettings.m_Verbosity = 0;
    // No update runs inside this loop, so no slot is given back. That all SOUND_DELAYED_SLOTS
    // requests succeed also shows that the earlier samples, including the dropped one, released
    // their slots.
    for (int i = 0; i < SOUND_DELAYED_SLOTS; i++)
        EXPECT_TRUE(m_Sound->PlaySampleDelayed(1, 10.0f, 2, -1, 0.0f, -1));
    EXPECT_FALSE(m_Sound->PlaySampleDelayed(1, 10.0f, 2, -1, 0.0f, -1));
    EXPECT_TRUE(Contains("OUT OF FREE SAMPLE QUE SLOTS\n"));
}

TEST_F(SoundManagerTest, SettingsReachTheChannels)
{
    m_BackEnd.m_Started.insert(3);
    m_Host.m_Variables["MUSICVOLUME"] = 100;
    // Settings are read from the host by frame count and not on a direct call. The loop runs
    // through frame 8 and the later step jumps to frame 16, so both land on a multiple of 8.
    for (unsigned int frame = 1; frame <= 8; frame++) {
        m_Host.m_FrameCount = frame;
        m_Sound->Update(1.0f / 60.0f);
    }
    EXPECT_EQ(m_Sound->GetMusicVolume(), 100);
    EXPECT_EQ(m_BackEnd.Calls("volume").back(), (SoundBackEndCall{"volume", -1, 3, 6424, 6424}));
    // The refresh reads the host variable and must not write an older volume of the manager over
    // it.
    EXPECT_EQ(m_Host.m_Variables["MUSICVOLUME"], 100);

    // With true as the last argument the setter also stores the value in the host's variable. The
    // crowd volume covers both crowd channels, 9 and 10.
    m_Sound->SetCrowdVolume(100, true);
    EXPECT_EQ(m_Sound->GetChannelLevel(9), 100);
    EXPECT_EQ(m_Sound->GetChannelLevel(10), 100);
    EXPECT_EQ(m_Host.m_Variables["CROWDVOLUME"], 100);

    // The refresh puts AUDIOMODE back after a play forced stereo, and applies the music.
    m_Host.m_Variables["AUDIOMODE"] = SOUND_MODE_SURROUND;
    m_Host.m_FrameCount = 16;
    m_Sound->Update(1.0f / 60.0f);
    EXPECT_EQ(m_Sound->GetAudioMode(), SOUND_MODE_SURROUND);
    // Music owns channels 3 and 4, and 4 is sent last. In surround its left value is 32767 - 6424
    // / 3 = 32767 - 2141 = 30626, with an integer division.
    EXPECT_EQ(m_BackEnd.Calls("volume").back(), (SoundBackEndCall{"volume", -1, 4, 0x7FFF - 6424 / 3, 6424}));

    m_Sound->SetCommentaryVolume(64, true);
    EXPECT_EQ(m_Sound->GetChannelLevel(7), 64);
    EXPECT_EQ(m_Host.m_Variables["COMMENTARYVOLUME"], 64);
    // This volume is sent by the setter itself, with no update in between: 64 x 64.247 gives 4111.
    EXPECT_EQ(m_BackEnd.Calls("volume").back(), (SoundBackEndCall{"volume", -1, 7, 4111, 4111}));
}

TEST_F(SoundManagerTest, CrowdAmbience)
{
    m_Sound->EnableCrowdAmbience(true);
    // Ambience is stream 0 on channel 5 and starts at level 128. The back end gets mode 5 for it,
    // where StartCrowdStream passes 0.
    EXPECT_EQ(m_BackEnd.m_Calls.back(), (SoundBackEndCall{"crowd", 0, 5, 8223, 8223}));
    EXPECT_EQ(m_BackEnd.m_LastCrowdMode, 5);
    m_Sound->SetCrowdVolume(200, false);
    m_Sound->SetCrowdAmbienceLevel(255);
    // The requested level is weighed with the crowd volume, 255 x 200 / 255 = 200, and channel 5
    // moves there by a ramp. A level of -1 afterwards leaves no ramp running on the channel.
    EXPECT_EQ(m_Sound->GetAmbienceLevel(), 200);
    EXPECT_EQ(ActiveRamps(5), 1);
    m_Sound->SetCrowdAmbienceLevel(-1);
    EXPECT_EQ(ActiveRamps(5), 0);
    m_BackEnd.m_Calls.clear();
    m_Sound->EnableCrowdAmbience(false);
    std::vector<SoundBackEndCall> stops = {{"stop", -1, 5, 0, 0}, {"stop", -1, 8, 0, 0}};
    EXPECT_EQ(m_BackEnd.m_Calls, stops);
}

TEST_F(SoundManagerTest, StopsAndPause)
{
    m_Sound->StopAllSounds();
    // The order is part of the check: both music channels are set to volume 0 before either of
    // them is stopped.
    std::vector<SoundBackEndCall> expected = {
        {"stop", -1, 2, 0, 0},   {"volume", -1, 3, 0, 0}, {"volume", -1, 4, 0, 0}, {"stop", -1, 3, 0, 0},
        {"stop", -1, 4, 0, 0},   {"stop", -1, 5, 0, 0},   {"stop", -1, 8, 0, 0},   {"stop", -1, 7, 0, 0}};
    EXPECT_EQ(m_BackEnd.m_Calls, expected);
    m_BackEnd.m_Calls.clear();
    m_Sound->PauseAll();
    std::vector<int> stopped;
    for (const SoundBackEndCall &call : m_BackEnd.Calls("stop"))
        stopped.push_back(call.channel);
    // Pausing stops these channels outright. The music channels 3 and 4 and the ambience channel 5
    // are not among them and depend on the back end's pause alone.
    EXPECT_EQ(stopped, (std::vector<int>{7, 11, 6, 0, 9, 10, 1}));
    EXPECT_TRUE(m_BackEnd.m_Paused);
    m_Sound->ResumeAll();
    EXPECT_FALSE(m_BackEnd.m_Paused);
}

TEST_F(SoundManagerTest, TablesAndConversions)
{
    // An entry holds the gains for front left, front right and rear. At the sides the rear gets
    // half, and at 180 degrees it gets everything.
    struct Pan {
        int degree;
        float frontLeft, frontRight, rear;
    } pans[] = {{0, 1, 1, 0}, {90, 0, 1, 0.5f}, {180, 0, 0, 1}, {270, 1, 0, 0.5f}};
    for (const Pan &p : pans) {
        const float *entry = m_Sound->GetPanEntry(p.degree);
        EXPECT_FLOAT_EQ(entry[0], p.frontLeft) << p.degree;
        EXPECT_FLOAT_EQ(entry[1], p.frontRight) << p.degree;
        EXPECT_FLOAT_EQ(entry[2], p.rear) << p.degree;
    }
    // 48000 maps to 4096, so 4000 gives 4000 x 4096 / 48000 = 341, and the sign is kept. Small
    // values such as 2000 pass unchanged as already converted, and -1 selects the default of 1881.
    struct Frequency {
        int in, out;
    } frequencies[] = {{-1, 1881}, {2000, 2000}, {0, 0}, {4000, 341}, {48000, 4096}, {-48000, -4096}};
    for (const Frequency &f : frequencies)
        EXPECT_EQ(SoundManager::ConvertFrequency(f.in), f.out) << f.in;
    // The ids sit on both sides of each range's edge: 1 to 10 use channel 2, 11 to 13 channel 6,
    // 14 to 35 channel 11, and ids outside these fall back to channel 0.
    struct Default {
        int id, channel;
    } defaults[] = {{0, 0}, {1, 2}, {10, 2}, {11, 6}, {13, 6}, {14, 11}, {35, 11}, {36, 0}, {-1, 0}};
    for (const Default &d : defaults)
        EXPECT_EQ(SoundManager::DefaultChannel(d.id), d.channel) << d.id;
}

TEST_F(SoundManagerTest, BadChannelsAreRefused)
{
    // 48 is the first number past the two blocks of 24 channels. Of the negative numbers -1 asks
    // for the default channel, but -7 is refused.
    EXPECT_FALSE(m_Sound->PlaySfx(1, 48, -1));
    EXPECT_FALSE(m_Sound->PlaySampleNow(1, 0.0f, -7, -1, 0.0f, -1));
    m_Sound->RaiseLower(60, -1, 10, 1.0f, false);
    m_Sound->PlaySurround(1, -1, 30, 100); // its partner would be channel 54
    EXPECT_TRUE(m_BackEnd.m_Calls.empty());
    EXPECT_TRUE(Contains("ASSERT"));
}

// The operations no game code calls: the start-up reverb and the reverb of
// both blocks, a volume by bearing, the music duck, a random phrase and the
// bank names.
TEST_F(SoundManagerTest, TheOperationsKeptBesideTheGame)
{
    EXPECT_EQ(m_StartCalls, (std::vector<SoundBackEndCall>{{"reverb", 63, 0, 0, 0}, {"reverb", 64, 1, 0, 0}}));
    // Only 5, 6 and 40 show up in the recorded calls, once for each block; the first and the last
    // argument leave no trace there.
    m_Sound->SetReverbBothBlocks(2, 5, 6, 40, 7);
    EXPECT_EQ(m_BackEnd.Calls("reverb"),
              (std::vector<SoundBackEndCall>{{"reverb", 40, 0, 5, 6}, {"reverb", 40, 1, 5, 6}}));

    // Bearing 90: front left 0, front right 1, rear 0.5 of the level.
    m_BackEnd.m_Calls.clear();
    // 450 degrees wraps round to 90. Level 100 gives 6424 on the front right, and the rear half,
    // 50, gives 3212 on both sides of partner channel 26.
    m_Sound->SetChannelVolumeByAngle(2, 450, 100);
    EXPECT_EQ(m_BackEnd.Calls("volume"),
              (std::vector<SoundBackEndCall>{{"volume", -1, 2, 0, 6424}, {"volume", -1, 26, 3212, 3212}}));
    int left = 0, right = 0;
    m_Sound->GetLiveVolume(26, &left, &right);
    EXPECT_EQ(left, 3212);
    m_BackEnd.m_Calls.clear();
    // Unlike PlaySurround, this accepts a channel of the second block and just leaves the partner
    // out. A level of -1 stands for the full 255.
    m_Sound->SetChannelVolumeByAngle(30, 0, -1);  // second block: no partner
    EXPECT_EQ(m_BackEnd.Calls("volume"), (std::vector<SoundBackEndCall>{{"volume", -1, 30, 16382, 16382}}));

    // Above 12 the music drops to 770; at 12 and below it keeps its own level.
    struct Duck {
        int volume, level;
    } ducks[] = {{200, 770}, {13, 770}, {12, 770}, {5, 321}, {0, 0}};
    // The ducked level is the smaller of the music volume and 12: 12 x 64.247 gives 770 and 5 x
    // 64.247 gives 321. Both music channels have to follow.
    for (const Duck &d : ducks) {
        m_Sound->SetMusicVolume(d.volume, false);
        m_Sound->DuckMusic();
        m_Sound->GetLiveVolume(3, &left, &right);
        EXPECT_EQ(left, d.level) << d.volume;
        m_Sound->GetLiveVolume(4, &left, &right);
        EXPECT_EQ(right, d.level) << d.volume;
    }

    m_BackEnd.m_Calls.clear();
    // Seeding twice with the same number makes the manager draw the value computed here. This
    // holds only while it takes its phrase from the first rand() after the seed, modulo 200.
    srand(7);
    const int expected = rand() % 200;
    srand(7);
    EXPECT_TRUE(m_Sound->PlayRandomCommentary(-1));
    ASSERT_EQ(m_BackEnd.Calls("commentary").size(), 1u);
    EXPECT_EQ(m_BackEnd.Calls("commentary")[0].id, m_BackEnd.CommentaryBase() + expected);

    char name[32];
    SoundManager::MakeMibName(name, sizeof name, "CROWD");
    EXPECT_STREQ(name, "AVPC\\MSL\\CROWD.MIB");
    SoundManager::MakeMsbName(name, sizeof name, "CROWD");
    EXPECT_STREQ(name, "AVPC\\MSL\\CROWD.MSB");
    // A size of 14 leaves 13 characters and the terminator, so the last letter and the whole
    // extension are lost but the string still ends properly.
    SoundManager::MakeVagName(name, 14, "CROWD");
    EXPECT_STREQ(name, "AVPC\\MSL\\CROW") << "cut to the buffer";
}

} // namespace
