// HandleInput: one frame of keyboard camera control. Holding a key repeats
// its action every frame, so every speed here is per frame.
#include "app/camerainput.h"

#include "app/appstate.h"
#include "app/programkeys.h"
#include "app/scenesettings.h"
#include "platform/globals.h"
#include "scene/detaildata.h"
#include "scene/g3dcamera.h"
#include "scene/g3dhit.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dmath.h"
#include "scene/g3dsystem.h"

namespace {

// How far ahead the collision test looks (times the step) and how much
// wider than a triangle's box it counts as a hit.
constexpr int COLLISION_HITS = 5;
constexpr float COLLISION_REACH = 1.6f;
constexpr float COLLISION_MARGIN = 10.0f;

bool Down(int scanCode) {
  return keyboardInput.IsKeyDown(scanCode) != 0;
}

// Moves the camera from p by the step along its viewing direction unless
// the step would run into a mesh.
void Step(G3DSYSTEM* system, G3DCAMERA* camera, const FLPVECTOR& p, float distance) {
  FLPVECTOR direction;
  direction.z = distance;
  FLPVECTOR q = system->ComputeNextPos(p, camera->GetAngle(), direction);
  G3DHIT hits[COLLISION_HITS];
  if (system->CheckCollision(p, q, hits, COLLISION_HITS, COLLISION_REACH, COLLISION_MARGIN) != 0)
    return;
  FLPVECTOR delta;
  FLPVectorSub(p, q, delta); // q - p
  camera->Move(delta.x, delta.y, delta.z);
}

} // namespace

void HandleInput(G3DSYSTEM* system, G3DCAMERA* camera) {
  using namespace programkeys;
  if (system == nullptr || camera == nullptr)
    return;

  if (Down(FLAT))
    system->SetShadeFlags(G3D_SHADE_FLAT);
  else if (Down(GOURAUD))
    system->SetShadeFlags(G3D_SHADE_GOURAUD);
  else if (Down(NO_SHADE))
    system->SetShadeFlags(G3D_SHADE_NONE);

  if (Down(SOLID))
    system->SetFaceFlags(G3D_FACE_SOLID);
  else if (Down(TEXTURED))
    system->SetFaceFlags(G3D_FACE_TEXTURED);
  else if (Down(WIREFRAME))
    system->SetFaceFlags(G3D_FACE_WIREFRAME);

  if (G3DMATERIAL* material = system->FindMaterialByIndex(0)) {
    if (Down(MORE_TRANSPARENT) && material->GetBlendLevel() < G3D_MAX_BLEND_LEVEL)
      material->SetBlendLevel(material->GetBlendLevel() + 1);
    if (Down(LESS_TRANSPARENT) && material->GetBlendLevel() > 0)
      material->SetBlendLevel(material->GetBlendLevel() - 1);
  }

  const float speed = Down(LEFT_SHIFT) || Down(RIGHT_SHIFT) ? 2.0f : 1.0f;
  const FLPVECTOR p = camera->GetWorldPosition();
  const float turn = CAMERA_TURN_STEP * speed;
  if (Down(TURN_RIGHT))
    camera->Rotate(0.0f, -turn, 0.0f);
  if (Down(TURN_LEFT))
    camera->Rotate(0.0f, turn, 0.0f);
  if (Down(TURN_UP))
    camera->Rotate(-turn, 0.0f, 0.0f);
  if (Down(TURN_DOWN))
    camera->Rotate(turn, 0.0f, 0.0f);

  if (Down(FORWARD))
    Step(system, camera, p, CAMERA_MOVE_STEP);
  if (Down(BACKWARD))
    Step(system, camera, p, -CAMERA_MOVE_STEP);

  if (sceneSettings.followCamera && appState.sceneLight != nullptr) {
    const FLPVECTOR eye = camera->GetWorldPosition();
    appState.sceneLight->SetPosition(eye.x, eye.y, eye.z);
  }
}
