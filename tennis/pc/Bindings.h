// The four binding tables that map the ten game controls of a pad to
// keyboard keys or joystick inputs, their display names, the joystick each
// pad reads, the file "Bindings.DAT" that keeps them (read at every start,
// written at every exit), and the capture of a new binding from the
// controls screen.
//
// "Bindings.DAT" is 912 bytes, little-endian: the four tables (10 entries of
// u32 kind, u32 code each), the four joystick numbers (u32), then the names,
// sets 1 to 4, 9 names of 16 characters each. The file comes from the user's
// disk, so every part is checked on reading: a bad part takes its defaults
// (with a trace line), and a file that is not wholly good is first copied to
// "Bindings.bad" so that nothing the user had is lost when the file is next
// written. Writing goes through a temporary file that replaces the old one
// only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>

// Controls (index into a binding table).
enum {
    CONTROL_LEFT,
    CONTROL_RIGHT,
    CONTROL_UP,
    CONTROL_DOWN,
    CONTROL_ACTION1,
    CONTROL_ACTION2,
    CONTROL_ACTION3,
    CONTROL_ACTION4,
    CONTROL_CAMERA, // also extra button 1
    CONTROL_PAUSE,
    CONTROL_COUNT
};

// Entry kinds; an unbound entry has kind and code -1.
enum { BINDING_KEYBOARD = 0, BINDING_JOYSTICK = 1, BINDING_NONE = -1 };
// Joystick codes: 0..31 buttons, then the stick's four directions.
enum { JOYSTICK_LEFT = 32, JOYSTICK_RIGHT = 33, JOYSTICK_UP = 34, JOYSTICK_DOWN = 35, JOYSTICK_CODE_COUNT = 36 };

struct BindingEntry {
    int32_t m_Kind;
    int32_t m_Code; // scan code 0..255 (keyboard) or joystick code 0..35
};

struct BindingTable {
    BindingEntry m_Entries[CONTROL_COUNT];
};

constexpr int BINDING_TABLES = 4;
constexpr int BINDING_NAMES = 9; // controls 0 to 8 have a display name
constexpr int BINDING_NAME_SIZE = 16;
constexpr size_t BINDINGS_FILE_SIZE = 912;
// The longest working directory the bindings file may live in.
constexpr size_t BINDINGS_MAX_DIRECTORY = 480;

// Tables 0 player-1 keys, 1 player-2 keys, 2 joystick set 1, 3 joystick set 2.
extern BindingTable GbindingTables[BINDING_TABLES];
// The joystick each pad reads (pad n uses entry n), 0..3.
extern uint32_t GjoystickNumber[BINDING_TABLES];
// Display names of controls 0 to 8 of each set (set n is table n - 1); always terminated.
extern char BindingNames[BINDING_TABLES][BINDING_NAMES][BINDING_NAME_SIZE];
// The set (1 to 4) that capture and name queries use.
extern int GcurrentBindingSet;

// Reopens a pad on a joystick: pad 0..3, port, slot (the joystick number).
// The application installs it when it makes its pads; without one (a test of
// the bindings alone), pads are not reopened.
typedef void (*PadOpenFunction)(int pad, int port, int slot);
void SetPadOpenFunction(PadOpenFunction open);

// Every table, joystick number and name back to the defaults.
void SetDefaultBindingTables();
// Reads the file's bytes into the globals; false when any part was bad (those
// parts then hold their defaults, each with a trace line).
bool ReadBindings(const unsigned char *data, size_t size);
// The globals in the file's form.
void WriteBindings(unsigned char out[BINDINGS_FILE_SIZE]);

// Loads "Bindings.DAT" from the working directory (making it from the defaults
// when it does not exist) and opens the pads with their joysticks.
void LoadBindingsFile();
// Writes "Bindings.DAT"; a file that cannot be written is reported and the bindings stay in memory.
void SaveBindingsFile();
// What an entry is bound to, as the controls page and the bindings report
// name it: the key's or joystick input's own name, "Key <code>" (made in
// `made`) for a key the key names do not list, and "None" for an entry that
// binds nothing (key 0, the defaults' free camera and pause controls, or an
// unbound entry). Never null.
const char *BoundInputName(const BindingEntry &entry, char (&made)[BINDING_NAME_SIZE]);
// Traces a table's ten bindings with their key names.
void PrintBindings(int table);
// Pad n gets port 0 and slot GjoystickNumber[n].
void OpenPadsFromBindings();

// 256..259 select set 1..4 and return "UNDEFINED"; 0..8 (the camera's included) try to
// capture an input for that control of the selected set: the new name, or "UNDEFINED"
// until one came. A joystick input also moves the set's pad to that joystick (every
// joystick control of the set reads it); a key leaves the pad on its joystick. Any other
// number is refused at once with "UNDEFINED" (an assertion), and no capture is left waiting.
const char *CaptureBinding(int number);
// The display name of a control 0..8 of the selected set ("" for other numbers).
const char *GetBindingName(int control);
// What the controls page shows for control 0..9 of set 1..4: the input the game
// reads, named now (a key in the key-name language, a joystick input as the
// capture names it, "JOY<n>_..."), whatever name the file kept; "" outside those.
const char *ShownBindingName(int set, int control, char (&made)[BINDING_NAME_SIZE]);
// The lowest other control of set 1..4 bound to the same input as control 0..9;
// -1 when none is, or when the control binds nothing.
int SharingControl(int set, int control);
