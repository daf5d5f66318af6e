// Processor and Windows identification: names from brand strings and the
// model tables, the feature tests, the Windows version texts, and the system
// report the device open writes with them.
#include "d3d8_driver_fixture.h"

#include <cstring>

#include "cpuext.h"

namespace ostelin::test
{
namespace
{

// Packs four characters with the first in the low byte, the way CPUID returns text in a register:
// "Genu" becomes 0x756E6547. It reads exactly four bytes and looks for no terminator, so the
// caller must have four to give.
DWORD Chars(const char *text)
{
    DWORD value = 0;
    // The cast through unsigned char stops sign extension; a character of 0x80 or above would
    // otherwise set all the bits above its own byte.
    for (int i = 0; i < 4; i++)
        value |= static_cast<DWORD>(static_cast<unsigned char>(text[i])) << (8 * i);
    return value;
}

// A processor: vendor, signature of leaf 1 (and of leaf 0x80000001 when extended), feature
// words, and a brand string when given.
struct Processor
{
    // Must hold at least twelve characters, because Install reads it at offsets 0, 4 and 8.
    const char *vendor = "GenuineIntel";
    // The answer of leaf 0x80000000. Install fills the leaves above it regardless, so a test can
    // offer data there and prove that it is ignored when this value is too low.
    DWORD highestExtended = 0;   // 0: no extended leaves
    DWORD signature = 0;         // leaf 1 EAX
    DWORD extSignature = 0;      // leaf 0x80000001 EAX
    DWORD features = 0;          // leaf 1 EDX
    DWORD extFeatures = 0;       // leaf 0x80000001 EDX
    // Copied without its terminator, so all 48 characters may be used; a longer text would overrun
    // the local array in Install.
    const char *brand = nullptr; // 48 characters at most

    void Install() const
    {
        std::vector<Win32TestCpuidLeaf> leaves;
        // CPUID spells the vendor in the order EBX, EDX, ECX, while the record lists ECX before
        // EDX, hence the offsets 0, 8, 4. For GenuineIntel that is "Genu", "ntel", "ineI".
        leaves.push_back({0, 1, Chars(vendor), Chars(vendor + 8), Chars(vendor + 4)});
        leaves.push_back({1, signature, 0, 0, features});
        leaves.push_back({0x80000000u, highestExtended, 0, 0, 0});
        leaves.push_back({0x80000001u, extSignature, 0, 0, extFeatures});
        // Zero filled, so a brand shorter than 48 characters ends in NULs and a missing one reads
        // as empty.
        char text[48] = {};
        if (brand)
            std::memcpy(text, brand, std::strlen(brand));
        // Three leaves of 16 characters each, in plain register order: i = 1 is leaf 0x80000003
        // with characters 16 to 31.
        for (DWORD i = 0; i < 3; i++)
            leaves.push_back({0x80000002u + i, Chars(text + 16 * i), Chars(text + 16 * i + 4), Chars(text + 16 * i + 8),
                              Chars(text + 16 * i + 12)});
        Win32TestSetCpuid(TRUE, leaves.data(), static_cast<int>(leaves.size()));
    }
};

// Family in bits 8 to 11, model in bits 4 to 7, stepping 0: Signature(6, 10) is 0x6A0. A model
// above 15 would spill into the family.
DWORD Signature(DWORD family, DWORD model) { return (family << 8) | (model << 4); }

class CpuExtTest : public D3D8DriverTest
{
  protected:
    // The engine is initialised but not opened, so no device exists in these tests and the
    // tear-down has only to terminate it.
    void SetUp() override
    {
        D3D8DriverTest::SetUp();
        ASSERT_TRUE(Init());
    }

    // The buffer is filled with 'z' first, so a name written without its terminator would show
    // trailing letters in the comparison.
    std::string Name()
    {
        char buffer[rwCPUNAMELENGTH];
        std::memset(buffer, 'z', sizeof(buffer));
        _rwCPUGetCPUName(buffer);
        return buffer;
    }
};

TEST_F(CpuExtTest, ProcessorNames)
{
    // Each case holds its own copy of the processor, so one p can be altered between push_backs
    // without disturbing the cases already stored.
    struct Case
    {
        Processor processor;
        const char *name;
    };
    std::vector<Case> cases;
    {
        // A brand string wins over the table, and loses its leading spaces.
        Processor p;
        // 0x80000004 is the last brand leaf; with it reported, the whole brand string may be read.
        p.highestExtended = 0x80000004u;
        p.signature = Signature(15, 2);
        p.brand = "      Intel(R) Pentium(R) 4 CPU 2.40GHz";
        cases.push_back({p, "Intel(R) Pentium(R) 4 CPU 2.40GHz"});
    }
    {
        // A brand string of all 48 characters.
        Processor p;
        p.highestExtended = 0x80000008u;
        // With all 48 characters used, the registers contain no NUL, so the terminator has to be
        // added by _rwCPUGetCPUName itself.
        p.brand = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
        cases.push_back({p, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"});
    }
    {
        Processor p;
        p.vendor = "AuthenticAMD";
        // High enough for the extended signature but below the brand leaves, so the name must come
        // from the model table.
        p.highestExtended = 0x80000001u;
        p.signature = Signature(6, 1);
        // The two signatures disagree on purpose. Leaf 1 with model 1 would give Athlon, as the
        // case with the empty extended signature shows, so Duron proves that the extended one is
        // preferred.
        p.extSignature = Signature(6, 3);
        cases.push_back({p, "AMD Duron"});
        p.extSignature = Signature(6, 6);
        cases.push_back({p, "AMD Athlon"});
        p.extSignature = 0; // the extended signature is empty: leaf 1 counts
        cases.push_back({p, "AMD Athlon"});
        p.signature = Signature(5, 9);
        cases.push_back({p, "AMD K6 III"});
    }
    {
        Processor p;
        // A second vendor string that is looked up in the AMD table. There are no extended leaves
        // here, so the signature of leaf 1 decides.
        p.vendor = "AMD ISBETTER";
        p.signature = Signature(5, 8);
        cases.push_back({p, "AMD K6 2"});
        p.signature = Signature(4, 7);
        cases.push_back({p, "AMD 486"});
    }
    {
        Processor p;
        p.signature = Signature(6, 8);
        cases.push_back({p, "Intel Pentium III"});
        p.signature = Signature(6, 10);
        cases.push_back({p, "Intel Pentium III Xeon"});
        p.signature = Signature(5, 4);
        cases.push_back({p, "Intel Pentium MMX"});
        p.signature = Signature(5, 2);
        cases.push_back({p, "Intel Pentium"});
        p.signature = Signature(6, 2); // not in the table: the vendor string
        cases.push_back({p, "GenuineIntel"});
    }
    {
        Processor p;
        // A vendor that is neither Intel nor AMD gets its own vendor string as the name, whatever
        // its signature.
        p.vendor = "CyrixInstead";
        p.signature = Signature(6, 0);
        cases.push_back({p, "CyrixInstead"});
    }
    for (const Case &c : cases)
    {
        c.processor.Install();
        EXPECT_EQ(c.name, Name());
    }
    // Without the CPUID instruction the name is empty, yet still terminated, since Name would
    // otherwise return the 'z' filling.
    Win32TestSetCpuid(FALSE, nullptr, 0);
    EXPECT_EQ("", Name());
}

TEST_F(CpuExtTest, FeatureTests)
{
    // MMX, SSE and SSE2 are EDX bits 23, 25 and 26 of leaf 1; 3DNow! is EDX bit 31 of leaf
    // 0x80000001, which counts only if leaf 0x80000000 reports that leaf as present.
    struct Case
    {
        DWORD highestExtended, features, extFeatures;
        RwBool mmx, sse, sse2, threeDNow;
    } cases[] = {
        {0, 1u << 23, 0, TRUE, FALSE, FALSE, FALSE},
        {0, 1u << 25, 0, FALSE, TRUE, FALSE, FALSE},
        {0, 1u << 26, 0, FALSE, TRUE, TRUE, FALSE}, // SSE2 alone still counts as SSE
        {0x80000000u, 0, 1u << 31, FALSE, FALSE, FALSE, FALSE}, // no extended leaf above the first
        {0x80000001u, 0, 1u << 31, FALSE, FALSE, FALSE, TRUE},
    };
    for (const Case &c : cases)
    {
        Processor p;
        p.highestExtended = c.highestExtended;
        p.features = c.features;
        p.extFeatures = c.extFeatures;
        p.Install();
        EXPECT_EQ(c.mmx, _rwCPUHaveMMX());
        EXPECT_EQ(c.sse, _rwCPUHaveSSE());
        EXPECT_EQ(c.sse2, _rwCPUHaveSSE2());
        EXPECT_EQ(c.threeDNow, _rwCPUHave3DNow());
    }
    // Leaves that claim every feature, installed with CPUID marked as absent: each test has to
    // check for the instruction before it believes a bit.
    const Win32TestCpuidLeaf everything[] = {{1, 0, 0, 0, 0xFFFFFFFFu}, {0x80000000u, 0x80000001u, 0, 0, 0},
                                             {0x80000001u, 0, 0, 0, 0xFFFFFFFFu}};
    Win32TestSetCpuid(FALSE, everything, 3);
    EXPECT_FALSE(_rwCPUHaveMMX());
    EXPECT_FALSE(_rwCPUHaveSSE());
    EXPECT_FALSE(_rwCPUHaveSSE2());
    EXPECT_FALSE(_rwCPUHave3DNow());
}

// Builds the version record to be served. The defaults describe a system without service pack,
// suite or product type, so a case names only what it depends on.
OSVERSIONINFOEXA Version(DWORD platform, DWORD major, DWORD minor, const char *csd = "", WORD spMajor = 0,
                         WORD spMinor = 0, WORD suite = 0, BYTE product = 0)
{
    OSVERSIONINFOEXA v{};
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    std::snprintf(v.szCSDVersion, sizeof(v.szCSDVersion), "%s", csd);
    v.wServicePackMajor = spMajor;
    v.wServicePackMinor = spMinor;
    v.wSuiteMask = suite;
    v.wProductType = product;
    return v;
}

TEST_F(CpuExtTest, WindowsVersionTexts)
{
    constexpr DWORD W95 = VER_PLATFORM_WIN32_WINDOWS;
    constexpr DWORD NT = VER_PLATFORM_WIN32_NT;
    struct Case
    {
        // Suites can be combined: BLADE with ENTERPRISE must read Enterprise Edition. The minor
        // service pack number appears only when it is not zero, as in 2.1 against 1.
        OSVERSIONINFOEXA version;
        // FALSE serves only the basic record, so the service pack and product fields set in the
        // version must not reach the text.
        BOOL extended;
        const char *text;
    } cases[] = {
        {Version(W95, 4, 0, " C"), TRUE, "Microsoft Windows 95 OSR2 "},
        {Version(W95, 4, 0, " B"), TRUE, "Microsoft Windows 95 OSR2 "},
        {Version(W95, 4, 0, " A"), TRUE, "Microsoft Windows 95 "},
        {Version(W95, 4, 10, " A"), TRUE, "Microsoft Windows 98 SE "},
        {Version(W95, 4, 10, ""), TRUE, "Microsoft Windows 98 "},
        {Version(W95, 4, 90), TRUE, "Microsoft Windows Millennium Edition"},
        {Version(W95, 5, 0), TRUE, ""},
        {Version(NT, 5, 1, "", 1, 0, VER_SUITE_PERSONAL, VER_NT_WORKSTATION), TRUE,
         "Microsoft Windows XP Home Edition Service Pack 1"},
        {Version(NT, 5, 1, "", 2, 1, 0, VER_NT_WORKSTATION), TRUE, "Microsoft Windows XP Professional Service Pack 2.1"},
        {Version(NT, 5, 0, "", 4, 0, VER_SUITE_ENTERPRISE, VER_NT_SERVER), TRUE,
         "Microsoft Windows 2000 Advanced Server Service Pack 4"},
        {Version(NT, 5, 0, "", 0, 0, VER_SUITE_DATACENTER, VER_NT_SERVER), TRUE,
         "Microsoft Windows 2000 Datacenter Server "},
        {Version(NT, 5, 2, "", 0, 0, VER_SUITE_BLADE, VER_NT_SERVER), TRUE,
         "Microsoft Windows .NET Server 2003 family, Web Edition "},
        {Version(NT, 5, 2, "", 0, 0, VER_SUITE_BLADE | VER_SUITE_ENTERPRISE, VER_NT_SERVER), TRUE,
         "Microsoft Windows .NET Server 2003 family, Enterprise Edition "},
        {Version(NT, 5, 2, "", 0, 0, 0, VER_NT_SERVER), TRUE, "Microsoft Windows .NET Server 2003 family, Standard Edition "},
        {Version(NT, 4, 0, "", 6, 0, 0, VER_NT_WORKSTATION), TRUE, "Microsoft Windows NT Workstation 4.0 Service Pack 6"},
        {Version(NT, 4, 0, "", 0, 0, VER_SUITE_ENTERPRISE, VER_NT_SERVER), TRUE,
         "Microsoft Windows NT Server 4.0, Enterprise Edition "},
        {Version(NT, 4, 0, "", 3, 0, 0, VER_NT_DOMAIN_CONTROLLER), TRUE, "Microsoft Windows NT Service Pack 3"},
        // Only the basic record: the version numbers, no product and no service pack.
        {Version(NT, 4, 0, "", 6, 0, 0, VER_NT_WORKSTATION), FALSE, "Microsoft Windows NT 4.0 "},
        {Version(NT, 5, 1, "", 1, 0, 0, VER_NT_WORKSTATION), FALSE, "Microsoft Windows XP "},
        {Version(NT, 6, 0, "", 0, 0, 0, VER_NT_WORKSTATION), TRUE, "Professional "},
        {Version(VER_PLATFORM_OSTELIN_LINUX, 6, 1), TRUE, ""},
    };
    // The call succeeds even where the text is empty, as for an unknown platform. The trailing
    // space of many texts is the gap before a service pack that is not there.
    for (const Case &c : cases)
    {
        Win32TestSetVersion(&c.version, c.extended);
        char buffer[rwWINDOWSVERSIONLENGTH];
        std::memset(buffer, 'z', sizeof(buffer));
        EXPECT_TRUE(_rwCPUGetWindowsVersion(buffer));
        EXPECT_EQ(c.text, std::string(buffer));
    }
    // The longest text still fits its buffer.
    OSVERSIONINFOEXA longest = Version(NT, 5, 2, "", 65535, 65535, VER_SUITE_DATACENTER, VER_NT_SERVER);
    Win32TestSetVersion(&longest, TRUE);
    // Eight bytes longer than the callee may assume; the 'z' just past rwWINDOWSVERSIONLENGTH must
    // survive the longest text.
    char buffer[rwWINDOWSVERSIONLENGTH + 8];
    std::memset(buffer, 'z', sizeof(buffer));
    _rwCPUGetWindowsVersion(buffer);
    EXPECT_EQ("Microsoft Windows .NET Server 2003 family, Datacenter Edition Service Pack 65535.65535",
              std::string(buffer));
    EXPECT_EQ('z', buffer[rwWINDOWSVERSIONLENGTH]);

    Win32TestSetVersionUnavailable();
    // Set to a non-NUL value so that the check below proves the failing call wrote an empty
    // string.
    buffer[0] = 'z';
    EXPECT_FALSE(_rwCPUGetWindowsVersion(buffer));
    EXPECT_EQ('\0', buffer[0]);
}

// The open writes the system texts straight to the handler.
TEST_F(D3D8DriverTest, SystemReportAtOpen)
{
    // Processor and Windows version are installed before the open, because the open reads them and
    // writes the report.
    Processor p;
    p.vendor = "AuthenticAMD";
    p.highestExtended = 0x80000001u;
    // Leaf 1 keeps signature 0, so Athlon can only come from the extended signature.
    p.extSignature = Signature(6, 4);
    p.features = (1u << 23) | (1u << 25);
    p.extFeatures = 1u << 31;
    p.Install();
    OSVERSIONINFOEXA xp = Version(VER_PLATFORM_WIN32_NT, 5, 1, "", 1, 0, VER_SUITE_PERSONAL, VER_NT_WORKSTATION);
    Win32TestSetVersion(&xp, TRUE);
    MEMORYSTATUS memory{};
    GlobalMemoryStatus(&memory);
    char ram[64];
    // Whole megabytes, with an odd count raised to the next even one: 2047 gives 2048 and 2048
    // stays 2048.
    std::snprintf(ram, sizeof(ram), "   RAM:    %d MB", static_cast<int>(((memory.dwTotalPhys >> 20) + 1) & ~SIZE_T(1)));

    ASSERT_TRUE(Init());
    ASSERT_TRUE(RwEngineOpen(&m_Window));
    const std::vector<std::string> expected = {
        "\nOS Info: Microsoft Windows XP Home Edition Service Pack 1",
        std::string(78, '-'),
        ram,
        "\nCPU Info: AMD Athlon",
        std::string(78, '-'),
        "   MMX:    Available",
        "   SSE:    Available",
        "   SSE2:   Not available",
        "   3DNow!: Available\n",
    };
    // PlainLines keeps only texts without a file and line prefix, so ordinary debug messages of
    // the open do not disturb the comparison.
    EXPECT_EQ(expected, PlainLines());
    // The engine's own queries must agree with the report once the device is open.
    EXPECT_TRUE(_rwIntelMMXsupported());
    EXPECT_TRUE(_rwIntelSSEsupported());
    EXPECT_FALSE(_rwIntelSSE2supported());
    EXPECT_TRUE(_rwAMD3DNowSupported());
}

// On Linux the machine's own record is the stand-in's Windows XP.
TEST_F(CpuExtTest, MachineVersionIsWindowsXpOnLinux)
{
    // No version is installed here, so the answer is what the fixture's Win32TestRestore left in
    // place.
    char buffer[rwWINDOWSVERSIONLENGTH];
    EXPECT_TRUE(_rwCPUGetWindowsVersion(buffer));
    EXPECT_STREQ("Microsoft Windows XP Professional ", buffer);
}

} // namespace
} // namespace ostelin::test
