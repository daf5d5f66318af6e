// The installed sound host.
#include "SoundHost.h"

namespace {
SoundHost *s_Host = nullptr;
}

void SetSoundHost(SoundHost *host) { s_Host = host; }
SoundHost *GetSoundHost() { return s_Host; }
