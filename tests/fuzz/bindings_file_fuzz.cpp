// Fuzz target for the bindings file: any bytes as "Bindings.DAT". Whatever
// is read, every entry must be one the pads can index safely (key 0..255,
// joystick code 0..35, or unbound), every joystick number 0..3, every name
// terminated; every good entry of a whole file is kept as the file holds it,
// whatever its neighbours hold; what was read must write back to a file that
// reads as wholly good and writes back to the same bytes.
#include "Bindings.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Quiet(const char *) {}

bool ValidEntry(const BindingEntry &e)
{
    if (e.m_Kind == BINDING_KEYBOARD)
        return e.m_Code >= 0 && e.m_Code <= 255;
    if (e.m_Kind == BINDING_JOYSTICK)
        return e.m_Code >= 0 && e.m_Code < JOYSTICK_CODE_COUNT;
    return e.m_Kind == BINDING_NONE && e.m_Code == BINDING_NONE;
}

int32_t ReadI32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    bool good = ReadBindings(data, size);
    if (good && size != BINDINGS_FILE_SIZE)
        abort();
    for (int t = 0; t < BINDING_TABLES; t++) {
        for (int c = 0; c < CONTROL_COUNT; c++) {
            const BindingEntry &read = GbindingTables[t].m_Entries[c];
            if (!ValidEntry(read))
                abort();
            if (size != BINDINGS_FILE_SIZE)
                continue;
            const uint8_t *entry = data + (t * CONTROL_COUNT + c) * 8;
            const BindingEntry held = {ReadI32(entry), ReadI32(entry + 4)};
            if (ValidEntry(held) && (read.m_Kind != held.m_Kind || read.m_Code != held.m_Code))
                abort(); // a good entry is not lost to a damaged one beside it
        }
        if (GjoystickNumber[t] > 3)
            abort();
        for (int n = 0; n < BINDING_NAMES; n++) {
            if (std::memchr(BindingNames[t][n], 0, BINDING_NAME_SIZE) == nullptr)
                abort();
        }
    }
    unsigned char first[BINDINGS_FILE_SIZE];
    WriteBindings(first);
    if (good && std::memcmp(first, data, BINDINGS_FILE_SIZE) != 0)
        abort(); // a wholly good file is kept byte for byte
    if (!ReadBindings(first, sizeof(first)))
        abort();
    unsigned char second[BINDINGS_FILE_SIZE];
    WriteBindings(second);
    if (std::memcmp(first, second, sizeof(first)) != 0)
        abort();
    return 0;
}
