// The DirectInput stand-in's test controls: injected results, scripted keys,
// the foreground of windows without a display, the keyboard layout's
// characters, the pads' serial numbers and the record of effect calls.
#include "dinput_internal.h"

#include <map>
#include <string>
#include <vector>

namespace {

struct Injection {
    DInputTestCall call;
    int device;
    HRESULT result;
    // Calls left to answer; stays above zero while the entry is in the list.
    int times;
};

struct TestState {
    std::vector<Injection> injections;
    std::vector<DInputTestEffectCall> effects;
    std::map<int, int> keyCharacters; // scan code -> what the layout gives it
    std::map<int, std::string> padSerials; // SDL instance id -> serial number
    bool foreground = true;
    int joystickOrdinal = 0;
};

TestState &Tests()
{
    static TestState state;
    return state;
}

} // namespace

void DInputTestFail(DInputTestCall call, int device, HRESULT result, int times)
{
    // A count of zero or less must not be stored: the countdown removes an entry only on reaching
    // exactly 0, so one starting at 0 would go to -1 and linger.
    if (times > 0)
        Tests().injections.push_back({call, device, result, times});
}

HRESULT DInputTestInjected(DInputTestCall call, int device)
{
    // The oldest match answers first and only one entry is spent per call. With two matching
    // entries of times 2 and 1, calls one and two get the first result, call three the second,
    // call four S_OK.
    for (auto it = Tests().injections.begin(); it != Tests().injections.end(); ++it) {
        if (it->call != call || (it->device != device && it->device != DINPUT_TEST_ANY_DEVICE))
            continue;
        // Copied before the erase, which invalidates the iterator.
        HRESULT result = it->result;
        if (--it->times == 0)
            Tests().injections.erase(it);
        return result;
    }
    return S_OK;
}

// Takes the same path as a pumped key, so repeating the current state reaches no device.
void DInputTestKey(int scanCode, BOOL down) { DInputKeyEvent(scanCode, down != FALSE); }

void DInputTestSetKeyCharacter(int scanCode, int character) { Tests().keyCharacters[scanCode] = character; }

bool DInputTestKeyCharacter(int scanCode, int *character)
{
    auto found = Tests().keyCharacters.find(scanCode);
    if (found == Tests().keyCharacters.end())
        return false;
    *character = found->second;
    return true;
}

void DInputTestSetPadSerial(int instanceId, const char *serial)
{
    // A null serial is stored as an empty string, and the lookup still returns true for it.
    Tests().padSerials[instanceId] = serial != nullptr ? serial : "";
}

bool DInputTestPadSerial(SDL_JoystickID id, std::string *serial)
{
    auto found = Tests().padSerials.find((int)id);
    if (found == Tests().padSerials.end())
        return false;
    *serial = found->second;
    return true;
}

void DInputTestSetForeground(BOOL foreground) { Tests().foreground = foreground != FALSE; }

bool DInputTestForeground() { return Tests().foreground; }

void DInputTestRecordEffect(const DInputTestEffectCall &call) { Tests().effects.push_back(call); }

std::vector<DInputTestEffectCall> DInputTestEffectCalls(void) { return Tests().effects; }

void DInputTestClearEffectCalls(void) { Tests().effects.clear(); }

void DInputTestResetOrdinals() { Tests().joystickOrdinal = 0; }

int DInputTestNextJoystickOrdinal() { return Tests().joystickOrdinal++; }

// The joystick ordinal is left alone; it restarts when the first live DirectInput object is made.
void DInputTestReset(void)
{
    TestState &t = Tests();
    t.injections.clear();
    t.effects.clear();
    t.keyCharacters.clear();
    t.padSerials.clear();
    t.foreground = true;
    // Clears held keys and window focus without sending key-up changes to the devices.
    DInputResetKeyboardForTests();
}
