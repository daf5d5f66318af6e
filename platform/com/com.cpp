// COM's apartment count per thread and the table of classes the stand-in
// libraries serve.
#include "com.h"

#include <mutex>
#include <string.h>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Nesting depth of CoInitialize on this thread; zero makes CoCreateInstance refuse.
thread_local int t_InitCount = 0;

struct ClassEntry {
    CLSID clsid;
    ComClassMaker maker;
};

struct ClassTable {
    std::mutex lock;
    std::vector<ClassEntry> classes;
};

// Built on the first call, so a class registered during another source file's static
// initialisation still finds a constructed table.
ClassTable &Classes() {
    static ClassTable table;
    return table;
}

} // namespace

bool ComSameGuid(const GUID &a, const GUID &b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && memcmp(a.Data4, b.Data4, 8) == 0;
}

// The old count decides: two calls on a fresh thread give S_OK then S_FALSE and leave 2.
HRESULT CoInitialize(void *) { return t_InitCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize(void) {
    // Below zero, the next CoInitialize would return S_FALSE and the zero test in CoCreateInstance
    // would pass.
    if (t_InitCount > 0) {
        --t_InitCount;
    }
}

HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *outer, DWORD context, const IID &iid, void **object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (t_InitCount == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (outer) {
        return CLASS_E_NOAGGREGATION;
    }
    // Copied out under the lock and called after it is released, so a maker may itself create or
    // register classes without deadlocking on the non-recursive mutex.
    ComClassMaker maker = nullptr;
    {
        ClassTable &table = Classes();
        std::lock_guard<std::mutex> lock(table.lock);
        for (const ClassEntry &entry : table.classes) {
            if (ComSameGuid(entry.clsid, clsid)) {
                maker = entry.maker;
            }
        }
    }
    if (!maker || !(context & CLSCTX_INPROC_SERVER)) {
        return REGDB_E_CLASSNOTREG;
    }
    return maker(iid, object);
}

BOOL ComRegisterClass(const CLSID &clsid, ComClassMaker maker) {
    if (!maker) {
        return FALSE;
    }
    ClassTable &table = Classes();
    std::lock_guard<std::mutex> lock(table.lock);
    // Replacing in place keeps one entry per id, so the lookup in CoCreateInstance matches at most
    // once.
    for (ClassEntry &entry : table.classes) {
        if (ComSameGuid(entry.clsid, clsid)) {
            entry.maker = maker;
            return TRUE;
        }
    }
    table.classes.push_back(ClassEntry{clsid, maker});
    return TRUE;
}
