// HandleInput: the keyboard's effect on one frame: shading and face modes,
// the transparency level, turning and moving the camera (unless the move runs
// into a mesh) and carrying the light along with the camera.
#pragma once

class G3DCAMERA;
class G3DSYSTEM;

// Degrees turned per frame, doubled while a shift key is down.
constexpr float CAMERA_TURN_STEP = 3.0f;
// Units moved per frame along the viewing direction.
constexpr float CAMERA_MOVE_STEP = 20.0f;

// Reads the keys held down now; with no key down nothing changes.
void HandleInput(G3DSYSTEM* system, G3DCAMERA* camera);
