// A 3840 x 2160 capture turned into the page's RGBA base64 text, against the
// floor of the same work: one memcpy of the pixels and OpenSSL's base64.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "windows/capture_image.h"

namespace quorvane {
namespace {

// Builds a tightly packed 3840 x 2160 RGBA image: the stride is exactly four bytes per pixel, so
// the buffer is 33,177,600 bytes.
ScreenImage Screen4k() {
  ScreenImage image;
  image.area = {0, 0, 3840, 2160};
  image.stride = 3840 * 4;
  image.pixels.resize(static_cast<std::size_t>(image.stride) * 2160);
  // Byte i is the low byte of i * 131; since 131 is odd, every 256 consecutive bytes hold each
  // value once.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 131);
  return image;
}

void CaptureVelmora(benchmark::State& state) {
  const ScreenImage image = Screen4k();
  for (auto _ : state) {
    std::optional<std::string> text = CaptureBase64(image, image.area);
    benchmark::DoNotOptimize(text);
  }
}

void CaptureOpenSsl(benchmark::State& state) {
  const ScreenImage image = Screen4k();
  for (auto _ : state) {
    std::vector<std::uint8_t> rgba(image.pixels.size());
    std::memcpy(rgba.data(), image.pixels.data(), rgba.size());
    // Room for the base64 of every 3-byte group plus the terminator EVP_EncodeBlock writes:
    // 33,177,600 bytes give 44,236,800 characters and one more.
    std::string text((rgba.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), rgba.data(),
                                       static_cast<int>(rgba.size()));
    // Drops the terminator, leaving only the encoded characters.
    text.resize(static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(CaptureVelmora)->Name("capture_3840x2160/velmora")->Unit(benchmark::kMillisecond);
BENCHMARK(CaptureOpenSsl)->Name("capture_3840x2160/openssl")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
