// The screen's scale on Windows, under Wine: hosts' windows of each DPI awareness, asked for from
// threads of each awareness. Wine gives a process the DPI that the user's LogPixels setting holds
// as the process starts, so the program runs its tests in processes of its own, one per DPI, with
// the setting changed for them and put back afterwards.
#include "win32_test_windows.h"

#include "toolkit/core/backend/window_services.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr char kDpiOption[] = "--screen-dpi=";
// The DPIs the tests run at: twice and one and a half times the base of 96.
constexpr DWORD kScreenDpis[] = {192, 144};
constexpr DWORD kChildTimeoutMs = 120000;

// The DPI this process's screen was set to; the tests expect it.
DWORD gScreenDpi = 0;

enum class Awareness
{
    unaware,
    system,
    perMonitor,
};

// The calling thread in an awareness while the object lives. Per-monitor awareness is version 2
// where the system knows it (Wine 8 knows version 1 only).
class ThreadAwareness
{
public:
    explicit ThreadAwareness(Awareness awareness)
    {
        switch (awareness)
        {
        case Awareness::unaware:
            previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
            break;
        case Awareness::system:
            previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE);
            break;
        case Awareness::perMonitor:
            previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
            if (!previous)
                previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
            break;
        }
        EXPECT_NE(previous, nullptr) << "the thread's awareness did not change";
    }
    ~ThreadAwareness()
    {
        if (previous) SetThreadDpiAwarenessContext(previous);
    }
    ThreadAwareness(const ThreadAwareness&) = delete;
    ThreadAwareness& operator=(const ThreadAwareness&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous = nullptr;
};

const char* nameOf(Awareness awareness)
{
    switch (awareness)
    {
    case Awareness::unaware:
        return "an unaware";
    case Awareness::system:
        return "a system aware";
    case Awareness::perMonitor:
        return "a per-monitor aware";
    }
    return "?";
}

// The host's windows, made in the awareness of the host.
struct Win32ScreenScale : ::testing::Test
{
    std::vector<HWND> windows;

    void SetUp() override
    {
        ThreadAwareness perMonitor(Awareness::perMonitor);
        ASSERT_EQ(GetDpiForSystem(), gScreenDpi) << "Wine did not take the DPI setting";
    }
    void TearDown() override
    {
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
            DestroyWindow(*window);
    }

    HWND hostWindow(Awareness awareness, bool child)
    {
        ThreadAwareness made(awareness);
        HWND window = createWindow(nullptr, CRect(100, 100, 500, 400), WS_OVERLAPPEDWINDOW);
        windows.push_back(window);
        if (child)
        {
            window = createWindow(window, CRect(10, 10, 210, 110), WS_CHILD | WS_VISIBLE);
            windows.push_back(window);
        }
        return window;
    }

    double scaleAtScreenDpi() const { return gScreenDpi / 96.0; }
};

// Per-monitor and system-aware windows draw at the screen's DPI themselves; the system stretches
// only an unaware window, which therefore asks for no scale.
TEST_F(Win32ScreenScale, AHostWindowAsksForTheScreensScaleUnlessTheSystemStretchesIt)
{
    struct Case
    {
        Awareness host;
        bool child; // hosts hand over a child window of their top-level window
        Awareness caller;
        bool scaled;
    };
    const Case cases[] = {
        {Awareness::perMonitor, false, Awareness::perMonitor, true},
        {Awareness::perMonitor, true, Awareness::perMonitor, true},
        // The host's window decides, not the thread that asks.
        {Awareness::perMonitor, false, Awareness::unaware, true},
        {Awareness::perMonitor, true, Awareness::system, true},
        {Awareness::unaware, false, Awareness::perMonitor, false},
        {Awareness::unaware, true, Awareness::perMonitor, false},
        {Awareness::system, false, Awareness::perMonitor, true},
        {Awareness::system, true, Awareness::unaware, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.child ? "the child window of " : "the window of ") +
                     nameOf(c.host) + " host, asked from " + nameOf(c.caller) + " thread");
        HWND parent = hostWindow(c.host, c.child);
        ASSERT_NE(parent, nullptr);
        ThreadAwareness caller(c.caller);
        EXPECT_DOUBLE_EQ(windowServices().screenScale(parent), c.scaled ? scaleAtScreenDpi() : 1.0);
    }
}

TEST_F(Win32ScreenScale, BeforeOpenTheCallingThreadsAwarenessDecides)
{
    struct Case
    {
        Awareness caller;
        bool scaled;
    };
    const Case cases[] = {
        {Awareness::perMonitor, true},
        {Awareness::system, true},
        {Awareness::unaware, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("asked from ") + nameOf(c.caller) + " thread");
        ThreadAwareness caller(c.caller);
        EXPECT_DOUBLE_EQ(windowServices().screenScale(nullptr),
                         c.scaled ? scaleAtScreenDpi() : 1.0);
    }
}

TEST_F(Win32ScreenScale, AWindowThatIsGoneAsksForNoScale)
{
    HWND parent = hostWindow(Awareness::perMonitor, false);
    windows.clear();
    DestroyWindow(parent);
    ThreadAwareness caller(Awareness::perMonitor);
    EXPECT_DOUBLE_EQ(windowServices().screenScale(parent), 1.0);
}

// The user's DPI setting, as Wine reads it when a process starts; put back as it was when the
// object goes.
class DpiSetting
{
public:
    DpiSetting()
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
        {
            key = nullptr;
            return;
        }
        DWORD type = 0;
        DWORD size = sizeof(saved);
        hadValue = RegQueryValueExA(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&saved),
                                    &size) == ERROR_SUCCESS &&
                   type == REG_DWORD;
    }
    ~DpiSetting()
    {
        if (!key) return;
        if (hadValue)
            set(saved);
        else
            RegDeleteValueA(key, kValue);
        RegCloseKey(key);
    }
    DpiSetting(const DpiSetting&) = delete;
    DpiSetting& operator=(const DpiSetting&) = delete;

    bool set(DWORD dpi)
    {
        return key && RegSetValueExA(key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                     sizeof(dpi)) == ERROR_SUCCESS;
    }

private:
    static constexpr const char* kValue = "LogPixels";
    HKEY key = nullptr;
    bool hadValue = false;
    DWORD saved = 0;
};

// This program again with the tests at dpi; its exit code, or 1 when it did not run or end.
int runTestsAt(DWORD dpi)
{
    std::string commandLine = GetCommandLineA();
    commandLine += " " + std::string(kDpiOption) + std::to_string(dpi);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
    {
        std::fprintf(stderr, "could not start the tests at %lu dpi\n", dpi);
        return 1;
    }
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
    {
        std::fprintf(stderr, "the tests at %lu dpi did not end\n", dpi);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kDpiOption, sizeof(kDpiOption) - 1) != 0) continue;
        gScreenDpi =
            static_cast<DWORD>(std::strtoul(argv[i] + sizeof(kDpiOption) - 1, nullptr, 10));
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    DpiSetting setting;
    int result = 0;
    for (DWORD dpi : kScreenDpis)
    {
        std::printf("== the tests with the screen at %lu dpi\n", dpi);
        std::fflush(stdout);
        if (!setting.set(dpi))
        {
            std::fprintf(stderr, "could not set the DPI\n");
            return 1;
        }
        if (runTestsAt(dpi) != 0) result = 1;
    }
    return result;
}
