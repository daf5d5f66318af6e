// CCommentator: the match's spoken commentary and a running mood per side.
//
// Match events (a bounce, the end of a point, game, set or match, the start
// of a match) choose, per team, a phrase record of "AV\PACMTRY.BIN" whose
// conditions fit the moment; a short delay later the speaking team's phrase
// is played as one of its recordings, which list 0 of "AV\PACMTRYL.BIN" maps
// to commentary stream numbers. Between points the split-screen scene picks
// the speaking team. Notices from the point's end keep per-player and per-team
// event flags that fold into the moods the cinematic reads.
//
// Both files come from the archive and are checked whole before anything is
// taken: a record count the file cannot hold, a list length below 0 or past
// the end, refuse the data (traced) and the commentator stays silent. Lists
// of candidates and recordings grow with the data, and a recording at a stream
// number the sample table does not have is never played.
//
// Moods and point flags are kept per team; players 0 and 1 are team 0 and
// players 2 and 3 team 1 in doubles, players 0 and 1 the two teams in singles.
#pragma once

#include "BallLinks.h" // COMM_PLAYERBALLCOLLISION, raised by the ball
#include "CommentatorHost.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPakFile;

constexpr size_t COMMENT_RECORD_SIZE = 116;  // bytes per phrase record in the file
constexpr int COMMENT_NAME_SIZE = 92;
constexpr int COMMENT_LIST_COUNT = 5;

// Event types of OnEvent.
enum ECommentEvent {
    COMMENT_REALTIME = 1,
    COMMENT_END_OF_POINT = 2,
    COMMENT_END_OF_GAME = 3,
    COMMENT_END_OF_SET = 4,
    COMMENT_START_OF_MATCH = 5,
    COMMENT_END_OF_MATCH = 6,
};

// Team state flags (the phrase records' required and optional bits).
constexpr uint32_t COMM_SHOTSERVE = 0x1;
constexpr uint32_t COMM_WRONGPLAYERRETURNED = 0x2;
constexpr uint32_t COMM_WINNING = 0x4;
constexpr uint32_t COMM_WINNINGBIGSTYLE = 0x8;
constexpr uint32_t COMM_WONLASTGAME = 0x10;
constexpr uint32_t COMM_LOOSING = 0x20;
constexpr uint32_t COMM_LOOSINGBIGSTYLE = 0x40;
constexpr uint32_t COMM_BALLIN_CLOSETOLINE = 0x80;
constexpr uint32_t COMM_BALLIN_ONTHELINE = 0x100;
constexpr uint32_t COMM_BALLOUT_CLOSETOLINE = 0x200;
constexpr uint32_t COMM_BALLOUT_OUT = 0x400;
constexpr uint32_t COMM_BALLOUT_MILESOUT = 0x800;
constexpr uint32_t COMM_SHOT_SLOW = 0x1000;
constexpr uint32_t COMM_SHOT_FAST = 0x2000;
constexpr uint32_t COMM_SHOT_MAXIMUM = 0x4000;
constexpr uint32_t COMM_OUTRIGHTWINNER = 0x8000;
constexpr uint32_t COMM_GAMEHADDEUCE = 0x10000;
constexpr uint32_t COMM_CLOSEGAME = 0x20000;
constexpr uint32_t COMM_CLOSESET = 0x40000;
constexpr uint32_t COMM_LONGRALLY = 0x80000;
constexpr uint32_t COMM_SHOTDIVE = 0x100000;
constexpr uint32_t COMM_PLAYINGSET1 = 0x200000; // shifted left by the set index, up to COMM_PLAYINGSET5
constexpr uint32_t COMM_BROKESERVE = 0x4000000;
constexpr uint32_t COMM_PLAYERPLAYERCOLLISION = 0x8000000;
// COMM_PLAYERBALLCOLLISION (0x10000000) is the ball's (BallLinks.h).
constexpr uint32_t COMM_BALL_HITNET = 0x20000000;
constexpr uint32_t COMM_SCORE = 0x40000000;
constexpr uint32_t COMM_SHOTLOB = 0x80000000;

// Match-state flag word, built at the start of a match.
enum : uint16_t {
    COMM_MATCH_CUP_CODE = 0x1, // the code field holds the rubber, not the court
    COMM_MATCH_DOUBLES = 0x2,
    COMM_MATCH_CUP = 0x4,
    COMM_MATCH_ARCADE = 0x8,
    COMM_MATCH_ROUND1 = 0x200,
    COMM_MATCH_ROUND2 = 0x400,
    COMM_MATCH_QUARTER = 0x800,
    COMM_MATCH_SEMI = 0x1000,
    COMM_MATCH_FINAL = 0x2000,
};

// Split-screen scene flags.
enum : int { COMM_SCENE_ONE_SIDE = 0x10, COMM_SCENE_SIDE0 = 0x200, COMM_SCENE_SIDE1 = 0x400, COMM_SCENE_BOTH = 0x604 };

// One phrase record as read (the file's unread bytes are dropped).
struct SPhraseRecord {
    char m_Name[COMMENT_NAME_SIZE]; // always zero-terminated
    uint16_t m_Condition;           // match-state flags and a court or rubber code
    uint8_t m_Event;                // ECommentEvent
    uint32_t m_Required;
    uint32_t m_Optional;
    uint32_t m_Score;               // measure << 16 | team value << 8 | other team's value
};

// What the cinematic asks for a player's reaction.
struct SPlayerMood {
    int m_Player;    // 0 to 3, set by the caller
    float m_Mood;    // -1 to 1, scaled by the player's temper
    bool m_Good;
    bool m_Bad;
    bool m_WonPoint;
    bool m_LostPoint;
};

class CCommentator {
public:
    CCommentator();
    virtual ~CCommentator();
    CCommentator(const CCommentator &) = delete;
    CCommentator &operator=(const CCommentator &) = delete;

    // The match and sound behind the commentator; null puts the defaults back.
    void SetHost(ICommentatorHost *host);

    // Reads both files from the archive; false (traced) when they are missing
    // or refused, leaving the commentator without phrases.
    bool LoadData(CPakFile &pak);
    // The same from bytes in memory: the records file and the lists file.
    bool SetData(const uint8_t *records, size_t recordsSize, const uint8_t *lists, size_t listsSize);
    void FreeData();
    int GetPhraseRecordCount() const { return (int)m_Records.size(); }
    const SPhraseRecord *GetPhraseRecord(int index) const;
    int GetListCount(int list) const;

    // Events and the speaking of the chosen phrase.
    void OnEvent(int type, uint32_t extra);
    void ProcessReaction(float dt);
    void ChooseSplitScreenScene();
    int GetSceneFlags() const { return m_SceneFlags; }

    // Notices from the point's end and the score.
    void PlayerAced(int player);
    void PointWonBy(int player);
    void PointLostBy(int player);
    void NewGameNotice();
    void GameWonNotice();
    void RallyNotice(int count);
    void DampenShortMood(int player);
    void OnCinematicEnd() {}
    void NewPointNotice() {}
    void Notify(int, int) {}
    void PlayGroupPhrase(int, float) {}

    // Fills record for record->m_Player (0 to 3); false, and nothing changed, outside that.
    bool GetPlayerMood(SPlayerMood *record);
    float GetLastMood(int player) const;

    // The timed phrase queue: stream numbers due after delayMs milliseconds.
    void QueuePhrase(int stream, uint32_t delayMs);
    void Update();
    int GetQueueLength() const { return (int)m_Queue.size(); }

    // State the tests read.
    int GetPhrase(int team) const { return team == 0 || team == 1 ? m_Phrase[team] : -1; }
    int GetPhraseTeam() const { return m_PhraseTeam; }
    int GetSpeaker() const { return m_Speaker; }
    float GetPhraseDelay() const { return m_PhraseDelay; }
    bool GetBothTeams() const { return m_BothTeams; }
    int GetLastPhrase() const { return m_LastPhrase; }
    int GetSilentCount() const { return m_SilentCount; }
    uint16_t GetMatchFlags() const { return m_MatchFlags; }
    uint16_t GetCourtCode() const { return m_CourtCode; }
    uint16_t GetRubberCode() const { return m_RubberCode; }
    float GetShortMood(int team) const { return m_ShortMood[team != 0]; }
    float GetLongMood(int team) const { return m_LongMood[team != 0]; }
    void SetMoods(int team, float shortMood, float longMood);
    int GetAces(int player) const { return player >= 0 && player < 4 ? m_Aces[player] : 0; }
    // The team state an event of the type gives team t in the situation.
    uint32_t BuildTeamState(int type, int team, uint32_t extra, const SCommentSituation &situation) const;
    // Whether the record is a candidate for an event of the type with that team state.
    bool Fits(const SPhraseRecord &record, int type, uint32_t state, const SCommentSituation &situation, int team) const;

private:
    struct SQueued {
        int m_Stream;
        uint32_t m_Due; // milliseconds of the host's timer
    };

    ICommentatorHost &Host() const;
    int TeamOfPlayer(int player) const;
    void BuildMatchState();
    bool ConditionHolds(uint16_t condition) const;
    void GatherCandidates(int type, uint32_t state, const SCommentSituation &situation, int team);
    int DrawPhrase();
    void FoldMoods();
    void PlayStream(int stream);

    ICommentatorHost *m_Host = nullptr;
    std::vector<SQueued> m_Queue; // ordered by due time
    int m_LastSet = 0;
    int m_Aces[4] = {};
    bool m_GoodEvent[4] = {};
    bool m_BadEvent[4] = {};
    bool m_WonPoint[2] = {};
    bool m_LostPoint[2] = {};
    float m_LongMood[2] = {};
    float m_ShortMood[2] = {};
    int m_SceneSide = 0;
    int m_SceneFlags = COMM_SCENE_ONE_SIDE;
    bool m_MoodDirty = true;
    int m_Phrase[2] = {-1, -1};
    float m_PhraseDelay = -1.0f;
    int m_PhraseTeam = -1;
    bool m_BothTeams = false;
    int16_t m_LastPhrase = -1;
    int m_Speaker = -1;
    float m_LastMood[4] = {};

    // Match-state values, rebuilt at every match start.
    uint16_t m_MatchFlags = 0;
    uint16_t m_CourtCode = 0;
    uint16_t m_RubberCode = 0;
    int m_SilentCount = 0; // consecutive ends of point with no phrase

    std::vector<SPhraseRecord> m_Records;
    std::vector<int16_t> m_Lists[COMMENT_LIST_COUNT];
    std::vector<int> m_Candidates;  // reused by every event
    std::vector<int> m_Recordings;  // reused by every reaction
};

extern CCommentator gc_Commentator;
