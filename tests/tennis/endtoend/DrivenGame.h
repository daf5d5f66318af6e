// The whole program in the test's process, started as its entry starts it
// (drawn through OpenGL with no display, no sound output) in a folder of its
// own beside the built archives, and driven a frame at a time: a fixed seed,
// a fake clock that makes every frame the same step, and key presses
// scripted between frames. Each step of a walk presses a key and waits until
// the menus reach a state; a step that never gets there ends the walk, and
// the test prints the pages seen and saves the last frame. With E2E_STEPS set
// in the environment each step reached or missed is printed as it happens.
#pragma once

#include "TempFolder.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "rwcore.h"

// One step of a walk: press the key (0 for none), then wait until done()
// holds (at most m_Frames frames), then check().
struct SDrivenStep {
    std::string m_Name;
    int m_Key;
    std::function<bool()> m_Done;
    std::function<void()> m_Check = [] {};
    int m_Frames = 300;
    // When set, chooses the key at the step's start instead (0 for none).
    std::function<int()> m_ChooseKey = nullptr;
    // When set, another key pressed every m_RepeatEvery frames while waiting
    // (a player's shot button through a match).
    int m_RepeatKey = 0;
    int m_RepeatEvery = 0;
};

// One frame as the driver saw it: how long the application's frame took
// (update, drawing and presenting, in seconds of the machine's clock), the
// page shown after it and whether a page was still leaving.
struct SDrivenFrameTime {
    double m_Seconds;
    std::string m_Page;
    bool m_Transition;
    bool m_Court;  // the game was on screen (a court had started)
};

// The last presented frame as RGB rows.
struct SDrivenFrame {
    int m_Width = 0;
    int m_Height = 0;
    std::vector<RwUInt8> m_Rgb;
    // The pixel's colour, each channel within tolerance of the wanted one.
    bool Near(int x, int y, int r, int g, int b, int tolerance = 24) const;
    bool Save(const std::string &path) const;
};

class CDrivenGame {
public:
    CDrivenGame();
    ~CDrivenGame();

    // Runs the program through the steps, then closes its window (again in
    // the same folder when called again, as a next start finds it); the
    // program's exit code. *failed names the first step not reached. The
    // default command line keeps every trace line of level 0 in the log.
    int Run(const std::vector<SDrivenStep> &steps, std::string *failed,
            const std::string &commandLine = "-windowed traceverbositylevel=1");

    // Reads the frame just presented back into LastFrame (a step's wait may call it).
    void CaptureFrame() { ReadFrame(); }
    // Draws the frame again, with its pixels, and reads it back (a test that
    // changed what the scene holds looks at it so).
    void RedrawFrame();
    // Frames presented so far, and the last one read back.
    int Frames() const { return m_Frames; }
    const SDrivenFrame &LastFrame() const { return m_Frame; }
    // The pages the menus showed, in order, each once per visit.
    const std::vector<std::string> &Pages() const { return m_Pages; }
    // Every frame's time, and the machine's seconds from the start of Run to
    // the end of the first frame that showed a page.
    const std::vector<SDrivenFrameTime> &FrameTimes() const { return m_FrameTimes; }
    double FirstPageSeconds() const { return m_FirstPageSeconds; }
    // The program's log so far.
    std::string Log() const;
    const TempFolder &Folder() const { return m_Folder; }

    // Called before each of the program's frames once Run has started, ahead
    // of the step's own key: a scripted person's look at the court and its
    // hands on the keys (nullptr for none).
    void SetEachFrame(std::function<void()> each) { m_EachFrame = std::move(each); }
    // A key goes down (or up) and stays so until told otherwise, as a
    // person's finger holds it; several may be down together. Every key still
    // held goes up when the run ends.
    void HoldKey(int scanCode, bool down);
    bool IsKeyHeld(int scanCode) const { return m_HeldKeys.count(scanCode) != 0; }
    void ReleaseKeys();
    // A test that judges a match by its state, not its pictures, has only
    // every n-th frame of the court rasterised: the game still runs all of
    // its drawing on every frame, down to the OpenGL calls; only the pixels
    // are left out. The menus' frames are all drawn, and a frame read back
    // (a step's end, CaptureFrame) is first drawn again with its pixels.
    // The frames left out skip their draws into textures too; the textures
    // that so missed a draw are drawn again before a frame that is looked at,
    // and a looked-at frame still showing a texture from another moment ends
    // the walk as a failure. 1, the default, draws every frame.
    void SetPixelsEvery(int frames) { m_PixelsEvery = frames; }

    // Called by the driven application around each of its frames.
    void BeforeFrame();
    void AfterFrame(double seconds);

private:
    void ReadFrame();
    void RedrawMissedTextures();
    void CheckTexturesOfTheFrame();

    TempFolder m_Folder;
    char m_StartFolder[4096] = {};
    const std::vector<SDrivenStep> *m_Steps = nullptr;
    size_t m_Step = 0;
    int m_StepFrames = 0;
    bool m_Pressed = false;
    int m_Key = 0;
    int m_HeldKey = 0;
    int m_HeldSince = 0;
    int m_Frames = 0;
    int m_RunFrames = 0;  // frames of the current Run (a game may be run again in its folder)
    std::string m_Failed;
    std::function<void()> m_EachFrame;
    std::set<int> m_HeldKeys;
    int m_PixelsEvery = 1;
    bool m_FrameDrawn = true;  // the last frame was rasterised
    int m_TextureDrawsLeftOut = 0;  // D3D8GLTextureDrawsLeftOut when the kept textures were last drawn again
    int m_StaleTextureDraws = 0;    // D3D8GLStaleTextureDraws last seen
    bool m_Closing = false;
    SDrivenFrame m_Frame;
    std::vector<std::string> m_Pages;
    std::vector<SDrivenFrameTime> m_FrameTimes;
    double m_RunStart = 0.0;
    double m_FirstPageSeconds = -1.0;
};

// The dialog shown over the page ("" for none).
std::string DrivenDialog();
// The page shown now ("" for none), the focused object of it and a menu variable.
std::string DrivenPage();
std::string DrivenFocus();
int DrivenInt(const char *name);
std::string DrivenString(const char *name);
// Whether the game is on screen (a court started and not yet left).
bool DrivenCourtOnScreen();

// Steps through the menus as a person walks them. Names compare in any
// case, as the scripts write them.
bool SameName(const std::string &a, const std::string &b);
// A step's wait: the page is shown and, when given, that object focused.
std::function<bool()> OnPage(const std::string &page, const std::string &focus = "");
// A step's wait that is over at once.
std::function<bool()> Always();
// A step's wait for a picture of the page at rest: its entry effects over,
// then that many frames more (a highlight's fade-in, a teletype's first
// words). Each call makes a wait of its own.
std::function<bool()> PageAtRest(const CDrivenGame &game, int frames = 40);
// Down pressed that many times, the last press waiting for the page's focus.
void Down(std::vector<SDrivenStep> &steps, int times, const std::string &page, const std::string &focus);
// The main menu's focus moved by the arrow keys from one button to another
// (the column's up and down; the clubhouse stands right of the way out), the
// last press waiting for the focus. The page comes back focused on the
// button last chosen, so a walk names where it starts.
void MainMenuMove(std::vector<SDrivenStep> &steps, const std::string &from, const std::string &to);
// The title and the language to the main menu, focused on Exhibition.
std::vector<SDrivenStep> TitleToMainMenu();
// From the main menu focused on Practice: the practice page on its first
// court, then Play to the practice's player list.
void PracticeToPlayers(std::vector<SDrivenStep> &steps);
// From the main menu focused on Exhibition: the exhibition page, its set-up
// stepped right to `setup` (0 one person against the computer; atSetup
// checks the page once there), Play, and on the player list each player but
// the last chosen as the next in the list. The last choice, which starts
// the court, is the walk's own.
void ExhibitionToLastPlayer(std::vector<SDrivenStep> &steps, int setup, int players,
                            std::function<void()> atSetup = [] {});
// Runs the steps; "" when every step ran and the program ended with 0, else
// the failed step and the exit code, followed by the pages the walk visited.
std::string DrivenWalk(CDrivenGame &game, const std::vector<SDrivenStep> &steps);
// The title and the language to the main menu, then on the Options page the
// match's sets and games per set, as a person sets them; the focus is left on
// the games row for the walk's own settings.
std::vector<SDrivenStep> TitleToMatchRules(int sets, int games);
// Left or right on a setting row until its menu variable holds the value.
void SetValue(std::vector<SDrivenStep> &steps, const char *variable, int value, int presses);
