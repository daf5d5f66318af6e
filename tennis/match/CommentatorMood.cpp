// The commentator's notices, moods and timed phrase queue. Point flags and
// moods are kept per team and read through the player's team, so players 2
// and 3 of a doubles match get their own team's values. The queue stays
// ordered by due time, so Update only ever looks at its head. Also the
// default host: the sound manager and the platform's millisecond timer.
#include "Commentator.h"

#include "SoundManager.h"
#include "trace.h"
#include "win32.h"

#include <algorithm>

// Turns match notices into per-team moods and speaks queued phrases when they fall due. Notices
// such as an ace or a point won only set flags; GetPlayerMood folds those flags into the short and
// long moods when the dirty mark is set, hands out one player's result and clears the flags it
// reported. Separately, QueuePhrase files a stream under a due time and Update, which has to be
// called regularly, plays what is due. Time and match state come through the host.
bool ICommentatorHost::PlayCommentaryStream(int stream, int level, int a, int b)
{
    return gc_Sound.PlayCommentaryStream(stream, level, a, b);
}

bool ICommentatorHost::IsCommentaryBusy() { return gc_Sound.IsCommentaryBusy(); }

uint32_t ICommentatorHost::GetTimeMs() { return timeGetTime(); }

namespace {

float Clamp1(float value) { return std::min(1.0f, std::max(-1.0f, value)); }

} // namespace

void CCommentator::PlayerAced(int player)
{
    Trace(0, TRACE_COMMENTATOR, "COMMENTATOR: Player %d aced!\n", player);
    if (player < 0 || player > 3)
        return;
    // Players 0 to 3 pair up as 0 with 1 and 2 with 3, so flipping the low bit gives the other of
    // the pair: an opponent in singles, a partner in doubles.
    m_Aces[player]++;
    m_GoodEvent[player] = true;
    m_BadEvent[player] = false;
    int partner = player ^ 1;
    if (Host().IsSingles()) {
        m_GoodEvent[partner] = false;
        m_BadEvent[partner] = true;
        return;
    }
    m_GoodEvent[partner] = true;
    m_BadEvent[partner] = false;
    for (int opponent = player < 2 ? 2 : 0, n = 0; n < 2; n++, opponent++) {
        m_GoodEvent[opponent] = false;
        m_BadEvent[opponent] = true;
    }
}

void CCommentator::PointWonBy(int player)
{
    int t = TeamOfPlayer(player);
    if (t < 0)
        return;
    // Both teams' flags are written together, so a later call replaces the earlier result and no
    // team is left marked as both winner and loser.
    m_WonPoint[t] = true;
    m_LostPoint[t] = false;
    m_WonPoint[1 - t] = false;
    m_LostPoint[1 - t] = true;
}

void CCommentator::PointLostBy(int player)
{
    int t = TeamOfPlayer(player);
    if (t < 0)
        return;
    m_WonPoint[t] = false;
    m_LostPoint[t] = true;
    m_WonPoint[1 - t] = true;
    m_LostPoint[1 - t] = false;
}

void CCommentator::NewGameNotice()
{
    if (Host().IsMatchOver())
        return;
    SCommentSituation s = Host().GetSituation();
    if (s.m_CurrentSet != m_LastSet)
        m_LastSet = s.m_CurrentSet;
    int sets = s.m_Team[1].m_SetsWon - s.m_Team[0].m_SetsWon;
    if (sets == 0)
        m_LongMood[0] = m_LongMood[1] = 0.0f;
    if (!Host().IsSingles())
        return;
    int games = s.m_Team[1].m_Games - s.m_Team[0].m_Games;
    // Positive when team 1 leads, and taken from one team as it is given to the other. One set and
    // two games up gives 0.2 + 0.167, about 0.37. The sum may pass 1 here; FoldMoods brings it
    // back into range.
    float shift = (float)sets / 5.0f + (float)games / 6.0f * 0.5f;
    m_LongMood[0] -= shift;
    m_LongMood[1] += shift;
}

void CCommentator::GameWonNotice()
{
    // Both moods fade a tenth toward zero before the event is raised, so 0.5 becomes 0.45.
    m_ShortMood[0] *= 0.9f;
    m_ShortMood[1] *= 0.9f;
    OnEvent(COMMENT_END_OF_GAME, 0);
}

void CCommentator::RallyNotice(int count)
{
    // Tested for equality, so a rally that runs on past 15 does not cheer at each further shot.
    if (count == 15)
        Host().CrowdCheer();
}

void CCommentator::DampenShortMood(int player)
{
    int t = TeamOfPlayer(player);
    if (t >= 0)
        m_ShortMood[t] *= 0.75f;
}

void CCommentator::SetMoods(int team, float shortMood, float longMood)
{
    m_ShortMood[team != 0] = shortMood;
    m_LongMood[team != 0] = longMood;
}

void CCommentator::FoldMoods()
{
    for (int i = 0; i < 4; i++) {
        int t = TeamOfPlayer(i);
        if (t < 0 || !Host().HasPlayer(i))
            continue;
        // A reference, so the steps below change the stored team mood. A good or bad event jumps
        // to at least half strength and then moves by 0.1; the point result is applied on top.
        // From 0.2, an ace and a won point give 0.5, then 0.525.
        float &shortMood = m_ShortMood[t];
        if (m_GoodEvent[i])
            shortMood = shortMood < 0.5f ? 0.5f : shortMood + 0.1f;
        else if (m_BadEvent[i])
            shortMood = shortMood > -0.5f ? -0.5f : shortMood - 0.1f;
        if (m_WonPoint[t]) {
            shortMood = shortMood < 0.0f ? 0.0f : shortMood + 0.025f;
            m_LongMood[t] += 0.01f;
        } else if (m_LostPoint[t]) {
            shortMood = shortMood > 0.0f ? 0.0f : shortMood - 0.025f;
            m_LongMood[t] -= 0.01f;
        }
        shortMood = Clamp1(shortMood);
        m_LongMood[t] = Clamp1(m_LongMood[t]);
    }
    m_MoodDirty = false;
}

bool CCommentator::GetPlayerMood(SPlayerMood *record)
{
    if (record == nullptr || record->m_Player < 0 || record->m_Player > 3) {
        Trace(-1, TRACE_COMMENTATOR, "CCommentator::GetPlayerMood: no player %d\n", record ? record->m_Player : -1);
        return false;
    }
    if (m_MoodDirty)
        FoldMoods();
    int i = record->m_Player;
    int t = TeamOfPlayer(i);
    record->m_Good = m_GoodEvent[i];
    record->m_Bad = m_BadEvent[i];
    record->m_WonPoint = t >= 0 && m_WonPoint[t];
    record->m_LostPoint = t >= 0 && m_LostPoint[t];
    record->m_Mood = t >= 0 ? m_ShortMood[t] : 0.0f;
    // Temper scales only the returned copy; the team's stored mood stays unscaled.
    if (Host().HasPlayer(i))
        record->m_Mood *= Host().GetPlayerTemper(i);
    m_LastMood[i] = record->m_Mood;
    // Cleared after being copied out, so the next fold does not count the same event again.
    m_GoodEvent[i] = m_BadEvent[i] = false;
    if (t >= 0)
        m_WonPoint[t] = m_LostPoint[t] = false;
    return true;
}

float CCommentator::GetLastMood(int player) const { return player >= 0 && player < 4 ? m_LastMood[player] : 0.0f; }

void CCommentator::QueuePhrase(int stream, uint32_t delayMs)
{
    uint32_t due = Host().GetTimeMs() + delayMs;
    // Behind every node due no later, so equal times keep their order; the
    // timer wraps, so times compare by their difference.
    auto at = std::find_if(m_Queue.begin(), m_Queue.end(),
                           [due](const SQueued &node) { return (int32_t)(node.m_Due - due) > 0; });
    m_Queue.insert(at, SQueued{stream, due});
}

void CCommentator::Update()
{
    uint32_t now = Host().GetTimeMs();
    size_t done = 0;
    // The signed difference survives the timer's wrap: with now at 0xFFFFFFF0 and due at 0x10 it
    // is -32, so the phrase still waits.
    while (done < m_Queue.size() && (int32_t)(now - m_Queue[done].m_Due) >= 0) {
        // A phrase that falls due during an end-of-match scene is dropped, not held back, because
        // it is counted as done either way.
        if (Host().GetEndOfMatchScene() == 0)
            PlayStream(m_Queue[done].m_Stream);
        done++;
    }
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + (std::ptrdiff_t)done);
}
