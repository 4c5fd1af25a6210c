// Create3DDatabase: the scene settings made into a world inside the
// rendering system: colour tables, light, background, material and texture,
// and the meshes of the model file. One progress line per step.
#pragma once

class G3DSYSTEM;

// Results of Create3DDatabase.
constexpr int WORLD_CREATED = 1;
// The start-up reports "Error creating 3D environment!" and ends.
constexpr int WORLD_FAILED = 0;
// The blend or haze table did not load: the program ends at once, with no
// further message.
constexpr int WORLD_FAILED_END_PROGRAM = -1;

int Create3DDatabase(G3DSYSTEM* system);
