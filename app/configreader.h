// The scene configuration reader: fixed patterns applied one after the other,
// echoing every section and value to the console.
#pragma once

#include "app/scenesettings.h"

// 1 when every section was read; 0 when the file cannot be opened or the
// screen mode is not one of the five names.
int ReadConfigFile(const char* fileName, SCENESETTINGS& settings);
// The same into the application's sceneSettings.
int ReadConfigFile(const char* fileName);
