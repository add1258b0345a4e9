// The smallest emscripten canvas page: one canvas the size of the game's
// window, filled by putImageData once. The first-frame measurement compares
// the game's page with it.
#include <emscripten.h>

#include <cstdint>
#include <vector>

EM_JS(void, peer_show, (const void* pixels, int w, int h), {
  var c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  document.body.appendChild(c);
  c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h), 0, 0);
  window.peerFirstFrame = performance.now();
});

int main() {
  const int w = 778, h = 544;
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) pixels[size_t(y) * w + x] = 0xFF000000u | uint32_t((x ^ y) & 0xFF) * 0x010101u;
  peer_show(pixels.data(), w, h);
  return 0;
}
