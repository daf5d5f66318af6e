/*
 * Plays the cinematic as a scene laid over the match. Init gives it a length and flags and starts
 * it, Update advances it together with the crowd and menus, and End finishes it and, unless the
 * match is over, undoes the changed detail levels. A button press merely raises m_EndRequested;
 * the owner has to see that and call End. The fade runs beside this and at full level leaves the
 * court if the match is over.
 */
#include "SplitScreenScene.h"

#include "trace.h"

void CSplitScreenScene::Init(float duration)
{
    DebugPrint("Init Split Screen\n");
    if (m_Host.IsMatchOver() || m_Host.IsExitRequested())
        duration = m_Host.GetGameMode() == 3 ? 22.0f : 16.5f;
    m_Cinematic.SetDuration(duration);
    m_Host.ChooseSplitScreenScene();
    if (m_Host.HaveEndsChanged())
        m_Host.SetBallBoysHidden(true);
    unsigned int flags = m_Host.GetEndOfMatchScene() != 0 ? 0 : m_Host.GetSceneFlags();
    m_Host.SetPlayersState(0);
    m_Host.SetPlayersDetailLevel(2);
    m_Host.SetOfficialsDetailLevel(2);
    m_On = true;
    // A fade that ended the last scene (the last match's winner's scene)
    // must not end this one: it would leave the court on the first update.
    m_FadingOut = false;
    m_FadeLevel = 0;
    m_Cinematic.SetFlags(flags);
    m_Cinematic.Start();
    m_SkipDelay = 0.3f;
}

void CSplitScreenScene::Update(float dt)
{
    if (m_Host.IsPaused() && m_Host.IsMenuFinished())
        m_Host.Resume();
    const bool held = m_Host.IsMatchHeld();
    if (!held) {
        m_Host.SetCurrentView(1);
        m_Host.UpdateMenus(dt);
    }
    m_Host.UpdateCrowd(dt);
    const bool running = !held && !m_Host.IsPaused();
    // The end-of-match scene cannot be skipped.
    if (running && m_Host.GetEndOfMatchScene() == 0) {
        if (m_SkipDelay > 0.0f)
            m_SkipDelay -= dt;
        // A press is consumed even while it cannot end the scene.
        if (m_Host.AnyButtonPressed() && m_SkipDelay <= 0.0f) {
            m_EndRequested = true;
            m_Host.SkipToGame();
        }
    }
    if (m_FadingOut) {
        // Counted in updates, not seconds, and also while held or paused: from level 0 it takes
        // 128 updates to pass 255. m_FadingOut stays set at the top, so the exit is requested
        // again every update until End.
        m_FadeLevel += 2;
        if (m_FadeLevel >= 255) {
            m_FadeLevel = 255;
            if (m_Host.IsMatchOver())
                m_Host.RequestExitCourt();
        }
    }
    if (running) {
        m_Cinematic.Update(dt);
        m_Host.ProcessReaction(dt);
    }
}

void CSplitScreenScene::StartFadeOut(int level)
{
    if (m_FadingOut)
        return;
    m_FadingOut = true;
    m_FadeLevel = level;
}

void CSplitScreenScene::End()
{
    DebugPrint("End Split Screen\n");
    // After a match everything stays as Init left it.
    if (!m_Host.IsMatchOver()) {
        m_Host.SetPlayersDetailLevel(0);
        m_Host.ResetPlayersHeadAnim();
        m_Host.SetOfficialsDetailLevel(0);
        m_Host.SetBallBoysHidden(false);
    }
    m_On = false;
    m_EndRequested = false;
    m_FadingOut = false;
    m_FadeLevel = 0;
    m_Cinematic.Finish();
}
