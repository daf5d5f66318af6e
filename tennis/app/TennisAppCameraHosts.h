// What the cameras ask of the match and of the arena inside the application:
// the players they follow, the match ball, the broadcast placements, the
// start camera the arena's camera file names and the court's props and
// officials the camera events switch. Without these the cameras behave as in
// the frontend: no start camera, no players, no ball and no skip to the game.
#pragma once

class ICameraGame;
class ICameraCourt;

ICameraGame &GetAppCameraGame();
ICameraCourt &GetAppCameraCourt();
