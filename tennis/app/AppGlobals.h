// The program's 25 global objects in their order (GlobalOrder.h). Referring
// to the table links every one of them in.
#pragma once

const void *const *TennisGlobalObjects(int *count);
