// TRUECOLORIMAGE::LoadJPEG: baseline, progressive and arithmetic-coded JPEG
// files of one, three or four components, through libjpeg-turbo. A file cut
// short decodes as far as it goes, the rest grey, as the library does.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <vector>

#include "imageio/truecolorimage.h"

namespace {

// manager must stay the first member: libjpeg knows only its address, and OnError casts that
// address back to the whole struct.
struct JPEGERROR {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg expects error_exit not to return. The text is formatted into the struct before the jump,
// while the library's error state is still at hand.
void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<JPEGERROR*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Replaces the library's handler, which would print warnings to stderr; decoding simply goes on.
void OnMessage(j_common_ptr, int) {}

} // namespace

int TRUECOLORIMAGE::LoadJPEG(FILE* file) {
  jpeg_decompress_struct info;
  JPEGERROR error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnError;
  error.manager.emit_message = OnMessage;
  error.message[0] = '\0';
  // Declared before setjmp, so a jump back does not leave its scope and its memory is still
  // released on return.
  std::vector<uint8_t> row;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return Fail(error.message[0] != '\0' ? error.message : "damaged");
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // libjpeg turns YCCK into CMYK but neither of them into RGB, so four-ink files are asked for as
  // CMYK and converted in the loop below.
  const bool inverted = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = inverted ? JCS_CMYK : JCS_RGB;
  description = std::string("JPEG, ") + (info.progressive_mode ? "progressive" : "sequential") +
                (info.arith_code ? ", arithmetic" : "") + ", " + std::to_string(info.num_components) +
                " component" + (info.num_components == 1 ? "" : "s");
  // The header already gives the size, so an oversized picture is refused before the decompressor
  // allocates its working buffers.
  if (!SetSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  jpeg_start_decompress(&info);
  const int components = info.output_components;
  // The loop writes into a buffer sized from width and height and steps by components, so any
  // other layout would run outside the rows.
  if (static_cast<int>(info.output_width) != width || static_cast<int>(info.output_height) != height ||
      components != (inverted ? 4 : 3)) {
    jpeg_destroy_decompress(&info);
    return Fail("unexpected output layout");
  }
  row.resize(static_cast<size_t>(width) * components);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    // No row delivered means no progress, and output_scanline would never reach the end.
    if (jpeg_read_scanlines(&info, rows, 1) != 1)
      break;
    uint8_t* out = pixels.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const uint8_t* in = row.data() + static_cast<size_t>(x) * components;
      if (inverted) {
        // Adobe files store the inks inverted (255 is no ink); each colour
        // is what its ink and the key leave of white.
        const int left = in[3];
        for (int c = 0; c < 3; ++c) {
          const int ink = 255 - in[c];
          // Divides ink * left by 255 with rounding, using shifts. With left 200 and in[c] 155,
          // ink is 100, product 20128, the quotient 78 and the result 122. With no ink the result
          // is left itself; with full ink it is 0.
          const int product = ink * left + 128;
          out[x * 4 + c] = static_cast<uint8_t>(left - (((product >> 8) + product) >> 8));
        }
      } else {
        out[x * 4] = in[0];
        out[x * 4 + 1] = in[1];
        out[x * 4 + 2] = in[2];
      }
      out[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 1;
}
