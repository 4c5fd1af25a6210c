// Create3DDatabase: the world construction of the start-up. Everything built
// here is owned by the rendering system or the application state when it
// returns, whatever the result, so a failed construction leaks nothing.
#include "app/worldbuilder.h"

#include <cstdio>
#include <memory>

#include "app/appstate.h"
#include "app/scenesettings.h"
#include "graphics/grafix.h"
#include "graphics/rgbpalette.h"
#include "platform/filereason.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dmateriallib.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/g3dworld.h"
#include "scene/linkedlist.h"

namespace {

// The entry of the palette nearest to a configured colour, whose components
// are taken by their low eight bits; 0 without a palette.
int ClosestColor(const COLORTABLE& table, const int rgb[3]) {
  const RGBPALETTE* palette = table.GetPalette();
  if (palette == nullptr)
    return 0;
  RGBCOLOR c;
  c.red = static_cast<uint8_t>(rgb[0] & 0xFF);
  c.green = static_cast<uint8_t>(rgb[1] & 0xFF);
  c.blue = static_cast<uint8_t>(rgb[2] & 0xFF);
  return palette->GetClosestColor(c);
}

// The background picture brought to the display palette; 0 when it does not load.
int LoadBackground(const SCENESETTINGS& s) {
  RGBPALETTE backgroundPalette;
  if (!grafix.LoadImage(s.backgroundFile, appState.backgroundImage.get(), &backgroundPalette))
    return 0;
  std::printf("Background Image Loaded.\n");
  COLORTABLE matchTable;
  matchTable.CopyPalette(appState.shadeTable->GetPalette());
  matchTable.CreateMatchTable(&backgroundPalette);
  grafix.ConvertImage(appState.backgroundImage.get(), &matchTable);
  return 1;
}

// Moves the meshes of the list into the world (only the first unless every
// mesh is wanted); what stays in the list is destroyed with it.
void PlaceMeshes(const SCENESETTINGS& s, LINKEDLIST& list, G3DWORLD& world, G3DMATERIAL* material) {
  for (LISTOBJECT* node = list.GetHead(); node != nullptr; node = node->next) {
    G3DOBJECT* object = node->object;
    if (object == nullptr)
      continue;
    object->SetMaxVisibleDistance(s.maxVisibleDistance);
    if (object->GetObjectType() != G3D_OBJECT_POLYHEDRON)
      continue;
    auto* mesh = static_cast<G3DPOLYHEDRON*>(object);
    mesh->SetPosition(s.objectPosition[0], s.objectPosition[1], s.objectPosition[2]);
    mesh->SetID(1);
    mesh->SetLightSource(appState.sceneLight);
    mesh->SetShadeFlags(G3D_DETAIL_LAST, G3D_SHADE_GOURAUD);
    mesh->SetFaceFlags(G3D_DETAIL_LAST, G3D_FACE_TEXTURED);
    mesh->SetMaterial(material);
    if (s.mapTexture)
      mesh->MapTexture(s.texCoords[0], s.texCoords[1], s.texCoords[2], s.texCoords[3], s.texCoords[4],
                       s.texCoords[5]);
    // The world takes the mesh only when it can hold it; otherwise the list
    // still carries it and destroys it.
    if (world.AddObject(mesh))
      node->object = nullptr;
    if (!s.loadAll)
      break;
  }
}

// Why a file of the scene did not load, on standard error beside the
// system's own message. A file that does not exist the scene file's checker
// has named already, before the world was built.
void SayWhy(const char* file, const char* what) {
  if (FileOpenProblem(file).empty())
    std::fprintf(stderr, "%s: is damaged or not %s\n", file, what);
}

void SayWhyNoTexture(const SCENESETTINGS& s) {
  if (s.textureType == TEXTURE_STATIC)
    SayWhy(s.textureFile, "a picture (MATERIAL FILE)");
  else if (s.textureType == TEXTURE_FLIC)
    SayWhy(s.textureFile, "a FLI or FLC animation (MATERIAL FILE, TYPE = FLIC)");
  else if (s.textureType == TEXTURE_ANIM)
    std::fprintf(stderr, "%s: no texture of TYPE = ANIM loads (STATIC and FLIC do)\n", s.textureFile);
}

} // namespace

int Create3DDatabase(G3DSYSTEM* system) {
  const SCENESETTINGS& s = sceneSettings;
  auto world = std::make_unique<G3DWORLD>();
  std::printf("\n**** Creating World ****\n\n");

  if (!appState.blendTable->Load(s.blendFile)) {
    std::printf("Error loading Blending Table!\n");
    SayWhy(s.blendFile, "a colour table (COLOR BLENDING FILE)");
    return WORLD_FAILED_END_PROGRAM;
  }
  std::printf("Blend File Loaded.\n");
  system->SetBlendTable(appState.blendTable.release());

  if (s.haze) {
    if (!appState.hazeTable->Load(s.hazeFile)) {
      std::printf("Error loading Hazing Table!\n");
      SayWhy(s.hazeFile, "a colour table (HAZE FILE)");
      return WORLD_FAILED_END_PROGRAM;
    }
    std::printf("Haze File Loaded.\n");
  } else {
    std::printf("Haze is disabled.\n");
  }
  system->SetHazing(s.haze, s.hazeScale, appState.hazeTable.release());

  auto light = std::make_unique<G3DLIGHT>();
  light->SetName("Light01");
  light->SetPosition(s.lightPosition[0], s.lightPosition[1], s.lightPosition[2]);

  COLORTABLE& shade = *appState.shadeTable;
  if (!shade.Load(s.shadeTableFile)) {
    std::printf("Can not load shade table! : %s\n", s.shadeTableFile);
    SayWhy(s.shadeTableFile, "a colour table (LIGHT FILE)");
    return WORLD_FAILED;
  }
  std::printf("Shade File Loaded.\n");
  light->SetShadeTable(&shade);
  light->SetMaxIntensity(s.maxIntensity);
  light->SetMinIntensity(s.minIntensity);
  appState.sceneLight = light.get();
  if (world->AddObject(light.get()))
    light.release();
  else
    appState.sceneLight = nullptr;

  appState.backgroundColorIndex = static_cast<uint8_t>(ClosestColor(shade, s.backgroundColor));

  if (s.hasBackground && !LoadBackground(s)) {
    std::printf("Can not load Background Image! : %s\n", s.backgroundFile);
    SayWhy(s.backgroundFile, "a picture (BACKGROUND FILE)");
    return WORLD_FAILED;
  }

  auto* library = new G3DMATERIALLIB;
  library->CreateMaterials(1);
  library->CreateTextures(1);
  system->SetMaterialLib(library);
  G3DMATERIAL* material = library->GetMaterial(0);
  if (material != nullptr) {
    if (s.transparent)
      material->SetFlags(G3D_MATERIAL_TRANSPARENT);
    material->SetBlendLevel(0);
    material->SetColor(ClosestColor(shade, s.ambient));
  }

  if (!library->LoadTexture(0, s.textureFile, s.textureType, shade.GetPalette())) {
    std::printf("Can not load this Texture! : %s\n", s.textureFile);
    SayWhyNoTexture(s);
    return WORLD_FAILED;
  }
  std::printf("Texture Loaded.\n");
  appState.texture = library->GetTexture(0);
  appState.textureFrameCount = appState.texture->GetNumFrames();
  appState.textureFrame = 0;
  if (material != nullptr)
    material->SetTexture(appState.texture);

  LINKEDLIST list;
  if (!G3DSYSTEM::Load3DFile(s.objectFile, &list, s.clockwise, s.objectScale)) {
    list.ClearAllNode();
    std::printf("Can not load 3D object! : %s\n", s.objectFile);
    SayWhy(s.objectFile, "a model file (OBJECT FILE)");
    return WORLD_FAILED;
  }
  std::printf("3D Object(s) Loaded.\n");
  PlaceMeshes(s, list, *world, material);
  list.ClearAllNode();

  std::printf("\n**** World Is Created ****\n");
  system->SetWorld(world.release(), 1);
  return WORLD_CREATED;
}
