// G3DOBJECT: the base of everything placed in the scene. Holds position,
// angles, scale, the local-to-world transform, the bounding sphere and the
// children; every transform, count, search and collision test is passed on to
// the children.
#pragma once

#include "platform/myobject.h"
#include "scene/flpmatrix.h"
#include "scene/flpvector.h"
#include "scene/g3dhit.h"
#include "scene/g3dview.h"
#include "scene/linkedlist.h"

class G3DLIGHT;

constexpr int G3D_OBJECT_PLAIN = 0;      // camera, light
constexpr int G3D_OBJECT_POLYHEDRON = 1; // mesh; the only type the rasterizer draws
constexpr int G3D_NAME_SIZE = 32;        // name field, terminator included
constexpr int G3D_OBJECT_VISIBLE = 0x1;  // bit 0 of flags: passed ClipObject

class G3DOBJECT : public MYOBJECT {
public:
  G3DOBJECT();
  G3DOBJECT(const G3DOBJECT&) = delete;
  G3DOBJECT& operator=(const G3DOBJECT&) = delete;
  // Destroys every descendant; the light source is not owned.
  ~G3DOBJECT() override;

  virtual void UpdateLocalToWorld();
  virtual void UpdateWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams);
  virtual void CountShapes(int* counter);
  virtual int ClipObject(const G3DVIEW* viewParams);
  virtual void SetPosition(float x, float y, float z);
  virtual void SetAngle(float x, float y, float z);
  virtual void Init();
  virtual void ComputeCenter();
  virtual float ComputeRadius();
  virtual void CheckCollision(const FLPVECTOR& from, const FLPVECTOR& to, G3DHIT* hits, int* counter,
                              int limit, float reach, float margin);

  // Copies at most 31 characters and the terminator.
  void SetName(const char* text);
  const char* GetName() const { return name; }
  void SetID(int value) { id = value; }
  int GetID() const { return id; }
  int GetType() const { return type; }
  int GetObjectType() const { return type; }
  G3DLIGHT* GetLightSource() const { return lightSource; }
  void SetScaleFactor(float value) { scaleFactor = value; }
  void SetMaxVisibleDistance(float value) { maxVisibleDistance = value; }
  float GetMaxVisibleDistance() const { return maxVisibleDistance; }
  float GetScaleFactor() const { return scaleFactor; }
  FLPVECTOR GetWorldPosition() const { return worldPosition; }
  FLPVECTOR GetAngle() const { return angle; }
  FLPVECTOR GetLocalCenter() const { return localCenter; }
  int IsObjectVisible() const { return flags & G3D_OBJECT_VISIBLE; }
  LINKEDLIST* GetChildren() const { return children; }

  void Move(float dx, float dy, float dz);
  void Rotate(float dx, float dy, float dz);
  void TransformLocalToWorld(const FLPMATRIX& parent);
  void TransformWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams);
  void CountNumShapes(int* counter);
  G3DOBJECT* FindObjectByName(const char* text);
  G3DOBJECT* FindObjectByID(int value);

  int type = G3D_OBJECT_PLAIN;
  char name[G3D_NAME_SIZE] = {};
  int id = 0;
  G3DLIGHT* lightSource = nullptr;
  float radius = 0.0f;
  float maxVisibleDistance = 64000.0f;
  float scaleFactor = 1.0f;
  int flags = 0;
  FLPVECTOR angle;
  FLPVECTOR position;
  FLPVECTOR worldPosition;
  FLPVECTOR cameraPosition;
  FLPVECTOR localCenter;
  FLPVECTOR worldCenter;
  FLPVECTOR cameraCenter;
  FLPMATRIX rotation;
  FLPMATRIX localToWorld;
  LINKEDLIST* children = nullptr;
};
