// The movie's pictures in the owner window: a device on a virtual window
// (null or OpenGL back end) with a lockable back buffer twice the movie's
// size; the graph plays the red-then-blue movie with its video window over the
// whole client area, the clock is stepped, and each look for messages shows
// the frame then due. Shared by the null and the OpenGL test programs.
#pragma once

#include "dshow_fixture.h"
#include "picture_device.h"

#include <stdlib.h>

class MoviePictureTest : public MovieTest {
protected:
    void RunFramesAtTheirTimes(bool openGL) {
        PictureDevice *device = PictureDeviceCreate(openGL, 128, 96);
        ASSERT_NE(nullptr, device);
        HWND window = PictureDeviceWindow(device);

        IGraphBuilder *graph = NewGraph();
        ASSERT_NE(nullptr, graph);
        ASSERT_EQ(S_OK, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
        IVideoWindow *video = Query<IVideoWindow>(graph, IID_IVideoWindow);
        video->put_Owner(reinterpret_cast<OAHWND>(window));
        video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        video->put_AutoShow(OATRUE);
        video->SetWindowPosition(0, 0, 128, 96);
        IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
        ASSERT_EQ(S_OK, control->Run());

        EXPECT_TRUE(Near(PictureDevicePixel(device, 64, 48), 0x000000)) << "nothing shown before the first look for messages";
        // Frame n is due at n / 25 s: frames 0-5 red, 6-11 blue.
        struct Step {
            LONGLONG at; // 100 ns from the start
            DWORD colour;
        } steps[] = {{0, 0xFF0000}, {1000000, 0xFF0000}, {2400000, 0x0000FF}, {4000000, 0x0000FF}};
        LONGLONG now = 0;
        for (const Step &step : steps) {
            Win32TestAdvanceClock((uint64_t)(step.at - now) / 10);
            now = step.at;
            ASSERT_TRUE(DShowTestWaitDecoded(graph, step.at, kDecodeWaitMs));
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
            for (POINT at : {POINT{1, 1}, POINT{64, 48}, POINT{126, 94}}) {
                DWORD seen = PictureDevicePixel(device, at.x, at.y);
                EXPECT_TRUE(Near(seen, step.colour)) << "at " << step.at << " pixel " << at.x << "," << at.y
                                                     << " is " << std::hex << seen;
            }
        }
        control->Stop();
        control->Release();
        video->Release();
        graph->Release();
        PictureDeviceDestroy(device);
    }

    // Within 24 on each channel: MPEG-1 and the colour conversions both ways round a little.
    static bool Near(DWORD a, DWORD b) {
        for (int shift : {0, 8, 16}) {
            if (abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 24) {
                return false;
            }
        }
        return true;
    }
};
