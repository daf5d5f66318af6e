// The officials' common base; see Official.h.
#include "Official.h"

#include "CharFile.h"
#include "Court.h"
#include "CourtMatch.h"
#include "GameRand.h"
#include "Umpire.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Places, poses and draws an official on top of CAnimChar, which does the animation itself.
// SetHome has to come before Place, because Place reads the home spot and rotation, starts the
// first animation and turns the idles on. From then on Process runs the idle timer ahead of the
// character's update, and UpdateHeadTracking picks the look target by look mode.
// SetDetailCharacters takes character references that the destructor gives back, while Remove only
// takes the body out of the world and destroys the character.
COfficial::COfficial() { SetLookMode(0); }

COfficial::~COfficial()
{
    // Gives back the references SetDetailCharacters took; -1 marks a slot that holds none. If both
    // slots hold the same index it is released twice, matching its two AddRefs.
    for (int index : {m_Level2Char, m_Level0Char})
        if (index >= 0 && m_pCharFile)
            if (CCharacterData *character = m_pCharFile->GetCharacter(index))
                character->Release();
}

bool COfficial::OnEndOfSequence(int)
{
    // True tells an Idle override that a sequence has just ended; the timer in Process passes
    // false.
    if (m_bIdles)
        Idle(true);
    return false;
}

const char *COfficial::GetStateName(int state)
{
    static char name[16];
    std::snprintf(name, sizeof name, "(%d)", state);
    return name;
}

bool COfficial::Process(float dt)
{
    if (m_bIdles) {
        // The update that uses up the time does not idle itself: with 0.01 s left and a dt of 0.02
        // the timer drops to -0.01, and the next update starts the idle.
        if (m_IdleTimer > 0.0f) {
            m_IdleTimer -= dt;
        } else {
            // A draw of 10000 gives 4 + 0.5 = 4.5 s. The timer is set before Idle runs, so an
            // override can still replace it with a time of its own.
            m_IdleTimer = 4.0f + static_cast<float>(GameRand() % 100000) / 20000.0f;
            Idle(false);
        }
    }
    return CAnimChar::Process(dt);
}

void COfficial::Idle(bool) {}

bool COfficial::SetAnim(int anim, float start, float speed, float blendTime)
{
    return CAnimChar::SetAnim(anim, start, speed, blendTime, 0.0f, 0.0f);
}

void COfficial::RenderShadow()
{
    if (!m_bHidden)
        RenderCharShadow();
}

void COfficial::Render()
{
    if (!m_bHidden)
        CAnimChar::Render();
}

void COfficial::Place(CCharFile *file, int character, int initialAnim, bool addToWorld, const char *directory)
{
    m_bIdles = true;
    // Zero makes the first Process draw a time and play an idle at once.
    m_IdleTimer = 0.0f;
    SetCharFile(file);
    if (directory && file) {
        // Works on a copy because one trailing separator is cut off: "tex/" becomes "tex". A path
        // too long for the buffer is truncated.
        char dir[CHARFILE_PATH_SIZE];
        std::snprintf(dir, sizeof dir, "%s", directory);
        size_t length = std::strlen(dir);
        if (length > 0 && (dir[length - 1] == '\\' || dir[length - 1] == '/'))
            dir[length - 1] = '\0';
        file->SetTextureDirectory(dir);
    }
    SetCharacter(character);
    SetPosition(m_HomePos.x, m_HomePos.y, m_HomePos.z);
    SetCurrentRotation(m_HomeRotation);
    SetTargetRotation(m_HomeRotation, 0.0f);
    SetLoop(false);
    SetAnim(initialAnim, 0.0f, 1.0f, 0.0f);
    SetPingPong(false);
    // Records what was asked for, even when there is no world or atomic to add; Remove therefore
    // checks the atomic's own world as well.
    m_bInWorld = addToWorld;
    if (m_bInWorld && gc_Court.GetWorld() && GetAtomic(0))
        RpWorldAddAtomic(gc_Court.GetWorld(), GetAtomic(0));
    Play(1);
    UpdatePosition();
}

void COfficial::SetHome(float x, float y, float z, float rotation)
{
    m_HomePos = {x, y, z};
    m_HomeRotation = rotation;
}

void COfficial::SetState(int state, float delay)
{
    TraceStream(3, "SetState( %s, %0.2f ) (official %p)", GetStateName(state), static_cast<double>(delay),
                static_cast<void *>(this));
    m_PendingState = state;
    m_StateDelay = delay;
    // Only a delay of exactly 0 changes the state now. Otherwise m_State keeps its old value, and
    // COfficial::Process does not count the delay down.
    if (delay == 0.0f)
        m_State = state;
}

void COfficial::SetDetailCharacters(int level0, int level2)
{
    // Without a file the count is 0, so both indices are refused and the file pointer is not used
    // below.
    int count = m_pCharFile ? m_pCharFile->GetCharacterCount() : 0;
    int *slots[2] = {&m_Level0Char, &m_Level2Char};
    int wanted[2] = {level0, level2};
    for (int i = 0; i < 2; i++) {
        if (wanted[i] < 0 || wanted[i] >= count) {
            Trace(0, TRACE_OFFICIALS, "COfficial::SetDetailCharacters: character %d not in the file\n", wanted[i]);
            continue;
        }
        // A reference held from an earlier call is given back first.
        if (*slots[i] >= 0)
            if (CCharacterData *old = m_pCharFile->GetCharacter(*slots[i]))
                old->Release();
        *slots[i] = wanted[i];
        m_pCharFile->GetCharacter(wanted[i])->AddRef();
    }
}

void COfficial::SetDetailLevel(int level)
{
    // Any other level, or a level without a character, keeps the current one, which is still posed
    // again below.
    if (level == 0 && m_Level0Char >= 0)
        SetCharacter(m_Level0Char);
    else if (level == 2 && m_Level2Char >= 0)
        SetCharacter(m_Level2Char);
    if (IsPlaying()) {
        Process(0.0001f);
    } else {
        // A stopped official is started just for one tiny step, so that the new character takes up
        // a pose, and is then stopped again.
        Play(1);
        Process(0.0001f);
        Stop();
    }
}

void COfficial::Remove()
{
    // Uses the world the atomic is really in, not the arena's current one, and takes it out before
    // Destroy.
    if (m_bInWorld && GetAtomic(0) && RpAtomicGetWorld(GetAtomic(0)))
        RpWorldRemoveAtomic(RpAtomicGetWorld(GetAtomic(0)), GetAtomic(0));
    m_bInWorld = false;
    Destroy();
}

bool COfficial::UpdateHeadTracking(RpHAnimHierarchy *pose)
{
    // Cleared on each call, so a target from an earlier update is not kept once the ball, the
    // umpire or the game on screen is gone.
    m_bLookAt = 0;
    ICourtMatch *match = GetCourtMatch();
    if (GetLookMode() == 1) {
        ICourtBall *ball = match->GetWatchedBall();
        if (ball && match->IsGameOnscreen()) {
            m_LookTarget = ball->GetPosition();
            m_bLookAt = 1;
        }
    } else if (GetLookMode() == 4) {
        CUmpire *umpire = gc_Court.GetUmpire();
        if (umpire && match->IsGameOnscreen()) {
            m_bLookAt = umpire->GetHeadPos(&m_LookTarget) ? 1 : 0;
        }
    }
    return CAnimChar::UpdateHeadTracking(pose);
}

bool COfficial::ProcessStopped(float dt)
{
    // Process is made to run by faking the playing flag with dt 0, so a running idle timer stands
    // still. The call is qualified to skip subclass overrides, which could otherwise call back
    // into here. Afterwards the flag returns to its value at entry, whatever the update did to it.
    unsigned char wasPlaying = m_bPlaying;
    if (!wasPlaying) {
        m_bPlaying = 1;
        dt = 0.0f;
    }
    COfficial::Process(dt);
    m_bPlaying = wasPlaying;
    return true;
}

