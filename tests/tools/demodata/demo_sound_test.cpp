// The demo's sound archives through the game's own readers: the effect list
// as the sound start-up reads it, every slot the menus and match play use
// found in its archive under the name the back end asks for, and each a
// wave the game's wave reader accepts. The built game folder holds them
// beside DATAPC.PAK, with the commentator's phrase lists in it that name the
// voice-over recordings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "CommentaryDemo.h"
#include "CommentarySamples.h"
#include "Commentator.h"
#include "FakeCommentatorHost.h"
#include "GameRand.h"
#include "DemoManifest.h"
#include "FakeSoundHost.h"
#include "PakFile.h"
#include "PcSound.h"
#include "SoundDemo.h"
#include "TempFolder.h"
#include "WaveReader.h"

namespace {

// Reads name from archive and checks it is a 22050 Hz mono 16-bit wave with samples.
void ExpectWave(CPakFile &archive, const std::string &name)
{
    const int handle = archive.OpenFile(name.c_str());
    ASSERT_GE(handle, 0) << name;
    const int length = archive.GetFileLength(handle);
    std::vector<BYTE> image(length > 0 ? (size_t)length : 0);
    const int read = length > 0 ? archive.ReadFile(image.data(), image.size(), handle) : 0;
    archive.CloseFile(handle);
    ASSERT_TRUE(length > 0 && read == length) << name;
    WaveReader wave;
    ASSERT_EQ(wave.OpenRiffImage(image.data(), (DWORD)image.size(), nullptr, WAVEFILE_READ), S_OK) << name;
    ASSERT_NE(wave.Format(), nullptr);
    EXPECT_EQ(wave.Format()->wFormatTag, 1) << name;
    EXPECT_EQ(wave.Format()->nChannels, 1) << name;
    EXPECT_EQ(wave.Format()->nSamplesPerSec, 22050u) << name;
    EXPECT_EQ(wave.Format()->wBitsPerSample, 16) << name;
    EXPECT_GT(wave.DataSize(), 0u) << name;
}

class DemoSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Temp.Path().empty());
        m_Folder = m_Temp.Path() + "/";
        std::filesystem::create_directories(m_Folder + "AVPC");
        for (const CDemoEntry &row : DemoManifest()) {
            if (row.m_Name.rfind("AVPC\\", 0) != 0)
                continue;
            std::string reason;
            ASSERT_TRUE(row.m_Make(m_Folder + "AVPC/" + row.m_Name.substr(5), &reason)) << reason;
        }
    }
    std::string Path(const char *name) const { return m_Folder + "AVPC/" + name; }
    TempFolder m_Temp;
    std::string m_Folder;
};

TEST_F(DemoSoundTest, EveryEffectSlotReadsBackThroughTheEffectList)
{
    FILE *list = std::fopen(Path("filelistpc.txt").c_str(), "r");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(PcSoundReadEffectList(list), kDemoSoundEffects);
    std::fclose(list);
    // One group: the back end reads every effect from the effects archive.
    EXPECT_EQ(PcSoundGroupCount(), 1);
    CPakFile effects;
    ASSERT_TRUE(effects.OpenArchive(Path("AUDIO_SFX_PC.PAK").c_str()));
    // Menu sounds, the bounces (10, 12, 13) and the umpire's samples (12 to 35) among them.
    for (int id = 0; id < kDemoSoundEffects; id++) {
        ASSERT_NE(PcSoundEffectName(id), nullptr) << id;
        EXPECT_EQ(PcSoundEffectGroup(id), 0) << id;
        ExpectWave(effects, std::string("menu\\") + PcSoundEffectName(id));
    }
    PcSoundReadEffectList(nullptr);
}

TEST_F(DemoSoundTest, MusicTracksAndCrowdStreamsAreInTheirArchives)
{
    CPakFile music;
    ASSERT_TRUE(music.OpenArchive(Path("AUDIO_MUSIC.PAK").c_str()));
    for (int track = PCSOUND_FIRST_MUSIC_TRACK; track <= 40; track++) {
        const char *name = PcSoundMusicName(track);
        ASSERT_NE(name, nullptr) << track;
        ExpectWave(music, std::string("music\\") + name + ".WAV");
    }
    CPakFile crowd;
    ASSERT_TRUE(crowd.OpenArchive(Path("AUDIO_CROWD.PAK").c_str()));
    const std::vector<std::string> streams = DemoCrowdStreamNames();
    ASSERT_EQ(streams.size(), 20u);  // the ambience, crowd streams 1 to 15 and four jingles
    for (const std::string &stream : streams)
        ExpectWave(crowd, stream);
}

// The streams the commentator speaks, in singles and in doubles, for every
// event of a match, from the phrase records and lists it reads: each must be
// a position of list 0 (stream k is the k-th recording the lists name).
std::set<int> StreamsSpoken(CCommentator &commentator)
{
    std::set<int> spoken;
    for (bool singles : {true, false}) {
        FakeCommentatorHost host;
        host.m_Setup.m_Singles = singles;
        for (int i = 0; i < 4; i++)
            host.m_Present[i] = singles ? i < 2 : true;
        commentator.SetHost(&host);
        for (int type = COMMENT_REALTIME; type <= COMMENT_END_OF_MATCH; type++)
            for (int points : {0, 40})
                for (unsigned seed = 1; seed <= 60; seed++) {
                    host.m_Situation.m_Team[0].m_Points = points;
                    host.m_Situation.m_Team[1].m_Points = points != 0 ? 30 : 0;
                    GameSrand(seed);
                    commentator.OnEvent(COMMENT_START_OF_MATCH, 0);
                    commentator.OnEvent(type, 0);
                    commentator.ChooseSplitScreenScene();
                    commentator.ProcessReaction(1.0f);
                }
        for (const FakeCommentatorHost::Played &played : host.m_Played)
            spoken.insert(played.m_Stream);
        commentator.SetHost(nullptr);
    }
    return spoken;
}

// The built game's commentary agrees with its recordings: each language's
// voice-over archive opens as the sound start-up opens it (from the game
// folder, by LANGUAGE) and holds, under that language's stream name, the
// recording of every stream the phrase lists name; and every stream the
// commentator speaks is one of them.
TEST(DemoSoundGameFolder, EveryStreamTheListsNameIsInEveryLanguagesArchive)
{
    CCommentator commentator;
    {
        CPakFile data(PAK_MAIN);
        ASSERT_TRUE(data.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(commentator.LoadData(data));
    }
    const int streams = commentator.GetListCount(0);
    ASSERT_GT(streams, 0);
    ASSERT_LE(streams, COMMENTARY_STREAM_COUNT);
    const std::set<int> spoken = StreamsSpoken(commentator);
    EXPECT_FALSE(spoken.empty());
    for (int stream : spoken)
        EXPECT_TRUE(stream >= 0 && stream < streams) << "stream " << stream << " is not in the lists";

    char start[4096];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    const std::filesystem::path folder = std::filesystem::path(OSTELIN_TEST_DATAPAK).parent_path();
    ASSERT_EQ(chdir(folder.string().c_str()), 0);
    FakeSoundHost host;
    int count = 0;
    const CommentaryPhrase *samples = GetCommentarySamples(&count);
    host.m_Phrases.assign(samples, samples + count);
    for (int language = 0; language < kDemoLanguages; language++) {
        SCOPED_TRACE(language);
        host.m_Variables["LANGUAGE"] = language;
        PcSoundClearStreams();
        PCLoadCommentaryStreams();
        ASSERT_TRUE(gc_VoicePak.IsArchiveOpen());
        EXPECT_EQ(PcSoundStreamCount(), COMMENTARY_STREAM_COUNT);
        for (int stream = 0; stream < streams; stream++)
            ExpectWave(gc_VoicePak, PcSoundStreamName(PcSoundCommentaryBase() + stream));
    }
    gc_VoicePak.CloseArchive();
    PcSoundClearStreams();
    EXPECT_EQ(chdir(start), 0);
}

TEST(DemoSoundGameFolder, TheArchivesLieBesideTheMainArchive)
{
    const std::filesystem::path folder = std::filesystem::path(OSTELIN_TEST_DATAPAK).parent_path() / "AVPC";
    for (const char *name : {"filelistpc.txt", "AUDIO_SFX_PC.PAK", "AUDIO_MUSIC.PAK", "AUDIO_CROWD.PAK",
                             "AUDIO_ENGLISH.PAK", "AUDIO_SPANISH.PAK"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
    CPakFile effects;
    EXPECT_TRUE(effects.OpenArchive((folder / "AUDIO_SFX_PC.PAK").string().c_str()));
}

} // namespace
