// The machine's answers for the start-up report and the saves folder: the
// computer name, the processor as a system record, free disk space through
// the looked-up kernel function, and directories.
#include "win32.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

class Win32HostTest : public ::testing::Test {
protected:
    void TearDown() override {
        Win32TestRestore();
        Win32TestSetComponentMissing("GetDiskFreeSpaceExA", FALSE);
    }
};

} // namespace

TEST_F(Win32HostTest, ComputerNameIsCutToFifteenCharacters) {
    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"court", "court"},
        {"exactly15chars_", "exactly15chars_"},
        {"a-very-long-host-name.example", "a-very-long-hos"},
    };
    for (const Case &c : cases) {
        Win32TestSetComputerName(c.name);
        char buffer[MAX_COMPUTERNAME_LENGTH + 1];
        // The size goes in as the room in the buffer, 16 with the terminator, and comes back as
        // the length without it, 5 for "court".
        DWORD size = sizeof(buffer);
        ASSERT_TRUE(GetComputerNameA(buffer, &size)) << c.name;
        EXPECT_STREQ(c.expected, buffer);
        EXPECT_EQ(strlen(c.expected), size);
    }
    char small[4];
    // The name is still the last case's, cut to 15 characters, so with its terminator it needs 16.
    DWORD size = sizeof(small);
    EXPECT_FALSE(GetComputerNameA(small, &size)) << "a buffer too small for the name";
    EXPECT_EQ(16u, size) << "the size needed";
    Win32TestSetComputerName(nullptr);
    char host[MAX_COMPUTERNAME_LENGTH + 1];
    size = sizeof(host);
    EXPECT_TRUE(GetComputerNameA(host, &size)) << "the machine's own name";
}

TEST_F(Win32HostTest, ProcessorLevelAndRevisionComeFromCpuid) {
    struct Case {
        DWORD eax; // CPUID leaf 1
        // The level is the family, plus the extended family when the family is 15: 0xF + 8 = 0x17.
        // The revision holds the model in its high byte and the stepping in its low one:
        // 0x000306C3 gives 0x3C03.
        WORD level, revision;
    };
    const Case cases[] = {
        {0x00000652, 6, 0x0502},  // family 6, model 5, stepping 2
        {0x000306C3, 6, 0x3C03},  // family 6 with extended model 3: model 0x3C
        {0x00800F12, 0x17, 0x0102}, // family 15 with extended family 8
        {0x00000543, 5, 0x0403},  // family 5: the extended model is not added
    };
    for (const Case &c : cases) {
        Win32TestCpuidLeaf leaf{1, c.eax, 0, 0, 0};
        Win32TestSetCpuid(TRUE, &leaf, 1);
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        EXPECT_EQ(c.level, info.wProcessorLevel) << std::hex << c.eax;
        EXPECT_EQ(c.revision, info.wProcessorRevision) << std::hex << c.eax;
        EXPECT_GE(info.dwNumberOfProcessors, 1u);
    }
}

TEST_F(Win32HostTest, DiskFreeSpaceIsLookedUpInTheKernelLibrary) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(nullptr, kernel);
    EXPECT_EQ(kernel, GetModuleHandleA("KERNEL32.DLL")) << "one handle for the run";
    EXPECT_FALSE(FreeLibrary(kernel)) << "not a handle of LoadLibraryA";
    EXPECT_EQ(nullptr, GetModuleHandleA("D3D8.DLL")) << "only the kernel library is loaded from the start";

    // Going through void (*)(void) keeps compilers from warning about a cast between unlike
    // function types.
    auto function = reinterpret_cast<GetDiskFreeSpaceExAFunc>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
    ASSERT_NE(nullptr, function);
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    ASSERT_TRUE(function(nullptr, &freeToCaller, &total, &totalFree));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(totalFree.QuadPart, total.QuadPart);
    // A caller may be offered less than all the free space, because of quotas or reserved blocks.
    EXPECT_LE(freeToCaller.QuadPart, totalFree.QuadPart);
    EXPECT_FALSE(function("/no/such/directory/here", &freeToCaller, nullptr, nullptr));

    Win32TestSetComponentMissing("GetDiskFreeSpaceExA", TRUE);
    EXPECT_EQ(nullptr, GetProcAddress(kernel, "GetDiskFreeSpaceExA")) << "a system without the function";
}

TEST_F(Win32HostTest, DirectoriesAreEnteredAndMade) {
    char pattern[] = "/tmp/ostelin-dirs-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern then holds the real path.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    char start[4096];
    DWORD length = GetCurrentDirectoryA(sizeof(start), start);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(strlen(start), length);
    char tiny[2];
    // A failed call counts the terminator, a successful one does not, hence the one more.
    EXPECT_EQ(length + 1, GetCurrentDirectoryA(sizeof(tiny), tiny)) << "the size needed";

    ASSERT_TRUE(SetCurrentDirectoryA(pattern));
    EXPECT_FALSE(SetCurrentDirectoryA("Saves")) << "not there yet";
    EXPECT_TRUE(CreateDirectoryA("Saves", nullptr));
    EXPECT_FALSE(CreateDirectoryA("Saves", nullptr)) << "already there";
    EXPECT_TRUE(SetCurrentDirectoryA("Saves"));
    EXPECT_TRUE(SetCurrentDirectoryA(".."));
    char here[4096];
    GetCurrentDirectoryA(sizeof(here), here);
    // The path is made canonical because /tmp may itself be a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(pattern).string(), std::string(here));

    // Leave the folder before removing it, or the process would be left standing in a deleted
    // directory.
    ASSERT_TRUE(SetCurrentDirectoryA(start));
    std::filesystem::remove_all(pattern);
}
