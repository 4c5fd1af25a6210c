// G3DMATERIAL: naming.
#include "scene/g3dmaterial.h"

#include "scene/namecopy.h"

void G3DMATERIAL::SetName(const char* text) {
  // The text is copied into the member array, so the caller's string need not outlive the call.
  CopyName(name, text);
}
