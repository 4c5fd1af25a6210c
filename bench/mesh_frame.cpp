// Times the mesh frame pipeline: a 128 x 128 grid mesh (about 32,000
// triangles) turned every frame (world transform) and carried through the
// camera transform with Gouraud light, depth cueing and haze.
//   mesh_frame [FRAMES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/colortable.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dworld.h"

namespace {

// 128 x 128 points make 16,384 points, and the 127 x 127 cells between them, two triangles each,
// make 32,258 triangles.
constexpr int GRID = 128;

G3DPOLYHEDRON* MakeGrid() {
  G3DPOLYHEDRON* mesh = new G3DPOLYHEDRON;
  int cells = GRID - 1;
  mesh->CreateGeometryData(GRID * GRID, cells * cells * 2);
  GEOMETRYDATA* g = mesh->GetGeometryData();
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID; ++x) {
      // Points are stored row by row, so point (x, y) has index y * GRID + x, which the triangles
      // below rely on. With a step of 4, x and y run from -256 to 252.
      FLPVECTOR& p = g->localPoints[y * GRID + x];
      p.x = static_cast<float>(x - GRID / 2) * 4.0f;
      p.y = static_cast<float>(y - GRID / 2) * 4.0f;
      p.z = static_cast<float>((x * 7 + y * 13) % 17); // a rough surface
    }
  int t = 0;
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      int a = y * GRID + x;
      // Both triangles share the diagonal from a to a + GRID + 1 and list their corners in the
      // same turning direction, so they face the same side. For a = 0 they are (0, 1, 129) and (0,
      // 129, 128).
      int quad[2][3] = {{a, a + 1, a + GRID + 1}, {a, a + GRID + 1, a + GRID}};
      for (auto& tri : quad) {
        for (int k = 0; k < 3; ++k)
          g->polys[t].point[k] = tri[k];
        ++t;
      }
    }
  return mesh;
}

} // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  COLORTABLE shades;
  shades.Create(32, 256);
  G3DWORLD world;
  G3DLIGHT* light = new G3DLIGHT;
  light->SetPosition(0, 0, -500);
  light->SetShadeTable(&shades);
  G3DPOLYHEDRON* mesh = MakeGrid();
  mesh->SetLightSource(light);
  mesh->SetPosition(0, 0, 400);
  world.AddObject(light);
  world.AddObject(mesh);
  world.Init();
  // Sized once both objects are in the world. The view holds a pointer into this vector, so it
  // must not be resized while frames run.
  std::vector<G3DSHAPE*> table(static_cast<size_t>(2 * world.CountNumShapes()));

  G3DCAMERA camera;
  camera.SetPosition(0, 0, -100);
  G3DVIEW view;
  view.eyePosition = camera.GetWorldPosition();
  view.shapeTable = table.data();
  view.viewDistance = 320.0f;
  view.centerX = 320.0f;
  view.centerY = 240.0f;
  view.viewPort[2] = 639;
  view.viewPort[3] = 479;
  view.nearClipZ = 1.0f;
  view.shadeFlags = 2;
  view.faceFlags = 2;
  view.depthCue = 1;
  view.depthScale = 400.0f;
  view.haze = 1;
  view.hazeScale = 300.0f;
  view.hazeLevels = 16;
  FLPMATRIX viewMatrix;
  InitMatrix(viewMatrix);
  // The opposite of the camera's z of -100: the mesh centre at z 400 comes to lie 500 in front of
  // the camera.
  Translate(viewMatrix, 0, 0, 100);

  long registered = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    mesh->Rotate(0, 0, 1); // moves the mesh: world points and normals again
    // Set back every frame so that registered adds up one frame's shapes at a time.
    view.shapeCount = 0;
    world.TransformWorldToCamera(viewMatrix, &view);
    registered += view.shapeCount;
  }
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d frames, %d triangles, %.1f registered per frame, %.1f us per frame\n", frames,
              mesh->GetGeometryData()->numPolys, static_cast<double>(registered) / frames,
              seconds * 1e6 / frames);
  return 0;
}
