// What the web build has instead of the picture readers built on the
// desktop's libraries: PNG and JPEG pictures and the reduction of pictures
// of more than 256 colours are refused with a reason; the system's own
// formats are all read.
#include <cstdio>
#include <string>

#include "imageio/colorreducer.h"
#include "imageio/truecolorimage.h"

int TRUECOLORIMAGE::LoadPNG(FILE*) {
  return Fail("PNG pictures are not read in the web build");
}

int TRUECOLORIMAGE::LoadJPEG(FILE*) {
  return Fail("JPEG pictures are not read in the web build");
}

int COLORREDUCER::Reduce(const TRUECOLORIMAGE&, int, bool, IMAGE*, RGBPALETTE*, std::string* error) {
  if (error != nullptr)
    *error = "pictures of more than 256 colours are not read in the web build";
  return 0;
}

bool COLORREDUCER::WasExact() {
  return false;
}
