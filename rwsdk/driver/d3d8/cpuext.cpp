/* Processor and Windows identification.
 *
 * CPUID answers through the Windows stand-in (which tests can replace with a
 * table of leaves). A 64-bit processor always has CPUID; the flag-register
 * probe that decides it on 32-bit processors is the stand-in's business. The
 * model-name tables only serve processors without a brand string: any
 * processor that has one is named by it. Texts are written with bounded
 * formatting into buffers of the sizes cpuext.h gives. */
#include "cpuext.h"

#include "win32.h"

namespace
{

// Leaves are the CPUID request numbers. The extended range has its own base, and asking for the
// base leaf itself returns the highest extended leaf the processor answers.
constexpr DWORD kLeafVendor = 0;
constexpr DWORD kLeafFeatures = 1;
constexpr DWORD kLeafExtended = 0x80000000u;
constexpr DWORD kLeafExtFeatures = 0x80000001u;
// Three consecutive leaves hold the brand string, 16 characters each, so 48 in total.
constexpr DWORD kLeafBrandFirst = 0x80000002u;
constexpr DWORD kLeafBrandLast = 0x80000004u;

// Feature bits as they stand in EDX: the first three belong to the standard feature leaf, the last
// one to the extended feature leaf.
constexpr DWORD kFeatureMMX = 1u << 23;
constexpr DWORD kFeatureSSE = 1u << 25;
constexpr DWORD kFeatureSSE2 = 1u << 26;
constexpr DWORD kExtFeature3DNow = 1u << 31;

// Positions of the registers in the array Win32Cpuid fills. The brand string loop also walks them
// by number, so the order matters.
enum Register { EAX = 0, EBX = 1, ECX = 2, EDX = 3 };

RwBool CPUHaveCPUID(void)
{
    RWFUNCTION();
    return Win32HasCpuid() ? TRUE : FALSE;
}

// Call this only after CPUHaveCPUID has said yes, as it issues CPUID without asking.
DWORD CPUGetFeatures(void)
{
    RWFUNCTION();
    DWORD regs[4];
    Win32Cpuid(kLeafFeatures, regs);
    return regs[EDX];
}

// A processor without extended leaves is expected to answer with a value below the base. The
// comparison is unsigned and strict, so an answer of exactly 0x80000000 also means there is no
// feature leaf to read.
RwBool CPUHaveExtFeatures(void)
{
    RWFUNCTION();
    DWORD regs[4];
    Win32Cpuid(kLeafExtended, regs);
    return regs[EAX] > kLeafExtended ? TRUE : FALSE;
}

// Meaningful only when CPUHaveExtFeatures is true; _rwCPUHave3DNow tests that first.
DWORD CPUGetExtFeatures(void)
{
    RWFUNCTION();
    DWORD regs[4];
    Win32Cpuid(kLeafExtFeatures, regs);
    return regs[EDX];
}

/* The signature: the extended leaf's when it has one, else the standard leaf's. */
DWORD CPUGetProcessorFamilyModel(void)
{
    RWFUNCTION();
    DWORD regs[4];
    if (CPUHaveExtFeatures())
    {
        Win32Cpuid(kLeafExtFeatures, regs);
        if (regs[EAX] != 0)
            return regs[EAX];
    }
    Win32Cpuid(kLeafFeatures, regs);
    return regs[EAX];
}

// Unpacks the lowest byte first, the order in which CPUID packs its texts: 0x756E6547 becomes
// "Genu". Exactly four bytes are written and no terminator, which the caller must add.
void CopyRegister(RwChar *to, DWORD value)
{
    for (int i = 0; i < 4; i++)
        to[i] = static_cast<RwChar>((value >> (8 * i)) & 0xFF);
}

// Null means the table has no name for the pair, and _rwCPUGetCPUName then leaves the vendor
// string in place.
const RwChar *IntelModelName(DWORD family, DWORD model)
{
    switch (family)
    {
    case 4:
        return "Intel 486";
    case 5:
        return (model == 4 || model == 8) ? "Intel Pentium MMX" : "Intel Pentium";
    case 6:
        switch (model)
        {
        case 0:
        case 1:
            return "Intel Pentium Pro";
        case 3:
        case 5:
            return "Intel Pentium II";
        case 6:
            return "Intel Celeron";
        case 7:
        case 8:
            return "Intel Pentium III";
        case 10:
            return "Intel Pentium III Xeon";
        default:
            return nullptr;
        }
    case 15:
        return "Intel Pentium 4";
    default:
        return nullptr;
    }
}

const RwChar *AMDModelName(DWORD family, DWORD model)
{
    switch (family)
    {
    case 4:
        return "AMD 486";
    case 5:
        // The tests run upwards, so each one relies on those before it having failed: model 6
        // fails the first, passes the second and is a K6. Models 10 to 12, 14 and 15 drop through
        // to null.
        if (model <= 3)
            return "AMD K5";
        if (model <= 7)
            return "AMD K6";
        if (model == 8)
            return "AMD K6 2";
        if (model == 9 || model == 13)
            return "AMD K6 III";
        return nullptr;
    case 6:
        return model == 3 ? "AMD Duron" : "AMD Athlon";
    default:
        return nullptr;
    }
}

/* Appends a formatted text, never past the buffer's end. */
void Append(RwChar *buffer, size_t size, const RwChar *format, ...)
{
    // The buffer must already hold a terminated text, since the new piece starts at its
    // terminator. With no room left for even one character the call does nothing.
    const size_t used = rwstrlen(buffer);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    rwvsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

void AppendWindows95Family(RwChar *buffer, const OSVERSIONINFOEXA &info)
{
    if (info.dwMajorVersion != 4)
        return;
    // Windows 95 and 98 put a space before the release letter in this field, so the letter is the
    // second character.
    const RwChar servicePack = info.szCSDVersion[1];
    switch (info.dwMinorVersion)
    {
    case 0:
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows 95 ");
        if (servicePack == 'C' || servicePack == 'B')
            Append(buffer, rwWINDOWSVERSIONLENGTH, "OSR2 ");
        break;
    case 10:
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows 98 ");
        if (servicePack == 'A')
            Append(buffer, rwWINDOWSVERSIONLENGTH, "SE ");
        break;
    case 90:
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows Millennium Edition");
        break;
    default:
        break;
    }
}

// Reads the product type and suite mask, which only the extended version record fills in. Null
// means no product text is appended.
const RwChar *NTProductText(const OSVERSIONINFOEXA &info)
{
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    const WORD suite = info.wSuiteMask;
    if (info.wProductType == VER_NT_WORKSTATION)
    {
        if (major == 4)
            return "Workstation 4.0 ";
        return (suite & VER_SUITE_PERSONAL) ? "Home Edition " : "Professional ";
    }
    if (info.wProductType == VER_NT_SERVER)
    {
        if (major == 5 && minor == 2)
        {
            // Datacenter is tested before Enterprise, so a mask with both bits set is named
            // Datacenter.
            if (suite & VER_SUITE_DATACENTER)
                return "Datacenter Edition ";
            if (suite & VER_SUITE_ENTERPRISE)
                return "Enterprise Edition ";
            // This is an equality, unlike the bit tests above: a mask with the blade bit and some
            // other bit counts as Standard Edition.
            if (suite == VER_SUITE_BLADE)
                return "Web Edition ";
            return "Standard Edition ";
        }
        if (major == 5 && minor == 0)
        {
            if (suite & VER_SUITE_DATACENTER)
                return "Datacenter Server ";
            if (suite & VER_SUITE_ENTERPRISE)
                return "Advanced Server ";
            return "Server ";
        }
        return (suite & VER_SUITE_ENTERPRISE) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ";
    }
    return nullptr;
}

// Builds the text in order: family, product, service pack. The longest result is the 2003 family
// (43 characters), "Datacenter Edition " (19) and a service pack with two five-digit numbers (24),
// 86 in all, which with the terminator fills rwWINDOWSVERSIONLENGTH exactly.
void AppendNTFamily(RwChar *buffer, const OSVERSIONINFOEXA &info, bool extended)
{
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    if (major == 5 && minor == 2)
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows .NET Server 2003 family, ");
    else if (major == 5 && minor == 1)
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows XP ");
    else if (major == 5 && minor == 0)
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows 2000 ");
    else if (major <= 4)
        Append(buffer, rwWINDOWSVERSIONLENGTH, "Microsoft Windows NT ");

    // The short record carries no product type or service pack numbers, so the text ends here.
    // Version 3.51 gives "Microsoft Windows NT 3.51 ", while a 5.x system keeps just its family
    // name.
    if (!extended)
    {
        if (major <= 4)
            Append(buffer, rwWINDOWSVERSIONLENGTH, "%d.%d ", static_cast<RwInt32>(major),
                   static_cast<RwInt32>(minor));
        return;
    }
    if (const RwChar *product = NTProductText(info))
        Append(buffer, rwWINDOWSVERSIONLENGTH, "%s", product);
    if (info.wServicePackMajor != 0)
    {
        if (info.wServicePackMinor != 0)
            Append(buffer, rwWINDOWSVERSIONLENGTH, "Service Pack %d.%d",
                   static_cast<RwInt32>(info.wServicePackMajor), static_cast<RwInt32>(info.wServicePackMinor));
        else
            Append(buffer, rwWINDOWSVERSIONLENGTH, "Service Pack %d", static_cast<RwInt32>(info.wServicePackMajor));
    }
}

} // namespace

RwBool _rwCPUHaveMMX(void)
{
    RWFUNCTION();
    if (!CPUHaveCPUID())
        return FALSE;
    return (CPUGetFeatures() & kFeatureMMX) ? TRUE : FALSE;
}

// Either bit is enough, so a processor that reports only SSE2 also counts as having SSE.
RwBool _rwCPUHaveSSE(void)
{
    RWFUNCTION();
    if (!CPUHaveCPUID())
        return FALSE;
    return (CPUGetFeatures() & (kFeatureSSE | kFeatureSSE2)) ? TRUE : FALSE;
}

RwBool _rwCPUHaveSSE2(void)
{
    RWFUNCTION();
    if (!CPUHaveCPUID())
        return FALSE;
    return (CPUGetFeatures() & kFeatureSSE2) ? TRUE : FALSE;
}

RwBool _rwCPUHave3DNow(void)
{
    RWFUNCTION();
    // The order matters: the extended range is queried only once CPUID is known to exist.
    if (!CPUHaveCPUID() || !CPUHaveExtFeatures())
        return FALSE;
    return (CPUGetExtFeatures() & kExtFeature3DNow) ? TRUE : FALSE;
}

void _rwCPUGetCPUName(RwChar *buffer)
{
    RWFUNCTION();
    RWASSERTRET(buffer);
    buffer[0] = '\0';
    if (!CPUHaveCPUID())
        return;

    // The brand string is used only if the last of its three leaves exists, so it is never read in
    // part.
    DWORD regs[4];
    Win32Cpuid(kLeafExtended, regs);
    if (regs[EAX] >= kLeafBrandLast)
    {
        for (DWORD leaf = kLeafBrandFirst; leaf <= kLeafBrandLast; leaf++)
        {
            Win32Cpuid(leaf, regs);
            // Each leaf advances 16 bytes and each register 4, so the last register of the last
            // leaf lands on bytes 44 to 47. The terminator then takes byte 48, the final one of
            // rwCPUNAMELENGTH.
            for (int r = 0; r < 4; r++)
                CopyRegister(buffer + (leaf - kLeafBrandFirst) * 16 + r * 4, regs[r]);
        }
        buffer[48] = '\0';
        // Some processors pad the brand string with spaces in front. The text is moved down over
        // them, front to back because source and target overlap, and the loop stops after copying
        // the terminator.
        size_t lead = 0;
        while (buffer[lead] == ' ')
            lead++;
        if (lead > 0)
        {
            size_t i = 0;
            do
            {
                buffer[i] = buffer[i + lead];
            } while (buffer[i++] != '\0');
        }
        return;
    }

    // The vendor string lies in EBX, EDX, ECX, in that order and not in register order.
    Win32Cpuid(kLeafVendor, regs);
    CopyRegister(buffer, regs[EBX]);
    CopyRegister(buffer + 4, regs[EDX]);
    CopyRegister(buffer + 8, regs[ECX]);
    buffer[12] = '\0';

    const DWORD signature = CPUGetProcessorFamilyModel();
    // Family is bits 8 to 11 and model bits 4 to 7: signature 0x673 gives family 6 and model 7,
    // which the Intel table names "Intel Pentium III".
    const DWORD family = (signature >> 8) & 0xF;
    const DWORD model = (signature >> 4) & 0xF;
    const RwChar *name = nullptr;
    if (rwstrcmp(buffer, "GenuineIntel") == 0)
        name = IntelModelName(family, model);
    else if (rwstrcmp(buffer, "AuthenticAMD") == 0 || rwstrcmp(buffer, "AMD ISBETTER") == 0)
        name = AMDModelName(family, model);
    // Without a table name the buffer keeps the 12-character vendor string as the answer.
    if (name)
        rwsnprintf(buffer, rwCPUNAMELENGTH, "%s", name);
}

RwBool _rwCPUGetWindowsVersion(RwChar *buffer)
{
    RWFUNCTION();
    RWASSERTRET(buffer, FALSE);
    buffer[0] = '\0';

    // OSVERSIONINFOEXA begins with the same fields as OSVERSIONINFOA, and the size field tells
    // Windows which of the two it has been given. That is why the cast works and why the size must
    // be set before each call.
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    bool extended = true;
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&info)))
    {
        // The longer record was refused, so the shorter one is tried on a cleared structure. The
        // extended fields then stay zero, and the flag keeps AppendNTFamily from reading them.
        info = OSVERSIONINFOEXA{};
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        extended = false;
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&info)))
            return FALSE;
    }

    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        AppendWindows95Family(buffer, info);
    else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        AppendNTFamily(buffer, info, extended);
    return TRUE;
}
