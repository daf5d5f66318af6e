// The window and system calls of the driver, on virtual windows (no display)
// and injected processor and Windows records.
#include "win32.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <string.h>
#include <sys/sysinfo.h>

namespace {

// Gives each test a fresh virtual window and afterwards undoes whatever system records the test
// injected.
class Win32Test : public ::testing::Test {
protected:
    void SetUp() override { m_Window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0); }
    void TearDown() override {
        Win32WindowDestroy(m_Window);
        Win32TestRestore();
    }
    HWND m_Window = nullptr;
};

} // namespace

TEST_F(Win32Test, ClientAndWindowRectanglesAgreeWithAdjustWindowRectEx) {
    RECT client;
    ASSERT_TRUE(GetClientRect(m_Window, &client));
    EXPECT_EQ(0, client.left);
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(448, client.bottom);
    // The position is that of the client area, not of the frame: 100 + 640 = 740 and 50 + 448 =
    // 498 give the rectangle that is then adjusted.
    Win32WindowSetPosition(m_Window, 100, 50);
    RECT window, adjusted = {100, 50, 740, 498};
    ASSERT_TRUE(GetWindowRect(m_Window, &window));
    ASSERT_TRUE(AdjustWindowRectEx(&adjusted, (DWORD)GetWindowLongA(m_Window, GWL_STYLE), GetMenu(m_Window) != nullptr,
                                   (DWORD)GetWindowLongA(m_Window, GWL_EXSTYLE)));
    // RECT is four LONGs without padding, so comparing the bytes compares the edges.
    EXPECT_EQ(0, memcmp(&window, &adjusted, sizeof(RECT)));
    // Shows that the frame has a real thickness; with a frame of zero the comparison above would
    // hold trivially.
    EXPECT_LT(window.left, 100);
    EXPECT_GT(window.bottom, 498);

    // Sizing the window to an adjusted rectangle gives exactly the client size asked for, in place.
    RECT wanted = {0, 0, 800, 600};
    AdjustWindowRectEx(&wanted, (DWORD)GetWindowLongA(m_Window, GWL_STYLE), FALSE, 0);
    ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                             SWP_NOMOVE | SWP_NOZORDER));
    GetClientRect(m_Window, &client);
    EXPECT_EQ(800, client.right);
    EXPECT_EQ(600, client.bottom);
    RECT moved;
    GetWindowRect(m_Window, &moved);
    EXPECT_EQ(window.left, moved.left) << "SWP_NOMOVE keeps the position";

    // A borderless pop-up has no frame; a menu adds a bar.
    RECT popup = {0, 0, 640, 480};
    AdjustWindowRectEx(&popup, WS_POPUP, FALSE, 0);
    EXPECT_EQ(0, popup.left);
    EXPECT_EQ(480, popup.bottom);
    RECT plain = {0, 0, 10, 10}, menu = {0, 0, 10, 10};
    AdjustWindowRectEx(&plain, WS_OVERLAPPEDWINDOW, FALSE, 0);
    AdjustWindowRectEx(&menu, WS_OVERLAPPEDWINDOW, TRUE, 0);
    // The menu bar is added above the client area, so the top edge moves further up, to a smaller
    // value.
    EXPECT_LT(menu.top, plain.top);
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_POPUP, FALSE, 0));
}

TEST_F(Win32Test, StyleCarriesTheMaximisedStateAndClearingItRestores) {
    LONG style = GetWindowLongA(m_Window, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & WS_MAXIMIZE);
    // SetWindowLongA returns the value it replaced, here the style without WS_MAXIMIZE.
    EXPECT_EQ(style, SetWindowLongA(m_Window, GWL_STYLE, style | WS_MAXIMIZE));
    EXPECT_TRUE(GetWindowLongA(m_Window, GWL_STYLE) & WS_MAXIMIZE);
    // The call replaces the whole style, so the current one is read back and only the one bit is
    // removed.
    SetWindowLongA(m_Window, GWL_STYLE, GetWindowLongA(m_Window, GWL_STYLE) & ~WS_MAXIMIZE);
    EXPECT_FALSE(GetWindowLongA(m_Window, GWL_STYLE) & WS_MAXIMIZE);
    EXPECT_EQ(0, GetWindowLongA(m_Window, GWL_EXSTYLE));
    SetWindowLongA(m_Window, GWL_EXSTYLE, WS_EX_TOPMOST);
    EXPECT_EQ(WS_EX_TOPMOST, GetWindowLongA(m_Window, GWL_EXSTYLE));
    EXPECT_EQ(0, GetWindowLongA(m_Window, 0)) << "another index";
}

TEST_F(Win32Test, MinimiseHideAndRestore) {
    EXPECT_FALSE(IsIconic(m_Window));
    Win32WindowSetIconic(m_Window, TRUE);
    EXPECT_TRUE(IsIconic(m_Window));
    EXPECT_TRUE(GetWindowLongA(m_Window, GWL_STYLE) & WS_MINIMIZE);
    // ShowWindow returns whether the window was visible before, not whether the call worked. A
    // minimised window still counts as visible, hence TRUE here.
    EXPECT_TRUE(ShowWindow(m_Window, SW_HIDE)) << "was visible";
    EXPECT_FALSE(GetWindowLongA(m_Window, GWL_STYLE) & WS_VISIBLE);
    // One SW_RESTORE has to undo both states, the minimising and the hiding.
    EXPECT_FALSE(ShowWindow(m_Window, SW_RESTORE)) << "was hidden";
    EXPECT_FALSE(IsIconic(m_Window));
    EXPECT_TRUE(GetWindowLongA(m_Window, GWL_STYLE) & WS_VISIBLE);
    Win32WindowSetClientSize(m_Window, 0, 300);
    RECT client;
    GetClientRect(m_Window, &client);
    EXPECT_EQ(0, client.right) << "a zero-width client area is reported as such";
}

// A null window gives each call's failure value: FALSE, 0 or null. The final destroy has no result
// to check and must simply return.
TEST(Win32Null, CallsOnNoWindowFail) {
    RECT r;
    EXPECT_FALSE(GetClientRect(nullptr, &r));
    EXPECT_FALSE(GetWindowRect(nullptr, &r));
    EXPECT_FALSE(IsIconic(nullptr));
    EXPECT_FALSE(ShowWindow(nullptr, SW_RESTORE));
    EXPECT_EQ(0, GetWindowLongA(nullptr, GWL_STYLE));
    EXPECT_EQ(0, SetWindowLongA(nullptr, GWL_STYLE, WS_POPUP));
    EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 10, 10, 0));
    EXPECT_EQ(nullptr, GetMenu(nullptr));
    Win32WindowDestroy(nullptr);
}

TEST(Win32System, MemoryStatusComesFromTheSystem) {
    MEMORYSTATUS status;
    // The filler exposes fields left unwritten: an untouched dwMemoryLoad would read 0xCDCDCDCD
    // and fail the limit of 100.
    memset(&status, 0xCD, sizeof(status));
    GlobalMemoryStatus(&status);
    struct sysinfo info;
    ASSERT_EQ(0, sysinfo(&info));
    EXPECT_EQ(sizeof(MEMORYSTATUS), status.dwLength);
    // The kernel counts memory in blocks of mem_unit bytes, so the product is the size in bytes.
    // Free memory changes between the two calls and is only checked against the total.
    EXPECT_EQ((SIZE_T)info.totalram * info.mem_unit, status.dwTotalPhys);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
}

// The game is answered as on the Windows it was made for; the service-pack text tells the truth.
TEST(Win32System, LinuxAnswersAsWindowsXpNamingTheKernel) {
    // Drops any injected record first, so that the default answer is what gets tested.
    Win32TestRestore();
    OSVERSIONINFOEXA extended;
    memset(&extended, 0, sizeof(extended));
    // The caller states its record's size here, and GetVersionExA goes by it to tell the extended
    // record from the basic one behind the same pointer type.
    extended.dwOSVersionInfoSize = sizeof(extended);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&extended)));
    EXPECT_EQ((DWORD)VER_PLATFORM_WIN32_NT, extended.dwPlatformId);
    EXPECT_EQ(5u, extended.dwMajorVersion);
    EXPECT_EQ(1u, extended.dwMinorVersion);
    EXPECT_EQ(2600u, extended.dwBuildNumber);
    EXPECT_EQ(VER_NT_WORKSTATION, extended.wProductType);
    EXPECT_EQ(0, extended.wServicePackMajor);
    // Only the six characters of the prefix are compared, as the rest depends on the running
    // kernel.
    EXPECT_EQ(0, strncmp(extended.szCSDVersion, "Linux ", 6));
    OSVERSIONINFOA basic;
    // 100 is the size of neither record, so the call must refuse it.
    basic.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&basic)) << "a record of another size";
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(Win32System, InjectedWindowsRecordsAnswerByRecordSize) {
    OSVERSIONINFOEXA xp;
    memset(&xp, 0, sizeof(xp));
    xp.dwMajorVersion = 5;
    xp.dwMinorVersion = 1;
    xp.dwPlatformId = VER_PLATFORM_WIN32_NT;
    strcpy(xp.szCSDVersion, "Service Pack 1");
    xp.wServicePackMajor = 1;
    xp.wSuiteMask = VER_SUITE_PERSONAL;
    xp.wProductType = VER_NT_WORKSTATION;
    // TRUE makes the extended record available as well as the basic one. The injected record's own
    // size field stays zero, so the size check below shows that the caller's size is kept.
    Win32TestSetVersion(&xp, TRUE);
    OSVERSIONINFOEXA extended;
    extended.dwOSVersionInfoSize = sizeof(extended);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&extended)));
    EXPECT_EQ(sizeof(extended), extended.dwOSVersionInfoSize);
    EXPECT_EQ(5u, extended.dwMajorVersion);
    EXPECT_EQ(VER_SUITE_PERSONAL, extended.wSuiteMask);
    EXPECT_EQ(VER_NT_WORKSTATION, extended.wProductType);

    // NT 4.0 without the extended record: only the basic one answers.
    OSVERSIONINFOEXA nt4 = xp;
    nt4.dwMajorVersion = 4;
    nt4.dwMinorVersion = 0;
    Win32TestSetVersion(&nt4, FALSE);
    // The extended record still carries its valid size from the earlier call, so the refusal comes
    // from the FALSE given above.
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&extended)));
    OSVERSIONINFOA basic;
    basic.dwOSVersionInfoSize = sizeof(basic);
    ASSERT_TRUE(GetVersionExA(&basic));
    EXPECT_EQ(4u, basic.dwMajorVersion);
    EXPECT_EQ((DWORD)VER_PLATFORM_WIN32_NT, basic.dwPlatformId);

    Win32TestSetVersionUnavailable();
    // The same basic record was answered a moment ago, so only the unavailable state can make this
    // fail.
    EXPECT_FALSE(GetVersionExA(&basic));
    Win32TestRestore();
}

TEST(Win32System, CpuidAnswersFromTheProcessorOrAnInjectedTable) {
    Win32TestRestore();
    // Filled in the order EAX, EBX, ECX, EDX.
    DWORD regs[4];
    ASSERT_TRUE(Win32HasCpuid());
    ASSERT_TRUE(Win32Cpuid(0, regs));
    // Leaf 0 returns the highest standard leaf in EAX, which is checked before leaf 1 is asked
    // for.
    EXPECT_GE(regs[0], 1u) << "an x86-64 processor has leaf 1";
    ASSERT_TRUE(Win32Cpuid(1, regs));
    EXPECT_TRUE(regs[3] & (1u << 25)) << "every x86-64 processor has SSE";
    EXPECT_TRUE(regs[3] & (1u << 26)) << "and SSE2";

    // An AMD family 6 model 3 without brand-string leaves.
    const Win32TestCpuidLeaf duron[] = {
        {0, 1, 0x68747541, 0x444D4163, 0x69746E65}, // "AuthenticAMD" in EBX, EDX, ECX
        {1, 0x630, 0, 0, 0x00800000},
        {0x80000000, 0x80000001, 0, 0, 0},
        {0x80000001, 0x630, 0, 0, 0x80000000},
    };
    // The table's leaf 0x80000000 gives 0x80000001 as the highest extended leaf, below the
    // brand-string leaves 0x80000002 to 0x80000004.
    Win32TestSetCpuid(TRUE, duron, 4);
    ASSERT_TRUE(Win32Cpuid(0, regs));
    char vendor[13];
    // The vendor text runs EBX, EDX, ECX, so the indices go 1, 3, 2: "Auth", "enti", "cAMD". The
    // registers hold no terminator, so a thirteenth byte is added.
    memcpy(vendor, &regs[1], 4);
    memcpy(vendor + 4, &regs[3], 4);
    memcpy(vendor + 8, &regs[2], 4);
    vendor[12] = 0;
    EXPECT_STREQ("AuthenticAMD", vendor);
    ASSERT_TRUE(Win32Cpuid(0x80000001, regs));
    EXPECT_EQ(0x80000000u, regs[3]);
    // Even a leaf above the stated maximum succeeds, so a caller has to check leaf 0x80000000
    // itself.
    ASSERT_TRUE(Win32Cpuid(0x80000004, regs));
    EXPECT_EQ(0u, regs[0]) << "a leaf not listed answers zeros";

    // With no CPUID instruction there is no table to give; the query then fails and its registers
    // read zero.
    Win32TestSetCpuid(FALSE, nullptr, 0);
    EXPECT_FALSE(Win32HasCpuid());
    EXPECT_FALSE(Win32Cpuid(0, regs));
    EXPECT_EQ(0u, regs[1]);
    Win32TestRestore();
}
