// Sound buffers: cursors, locks, play state, volume, pan, frequency, lost
// memory and the notify interface. Every state change takes the mixer's lock,
// so the output thread always sees a whole one. Locked regions are handed out
// as copies and written back at Unlock, so the mix never reads bytes the
// caller is writing.
#include "dsound_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Carries out the calls on one sound buffer: each checks creation flags and arguments, then reads
// or changes fields shared with the mixer under the mixer's lock. A buffer with a wave sits in the
// mixer's list from construction to destruction; one without reports the mixer's primary format
// instead. Play and Stop only switch state, and the cursor is a frame index plus a fraction. Bytes
// reach the wave in two steps, a copy from Lock and its write-back by Unlock. Events due are
// collected under the lock and left to the caller to signal.
bool ValidEvents(DWORD count, const DSBPOSITIONNOTIFY *positions, DWORD size) {
    for (DWORD i = 0; i < count; i++) {
        if (!positions[i].hEventNotify || (positions[i].dwOffset >= size && positions[i].dwOffset != DSBPN_OFFSETSTOP)) {
            return false;
        }
    }
    return true;
}

// Forwards to the buffer and holds a reference on it for its whole life, so the buffer outlives
// the caller's own Release while this interface is still held.
class DSoundNotify final : public DSoundSingleInterface<IDirectSoundNotify> {
public:
    explicit DSoundNotify(DSoundBuffer *buffer) : DSoundSingleInterface(IID_IDirectSoundNotify), m_Buffer(buffer) { m_Buffer->AddRef(); }

    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY *positions) override {
        return m_Buffer->SetNotifications(count, positions);
    }

private:
    // Gives back the constructor's reference; when it is the last one, the buffer is deleted here.
    ~DSoundNotify() override { m_Buffer->Release(); }
    DSoundBuffer *m_Buffer;
};

} // namespace

DSoundBuffer::DSoundBuffer(std::shared_ptr<DSoundMixer> mixer, DWORD flags, std::shared_ptr<DSoundWave> wave)
    : m_Mixer(std::move(mixer)), m_Wave(std::move(wave)), m_Flags(flags) {
    if (m_Wave) {
        std::lock_guard<std::mutex> lock(m_Mixer->lock);
        // The list holds a plain pointer and no reference, so it does not keep the buffer alive;
        // the destructor has to take the entry out.
        m_Mixer->buffers.push_back(this);
    }
}

DSoundBuffer::~DSoundBuffer() {
    if (m_Wave) {
        // Anyone walking the list under this lock finishes before the entry disappears.
        std::lock_guard<std::mutex> lock(m_Mixer->lock);
        auto &list = m_Mixer->buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

HRESULT DSoundBuffer::QueryInterface(const GUID &iid, void **object) {
    if (!object) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    HRESULT injected;
    // A test can force a result here. The output is already null by then, so a forced failure
    // leaves no stale pointer.
    if (DSoundTestTakeInjected("QueryInterface", &injected)) {
        return injected;
    }
    if (DSoundSameGuid(iid, IID_IDirectSoundBuffer) || DSoundSameGuid(iid, IID_IDirectSoundBuffer8)) {
        AddRef();
        *object = static_cast<IDirectSoundBuffer8 *>(this);
        return DS_OK;
    }
    // No AddRef on this path: the DSoundNotify constructor takes the buffer reference itself.
    if (DSoundSameGuid(iid, IID_IDirectSoundNotify) && (m_Flags & DSBCAPS_CTRLPOSITIONNOTIFY)) {
        *object = static_cast<IDirectSoundNotify *>(new DSoundNotify(this));
        return DS_OK;
    }
    // The same flag means two things: on the primary buffer it offers the listener, on a secondary
    // one the buffer's own place.
    if (m_Flags & DSBCAPS_CTRL3D) {
        if (IsPrimary() && DSoundSameGuid(iid, IID_IDirectSound3DListener)) {
            *object = DSoundMakeListenerInterface(this);
            return DS_OK;
        }
        if (!IsPrimary() && DSoundSameGuid(iid, IID_IDirectSound3DBuffer)) {
            *object = DSoundMake3DInterface(this);
            return DS_OK;
        }
    }
    return E_NOINTERFACE;
}

ULONG DSoundBuffer::AddRef() { return ++m_References; }

ULONG DSoundBuffer::Release() {
    // Kept in a local because the member is gone once the object has deleted itself.
    ULONG left = --m_References;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Needs a wave. For 16-bit stereo (4 bytes a frame), 176400 bytes are 44100 frames.
DWORD DSoundBuffer::FrameCount() const { return (DWORD)(m_Wave->bytes.size() / m_Wave->format.nBlockAlign); }

// The cursor is kept in frames, so the byte position always falls on a frame boundary: frame 100
// at 4 bytes a frame is byte 400.
DWORD DSoundBuffer::BytePosition() const { return m_Frame * m_Wave->format.nBlockAlign; }

HRESULT DSoundBuffer::GetCaps(DSBCAPS *caps) {
    // The caller must fill in dwSize before the call; any other size is refused.
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) {
        return E_INVALIDARG;
    }
    caps->dwFlags = m_Flags;
    caps->dwBufferBytes = m_Wave ? (DWORD)m_Wave->bytes.size() : 0;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT DSoundBuffer::GetCurrentPosition(DWORD *play, DWORD *write) {
    if (IsPrimary()) {
        return DSERR_PRIOLEVELNEEDED;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    if (play) {
        *play = BytePosition();
    }
    if (write) {
        *write = BytePosition();
    }
    return DS_OK;
}

HRESULT DSoundBuffer::GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written) {
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    const WAVEFORMATEX &own = m_Wave ? m_Wave->format : m_Mixer->primary;
    // Filled in before the checks, so a caller whose record is too small still learns the size
    // needed.
    if (written) {
        *written = sizeof(WAVEFORMATEX);
    }
    // A null format with written given is a plain question for the size, and succeeds.
    if (!format) {
        return written ? DS_OK : E_INVALIDARG;
    }
    if (size < sizeof(WAVEFORMATEX)) {
        return E_INVALIDARG;
    }
    memcpy(format, &own, sizeof(WAVEFORMATEX));
    return DS_OK;
}

HRESULT DSoundBuffer::GetVolume(LONG *volume) {
    if (!volume) {
        return E_INVALIDARG;
    }
    if (!(m_Flags & DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    *volume = m_Volume;
    return DS_OK;
}

HRESULT DSoundBuffer::GetPan(LONG *pan) {
    if (!pan) {
        return E_INVALIDARG;
    }
    if (!(m_Flags & DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    *pan = m_Pan;
    return DS_OK;
}

HRESULT DSoundBuffer::GetFrequency(DWORD *frequency) {
    if (!frequency || IsPrimary()) {
        return frequency ? DSERR_CONTROLUNAVAIL : E_INVALIDARG;
    }
    if (!(m_Flags & DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // A stored 0 stands for the format's own rate, so the caller gets that rate, such as 22050,
    // and not the 0.
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    *frequency = m_Frequency ? m_Frequency : m_Wave->format.nSamplesPerSec;
    return DS_OK;
}

HRESULT DSoundBuffer::GetStatus(DWORD *status) {
    if (!status) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    *status = 0;
    // Looping is reported only while playing, because m_Looping keeps its value after a stop.
    if (m_Playing) {
        *status |= DSBSTATUS_PLAYING | (m_Looping ? DSBSTATUS_LOOPING : 0);
    }
    if (m_Lost) {
        *status |= DSBSTATUS_BUFFERLOST;
    }
    return DS_OK;
}

HRESULT DSoundBuffer::Lock(DWORD offset, DWORD bytes, void **ptr1, DWORD *bytes1, void **ptr2, DWORD *bytes2,
                           DWORD flags) {
    if (!ptr1 || !bytes1) {
        return E_INVALIDARG;
    }
    *ptr1 = nullptr;
    *bytes1 = 0;
    if (ptr2) {
        *ptr2 = nullptr;
    }
    if (bytes2) {
        *bytes2 = 0;
    }
    if (IsPrimary()) {
        return DSERR_PRIOLEVELNEEDED;
    }
    HRESULT injected;
    if (DSoundTestTakeInjected("Lock", &injected)) {
        return injected;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    DWORD size = (DWORD)m_Wave->bytes.size();
    // The caller's offset is ignored with this flag. It is replaced under the lock, so the mix
    // cannot move the cursor between reading it and copying.
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        offset = BytePosition();
    }
    if (flags & DSBLOCK_ENTIREBUFFER) {
        bytes = size;
    }
    // The offset must lie inside the buffer, but the length may reach the full size from any
    // offset, since the region wraps.
    if (offset >= size || bytes == 0 || bytes > size) {
        return E_INVALIDARG;
    }
    if (m_Lost) {
        return DSERR_BUFFERLOST;
    }
    // Splits a region that runs over the end. In a 1000-byte buffer, offset 800 and 300 bytes give
    // 200 bytes at the end and 100 from the start.
    DWORD first = std::min(bytes, size - offset);
    DWORD second = bytes - first;
    // A region that wraps needs somewhere to report its second part; without it the lock fails
    // before anything is recorded or allocated.
    if (second > 0 && (!ptr2 || !bytes2)) {
        return E_INVALIDARG;
    }
    DSoundTestRecord("Lock", this, offset, bytes);
    Locked region;
    // One block holds both parts, the second directly behind the first. It starts with the
    // buffer's present contents, so bytes the caller leaves alone are written back as they were
    // copied.
    region.memory.reset(new BYTE[bytes]);
    region.offset = offset;
    region.bytes1 = first;
    region.bytes2 = second;
    memcpy(region.memory.get(), m_Wave->bytes.data() + offset, first);
    memcpy(region.memory.get() + first, m_Wave->bytes.data(), second);
    *ptr1 = region.memory.get();
    *bytes1 = first;
    if (second > 0) {
        *ptr2 = region.memory.get() + first;
        *bytes2 = second;
    }
    // Moving the record hands over ownership of the block without moving the block, so the
    // pointers just given out stay good. Several regions may be locked at once.
    m_Locks.push_back(std::move(region));
    return DS_OK;
}

HRESULT DSoundBuffer::Unlock(void *ptr1, DWORD bytes1, void *ptr2, DWORD bytes2) {
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    // The first pointer alone identifies the region, so it must be exactly the one Lock returned.
    auto region = std::find_if(m_Locks.begin(), m_Locks.end(),
                               [ptr1](const Locked &l) { return l.memory.get() == ptr1; });
    // Also the outcome of a second Unlock with the same pointer, as the first one removed the
    // region.
    if (!ptr1 || region == m_Locks.end()) {
        return E_INVALIDARG;
    }
    DSoundTestRecord("Unlock", this, bytes1, bytes2);
    // A buffer lost while locked keeps its cleared memory.
    if (!m_Lost) {
        // Only the bytes the caller says it wrote go back, capped at the region: after locking
        // 200, a count of 50 copies 50 and a count of 500 copies 200.
        memcpy(m_Wave->bytes.data() + region->offset, region->memory.get(), std::min(bytes1, region->bytes1));
        // The second part counts only with the pointer Lock gave for it; a null one leaves the
        // buffer's start untouched.
        if (ptr2 == region->memory.get() + region->bytes1) {
            memcpy(m_Wave->bytes.data(), ptr2, std::min(bytes2, region->bytes2));
        }
    }
    // Frees the copy, so both pointers are dead from here on, even for a lost buffer.
    m_Locks.erase(region);
    return DS_OK;
}

HRESULT DSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (reserved != 0) {
        return E_INVALIDARG;
    }
    HRESULT injected;
    if (DSoundTestTakeInjected("Play", &injected)) {
        return injected;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    // A lost buffer refuses to play until Restore has cleared the flag.
    if (m_Lost) {
        return DSERR_BUFFERLOST;
    }
    DSoundTestRecord("Play", this, flags);
    // The cursor is not touched, so play resumes where it stood. On a buffer already playing, only
    // the looping choice changes.
    m_Playing = true;
    m_Looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT DSoundBuffer::SetCurrentPosition(DWORD position) {
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    if (position >= m_Wave->bytes.size()) {
        return E_INVALIDARG;
    }
    DSoundTestRecord("SetCurrentPosition", this, position);
    // Rounds down to a whole frame: byte 10 at 4 bytes a frame becomes frame 2, which
    // GetCurrentPosition reports as byte 8.
    m_Frame = position / m_Wave->format.nBlockAlign;
    // Drops the part of a frame left from the old place, so play starts exactly on the new one.
    m_Fraction = 0;
    return DS_OK;
}

HRESULT DSoundBuffer::SetFormat(const WAVEFORMATEX *format) {
    if (!IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (!format) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    if (m_Mixer->level < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    bool pcm = format->wFormatTag == WAVE_FORMAT_PCM && (format->nChannels == 1 || format->nChannels == 2) &&
               (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
               format->nSamplesPerSec >= DSBFREQUENCY_MIN && format->nSamplesPerSec <= DSBFREQUENCY_MAX;
    if (!pcm) {
        return DSERR_BADFORMAT;
    }
    // The derived fields must agree with the rest: 16-bit stereo at 44100 needs a block align of 4
    // and 176400 bytes a second.
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 ||
        format->nAvgBytesPerSec != format->nBlockAlign * format->nSamplesPerSec) {
        return E_INVALIDARG;
    }
    m_Mixer->primary = *format;
    // PCM has no extra bytes after the record, and GetFormat later hands this record out as it is.
    m_Mixer->primary.cbSize = 0;
    return DS_OK;
}

HRESULT DSoundBuffer::SetVolume(LONG volume) {
    if (!(m_Flags & DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    DSoundTestRecord("SetVolume", this, volume);
    m_Volume = volume;
    return DS_OK;
}

HRESULT DSoundBuffer::SetPan(LONG pan) {
    if (!(m_Flags & DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    DSoundTestRecord("SetPan", this, pan);
    m_Pan = pan;
    return DS_OK;
}

HRESULT DSoundBuffer::SetFrequency(DWORD frequency) {
    if (IsPrimary() || !(m_Flags & DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // The value for the original rate is 0, below the minimum, so it has to be let through
    // separately.
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    m_Frequency = frequency;
    return DS_OK;
}

HRESULT DSoundBuffer::Stop() {
    std::vector<HANDLE> signals;
    {
        std::lock_guard<std::mutex> lock(m_Mixer->lock);
        DSoundTestRecord("Stop", this);
        // Stopping an idle buffer succeeds but signals nothing, so each stop event comes once per
        // halt.
        if (m_Playing) {
            Halt(&signals);
        }
    }
    // Signalled after the lock is released, so a thread woken by the event can call into the
    // buffer without waiting for this one.
    for (HANDLE event : signals) {
        SetEvent(event);
    }
    return DS_OK;
}

HRESULT DSoundBuffer::Restore() {
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    HRESULT result = DS_OK;
    // The refusal is asked for only when the buffer is lost, so restoring a healthy buffer does
    // not use one up.
    if (m_Lost && DSoundTestTakeRestoreRefusal()) {
        result = DSERR_BUFFERLOST;
    } else {
        // No memory is allocated: LoseLocked kept the wave at its size and only cleared it. The
        // play state stays stopped until the next Play.
        m_Lost = false;
    }
    DSoundTestRecord("Restore", this, result);
    return result;
}

HRESULT DSoundBuffer::SetFX(DWORD count, const DSEFFECTDESC *effects, DWORD *results) {
    if (!(m_Flags & DSBCAPS_CTRLFX)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (count > 0 && !effects) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    if (m_Playing || !m_Locks.empty()) {
        return DSERR_INVALIDCALL;
    }
    // This pass only judges, and does not stop at the first unknown effect, so every entry of
    // results is filled. Attached effects change after all have passed, and a refused call leaves
    // the old ones in place.
    bool available = true;
    for (DWORD i = 0; i < count; i++) {
        bool reverb = DSoundSameGuid(effects[i].guidDSFXClass, GUID_DSFX_WAVES_REVERB);
        available = available && reverb;
        if (results) {
            results[i] = reverb ? DSFXR_LOCSOFTWARE : DSFXR_UNKNOWN;
        }
    }
    if (!available) {
        return DSERR_FXUNAVAILABLE;
    }
    // The new list replaces the old one entirely; with a count of 0 it simply stays empty.
    m_Reverbs.clear();
    for (DWORD i = 0; i < count; i++) {
        m_Reverbs.push_back(std::make_shared<DSoundReverb>());
    }
    return DS_OK;
}

HRESULT DSoundBuffer::GetObjectInPath(const GUID &effectClass, DWORD index, const GUID &iid, void **object) {
    if (!object) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    if (!(m_Flags & DSBCAPS_CTRLFX)) {
        return DSERR_CONTROLUNAVAIL;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    // The reverb is the only class SetFX attaches, so the index among effects of the class is the
    // index in the whole list.
    if (!DSoundSameGuid(effectClass, GUID_DSFX_WAVES_REVERB) || index >= m_Reverbs.size()) {
        return DSERR_OBJECTNOTFOUND;
    }
    if (!DSoundSameGuid(iid, IID_IDirectSoundFXWavesReverb8)) {
        return E_NOINTERFACE;
    }
    *object = DSoundMakeReverbInterface(m_Mixer, m_Reverbs[index]);
    return DS_OK;
}

DS3DVECTOR DSoundBuffer::GetPosition3D() {
    // The three coordinates are copied under the lock, so they come from one SetPosition3D and not
    // from a mixture of two.
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    return m_Position3D;
}

void DSoundBuffer::SetPosition3D(const DS3DVECTOR &position) {
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    m_Position3D = position;
}

HRESULT DSoundBuffer::SetNotifications(DWORD count, const DSBPOSITIONNOTIFY *positions) {
    if (count > 0 && !positions) {
        return E_INVALIDARG;
    }
    HRESULT injected;
    if (DSoundTestTakeInjected("SetNotificationPositions", &injected)) {
        return injected;
    }
    std::lock_guard<std::mutex> lock(m_Mixer->lock);
    // The list can be replaced only while the buffer is stopped, so the events of a running play
    // stay the same until it ends.
    if (m_Playing) {
        return DSERR_INVALIDCALL;
    }
    // Checked in full before the assignment: one bad entry leaves the previous notifications as
    // they were.
    if (!ValidEvents(count, positions, (DWORD)m_Wave->bytes.size())) {
        return E_INVALIDARG;
    }
    // Replaces the list and does not add to it; a count of 0 removes every notification.
    m_Notifications.assign(positions, positions + count);
    return DS_OK;
}

// ---- Mixer side ----

void DSoundBuffer::Halt(std::vector<HANDLE> *signals) {
    // Runs with the mixer's lock held and leaves the signalling to the caller. The cursor and
    // m_Looping stay as they are.
    m_Playing = false;
    for (const DSBPOSITIONNOTIFY &n : m_Notifications) {
        if (n.dwOffset == DSBPN_OFFSETSTOP) {
            signals->push_back(n.hEventNotify);
            DSoundTestRecord("Notify", this, (long long)n.dwOffset);
        }
    }
}

// The range includes firstByte and excludes endByte, so back-to-back ranges report an offset once:
// with 0 to 400 and then 400 to 800, offset 400 belongs to the second. Stop notifications are left
// to Halt.
void DSoundBuffer::NotifyPassed(DWORD firstByte, DWORD endByte, std::vector<HANDLE> *signals) {
    for (const DSBPOSITIONNOTIFY &n : m_Notifications) {
        if (n.dwOffset != DSBPN_OFFSETSTOP && n.dwOffset >= firstByte && n.dwOffset < endByte) {
            signals->push_back(n.hEventNotify);
            DSoundTestRecord("Notify", this, n.dwOffset);
        }
    }
}

// Needs the mixer's lock held by the caller. Unlike Halt it collects no stop events. The wave is
// cleared in place, so any other buffer sharing it loses the same contents, though only this one
// is marked lost.
void DSoundBuffer::LoseLocked() {
    m_Playing = false;
    m_Lost = true;
    std::fill(m_Wave->bytes.begin(), m_Wave->bytes.end(), (BYTE)0);
}

void DSoundBuffer::StateLocked(DSoundTestBufferState *state) const {
    state->position = m_Wave ? BytePosition() : 0;
    state->volume = m_Volume;
    state->pan = m_Pan;
    // The stored value as it is, so 0 here means the format's own rate, where GetFrequency would
    // give the rate itself.
    state->frequency = m_Frequency;
    state->playing = m_Playing;
    state->looping = m_Looping;
    state->lost = m_Lost;
    state->notifications = (DWORD)m_Notifications.size();
}
