// CMenuScriptHandler: the frontend's one global object. Here it reads the
// menu scripts (the parse state, the loaders and the top-level statements),
// holds the pages, dialogs and global variables they declare, and offers the
// variable API through which the rest of the game reads and writes the
// settings blackboard by name.
//
// Loads nest (LOADDEFINES, LOADOBJECTS and LOADSCRIPT inside a script) at most
// MENU_MAX_LOAD_DEPTH deep, so a script that loads itself is refused instead
// of recursing without end, and one outermost load reads at most
// MENU_MAX_LOADS scripts in all. At the end of every script, a handler block or
// local effect left open is closed with a trace line.
//
// Navigation: one page is current, with an optional dialog over it; a page
// switch exits the old page, which goes on being updated (with the negated
// step) and drawn while its hide transitions play, and enters the new one,
// whose visible list runs once its show transitions are over and the old page
// has gone. Pages advance by a fixed 1/60 s per update whatever the frame
// time. A switch made from the exit list of the page being left enters its
// page at once; the outer switch then goes on to its own target.
#pragma once

#include "MenuBackdrop.h"
#include "MenuComponent.h"

class CMenuContainer;
class CMenuDialog;
class CMenuPage;
class IMenuBindings;
class IMenuHost;
class IMenuInput;
class IMenuOverlay;
class CMenuRenderComponent;
class CMenuSpline;
struct RwTexDictionary;
struct RpWorld;
struct RpLight;
struct RwCamera;
class IMenuScriptSource;
class IMenuSound;

// Fixed menu step: 1/60 s.
constexpr float MENU_STEP = 0.016666668f;

constexpr int MENU_MAX_LOAD_DEPTH = 8;
// Scripts read, nested ones included, from one outermost load: a script that
// loads itself twice would otherwise be read 2^8 times.
constexpr int MENU_MAX_LOADS = 256;
constexpr int MENU_PATH_SIZE = 512;
constexpr int MENU_KIND_HANDLER = 1;
constexpr int MENU_KIND_PAGE = 5;
constexpr int MENU_KIND_DIALOG = 6;
constexpr int MENU_TEXDICT_SLOTS = 8;
constexpr int MENU_WORLDS = 2;

// One of the two small worlds menu models are shown in: its world (owned),
// the camera of its menu view (not owned), its ambient and directional
// lights (owned) and the view origin the menu camera commands aim from.
struct CMenuWorld {
    RpWorld *m_World = nullptr;
    RwCamera *m_Camera = nullptr;
    RpLight *m_Ambient = nullptr;
    RpLight *m_Directional = nullptr;
    float m_Origin[3] = {};
};

class CMenuScriptHandler : public CMenuComponent {
public:
    CMenuScriptHandler();
    ~CMenuScriptHandler() override;

    // Scripts are "<directory>\<name>.scr" in the source (default "SCRIPTS").
    void SetScriptSource(IMenuScriptSource *source) { m_Source = source; }
    void SetScriptsDirectory(const char *directory);

    // Loaders: true after parsing, false when the file cannot be opened or
    // read, or the load is nested too deep. A defines or component file is read
    // in the middle of another script, which then goes on where it was; a text
    // script is a new top-level script and ends the one that loaded it.
    bool LoadDefinesFile(const char *name);
    bool LoadComponentFile(const char *name);
    bool LoadTextScript(const char *name);
    // Scripts that could not be read since the handler was made, the ones a
    // script loads in turn (whose loaders' results nobody sees) included.
    int GetUnreadScriptCount() const { return m_UnreadScripts; }
    // Reads and runs the next statement; false at the end of the text or at STOP.
    bool ParseLine();
    int ExecuteCommand(int token, const char *text, int &position) override;

    // Pages and dialogs in list order; lookups ignore case (null for none or
    // an empty name).
    CMenuPage *GetPages() const { return m_Pages; }
    CMenuDialog *GetDialogs() const { return m_Dialogs; }
    CMenuPage *FindPage(const char *name) const;
    CMenuDialog *FindDialog(const char *name) const;
    CMenuContainer *GetBlock() const { return m_Block; }
    // COMPONENT recipes by name (any case, equal length); null for none.
    CMenuRenderComponent *FindComponentRecipe(const char *name) const;
    // A new recipe of that name, behind the head of the recipe list; null
    // when out of memory.
    CMenuRenderComponent *CreateComponentRecipe(const char *name);

    // Splines by name (any case, equal length); null for none or a null name.
    CMenuSpline *FindSpline(const char *name) const;
    // Unlinks the first spline of that name and destroys it alone.
    void DeleteSpline(const char *name);

    // Texture-dictionary slots 0 to 7 (others are ignored; Get gives null).
    // Slot 0 reads "frontend/frontend.txd" and slot 2 "frontend/title.txd";
    // a slot's dictionary is not owned, except slot 0's, destroyed at
    // shutdown. From a file, a dictionary that cannot be read leaves the
    // slot empty with a trace line; otherwise a new empty one is made.
    void LoadTexDictionarySlot(int slot, bool fromFile);
    void UseTexDictionary(int slot, bool listContents);
    void DestroyTexDictionarySlot(int slot);
    RwTexDictionary *GetTexDictionary(int slot) const;
    // Whether a slot holds this dictionary (never for null).
    bool HoldsTexDictionary(const RwTexDictionary *dictionary) const;
    void SetTexDictionary(int slot, RwTexDictionary *dictionary);
    // The selected slot's dictionary, or the engine's current one when empty.
    RwTexDictionary *GetCurrentTexDictionary() const;
    int GetCurrentTexDictionarySlot() const { return m_CurrentSlot; }
    // Writes nothing: a trace line for slots 0 to 7.
    void WriteTexDictionary(int slot);
    // Pictures of the handler's list named to be read later (CMenuImage): the
    // handler reads them all before it updates or draws a page and before a
    // slot's dictionary is replaced or destroyed.
    void NotePendingImage() { m_ImagesPending = true; }
    void ReadPendingImages();

    // Menu worlds 0 and 1 (MenuWorlds.cpp). World 0 is seen by camera view 1,
    // world 1 by view 5. Created once; they live until DestroyMenuWorlds,
    // which only the program's end (and tests) call: ReleaseMenuWorlds keeps
    // them. An index outside 0 and 1 changes nothing.
    void CreateMenuWorlds(RwCamera *camera0, RwCamera *camera1);
    // Replaces world index by the world in a file; a file that holds none
    // leaves the index without a world, with a trace line.
    void LoadMenuWorld(const char *file, int index);
    void AddMenuLights(int index);
    void RemoveMenuLights(int index);
    void SetAmbientColor(float r, float g, float b, float a, int index);
    void SetDirectionalColor(float r, float g, float b, float a, int index);
    // Angles in degrees: about x, then about y (z is not used).
    void SetLightDirection(float x, float y, float z, int index);
    // Takes light (when not null) out of world index and puts the world's
    // own directional light back.
    void RestoreDirectionalLight(RpLight *light, int index);
    void ReleaseMenuWorlds() {}
    void DestroyMenuWorlds();
    const CMenuWorld *GetMenuWorld(int index) const;
    bool AreMenuWorldsCreated() const { return m_WorldsCreated; }
    // The backdrop drawn under every page, updated and drawn when enabled.
    CMenuBackdrop &GetBackdrop() { return m_Backdrop; }
    bool IsBackdropEnabled() const { return m_BackdropEnabled; }

    // Navigation. GotoMenu is false only for a missing page asked for from
    // inside a running switch; a missing page otherwise ends the flow (-1).
    bool GotoMenu(const char *name, int startParameter, bool reset, int context);
    bool GotoMenuByName(const char *name);
    bool ShowDialog(const char *name, int x, int y);
    bool EndDialog(int code);
    void EndMenu(int code);
    bool IsMenuFinished(bool raw) const;
    bool IsMenuActive() const { return m_CurrentPage != nullptr || m_LeavingPage != nullptr; }
    void ExitCurrentPage();
    const char *GetCurrentPageName() const;
    CMenuPage *GetCurrentPage() const { return m_CurrentPage; }
    CMenuPage *GetLeavingPage() const { return m_LeavingPage; }
    // The current page's show transitions are over (its visible list ran).
    bool IsPageVisible() const { return m_VisibleSent; }
    void ClearCurrentPage() { m_CurrentPage = nullptr; }
    int GetEndCode() const { return m_EndCode; }
    int GetDialogReturnCode() const { return m_DialogReturnCode; }
    // Keyboard buttons newly pressed go to the focused object; always false.
    bool ProcessPadInput(int pad);
    void SetInput(IMenuInput *input) { m_Input = input; }
    // The services the commands reach; each may be null (then silent).
    void SetBindings(IMenuBindings *bindings) { m_Bindings = bindings; }
    IMenuBindings *GetBindings() const { return m_Bindings; }
    void SetSound(IMenuSound *sound) { m_Sound = sound; }
    IMenuSound *GetSound() const { return m_Sound; }
    void SetHost(IMenuHost *host) { m_Host = host; }
    IMenuHost *GetHost() const { return m_Host; }
    // What recipes and widgets draw through; null draws nothing.
    void SetOverlay(IMenuOverlay *overlay) { m_Overlay = overlay; }
    IMenuOverlay *GetOverlay() const { return m_Overlay; }
    int GetPadPressureUp() const { return m_PadPressureUp; }
    int GetPadPressureDown() const { return m_PadPressureDown; }
    void EnablePads(bool on) { m_PadsEnabled = on; }
    bool ArePadsEnabled() const { return m_PadsEnabled; }
    int GetEventPad() const { return m_EventPad; }
    int GetLastEventPad() const { return m_LastEventPad; }
    void SetPadDebounce(int value) { m_PadDebounce = value; }
    int GetPadDebounce() const { return m_PadDebounce; }
    // One frame: a fixed step whatever the elapsed time.
    bool Update(float seconds) override;
    void Render() override;

    int GetStartParameter() const { return m_StartParameter; }
    void SetStartParameter(int parameter) { m_StartParameter = parameter; }

    // The variable API over the global variables (a name may carry [index]).
    // Writes to a missing variable print "VARIABLE %s NOT FOUND"; writes of the
    // wrong kind are ignored; reads of a missing variable give 0 or leave the
    // buffer as it was.
    void SetVariableInt(const char *name, int value);
    void SetVariable(const char *name, int value);
    void SetVariableString(const char *name, const char *text);
    void GetVariableInt(const char *name, int *out);
    int GetVariableIntValue(const char *name);
    void GetVariableString(const char *name, char *out, int size);
    // GetVariableString into one buffer shared by every call.
    const char *GetVariableStringBuffer(const char *name);

    // Resources of every page, then every dialog, in list order (start-up and
    // a rebuilt frontend); freed again, optionally with no page current any
    // more, when the frontend is torn down for a match.
    void AllocateMenuResources();
    void FreeMenuResources(bool clearCurrentPage);
    // Destroys the pages, dialogs, recipes and the program-wide define list.
    void Shutdown();
    // Back to the state of a new handler: shut down, global variables and
    // handler blocks gone, navigation cleared, effect pools freed. Tests call
    // it between cases instead of making a new global.
    void Reset();

private:
    bool LoadNested(const char *name, const char *failure);
    // Opens and reads a script into a new zero-terminated buffer; false with
    // the failure message (naming the script and the handle) when it cannot.
    bool ReadScript(const char *name, const char *failure, char **buffer, int *length);
    void ParseAll(const char *name);
    void ReadComponent(const char *text, int &position);
    void Declare(int token, const char *text, int &position);
    // LOADWORLD, the menu camera, backdrop, spline-model and loading switches
    // (MenuWorlds.cpp); 0 when the token is none of them.
    int ExecuteWorldCommand(int token, const char *text, int &position);
    void CameraCommand(int token, const char *text, int &position);
    // The menu world of a 1-based menu camera number, null (with a trace) for
    // any other number.
    CMenuWorld *CameraWorld(int number, const char *command);
    class CMenuModel *FindPageModel(const char *name) const;

    int m_StartParameter;     // the last page switch's parameter
    char *m_TextBuffer;       // script being read (owned by its loader), null between loads
    int m_TextLength;
    int m_Position;
    CMenuContainer *m_Block;  // MENU or DIALOG being defined, not owned
    CMenuPage *m_Pages;       // owned list
    CMenuDialog *m_Dialogs;   // owned list
    CMenuNode *m_Recipes;     // owned list of CMenuRenderComponent
    CMenuNode *m_Splines;     // owned list of CMenuSpline
    int m_Context;            // last GotoMenu's context, never read
    CMenuPage *m_CurrentPage;   // not owned
    CMenuPage *m_LeavingPage;   // not owned
    bool m_PadsEnabled;
    bool m_MenuFinished;
    int m_EndCode;
    bool m_VisibleSent;
    int m_DialogReturnCode;
    int m_EventPad;
    int m_LastEventPad;
    int m_PadDebounce;
    IMenuInput *m_Input;      // not owned; null reads no keys
    IMenuBindings *m_Bindings;  // not owned
    IMenuSound *m_Sound;      // not owned
    IMenuHost *m_Host;        // not owned
    IMenuOverlay *m_Overlay;  // not owned
    RwTexDictionary *m_TexDictionaries[MENU_TEXDICT_SLOTS];  // not owned, except slot 0's
    int m_CurrentSlot;
    bool m_ImagesPending;     // a picture of the list waits to be read
    CMenuWorld m_Worlds[MENU_WORLDS];
    bool m_WorldsCreated;
    float m_LightAngles[2];   // degrees about x and y of the directional lights
    CMenuBackdrop m_Backdrop;
    bool m_BackdropEnabled;
    int m_PadPressureUp;      // nothing sets them: 0
    int m_PadPressureDown;
    IMenuScriptSource *m_Source;  // not owned
    char m_ScriptsDirectory[MENU_PATH_SIZE / 2];
    int m_LoadDepth;          // loads in progress
    int m_LoadCount;          // scripts read since the outermost load began
    int m_UnreadScripts = 0;  // see GetUnreadScriptCount
};

// The frontend's one handler, made before main.
extern CMenuScriptHandler gc_MenuScriptHandler;

// Lists a texture dictionary in the trace: the count of its textures (at most
// 101 are counted), then each texture that has a raster with its size, depth,
// bytes, references, filter mode and mip levels. Nothing for null.
void DumpTexDictionary(RwTexDictionary *dictionary);
