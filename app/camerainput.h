// HandleInput: the keyboard's effect on one frame: shading and face modes,
// the transparency level, turning and moving the camera (unless the move runs
// into a mesh) and carrying the light along with the camera.
#pragma once

class G3DCAMERA;
class G3DSYSTEM;

// Scan codes (set 1) of the keys the camera control reads.
namespace camerakeys {
constexpr int FLAT = 33;      // F
constexpr int GOURAUD = 34;   // G
constexpr int NO_SHADE = 49;  // N
constexpr int SOLID = 31;     // S
constexpr int TEXTURED = 20;  // T
constexpr int WIREFRAME = 17; // W
constexpr int MORE_TRANSPARENT = 12; // minus
constexpr int LESS_TRANSPARENT = 13; // equals
constexpr int LEFT_SHIFT = 42;
constexpr int RIGHT_SHIFT = 54;
constexpr int TURN_RIGHT = 77;
constexpr int TURN_LEFT = 75;
constexpr int TURN_UP = 72;
constexpr int TURN_DOWN = 80;
constexpr int FORWARD = 30;  // A
constexpr int BACKWARD = 44; // Z
} // namespace camerakeys

// Degrees turned per frame, doubled while a shift key is down.
constexpr float CAMERA_TURN_STEP = 3.0f;
// Units moved per frame along the viewing direction.
constexpr float CAMERA_MOVE_STEP = 20.0f;

// Reads the keys held down now; with no key down nothing changes.
void HandleInput(G3DSYSTEM* system, G3DCAMERA* camera);
