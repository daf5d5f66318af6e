// System information for the start-up report: memory, the operating-system
// version and the processor.
//
// On Linux the version record is honest: its platform id is our own, neither
// of the two Windows families, so the driver writes no Windows name for it.
// Tests put Windows records (and CPUID tables) in place of the machine's
// answers through win32_testctl.h to cover every name the driver can print.
#include "win32.h"
#include "win32_testctl.h"

#include <stdio.h>
#include <string.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <string>
#include <vector>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define OSTELIN_HAVE_CPUID 1
#else
#define OSTELIN_HAVE_CPUID 0
#endif

namespace {

enum class VersionSource { Machine, Injected, Unavailable };

struct SystemOverrides {
    bool cpuidInjected = false;
    bool hasCpuid = true;
    std::vector<Win32TestCpuidLeaf> leaves;
    VersionSource version = VersionSource::Machine;
    OSVERSIONINFOEXA record{};
    bool extendedAvailable = true;
    bool nameInjected = false;
    std::string computerName;
};

SystemOverrides &Overrides() {
    static SystemOverrides overrides;
    return overrides;
}

// The machine's own record: the stand-in gives its callers the Windows they were written
// for (XP Professional, build 2600, no service pack), so the start-up report and the
// engine's version line describe a system the game knows; the service-pack text names
// the kernel really underneath.
void MachineVersion(OSVERSIONINFOEXA *out) {
    memset(out, 0, sizeof(*out));
    out->dwPlatformId = VER_PLATFORM_WIN32_NT;
    out->dwMajorVersion = 5;
    out->dwMinorVersion = 1;
    out->dwBuildNumber = 2600;
    out->wProductType = VER_NT_WORKSTATION;
    struct utsname names;
    if (uname(&names) == 0) {
        // Each name is held to 63 characters, so both always fit the 128-byte field.
        snprintf(out->szCSDVersion, sizeof(out->szCSDVersion), "%.63s %.63s", names.sysname, names.release);
    }
}

} // namespace

void GlobalMemoryStatus(MEMORYSTATUS *status) {
    if (!status) {
        return;
    }
    memset(status, 0, sizeof(*status));
    status->dwLength = sizeof(*status);
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        SIZE_T unit = info.mem_unit ? info.mem_unit : 1;
        status->dwTotalPhys = (SIZE_T)info.totalram * unit;
        status->dwAvailPhys = (SIZE_T)(info.freeram + info.bufferram) * unit;
        status->dwTotalPageFile = (SIZE_T)(info.totalram + info.totalswap) * unit;
        status->dwAvailPageFile = (SIZE_T)(info.freeram + info.bufferram + info.freeswap) * unit;
        if (status->dwTotalPhys > 0) {
            SIZE_T used = status->dwTotalPhys - status->dwAvailPhys;
            status->dwMemoryLoad = (DWORD)(used * 100 / status->dwTotalPhys);
        }
    }
    // A 64-bit process: 128 TiB of user address space.
    status->dwTotalVirtual = (SIZE_T)1 << 47;
    status->dwAvailVirtual = status->dwTotalVirtual;
}

BOOL GetVersionExA(OSVERSIONINFOA *info) {
    if (!info) {
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        return FALSE;
    }
    const SystemOverrides &o = Overrides();
    OSVERSIONINFOEXA record;
    switch (o.version) {
    case VersionSource::Unavailable:
        return FALSE;
    case VersionSource::Injected:
        if (size == sizeof(OSVERSIONINFOEXA) && !o.extendedAvailable) {
            return FALSE;
        }
        record = o.record;
        break;
    case VersionSource::Machine:
        MachineVersion(&record);
        break;
    }
    record.dwOSVersionInfoSize = size;
    memcpy(info, &record, size);
    return TRUE;
}

BOOL Win32HasCpuid(void) {
    const SystemOverrides &o = Overrides();
    if (o.cpuidInjected) {
        return o.hasCpuid ? TRUE : FALSE;
    }
    return OSTELIN_HAVE_CPUID ? TRUE : FALSE;
}

BOOL Win32Cpuid(DWORD leaf, DWORD regs[4]) {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    const SystemOverrides &o = Overrides();
    if (o.cpuidInjected) {
        if (!o.hasCpuid) {
            return FALSE;
        }
        for (const Win32TestCpuidLeaf &l : o.leaves) {
            if (l.leaf == leaf) {
                regs[0] = l.eax;
                regs[1] = l.ebx;
                regs[2] = l.ecx;
                regs[3] = l.edx;
                break;
            }
        }
        return TRUE;
    }
#if OSTELIN_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return TRUE;
#else
    return FALSE;
#endif
}

BOOL GetComputerNameA(char *buffer, DWORD *size) {
    if (!size) {
        return FALSE;
    }
    std::string name;
    const SystemOverrides &o = Overrides();
    if (o.nameInjected) {
        name = o.computerName;
    } else {
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) != 0) {
            return FALSE;
        }
        name = host;
    }
    if (name.size() > MAX_COMPUTERNAME_LENGTH) {
        name.resize(MAX_COMPUTERNAME_LENGTH);
    }
    if (!buffer || *size < name.size() + 1) {
        *size = (DWORD)name.size() + 1;
        return FALSE;
    }
    memcpy(buffer, name.c_str(), name.size() + 1);
    *size = (DWORD)name.size();
    return TRUE;
}

void GetSystemInfo(SYSTEM_INFO *info) {
    if (!info) {
        return;
    }
    memset(info, 0, sizeof(*info));
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? (DWORD)page : 4096;
    info->dwAllocationGranularity = 65536;
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = processors > 0 ? (DWORD)processors : 1;
    DWORD regs[4];
    if (Win32Cpuid(1, regs)) {
        DWORD stepping = regs[0] & 0xF;
        DWORD model = (regs[0] >> 4) & 0xF;
        DWORD family = (regs[0] >> 8) & 0xF;
        if (family == 0xF) {
            family += (regs[0] >> 20) & 0xFF;
        }
        if (family == 6 || family >= 0xF) {
            model |= ((regs[0] >> 16) & 0xF) << 4;
        }
        info->wProcessorLevel = (WORD)family;
        info->wProcessorRevision = (WORD)(model << 8 | stepping);
    }
}

void Win32TestSetComputerName(const char *name) {
    Overrides().nameInjected = name != nullptr;
    Overrides().computerName = name ? name : "";
}

void Win32TestSetCpuid(BOOL hasCpuid, const Win32TestCpuidLeaf *leaves, int count) {
    SystemOverrides &o = Overrides();
    o.cpuidInjected = true;
    o.hasCpuid = hasCpuid != FALSE;
    o.leaves.assign(leaves, leaves + (leaves && count > 0 ? count : 0));
}

void Win32TestSetVersion(const OSVERSIONINFOEXA *record, BOOL extendedAvailable) {
    SystemOverrides &o = Overrides();
    if (!record) {
        return;
    }
    o.version = VersionSource::Injected;
    o.record = *record;
    o.extendedAvailable = extendedAvailable != FALSE;
}

void Win32TestSetVersionUnavailable(void) { Overrides().version = VersionSource::Unavailable; }

void Win32TestRestore(void) { Overrides() = SystemOverrides(); }
