// ProbeDirectXVersion: the newest DirectX generation the machine has, found
// by asking for each generation's library, entry point or interface in turn.
#pragma once

// 0x100, 0x200, 0x300, 0x500, 0x600, 0x601, 0x700, 0x800 or 0x801; 0 without DirectDraw.
unsigned int ProbeDirectXVersion();
