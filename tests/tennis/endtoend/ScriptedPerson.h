// A person at the keyboard, scripted: each frame it looks at what a person
// at the screen sees (where the ball is, where its flight is going, where its
// own player stands, whose serve it is and the serve meter's rhythm) and
// plays only through the keys of its player in the README's table, held and
// released between frames through the driver (CDrivenGame::HoldKey). It
// never steers the player object or writes the game's state: the game's
// own input reads the keys, as it reads a real keyboard.
//
// Its play is a strong player's: it reads where the ball will bounce and how
// high it will come, runs so that the ball passes at its racket's side, stops
// there, and presses the shot key as the ball comes; as server it presses
// once to start the serve and again when the meter has risen part way; after
// its shot it runs back toward the middle of its baseline; between points it
// presses Space to start the next one.
//
// It also keeps the figures the end-to-end tests judge: the serves it faced
// and returned into play, the points each side won and every point's number
// of shots, all seen from the ball's launches and the score.
#pragma once

#include <string>
#include <vector>

class CDrivenGame;
class CPlayer;

// The keys of one person (scan codes), as the README lists them.
struct SPersonKeys {
    int m_Left, m_Right, m_Up, m_Down, m_Shot;
    static SPersonKeys Player1();  // the arrows and Enter
    static SPersonKeys Player2();  // A, D, W, S and T
};

// What a person's matches came to.
struct SPersonFigures {
    int m_ServesFaced = 0;     // the opponents' serves that landed in (returned or not)
    int m_ServesReturned = 0;  // of those, returned into play
    int m_PointsWon = 0;       // by the person's side
    int m_PointsLost = 0;
    int m_Serves = 0;          // the person's own serves struck
    int m_ShotsInPlay = 0;     // the person's own rally shots the other side had to play (or never reached)
    std::vector<int> m_RallyShots;  // each point's shots from its last serve (the serve counts)
    std::string Describe() const;
};

class CScriptedPerson {
public:
    // The person plays the human player bound to pad `pad` with `keys`.
    CScriptedPerson(CDrivenGame &game, int pad, SPersonKeys keys);

    // One look and one move of the hands, before the program's frame.
    void Frame();
    // Whether it presses Space between points (one person of two is enough).
    void SetStartsPoints(bool on) { m_StartsPoints = on; }
    // Whether it plays the rally after the serves: a person who only serves
    // serves its slowest, stands still once the ball is in play and loses
    // the points the other side returns.
    void SetPlaysRallies(bool on) { m_PlaysRallies = on; }
    const SPersonFigures &Figures() const { return m_Figures; }
    // Frames the person has seen a court with its player on it.
    int CourtFrames() const { return m_CourtFrames; }

private:
    struct SPlan {
        bool m_Valid = false;
        float m_StandX = 0.0f, m_StandZ = 0.0f;  // where the player's feet should be
        float m_Seconds = 0.0f;                  // until the ball reaches the racket
        int m_Sample = -1;                       // the flight sample met
    };

    CPlayer *Mine() const;
    void Watch(CPlayer *me);
    void Serve(CPlayer *me);
    void Rally(CPlayer *me);
    SPlan PlanContact(CPlayer *me, int keep) const;
    bool ServeLandsIn(CPlayer *me) const;
    void MoveToward(CPlayer *me, float x, float z, float stopWithin);
    void Tap(int key);
    void Release();

    CDrivenGame &m_Game;
    int m_Pad;
    SPersonKeys m_Keys;
    bool m_StartsPoints = true;
    bool m_PlaysRallies = true;
    SPersonFigures m_Figures;
    int m_CourtFrames = 0;
    int m_TraceMode = -1, m_TraceInPlay = -1;  // what PERSON_TRACE printed last

    // The hands: a tapped key goes up at the next frame.
    std::vector<int> m_Tapped;
    int m_SpaceWait = 0;
    // The serve: frames in the server's stance and in the serve's motion.
    int m_StanceFrames = 0;
    int m_ServeFrames = 0;
    bool m_MeterPressed = false;
    // The rally: the ball launch the person has planned for and pressed on.
    int m_PlannedLaunch = -1;
    int m_PlannedSample = -1;  // the point of the flight it runs to meet
    bool m_Pressed = false;
    int m_PressedFrames = 0;   // frames since the press
    bool m_PressedAgain = false;
    // How fast the person has seen its player run (m/s), and where it stood a frame ago.
    float m_RunSpeed = 4.0f;
    float m_LastX = 0.0f, m_LastZ = 0.0f;
    int m_HeldX = 0, m_HeldZ = 0;  // the direction keys held (-1, 0, 1 along court x and z)

    // What the eyes keep of the ball: its launches, and the score.
    const void *m_Ball = nullptr;
    float m_LastFlightTime = 0.0f;
    int m_LastHitter = -2;
    int m_LastShotCount = -1;
    int m_Launches = 0;
    int m_LaunchTeam = -1;  // the side that struck the ball last in this point (-1 before the serve)
    // The current point's launches since its last serve: team of each hitter.
    std::vector<int> m_PointHitters;
    bool m_ServeFromOpponent = false;  // the last serve was the opponents'
    bool m_Returned = false;           // ... and the person's side hit it back
    bool m_OwnShot = false;            // the last launch was the person's own rally shot
    int m_OwnShotLaunch = -1;
    // The score as last seen: each side's points in the game and games in the match.
    bool m_ScoreSeen = false;
    int m_Points[2] = {0, 0};
    int m_Games[2] = {0, 0};
};
