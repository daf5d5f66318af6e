// The table of system components. Library handles are records of our own so
// that FreeLibrary refuses a handle it never gave.
#include "win32.h"
#include "win32_testctl.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <string>

#include <sys/statvfs.h>

// Answers questions about system libraries, functions, interfaces and classes from one fixed table
// instead of loading anything. Loading a listed library creates a small record whose address is
// the handle, and a function lookup accepts only handles still in the open set, then searches the
// table under that record's library. Interfaces and classes are looked up by name alone. Tests can
// hide a name, which makes the shared lookup fail for it. All of this state sits in one object
// behind one lock.
struct Win32Module {
    std::string library; // upper case
};

namespace {

enum class Kind { Library, Function, Interface, Class };

struct Component {
    Kind kind;
    const char *library; // functions: the library that exports them
    const char *name;
    FARPROC entry = nullptr; // functions that really work; null: a stand-in that does nothing
};

// Declared ahead because the table below needs its address.
BOOL DiskFreeSpace(const char *directory, ULARGE_INTEGER *freeToCaller, ULARGE_INTEGER *total,
                   ULARGE_INTEGER *totalFree);

const Component kComponents[] = {
    {Kind::Library, nullptr, "DDRAW.DLL"},
    {Kind::Function, "DDRAW.DLL", "DirectDrawCreate"},
    {Kind::Function, "DDRAW.DLL", "DirectDrawCreateEx"},
    {Kind::Interface, nullptr, "IDirectDraw2"},
    {Kind::Interface, nullptr, "IDirectDrawSurface3"},
    {Kind::Interface, nullptr, "IDirectDrawSurface4"},
    {Kind::Library, nullptr, "DINPUT.DLL"},
    {Kind::Function, "DINPUT.DLL", "DirectInputCreateA"},
    {Kind::Class, nullptr, "DirectMusic"},
    {Kind::Library, nullptr, "D3D8.DLL"},
    {Kind::Library, nullptr, "DPNHPAST.DLL"},
    {Kind::Library, nullptr, "KERNEL32.DLL"},
    {Kind::Function, "KERNEL32.DLL", "GetDiskFreeSpaceExA", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(DiskFreeSpace))},
};

// Null becomes an empty string. The unsigned char parameter matters: toupper is undefined for
// negative values, which a plain char above 127 can have.
std::string Upper(const char *text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

struct Modules {
    std::mutex lock;
    std::set<std::string> missing; // upper-case names the tests removed
    // Handles that are currently valid. Membership is tested by address, so an unknown pointer can
    // be refused without being read.
    std::set<Win32Module *> open;
    Win32Module *kernel = nullptr;  // GetModuleHandleA's KERNEL32.DLL, kept for the run
};

Modules &TheModules() {
    // Never deleted, so calls made while other statics are being destroyed still find it.
    static Modules *modules = new Modules;
    return *modules;
}

// The component's entry when present; the lock is held.
const Component *Lookup(Modules &m, Kind kind, const std::string &library, const std::string &name) {
    // Hiding goes by name, whatever the kind. Hiding a library does not hide its functions: a
    // handle opened earlier still finds them.
    if (m.missing.count(name)) {
        return nullptr;
    }
    for (const Component &c : kComponents) {
        // Both arguments must already be upper case. Entries without a library match whatever
        // library is passed, which is why callers looking for other kinds pass an empty one.
        if (c.kind == kind && Upper(c.name) == name && (!c.library || Upper(c.library) == library)) {
            return &c;
        }
    }
    return nullptr;
}

// Given out for listed functions that have no entry of their own, so the caller receives an
// address that is not null and can be called.
int StandInEntryPoint(void) { return 0; }

// The file system's figures for the directory (statvfs): blocks free to
// unprivileged callers, blocks free, all blocks.
BOOL DiskFreeSpace(const char *directory, ULARGE_INTEGER *freeToCaller, ULARGE_INTEGER *total,
                   ULARGE_INTEGER *totalFree) {
    struct statvfs figures;
    // A null or empty directory means the current one.
    if (statvfs(directory && directory[0] ? directory : ".", &figures) != 0) {
        return FALSE;
    }
    // statvfs counts blocks in units of f_frsize; f_bsize serves only when that is zero. With a
    // unit of 4,096, 1,000 blocks come to 4,096,000 bytes.
    uint64_t unit = figures.f_frsize ? figures.f_frsize : figures.f_bsize;
    if (freeToCaller) {
        freeToCaller->QuadPart = (uint64_t)figures.f_bavail * unit;
    }
    if (total) {
        total->QuadPart = (uint64_t)figures.f_blocks * unit;
    }
    if (totalFree) {
        totalFree->QuadPart = (uint64_t)figures.f_bfree * unit;
    }
    return TRUE;
}

} // namespace

// Each success makes a new record, so loading a library twice gives two handles and each needs its
// own FreeLibrary. Apart from case the name must match exactly: ddraw.dll is found, ddraw is not.
HMODULE LoadLibraryA(const char *fileName) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    std::string name = Upper(fileName);
    if (!Lookup(m, Kind::Library, "", name)) {
        return nullptr;
    }
    auto *module = new Win32Module{name};
    m.open.insert(module);
    return module;
}

FARPROC GetProcAddress(HMODULE module, const char *procName) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    // Comes before module->library is read, so a handle already freed is not dereferenced.
    if (!m.open.count(module) || !procName) {
        return nullptr;
    }
    const Component *c = Lookup(m, Kind::Function, module->library, Upper(procName));
    if (!c) {
        return nullptr;
    }
    return c->entry ? c->entry : StandInEntryPoint;
}

HMODULE GetModuleHandleA(const char *moduleName) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    std::string name = Upper(moduleName);
    if (name != "KERNEL32.DLL" || !Lookup(m, Kind::Library, "", name)) {
        return nullptr;
    }
    // Made on first request and then reused, so repeated calls return the same handle. It joins
    // the open set so that GetProcAddress accepts it.
    if (!m.kernel) {
        m.kernel = new Win32Module{name};
        m.open.insert(m.kernel);
    }
    return m.kernel;
}

BOOL FreeLibrary(HMODULE module) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    // The kernel record is refused because GetModuleHandleA keeps handing it out. For other
    // handles, erase both checks that the handle is open and retires it before the delete.
    if (module == m.kernel || !m.open.erase(module)) {
        return FALSE;
    }
    delete module;
    return TRUE;
}

BOOL Win32ComponentPresent(Win32ComponentKind kind, const char *name) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    // Any kind other than the class one is looked up as an interface.
    Kind k = kind == WIN32_COMPONENT_CLASS ? Kind::Class : Kind::Interface;
    return Lookup(m, k, "", Upper(name)) ? TRUE : FALSE;
}

// Stored in upper case to match what Lookup compares. Handles already open stay open.
void Win32TestSetComponentMissing(const char *name, BOOL missing) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    if (missing) {
        m.missing.insert(Upper(name));
    } else {
        m.missing.erase(Upper(name));
    }
}

// Leaves out the kept kernel handle, which cannot be freed: three open records including that one
// count as 2.
int Win32TestOpenLibraries(void) {
    Modules &m = TheModules();
    std::lock_guard<std::mutex> lock(m.lock);
    return static_cast<int>(m.open.size()) - (m.kernel ? 1 : 0);
}
