// Binding tables, "Bindings.DAT" and binding capture (see Bindings.h).
#include "Bindings.h"

#include "Input.h"
#include "KeyNames.h"
#include "ShellGlobals.h"
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Maps four sets of ten controls to keys or joystick inputs through global tables, keeps them on
// disk, and polls for new bindings. Loading runs from LoadBindingsFile through ReadBindings to
// OpenPadsFromBindings: the bytes are checked, defaults fill the gaps, and the pads then open on
// the resulting joysticks. Capture runs from CaptureBinding to TakeBinding, with its progress kept
// between calls in the capture flag and g_EnterCount. Saving turns the same globals back into
// bytes. The selected set counts from 1 but the arrays from 0, so set 3 is table 2.
// SetPadOpenFunction must come before loading if loading is to open pads.
BindingTable GbindingTables[BINDING_TABLES];
uint32_t GjoystickNumber[BINDING_TABLES];
char BindingNames[BINDING_TABLES][BINDING_NAMES][BINDING_NAME_SIZE];
int GcurrentBindingSet = 1;

namespace {

// Returned while a capture is still waiting, after a set is selected, and for a refused number.
const char kUndefined[] = "UNDEFINED";
// What a control bound to nothing (key 0, or an unbound entry) is called.
const char kNoInput[] = "None";
// Eight bytes an entry, kind then code, make 80 bytes a table. The joystick numbers therefore
// start at 320 and the names at 336, and 576 bytes of names end the file at 912.
const size_t kTableBytes = CONTROL_COUNT * 8;
const size_t kJoystickNumbersAt = BINDING_TABLES * kTableBytes;
const size_t kNamesAt = kJoystickNumbersAt + BINDING_TABLES * 4;
static_assert(kNamesAt + BINDING_TABLES * BINDING_NAMES * BINDING_NAME_SIZE == BINDINGS_FILE_SIZE,
              "the bindings file is 912 bytes");

// One row a table, one column a control. In the two joystick rows columns 4 to 7 are buttons 0 to
// 3, while the last two zeros mean key 0, because DefaultEntry makes those controls keyboard
// entries.
const int kDefaultCodes[BINDING_TABLES][CONTROL_COUNT] = {
    {203, 205, 200, 208, 28, 36, 37, 38, 211, 1},
    {30, 32, 17, 31, 20, 21, 34, 35, 0, 3},
    {JOYSTICK_LEFT, JOYSTICK_RIGHT, JOYSTICK_UP, JOYSTICK_DOWN, 0, 1, 2, 3, 0, 0},
    {JOYSTICK_LEFT, JOYSTICK_RIGHT, JOYSTICK_UP, JOYSTICK_DOWN, 0, 1, 2, 3, 0, 0},
};
// Pad 3 alone starts on joystick 1. Entries 2 and 3 have to agree with the JOY0 and JOY1 names
// that DefaultName makes for those tables.
const uint32_t kDefaultJoystickNumbers[BINDING_TABLES] = {0, 0, 0, 1};
const char *const kDefaultKeyNames[2][BINDING_NAMES] = {
    {"Left", "Right", "Up", "Down", "Enter", "J", "K", "L", ""},
    {"A", "D", "W", "S", "T", "Y", "G", "H", ""},
};

// Stays null until SetPadOpenFunction installs one; each use checks for that.
PadOpenFunction g_PadOpen = nullptr;
// Enter presses counted over successive CaptureBinding calls, since the two presses may arrive in
// different calls. TakeBinding sets it back to 0.
int g_EnterCount = 0;
// Set when a bindings file exists but could not be read: it is then never replaced.
bool g_KeepUnreadableFile = false;

// Copies at most 15 characters and always terminates.
void CopyName(char *to, const char *from)
{
    size_t n = std::strlen(from);
    // The sixteenth byte is kept for the terminator, so a 20-character name loses its last five.
    // Bytes after the terminator are left as they were.
    if (n > BINDING_NAME_SIZE - 1)
        n = BINDING_NAME_SIZE - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// A table's input for control c by default. Tables 2 and 3 bind the joystick
// for controls 0 to 7 and key 0 for the rest.
BindingEntry DefaultEntry(int table, int c)
{
    // For example, table 3 with control 5 gives joystick button 1, and table 3 with control 8
    // gives key 0, which binds nothing.
    bool joystick = table >= 2 && c < CONTROL_CAMERA;
    return {joystick ? BINDING_JOYSTICK : BINDING_KEYBOARD, kDefaultCodes[table][c]};
}

// Resets the inputs only; names and joystick numbers are set separately by
// SetDefaultBindingTables.
void DefaultTable(int table)
{
    for (int c = 0; c < CONTROL_COUNT; c++)
        GbindingTables[table].m_Entries[c] = DefaultEntry(table, c);
}

// The display name control c of a set has by default (the last name is empty).
void DefaultName(int set, int c, char (&out)[BINDING_NAME_SIZE])
{
    static const char *const kDirections[4] = {"LEFT", "RIGHT", "UP", "DOWN"};
    // The whole array is cleared, not just its first byte, because WriteBindings saves all 16
    // bytes of a name.
    std::memset(out, 0, sizeof(out));
    if (c >= BINDING_NAMES - 1)
        return;
    char name[32];
    // Here set is the table index from 0, unlike the set numbers of the capture functions. Table 3
    // with control 5 gives "JOY1_BUTTON1": 3 - 2 is the joystick and 5 - 4 the button, in step
    // with the default codes.
    if (set < 2)
        std::snprintf(name, sizeof(name), "%s", kDefaultKeyNames[set][c]);
    else if (c < 4)
        std::snprintf(name, sizeof(name), "JOY%d_%s", set - 2, kDirections[c]);
    else
        std::snprintf(name, sizeof(name), "JOY%d_BUTTON%d", set - 2, c - 4);
    CopyName(out, name);
}

void DefaultNames(int set)
{
    for (int c = 0; c < BINDING_NAMES; c++)
        DefaultName(set, c, BindingNames[set][c]);
}

// Builds the value byte by byte, so the result does not depend on the machine's byte order or on
// alignment. Each byte is widened before its shift, as shifting a promoted int by 24 could reach
// the sign bit.
uint32_t ReadU32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The inverse of ReadU32, lowest byte first.
void WriteU32(unsigned char *p, uint32_t value)
{
    p[0] = (unsigned char)value;
    p[1] = (unsigned char)(value >> 8);
    p[2] = (unsigned char)(value >> 16);
    p[3] = (unsigned char)(value >> 24);
}

// The unsigned comparisons also refuse negative numbers, which arrive as huge values. An unbound
// entry counts only when both halves are -1; a kind of -1 with code 5 is damage.
bool ValidEntry(uint32_t kind, uint32_t code)
{
    if (kind == BINDING_KEYBOARD)
        return code <= 255;
    if (kind == BINDING_JOYSTICK)
        return code < JOYSTICK_CODE_COUNT;
    return kind == 0xFFFFFFFFu && code == 0xFFFFFFFFu;
}

// The bindings file's path: the working directory and "/Bindings.DAT"; false (with a
// trace line) when the directory is unknown or longer than the game allows.
bool BindingsPath(std::string &path)
{
    // Room for the longest allowed directory, its terminator and one character more, so a path of
    // 481 characters still fits and is refused by the length test. For anything longer getcwd
    // itself fails.
    char directory[BINDINGS_MAX_DIRECTORY + 2];
    if (getcwd(directory, sizeof(directory)) == nullptr || std::strlen(directory) > BINDINGS_MAX_DIRECTORY) {
        Trace(-1, TRACE_PLATFORM, "Bindings: the working directory is unknown or longer than %d characters.\n",
              (int)BINDINGS_MAX_DIRECTORY);
        return false;
    }
    path = directory;
    path += "/Bindings.DAT";
    return true;
}

// Keeps the bytes of a file that was not wholly good beside it.
void KeepDamagedFile(const std::string &path, const unsigned char *data, size_t size)
{
    // Cuts off the file name but leaves the slash, so the copy lands in the same directory. An
    // earlier Bindings.bad is overwritten.
    std::string kept = path.substr(0, path.size() - std::strlen("Bindings.DAT")) + "Bindings.bad";
    FILE *file = std::fopen(kept.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(data, 1, size, file) == size;
    // Closing flushes the buffered bytes, so a full disk may show only here; a failed close counts
    // as a failed copy.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    Trace(-1, TRACE_PLATFORM, written ? "LoadBindingsFile() - the file as it was is kept in %s.\n"
                                      : "LoadBindingsFile() - couldn't keep a copy in %s.\n",
          kept.c_str());
}

// Declared ahead because TakeBinding renames joystick controls with it before its definition.
void JoystickInputName(int joystick, int code, char (&name)[48]);

// Stores a captured input and ends the capture. The set must be 1 to 4 and the control 0 to 8, as
// neither is checked here; CaptureBinding sees to both before calling.
void TakeBinding(int set, int control, int kind, int code, const char *name, int joystick)
{
    int table = set - 1;
    GbindingTables[table].m_Entries[control] = {kind, code};
    CopyName(BindingNames[table][control], name);
    if (GkeyNameBuffer != nullptr)
        CopyName(GkeyNameBuffer, name);
    // With the flag off, the next CaptureBinding call counts as a new start and drops the key
    // events buffered until then.
    SetInputCaptureActive(false);
    g_EnterCount = 0;
    // Set n belongs to pad n - 1, whose joystick controls all read on one
    // joystick: a joystick input moves them to the joystick that gave it. A
    // key is no joystick's, so the pad keeps the one it reads.
    if (kind != BINDING_JOYSTICK)
        return;
    // The table index doubles as the pad number. Without an installed function the joystick number
    // is still stored, and OpenPadsFromBindings can apply it later.
    if (g_PadOpen != nullptr)
        g_PadOpen(table, 0, joystick);
    GjoystickNumber[table] = (uint32_t)joystick;
    // The names the file keeps for the set's other joystick controls name the joystick they now read.
    for (int c = 0; c < BINDING_NAMES; c++) {
        // The captured control already has its name, and keys keep theirs. If set 3 reads joystick
        // 0 and control 4 takes button 5 of joystick 1, control 0 changes from "JOY0_LEFT" to
        // "JOY1_LEFT".
        const BindingEntry &entry = GbindingTables[table].m_Entries[c];
        if (c != control && entry.m_Kind == BINDING_JOYSTICK && entry.m_Code >= 0 &&
            entry.m_Code < JOYSTICK_CODE_COUNT) {
            char moved[48];
            JoystickInputName(joystick, entry.m_Code, moved);
            CopyName(BindingNames[table][c], moved);
        }
    }
}

// A joystick input as the capture names it: "JOY<n>_<direction>" or "JOY<n>_BUTTON<b>".
void JoystickInputName(int joystick, int code, char (&name)[48])
{
    static const char *const kDirections[4] = {"LEFT", "RIGHT", "UP", "DOWN"};
    // Direction codes 32 to 35 index the list from 0, so code 34 on joystick 1 gives "JOY1_UP",
    // and code 7 gives "JOY1_BUTTON7". DefaultName uses the same forms, so both must change
    // together.
    if (code >= JOYSTICK_LEFT && code <= JOYSTICK_DOWN)
        std::snprintf(name, sizeof(name), "JOY%d_%s", joystick, kDirections[code - JOYSTICK_LEFT]);
    else
        std::snprintf(name, sizeof(name), "JOY%d_BUTTON%d", joystick, code);
}

// A joystick's input for capture: a stick pushed more than 50 from the centre, else the
// lowest button down; false when it rests.
bool JoystickInput(int joystick, int &code, char (&name)[48])
{
    const DIJOYSTATE *state = GetJoystickState(joystick);
    // An axis counts as pushed below 78 or above 178; exactly 78 or 178 is still at rest. The
    // horizontal axis is tested first, so a diagonal push gives left or right.
    const LONG centre = 128, reach = 50;
    int direction = -1;
    if (state->lX < centre - reach)
        direction = 0;
    else if (state->lX > centre + reach)
        direction = 1;
    else if (state->lY < centre - reach)
        direction = 2;
    else if (state->lY > centre + reach)
        direction = 3;
    if (direction >= 0) {
        // The direction numbers follow the order of the joystick codes: 2 becomes 34, JOYSTICK_UP.
        code = JOYSTICK_LEFT + direction;
        JoystickInputName(joystick, code, name);
        return true;
    }
    for (int b = 0; b < 32; b++) {
        // DirectInput sets the high bit of a button's byte while it is down. The index is itself
        // the binding code, 0 to 31.
        if (state->rgbButtons[b] & 0x80) {
            code = b;
            JoystickInputName(joystick, code, name);
            return true;
        }
    }
    return false;
}

} // namespace

// Only stores the function; no pad is opened until bindings are loaded, captured or passed on by
// OpenPadsFromBindings.
void SetPadOpenFunction(PadOpenFunction open) { g_PadOpen = open; }

// Changes memory only. Pads stay on their present joysticks until OpenPadsFromBindings runs, which
// is why LoadBindingsFile calls it afterwards.
void SetDefaultBindingTables()
{
    for (int t = 0; t < BINDING_TABLES; t++) {
        DefaultTable(t);
        DefaultNames(t);
        GjoystickNumber[t] = kDefaultJoystickNumbers[t];
    }
}

bool ReadBindings(const unsigned char *data, size_t size)
{
    // Offsets mean nothing in a file of the wrong length, so no part of it is used, unlike a file
    // of the right length, whose good parts are kept.
    if (data == nullptr || size != BINDINGS_FILE_SIZE) {
        Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - the file has %zu bytes, not %zu - using the defaults.\n",
              data == nullptr ? (size_t)0 : size, BINDINGS_FILE_SIZE);
        SetDefaultBindingTables();
        return false;
    }
    // Each entry stands alone: a damaged one (a kind or code no input has) gets
    // its control's default input and name back, and the rest of its set is kept.
    bool good = true;
    for (int t = 0; t < BINDING_TABLES; t++) {
        const unsigned char *at = data + t * kTableBytes;
        const unsigned char *names = data + kNamesAt + t * BINDING_NAMES * BINDING_NAME_SIZE;
        // Names come before the entries on purpose: a damaged entry below replaces its name with
        // the default one, and reading names later would undo that.
        for (int n = 0; n < BINDING_NAMES; n++) {
            const unsigned char *name = names + n * BINDING_NAME_SIZE;
            std::memcpy(BindingNames[t][n], name, BINDING_NAME_SIZE);
            if (std::memchr(name, 0, BINDING_NAME_SIZE) == nullptr) {
                Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - name %d of set %d has no end - cut at 15.\n", n,
                      t + 1);
                BindingNames[t][n][BINDING_NAME_SIZE - 1] = '\0';
                good = false;
            }
        }
        for (int c = 0; c < CONTROL_COUNT; c++) {
            const uint32_t kind = ReadU32(at + c * 8), code = ReadU32(at + c * 8 + 4);
            if (ValidEntry(kind, code)) {
                // The casts bring 0xFFFFFFFF back to -1, the kind and code of an unbound entry.
                GbindingTables[t].m_Entries[c] = {(int32_t)kind, (int32_t)code};
                continue;
            }
            Trace(-1, TRACE_PLATFORM,
                  "LoadBindingsFile() - control %d of set %d is damaged (kind %d, code %d) - its default put back, "
                  "the set's other controls kept.\n",
                  c, t + 1, (int)kind, (int)code);
            GbindingTables[t].m_Entries[c] = DefaultEntry(t, c);
            if (c < BINDING_NAMES)
                DefaultName(t, c, BindingNames[t][c]);
            good = false;
        }
    }
    bool numbersGood = true;
    // The four numbers stand or fall together: 0, 0, 0, 7 gives the defaults for all four, not
    // just the last. The test must finish before the next loop stores any of them.
    for (int t = 0; t < BINDING_TABLES; t++)
        numbersGood = numbersGood && ReadU32(data + kJoystickNumbersAt + t * 4) < BINDING_TABLES;
    for (int t = 0; t < BINDING_TABLES; t++)
        GjoystickNumber[t] = numbersGood ? ReadU32(data + kJoystickNumbersAt + t * 4) : kDefaultJoystickNumbers[t];
    if (!numbersGood) {
        Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - the joystick numbers are damaged - using the defaults.\n");
        good = false;
    }
    return good;
}

void WriteBindings(unsigned char out[BINDINGS_FILE_SIZE])
{
    for (int t = 0; t < BINDING_TABLES; t++) {
        for (int c = 0; c < CONTROL_COUNT; c++) {
            // Control 3 of table 1 has its kind at 80 + 24 = 104 and its code at 108. An unbound
            // -1 is written as 0xFFFFFFFF, which ValidEntry accepts on the next load.
            WriteU32(out + t * kTableBytes + c * 8, (uint32_t)GbindingTables[t].m_Entries[c].m_Kind);
            WriteU32(out + t * kTableBytes + c * 8 + 4, (uint32_t)GbindingTables[t].m_Entries[c].m_Code);
        }
        WriteU32(out + kJoystickNumbersAt + t * 4, GjoystickNumber[t]);
    }
    // The array has no gaps and runs set, control, character, just as the file does, so one copy
    // of 576 bytes is enough.
    std::memcpy(out + kNamesAt, BindingNames, sizeof(BindingNames));
}

void OpenPadsFromBindings()
{
    if (g_PadOpen == nullptr)
        return;
    for (int pad = 0; pad < BINDING_TABLES; pad++)
        g_PadOpen(pad, 0, (int)GjoystickNumber[pad]);
}

// The result may point into made, so it lasts no longer than the caller's array. That array is
// written only for a key without a listed name.
const char *BoundInputName(const BindingEntry &entry, char (&made)[BINDING_NAME_SIZE])
{
    const char *name = nullptr;
    // Key 0 is left out here and so ends as "None", though ValidEntry accepts it in a file.
    if (entry.m_Kind == BINDING_KEYBOARD && entry.m_Code > 0 && entry.m_Code <= 255) {
        name = GetKeyName(entry.m_Code);
        if (name == nullptr) {
            std::snprintf(made, sizeof(made), "Key %d", (int)entry.m_Code);
            name = made;
        }
    } else if (entry.m_Kind == BINDING_JOYSTICK) {
        name = GetJoystickCodeName(entry.m_Code);
    }
    return name != nullptr ? name : kNoInput;
}

void PrintBindings(int table)
{
    if (table < 0 || table >= BINDING_TABLES)
        return;
    Trace(-1, TRACE_PLATFORM, "Outputting bindings:\n");
    for (int c = 0; c < CONTROL_COUNT; c++) {
        const BindingEntry &entry = GbindingTables[table].m_Entries[c];
        char made[BINDING_NAME_SIZE];
        // The test below compares pointers, not text: a result equal to made or kNoInput shows
        // which case BoundInputName took.
        const char *name = BoundInputName(entry, made);
        // A named key reads "Key Left"; a key known only by its code already says "Key".
        if (entry.m_Kind == BINDING_KEYBOARD && name != made && name != kNoInput)
            Trace(-1, TRACE_PLATFORM, "control #%d: bound button: Key %s\n", c, name);
        else
            Trace(-1, TRACE_PLATFORM, "control #%d: bound button: %s\n", c, name);
    }
}

// Every way out leaves the tables filled and the pads opened, whether from the file or from
// defaults. Only a missing file leads to a save from here.
void LoadBindingsFile()
{
    Trace(-1, TRACE_PLATFORM, "****** LOADBINDINGSFILE() - Loading bindings for all players!\n");
    std::string path;
    if (!BindingsPath(path)) {
        SetDefaultBindingTables();
        OpenPadsFromBindings();
        return;
    }
    // Cleared on each attempt, so a failure in an earlier load does not go on blocking saves.
    g_KeepUnreadableFile = false;
    FILE *file = std::fopen(path.c_str(), "rb");
    // Only ENOENT means there is no file. With any other error a file may exist, and writing
    // defaults over it would lose the user's bindings.
    if (file == nullptr && errno != ENOENT) {
        Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - couldn't open %s (%s) - using the defaults.\n", path.c_str(),
              std::strerror(errno));
        g_KeepUnreadableFile = true;
        SetDefaultBindingTables();
        OpenPadsFromBindings();
        return;
    }
    if (file == nullptr) {
        Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - %s does not exist - going to try and create it.\n",
              path.c_str());
        // Defaults must be in the globals before the save, which writes whatever they hold.
        SetDefaultBindingTables();
        OpenPadsFromBindings();
        SaveBindingsFile();
        return;
    }
    // A file of 913 bytes or more fills the array, and the size of 913 then fails the length test
    // in ReadBindings.
    unsigned char data[BINDINGS_FILE_SIZE + 1]; // one more, to see a file that is too long
    size_t size = std::fread(data, 1, sizeof(data), file);
    // The error state belongs to the stream, so it has to be read before the file is closed.
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - couldn't read %s - using the defaults.\n", path.c_str());
        g_KeepUnreadableFile = true;
        SetDefaultBindingTables();
        OpenPadsFromBindings();
        return;
    }
    // Even on false the globals are complete, with defaults in the bad parts, so loading carries
    // on. The copy matters because a later save replaces the original.
    if (!ReadBindings(data, size))
        KeepDamagedFile(path, data, size);
    OpenPadsFromBindings();
    Trace(-1, TRACE_PLATFORM, "Player 1 bindings:\n");
    PrintBindings(0);
    Trace(-1, TRACE_PLATFORM, "Player 2 bindings:\n");
    PrintBindings(1);
    Trace(-1, TRACE_PLATFORM, "LoadBindingsFile() - successful.\n");
}

void SaveBindingsFile()
{
    Trace(-1, TRACE_PLATFORM, "****** SAVEBINDINGSFILE() - Saving bindings for all players!\n");
    std::string path;
    if (!BindingsPath(path))
        return;
    if (g_KeepUnreadableFile) {
        Trace(-1, TRACE_PLATFORM, "SaveBindingsFile() - %s could not be read at start - it is left as it is.\n",
              path.c_str());
        return;
    }
    // The temporary file sits in the same directory, so the rename stays on one file system and
    // swaps the files in one step.
    std::string temporary = path + ".new";
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        Trace(-1, TRACE_PLATFORM, "SaveBindingsFile() - Couldn't open bindings.dat\n");
        return;
    }
    unsigned char data[BINDINGS_FILE_SIZE];
    WriteBindings(data);
    bool written = std::fwrite(data, 1, sizeof(data), file) == sizeof(data);
    // In these lines the call stands before "&& written", so each one runs even after a failure;
    // the other way round, a failed write would leave the file open.
    written = (std::fflush(file) == 0) && written;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    written = (fsync(fileno(file)) == 0) && written;
    written = (std::fclose(file) == 0) && written;
    // The rename is tried only after a complete write, so a failure up to here leaves the old file
    // untouched.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        Trace(-1, TRACE_PLATFORM, "SaveBindingsFile() - couldn't write %s (%s) - the old file stays.\n",
              path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return;
    }
    Trace(-1, TRACE_PLATFORM, "Player 1 bindings:\n");
    PrintBindings(0);
    Trace(-1, TRACE_PLATFORM, "Player 2 bindings:\n");
    PrintBindings(1);
    Trace(-1, TRACE_PLATFORM, "SaveBindingsFile() - successful.\n");
}

// Meant to be called repeatedly: each call looks at the devices once, without waiting, and returns
// "UNDEFINED" until an input comes.
const char *CaptureBinding(int number)
{
    if (number >= 256 && number <= 259) {
        // 256 gives set 1 and 259 gives set 4. Selecting a set does not start a capture.
        GcurrentBindingSet = number - 255;
        return kUndefined;
    }
    // Controls 0 to 8 (the camera's too) have a name on the controls page and take a new input;
    // the pause control has none and is not captured.
    if (number < 0 || number >= BINDING_NAMES) {
        TRACE_ASSERT(number >= 0 && number < BINDING_NAMES);
        return kUndefined;
    }
    // A selected set outside 1 to 4 falls back to set 1, which keeps the table index in range.
    int set = GcurrentBindingSet >= 1 && GcurrentBindingSet <= BINDING_TABLES ? GcurrentBindingSet : 1;
    // The key changes buffered before the capture began (the Enter that opened it) do not count.
    bool started = !IsInputCaptureActive();
    SetInputCaptureActive(true);

    DIDEVICEOBJECTDATA events[10];
    DWORD eventCount = 0;
    IDirectInputDevice8A *keyboard = GetKeyboardDevice();
    if (keyboard != nullptr) {
        keyboard->Acquire();
        keyboard->Poll();
        // Holds the array's capacity going in and the number of events read coming out.
        eventCount = 10;
        // The read comes before the test of started, so the first call still takes old events out
        // of the buffer before ignoring them.
        if (FAILED(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &eventCount, 0)) || started)
            eventCount = 0;
    }

    bool taken = false;
    int kind = BINDING_KEYBOARD, code = 0, joystick = 0;
    char name[BINDING_NAME_SIZE] = "";
    const BYTE *keys = GetCurrentKeyState();
    // Looks at keys held now, in code order, so the lowest code wins when several are down. Enter
    // is left to the count below.
    for (int k = 0; k < 256 && !taken; k++) {
        if (k != DIK_RETURN && (keys[k] & 0x80)) {
            char made[BINDING_NAME_SIZE];
            CopyName(name, BoundInputName(BindingEntry{BINDING_KEYBOARD, k}, made));
            code = k;
            taken = true;
        }
    }
    if (!taken) {
        // Enter confirms menu choices, so it is bound only when pressed a second time.
        for (DWORD e = 0; e < eventCount; e++) {
            if (events[e].dwOfs == DIK_RETURN && (events[e].dwData & 0x80))
                g_EnterCount++;
        }
        // Only events with the high bit set were counted, so press, release, press makes 2 and
        // binds Enter.
        if (g_EnterCount >= 2) {
            const char *keyName = GetKeyName(DIK_RETURN);
            CopyName(name, keyName != nullptr ? keyName : "Enter");
            code = DIK_RETURN;
            taken = true;
        }
    }
    // Joystick 0 is looked at even after a key was taken, and wins over it.
    for (int j = 0; j < GetJoystickCount(); j++) {
        // Joysticks from 1 up are looked at only while nothing has been taken; among them the
        // lowest number wins.
        if (taken && j > 0)
            break;
        int joystickCode;
        char joystickName[48];
        if (JoystickInput(j, joystickCode, joystickName)) {
            kind = BINDING_JOYSTICK;
            code = joystickCode;
            joystick = j;
            CopyName(name, joystickName);
            taken = true;
            break;
        }
    }
    // The capture flag stays on here, so the next call continues this capture and its Enter count.
    if (!taken)
        return kUndefined;
    TakeBinding(set, number, kind, code, name, joystick);
    // The pointer leads to shared storage that a later capture can overwrite, so a caller that
    // needs the name for longer must copy it.
    return GkeyNameBuffer != nullptr ? GkeyNameBuffer : BindingNames[set - 1][number];
}

// Gives the stored name, as captured or read from the file, which may differ from what
// ShownBindingName makes of the entry.
const char *GetBindingName(int control)
{
    int set = GcurrentBindingSet >= 1 && GcurrentBindingSet <= BINDING_TABLES ? GcurrentBindingSet : 1;
    if (control < 0 || control >= BINDING_NAMES)
        return "";
    return BindingNames[set - 1][control];
}

const char *ShownBindingName(int set, int control, char (&made)[BINDING_NAME_SIZE])
{
    if (set < 1 || set > BINDING_TABLES || control < 0 || control >= CONTROL_COUNT)
        return "";
    const BindingEntry &entry = GbindingTables[set - 1].m_Entries[control];
    if (entry.m_Kind == BINDING_JOYSTICK && entry.m_Code >= 0 && entry.m_Code < JOYSTICK_CODE_COUNT) {
        char name[48];
        // Uses the joystick the set reads now: code 33 with joystick number 1 shows "JOY1_RIGHT",
        // even if the stored name says otherwise.
        JoystickInputName((int)GjoystickNumber[set - 1], entry.m_Code, name);
        CopyName(made, name);
        return made;
    }
    return BoundInputName(entry, made);
}

// Compares within one set only; the same key in two sets is not reported. If controls 2 and 5
// share a key, asking for 5 gives 2 and asking for 2 gives 5.
int SharingControl(int set, int control)
{
    if (set < 1 || set > BINDING_TABLES || control < 0 || control >= CONTROL_COUNT)
        return -1;
    const BindingEntry *entries = GbindingTables[set - 1].m_Entries;
    const BindingEntry &own = entries[control];
    // Key 0 and an unbound entry are no input: controls left free share nothing.
    const bool input = (own.m_Kind == BINDING_KEYBOARD && own.m_Code > 0 && own.m_Code <= 255) ||
                       (own.m_Kind == BINDING_JOYSTICK && own.m_Code >= 0 && own.m_Code < JOYSTICK_CODE_COUNT);
    if (!input)
        return -1;
    for (int c = 0; c < CONTROL_COUNT; c++) {
        // Kind must match as well as code, since key 1 and joystick button 1 have the same code.
        if (c != control && entries[c].m_Kind == own.m_Kind && entries[c].m_Code == own.m_Code)
            return c;
    }
    return -1;
}
