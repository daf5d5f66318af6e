// What the cameras ask of the match, the arena and the application: the
// players they follow, the match ball, the broadcast placements, the start
// camera the arena's camera file names, the court's props and officials the
// camera events switch, and the application's screen, pads (the camera
// button), view players, replay ball, overlays and menus.
#pragma once

class ICameraGame;
class ICameraCourt;
class ICameraApp;

ICameraGame &GetAppCameraGame();
ICameraCourt &GetAppCameraCourt();
ICameraApp &GetAppCameraApp();
