// Fuzz target of the whole frame: a model file read by the model dispatch,
// placed in a world with a light, a material and the shade, haze and blend
// tables, and drawn through the frame pipeline and the rasterizer for a few
// frames. The first bytes of the input choose the shade and face modes, the
// texture's size (odd sizes included), transparency, depth cueing, haze, the
// camera and the turns; the rest is the model file. The sanitizers watch
// every write and every step.
#include <cstdint>

#include "fuzz/inputfile.h"
#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/image.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dmateriallib.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/g3dworld.h"
#include "scene/linkedlist.h"

namespace {

constexpr size_t PARAMETER_BYTES = 16;
constexpr int WIDTH = 160, HEIGHT = 100;

// The parameters, each byte read once; missing bytes read as 0.
struct PARAMETERS {
  const uint8_t* data;
  size_t size;
  size_t next = 0;
  uint8_t Byte() { return next < size ? data[next++] : 0; }
  float Signed(float range) { return (static_cast<int>(Byte()) - 128) * range / 128.0f; }
};

// A table whose every level maps colour c to a colour of its own level.
void FillTable(COLORTABLE& table, int levels, int salt) {
  table.Create(levels, 256);
  for (int level = 0; level < levels; ++level)
    for (int c = 0; c < 256; ++c)
      table.GetTable()[level * 256 + c] = static_cast<uint8_t>((c + level * salt) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PARAMETERS p{data, size < PARAMETER_BYTES ? size : PARAMETER_BYTES};
  const int shadeMode = p.Byte() % 3;
  const int faceMode = p.Byte() % 3;
  const int textureWidth = 1 + p.Byte() * 2; // 1 to 511: most of them not 256
  const int textureHeight = 1 + p.Byte() * 2;
  const uint8_t flags = p.Byte();
  const int blendLevel = p.Byte() % 12;
  const int shadeLevels = 1 + p.Byte() % 40;
  const int hazeLevels = 1 + p.Byte() % 20;
  const float cameraX = p.Signed(400.0f), cameraY = p.Signed(400.0f), cameraZ = p.Signed(400.0f);
  const float turnX = p.Signed(3.2f), turnY = p.Signed(3.2f);
  const float lightZ = p.Signed(2000.0f);
  const float modelScale = 0.05f + p.Byte() / 8.0f;
  const float viewDistance = 20.0f + p.Byte() * 4.0f;

  const size_t modelSize = size > PARAMETER_BYTES ? size - PARAMETER_BYTES : 0;
  const char* path = WriteInputFile(data + (size - modelSize), modelSize);
  LINKEDLIST list;
  if (!G3DSYSTEM::Load3DFile(path, &list, flags & 1, modelScale)) {
    list.ClearAllNode();
    return 0;
  }

  IMAGE screen(IMAGE_TOP_DOWN);
  if (!screen.Create(IMAGE_FORMAT_8BIT, WIDTH, HEIGHT)) {
    list.ClearAllNode();
    return 0;
  }
  screen.Clear(1);

  // The light's shade table stays the caller's; the haze and blend tables
  // pass to the system.
  COLORTABLE shade;
  FillTable(shade, shadeLevels, 3);
  COLORTABLE* haze = (flags & 8) != 0 ? new COLORTABLE : nullptr;
  if (haze != nullptr)
    FillTable(*haze, hazeLevels, 5);
  auto* blend = new COLORTABLE;
  blend->Create(10, 256 * 256);
  for (size_t i = 0; i < 10u * 256 * 256; ++i)
    blend->GetTable()[i] = static_cast<uint8_t>(i * 7 >> 8);

  ANIMIMAGE texture;
  texture.Create(IMAGE_FORMAT_8BIT, textureWidth, textureHeight);
  for (int y = 0; y < textureHeight; ++y)
    for (int x = 0; x < textureWidth; ++x)
      texture.SetOffset(x, y)[0] = static_cast<uint8_t>(x ^ (y * 3));

  G3DSYSTEM system;
  system.SetDestination(&screen);
  system.SetViewDistance(viewDistance);
  system.SetScreenCenter(WIDTH / 2, HEIGHT / 2);
  system.SetNearClipZ(1.0f + (flags >> 5));
  system.SetShadeFlags(shadeMode);
  system.SetFaceFlags(faceMode);
  system.SetDepthCueing((flags & 2) != 0, 300.0f);
  system.SetHazing((flags & 4) != 0, 350.0f, haze);
  system.SetBlendTable(blend);
  auto* library = new G3DMATERIALLIB;
  library->CreateMaterials(1);
  G3DMATERIAL* material = library->GetMaterial(0);
  material->SetColor(9);
  material->SetTexture(&texture);
  material->SetFlags((flags & 16) != 0 ? G3D_MATERIAL_TRANSPARENT : 0);
  material->SetBlendLevel(blendLevel);
  system.SetMaterialLib(library);

  auto* world = new G3DWORLD;
  auto* light = new G3DLIGHT;
  light->SetShadeTable(&shade);
  light->SetPosition(0.0f, 150.0f, lightZ);
  world->AddObject(light);
  for (LISTOBJECT* node = list.GetHead(); node != nullptr; node = node->next) {
    if (node->object == nullptr || node->object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
      continue;
    auto* mesh = static_cast<G3DPOLYHEDRON*>(node->object);
    mesh->SetPosition(0.0f, 0.0f, 200.0f);
    mesh->SetLightSource(light);
    mesh->SetShadeFlags(G3D_DETAIL_LAST, G3D_SHADE_GOURAUD);
    mesh->SetFaceFlags(G3D_DETAIL_LAST, G3D_FACE_TEXTURED);
    mesh->SetMaterial(material);
    if (flags & 32)
      mesh->MapTexture(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    if (world->AddObject(mesh))
      node->object = nullptr;
  }
  list.ClearAllNode();
  system.SetWorld(world, 1);
  if (system.Init() == 0)
    return 0;

  G3DCAMERA camera;
  camera.SetPosition(cameraX, cameraY, cameraZ);
  for (int frame = 0; frame < 3; ++frame) {
    camera.SetAngle(turnX * frame, turnY * frame, 0.0f);
    system.ShowView(&camera);
  }
  Require(screen.GetWidth() == WIDTH && screen.GetHeight() == HEIGHT, "the picture changed its size");
  return 0;
}
