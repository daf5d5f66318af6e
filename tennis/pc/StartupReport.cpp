// The start-up report: what the program, the computer and its system,
// processor, memory, disk and video adapters are, written to the trace (and so
// to the per-computer log) before anything starts. Byte counts are printed as
// 64-bit integers: a machine of this platform overflows 32 bits.
#include "Shell.h"

#include "d3d8.h"
#include "trace.h"

#include <cinttypes>
#include <cstring>

namespace {

// The format attribute has the compiler check each call's arguments against its format string, so
// a wrong width for one of the byte counts below shows up at build time.
void Line(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Adds no newline of its own; each text carries the one it needs.
void Line(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    TraceV(-1, TRACE_PLATFORM, format, args);
    va_end(args);
}

// The format has no newline because the text from asctime_r already ends in one. When either
// conversion fails, the line is left out and the report goes on.
void ReportLocalTime()
{
    time_t now = ShellClockNow();
    struct tm local;
    char text[64];
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, text) == nullptr)
        return;
    Line("The current local date and time are: %s", text);
}

// Chooses by platform first, then by major and minor version, since the same major number occurs
// on both platforms: 4.0 is Windows 95 on one and NT 4.0 on the other. On NT, 5.1 gives the XP
// line, while 6.1 matches none of 3, 4 or 5 and falls to the last branch.
void ReportWindowsVersion(const OSVERSIONINFOA &info)
{
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (info.dwMajorVersion != 4) {
            Line("Unknown version of Windows detected - the game may not run on this OS!\n");
        } else if (info.dwMinorVersion == 0) {
            Line("Windows 95 detected - the game may not run on this OS!\n");
        } else if (info.dwMinorVersion == 10) {
            Line("Windows 98 detected\n");
        } else if (info.dwMinorVersion == 90) {
            Line("Windows Me detected\n");
        }
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (info.dwMajorVersion == 3) {
            Line("Windows NT 3.x detected - this is not going to work!\n");
        } else if (info.dwMajorVersion == 4) {
            Line("Windows NT 4.0 detected - this is not going to work!\n");
        } else if (info.dwMajorVersion == 5) {
            if (info.dwMinorVersion == 0)
                Line("Windows 2000 detected\n");
            else if (info.dwMinorVersion == 1)
                Line("Windows XP or newer detected\n");
            else
                Line("Some fancy future version of Windows detected. Nice!");
        } else {
            Line("Some super fancy far-in-the-distant-future version of Windows detected.\n\t\t\t\tNice! When this "
                 "text was written, Windows XP was still all new and shiny.\n");
        }
    } else {
        Line("Some utterly unknown version of Windows detected. This must be, like, years in the future.\n");
    }
}

void ReportSystem()
{
    OSVERSIONINFOA version{};
    // The size must be set before the call, because the system uses it to tell which form of the
    // structure it was given.
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version))
        memset(&version, 0, sizeof(version)); // no record: an unknown platform
    ReportWindowsVersion(version);
    // Forces an end on the text, since %s reads on until it meets a zero byte.
    version.szCSDVersion[sizeof(version.szCSDVersion) - 1] = '\0';
    Line("Service pack or OSR: %s\n", version.szCSDVersion);
    Line("Build number: %d or 0x%x\n", (int)version.dwBuildNumber, (unsigned)version.dwBuildNumber);

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // The revision word packs two numbers, the model in its high byte and the stepping in its low
    // byte: 0x0803 prints as Model 8, Stepping 3.
    Line("Processor: Level %d, Model %d, Stepping %d\n", system.wProcessorLevel, system.wProcessorRevision >> 8,
         system.wProcessorRevision & 0xFF);
}

void ReportMemory()
{
    Line("Querying global memory status...\n");
    MEMORYSTATUS memory{};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    Line("Memory load: %d%%\n", (int)memory.dwMemoryLoad);
    // Shifting right by 10 turns bytes into Kb, so 536870912 bytes print as 524288Kb. The cast
    // makes the argument match PRIu64 whatever the width of the field.
    Line("Total physical memory: %" PRIu64 "Kb\n", (uint64_t)memory.dwTotalPhys >> 10);
    Line("Available physical memory: %" PRIu64 "Kb\n", (uint64_t)memory.dwAvailPhys >> 10);
    Line("Total page file: %" PRIu64 "Kb\n", (uint64_t)memory.dwTotalPageFile >> 10);
    Line("Available page file: %" PRIu64 "Kb\n", (uint64_t)memory.dwAvailPageFile >> 10);
    Line("Total virtual: %" PRIu64 "Kb\n", (uint64_t)memory.dwTotalVirtual >> 10);
    Line("Available virtual: %" PRIu64 "Kb\n", (uint64_t)memory.dwAvailVirtual >> 10);
    Line("Memory status dump complete.\n");
}

// Looks the function up by name at run time instead of linking to it, so a system that lacks it
// gets a line in the report rather than a program that cannot load.
void ReportDiskSpace()
{
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    FARPROC entry = kernel != nullptr ? GetProcAddress(kernel, "GetDiskFreeSpaceExA") : nullptr;
    if (entry == nullptr) {
        Line("GetDiskFreeSpaceExA isn't present in Kernel32 - we must be running on an original Win95 system or "
             "something!\n");
        return;
    }
    // The step through a plain void function pointer keeps compilers from warning about a cast
    // between unlike function types.
    auto diskFreeSpace = reinterpret_cast<GetDiskFreeSpaceExAFunc>(reinterpret_cast<void (*)(void)>(entry));
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    // A null path means the drive of the current directory. A failed query writes nothing.
    if (!diskFreeSpace(nullptr, &freeToCaller, &total, &totalFree))
        return;
    // The call fills caller's free space, total, overall free space, but the line prints the total
    // last. The first two figures can differ where the user has a disk quota. Dividing by 0x100000
    // gives whole Mb, rounded down: 10737418240 bytes are 10240Mb.
    Line("Disk space on drive where current directory (game data) is: %" PRId64 "Mb free user, %" PRId64
         "Mb free overall, %" PRId64 "Mb total.\n",
         (int64_t)(freeToCaller.QuadPart / 0x100000), (int64_t)(totalFree.QuadPart / 0x100000),
         (int64_t)(total.QuadPart / 0x100000));
}

void ReportAdapter(IDirect3D8 *d3d, UINT adapter)
{
    D3DADAPTER_IDENTIFIER8 id{};
    // After a failed query the record is cleared, so the block is still written, with empty names
    // and zero numbers.
    if (FAILED(d3d->GetAdapterIdentifier(adapter, 0, &id)))
        memset(&id, 0, sizeof(id));
    id.Driver[sizeof(id.Driver) - 1] = '\0';
    id.Description[sizeof(id.Description) - 1] = '\0';
    // The driver version is four 16-bit numbers in two 32-bit halves. A high half of 0x00060005
    // gives Product 6 and Version 5; a low half of 0x000A0B2C gives SubVersion 10 and Build 2860.
    // The high half is signed in the structure, so it is made unsigned before the shift.
    const DWORD high = (DWORD)id.DriverVersion.u.HighPart;
    const DWORD low = id.DriverVersion.u.LowPart;
    Line("Adapter #%d:\n", (int)adapter);
    Line("Driver: %s\n", id.Driver);
    Line("Description: %s\n", id.Description);
    Line("Product: %d\n", (int)(high >> 16));
    Line("Version: %d\n", (int)(high & 0xFFFF));
    Line("SubVersion: %d\n", (int)(low >> 16));
    Line("Build: %d\n", (int)(low & 0xFFFF));
    Line("VendorId: %d\n", (int)id.VendorId);
    Line("DeviceId: %d\n", (int)id.DeviceId);
    Line("SubSysId: %d\n", (int)id.SubSysId);
    Line("Revision: %d\n", (int)id.Revision);
    // Any level other than zero counts as signed.
    if (id.WHQLLevel != 0)
        Line("Driver is WHQL digitally signed.\n");
    else
        Line("Driver is /NOT/ WHQL digitally signed!\n");
    Line("*************************************************************\n");
}

void ReportVideoAdapters()
{
    IDirect3D8 *d3d = Direct3DCreate8(220);
    if (d3d == nullptr) {
        Line("D3D object creation failed for device enumeration - we probably don't have DX8.1 installed.\n");
        Line("As long as we have at least 8.0 (check above), everything else should be okay.\n");
        return;
    }
    Line("Enumerating installed video adapters:\n");
    const UINT count = d3d->GetAdapterCount();
    for (UINT adapter = 0; adapter < count; adapter++)
        ReportAdapter(d3d, adapter);
    // ReportAdapter only borrows the interface, so its one reference is given back here, after the
    // last adapter.
    d3d->Release();
}

} // namespace

// Each part handles its own failures and returns nothing, so one that cannot get its data does not
// keep the later ones from being written.
void WriteStartupReport(const char *computerName)
{
    Line("Valdrix (PC) - opened log file.\n");
    // The date and time are those of compiling this source file, so a build that leaves it
    // untouched keeps the old ones.
    Line("TENNIS_PC_VERSION: %s    TENNIS_BUILD_DATE: %s\n", "KWM2002PC-1.0.200-EU-FULL", __DATE__ " " __TIME__);
    Line("Computer name: %s\n", computerName);
    ReportLocalTime();
    ReportSystem();
    ReportMemory();
    ReportDiskSpace();
    ReportVideoAdapters();
}
