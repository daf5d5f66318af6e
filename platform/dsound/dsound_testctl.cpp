// The stand-in's test switches and its call record.
#include "dsound_internal.h"

#include <map>

namespace {

struct Controls {
    std::mutex lock;
    bool failCreation = false;
    bool manual = false;
    int restoreRefusals = 0;
    std::map<std::string, HRESULT> injected;
    bool recording = false;
    std::vector<DSoundTestCall> calls;
};

Controls &TheControls() {
    static Controls *controls = new Controls; // the output thread may record until exit
    return *controls;
}

} // namespace

// Finds a result by call name and erases it, so one injection changes one call. When nothing is
// stored, result is left untouched.
bool DSoundTestTakeInjected(const char *call, HRESULT *result) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    auto found = c.injected.find(call);
    if (found == c.injected.end()) {
        return false;
    }
    *result = found->second;
    c.injected.erase(found);
    return true;
}

bool DSoundTestDeviceCreationFails() {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    return c.failCreation;
}

bool DSoundTestManual() {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    return c.manual;
}

// Each refusal uses up one count: after a setting of 2, two calls return true and the third
// returns false. Zero or a negative count refuses nothing.
bool DSoundTestTakeRestoreRefusal() {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    if (c.restoreRefusals <= 0) {
        return false;
    }
    c.restoreRefusals--;
    return true;
}

void DSoundTestRecord(const char *call, const void *object, long long a0, long long a1) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    if (c.recording) {
        c.calls.push_back(DSoundTestCall{call, object, a0, a1});
    }
}

void DSoundTestFailDeviceCreation(BOOL on) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    c.failCreation = on != FALSE;
}

void DSoundTestManualMixing(BOOL on) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    c.manual = on != FALSE;
}

void DSoundTestRefuseRestore(int count) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    c.restoreRefusals = count;
}

void DSoundTestInjectResult(const char *call, HRESULT result) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    // Injections are keyed by name, so a second one for the same call replaces the first instead
    // of queuing behind it.
    c.injected[call] = result;
}

BOOL DSoundTestLoseBuffer(IDirectSoundBuffer *buffer) {
    auto *own = static_cast<DSoundBuffer *>(static_cast<IDirectSoundBuffer8 *>(buffer));
    if (!own || own->IsPrimary()) {
        return FALSE;
    }
    // Declared before the guard, so this reference outlives it and the mutex still exists when it
    // is unlocked.
    std::shared_ptr<DSoundMixer> mixer = own->Mixer();
    std::lock_guard<std::mutex> lock(mixer->lock);
    for (DSoundBuffer *other : mixer->buffers) {
        // Buffers with the same Wave share one memory, so they are lost together under a single
        // hold of the lock.
        if (other->Wave() == own->Wave()) {
            other->LoseLocked();
        }
    }
    return TRUE;
}

BOOL DSoundTestGetBufferState(IDirectSoundBuffer *buffer, DSoundTestBufferState *state) {
    auto *own = static_cast<DSoundBuffer *>(static_cast<IDirectSoundBuffer8 *>(buffer));
    if (!own || !state) {
        return FALSE;
    }
    std::shared_ptr<DSoundMixer> mixer = own->Mixer();
    std::lock_guard<std::mutex> lock(mixer->lock);
    own->StateLocked(state);
    return TRUE;
}

void DSoundTestRecordCalls(BOOL on) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    c.recording = on != FALSE;
}

std::vector<DSoundTestCall> DSoundTestCalls(void) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    // The copy is made before the lock is released, so the caller can walk it while recording goes
    // on.
    return c.calls;
}

void DSoundTestClearCalls(void) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    c.calls.clear();
}

// Clears field by field because the mutex must stay in place. Buffers already lost stay lost.
void DSoundTestReset(void) {
    Controls &c = TheControls();
    std::lock_guard<std::mutex> lock(c.lock);
    c.failCreation = false;
    c.manual = false;
    c.restoreRefusals = 0;
    c.injected.clear();
    c.recording = false;
    c.calls.clear();
}
