// Sanitizer settings of this test program. SDL2 keeps allocations of the video
// and OpenGL libraries it loads for a window for the life of the process; they
// are not ours to free. Unwinding fully on malloc lets the suppression see
// SDL2's frames below those libraries' (which have no frame pointers).
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char *__lsan_default_suppressions() { return "leak:libSDL2\n"; }
