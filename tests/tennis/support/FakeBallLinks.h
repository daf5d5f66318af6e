// Recording stand-ins for what the ball reads of the arena, the net and the
// application: the arena's surface and size are settable and its marks, dust
// and the sounds are recorded; the net has posts at 6.4 m (outer) and 5.029 m
// (singles) and a tape that sags 0.156 m at the centre, falling off with the
// square of x; its contact pushes the ball back off the net plane.
#pragma once

#include "BallLinks.h"
#include "FlightPath.h"

#include <cmath>

#include <string>
#include <vector>

class FakeBallArena : public CBallArena {
public:
    int GetSurface() override { return m_Surface; }
    float GetCourtLength() override { return m_Length; }
    float GetCourtWidth() override { return m_Width; }
    float GetBallScale() override { return m_BallScale; }
    void EmitClayDust(const RwV3d *p, float size) override { m_Calls.push_back("dust"); }
    void AddBallSplat(float x, float z) override { m_Calls.push_back("splat"); }
    void AddScuffMark(const RwV3d *p) override { m_Calls.push_back("scuff"); }

    // Line calls, marks and officials, recorded with their points in cm.
    bool TestLineCollision(const RwV3d *p) override
    {
        m_Calls.push_back("line " + Cm(p->x) + " " + Cm(p->z));
        return m_LineTouched;
    }
    void SetBallMark(float x, float z, bool in) override { m_Calls.push_back("mark " + Cm(x) + " " + Cm(z) + (in ? " in" : " out")); }
    void EmitBounceDust(const RwV3d *p, bool line) override { m_Calls.push_back(line ? "bounce dust white" : "bounce dust"); }
    void CallFault(const RwV3d *p, bool second) override { m_Calls.push_back(second ? "fault second" : "fault"); }
    void CallOut(const RwV3d *p) override { m_Calls.push_back("out " + Cm(p->x) + " " + Cm(p->z)); }
    void ShowServeSpeed(int speed) override { m_Calls.push_back("speed board " + std::to_string(speed)); }
    int GetLineJudgeCount() override { return static_cast<int>(m_LineJudges.size()); }
    bool GetLineJudgePosition(int i, RwV3d *p) override { return *p = m_LineJudges[i], true; }
    int GetBallBoyCount() override { return static_cast<int>(m_BallBoys.size()); }
    bool GetBallBoyPosition(int i, RwV3d *p) override { return *p = m_BallBoys[i], true; }
    int GetCylinderCount() override { return static_cast<int>(m_Cylinders.size()); }
    bool GetCylinder(int i, SBallCylinder *c) override { return *c = m_Cylinders[i], true; }
    // No lights; a yellow ball.
    int GetLightCount() override { return 0; }
    bool GetLight(int, SBallLight *) override { return false; }
    RwRGBAReal GetBallColour() override { return RwRGBAReal{0.85f, 0.95f, 0.2f, 1.0f}; }
    static std::string Cm(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))); }

    bool m_LineTouched = false;
    std::vector<RwV3d> m_LineJudges;
    std::vector<RwV3d> m_BallBoys;
    std::vector<SBallCylinder> m_Cylinders;
    int m_Surface = csfHARD;
    float m_Length = 42.34f;
    float m_Width = 21.973f;
    float m_BallScale = 1.0f;
    std::vector<std::string> m_Calls;
};

struct NetContactCall {
    RwV3d position;
    RwV3d velocity;
    int event;
    bool real;
    bool fromNegativeZ;
};

class FakeBallNet : public CBallNet {
public:
    static constexpr float kOuterPost = 6.4f;
    static constexpr float kInnerPost = 5.029f;
    static constexpr float kCentreSag = 0.156f;

    float GetPostX(bool outer) override { return outer ? kOuterPost : kInnerPost; }
    float GetSag(float x) override { return Sag(x); }
    static float Sag(float x)
    {
        const float u = x / kOuterPost;
        const float sag = kCentreSag * (1.0f - u * u);
        return sag > 0.0f ? sag : 0.0f;
    }
    // The tape lifts the ball and halves its speed along the court; the mesh,
    // the strap and the posts send it back at a fifth of its speed.
    void BallContact(RwV3d *position, RwV3d *velocity, int event, bool real, bool fromNegativeZ) override
    {
        m_Contacts.push_back({*position, *velocity, event, real, fromNegativeZ});
        if (event == 0) {
            velocity->z *= 0.5f;
            velocity->y = velocity->y < 0.0f ? -velocity->y : velocity->y;
        } else {
            position->z = fromNegativeZ ? -0.1f : 0.1f;
            velocity->z = -velocity->z * 0.2f;
        }
    }

    std::vector<NetContactCall> m_Contacts;
};

class FakeBallHost : public CBallHost {
public:
    float GetAirDrag() override { return 0.0035f; }
    float GetDefaultBallRestitution() override { return 0.9f; }
    double GetGameTime() override { return m_GameTime; }
    float GetDifficultyFactor(bool computer) override { return m_DifficultyFactor; }
    float GetServeEstimateBias() override { return 0.0f; }
    float GetGameSpeedFactor() override { return m_GameSpeed; }
    int GetDifficulty() override { return m_Difficulty; }
    // The singles court: 8.23 m wide, 11.885 m from the net to each baseline.
    bool WasBallIn(const RwV3d *p, int end, int box, float leeway) override
    {
        m_Judged.push_back(*p);
        m_Leeways.push_back(leeway);
        m_Ends.push_back(end);
        // The trial's launch, read back from the first sample of its table.
        const RwV3d v = gc_FlightPath.m_Count > 0 ? gc_FlightPath.m_Samples[0].velocity : RwV3d{0, 0, 0};
        const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
        m_TrialAngles.push_back(std::atan2(v.y, horizontal) * 57.29578f);
        m_TrialSpeeds.push_back(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        m_TrialSamples.push_back(gc_FlightPath.m_Count);
        const float halfWidth = 4.115f + leeway;
        const float length = 11.885f + leeway;
        if (p->x < -halfWidth || p->x > halfWidth)
            return false;
        return end == 0 ? (p->z >= 0.0f && p->z <= length) : (p->z <= 0.0f && p->z >= -length);
    }
    void Play3DSample(int sample, float x, float y, float z, int channel, float level, int frequency) override
    {
        m_Sounds.push_back(sample);
        m_Frequencies.push_back(frequency);
    }

    // The match state and the application around the point, recorded.
    bool IsReplaying() override { return m_Replaying; }
    bool IsSingles() override { return m_Singles; }
    bool IsServeShot() override { return m_ServeShot; }
    bool IsSecondServe() override { return m_SecondServe; }
    int GetTeamAtEnd(int end) override { return end == 0 ? m_Team0End : 1 - m_Team0End; }
    int GetTeamOfPlayer(int number) override { return number < 0 || number > 3 ? -1 : number / 2; }
    CBallBody *GetBody(int team, int index) override { return team >= 0 && team < 2 && index >= 0 && index < 2 ? m_Bodies[team][index] : nullptr; }
    void PointFinished(int hitter, int in, float delay) override
    {
        m_Calls.push_back("finished " + std::to_string(hitter) + " " + std::to_string(in) + " " + std::to_string(delay));
    }
    void Let() override { m_Calls.push_back("let"); }
    void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override
    {
        m_Calls.push_back("sample " + std::to_string(sample));
    }
    void RecordMatchEvent(int team, int code, int second, float value, int counter, int display, float hold) override
    {
        m_Calls.push_back("event " + std::to_string(code) + " " + std::to_string(display));
    }
    void ShowServeSpeed(float speed, int team) override { m_Calls.push_back("serve speed " + std::to_string(team)); }
    void CommentatorEvent(int event, unsigned int flags) override
    {
        m_Calls.push_back("comment " + std::to_string(event) + (flags != 0 ? " collision" : ""));
    }

    bool IsSplitScreen() override { return m_SplitScreen; }
    void RenderBallModel(RpClump *model) override { m_ModelsDrawn.push_back(model); }
    // Models by name: the first name loads the model given in m_Model.
    bool LoadBallModel(const char *name, RpClump **model, RwFrame **frame) override
    {
        m_ModelsLoaded.push_back(name);
        *model = m_Model;
        *frame = m_ModelFrame;
        return m_Model != nullptr;
    }
    void UnloadBallModel(RpClump *model) override { m_ModelsUnloaded.push_back(model); }
    int GetServingTeam() override { return m_ServingTeam; }
    RpClump *m_Model = nullptr;
    RwFrame *m_ModelFrame = nullptr;
    std::vector<RpClump *> m_ModelsUnloaded;
    int m_ServingTeam = 0;
    std::vector<std::string> m_ModelsLoaded;
    std::vector<RpClump *> m_ModelsDrawn;

    bool m_Replaying = false;
    bool m_SplitScreen = false;
    bool m_Singles = true;
    bool m_ServeShot = false;
    bool m_SecondServe = false;
    int m_Team0End = 0;
    CBallBody *m_Bodies[2][2] = {};
    std::vector<std::string> m_Calls;
    std::vector<int> m_Frequencies;

    double m_GameTime = 0.0;
    float m_DifficultyFactor = 0.0f;
    float m_GameSpeed = 1.0f;
    int m_Difficulty = 1;
    std::vector<int> m_Sounds;
    std::vector<RwV3d> m_Judged; // every bounce judged, in order
    std::vector<float> m_Leeways;
    std::vector<int> m_Ends;
    std::vector<float> m_TrialAngles; // elevation of each judged trial, degrees
    std::vector<float> m_TrialSpeeds;
    std::vector<int> m_TrialSamples;  // its table's sample count
};
