// Writes the fuzz targets' seed corpora, one directory per target under the directory given:
// small WAV and FLAC files of the kinds the readers meet (every sample format, odd chunk orders,
// cut data, constant and predicted FLAC frames), JSON texts, Base64 texts, attestations and
// WebSocket byte streams. Nothing is stored in the repository; the seeds are made anew.
//
//   lumoq-fuzz-seeds <directory>

#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes each seed as its own file, seed-000, seed-001 and so on, in one target's directory;
// numbering starts from zero for each Corpus.
class Corpus {
 public:
  Corpus(const std::filesystem::path& root, const char* target) : dir_(root / target) {
    std::filesystem::create_directories(dir_);
  }
  void add(const Bytes& bytes) {
    char name[16];
    std::snprintf(name, sizeof name, "seed-%03u", count_++);
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void add(const std::string& text) { add(Bytes(text.begin(), text.end())); }
  // The first byte picks the attestation check mode as that byte modulo 3. The zero second byte is
  // the bit index, so a mode-2 seed flips bit 0 of the signature's first byte.
  void add(std::uint8_t first, const std::string& text) {
    Bytes bytes = {first, 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    add(bytes);
  }

 private:
  std::filesystem::path dir_;
  unsigned count_ = 0;
};

// Appends the low bytes of value, least significant first: put(out, 0x12345678, 2) adds 0x78 then
// 0x34.
void put(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Builds a RIFF chunk: a four-character id, a 32-bit little-endian body size, the body, and a pad
// byte when the size is odd. The size leaves the pad out, so a 7-byte body gives size 7 and 16
// bytes in all.
Bytes chunk(const std::string& id, const Bytes& body) {
  Bytes out;
  append(out, id);
  put(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

Bytes fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
          bool extensible) {
  Bytes out;
  // Block align is channels times whole bytes per sample, and the byte rate is rate times that: 2
  // channels of 16 bits at 44100 give 4 and 176400.
  const auto align = static_cast<std::uint16_t>(channels * (bits / 8));
  put(out, extensible ? 0xFFFE : tag, 2);
  put(out, channels, 2);
  put(out, rate, 4);
  put(out, rate * align, 4);
  put(out, align, 2);
  put(out, bits, 2);
  // The extensible form writes 0xFFFE in the tag field. A 22-byte extension follows, carrying the
  // valid bits, a channel mask, and the real tag followed by fixed bytes.
  if (extensible) {
    put(out, 22, 2);
    put(out, bits, 2);
    put(out, 3, 4);
    put(out, tag, 2);
    for (const std::uint8_t b : {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}) {
      out.push_back(b);
    }
  }
  return out;
}

Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  append(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out;
  append(out, "RIFF");
  put(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Produces that many samples of a 0.6-amplitude sine, stepping 0.05 radians per sample value
// rather than per frame.
Bytes tone_bytes(std::size_t samples, int bytes_per_sample, bool floating) {
  Bytes out;
  for (std::size_t i = 0; i < samples; ++i) {
    const double v = 0.6 * std::sin(static_cast<double>(i) * 0.05);
    if (floating) {
      const float f = static_cast<float>(v);
      std::uint32_t bits = 0;
      static_assert(sizeof bits == sizeof f);
      std::memcpy(&bits, &f, sizeof bits);
      put(out, bits, 4);
    } else if (bytes_per_sample == 1) {
      out.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 127)));
    } else {
      const double scale = std::ldexp(1.0, 8 * bytes_per_sample - 1) - 1;
      put(out, static_cast<std::uint32_t>(std::lround(v * scale)), bytes_per_sample);
    }
  }
  return out;
}

void wav_seeds(Corpus& corpus) {
  struct Kind {
    std::uint16_t tag, channels;
    std::uint32_t rate;
    std::uint16_t bits;
    bool extensible;
  };
  for (const Kind k :
       {Kind{1, 1, 8000, 8, false}, Kind{1, 2, 44100, 16, false}, Kind{1, 2, 48000, 24, false},
        Kind{1, 1, 22050, 32, false}, Kind{3, 2, 44100, 32, false}, Kind{1, 2, 96000, 24, true},
        Kind{3, 1, 11025, 32, true}, Kind{1, 3, 3000, 16, false}}) {
    // 600 samples per channel give 600 frames. Tag 3 marks floating-point data, which tone_bytes
    // writes as 32-bit floats.
    const Bytes data = tone_bytes(k.channels * 600u, k.bits / 8, k.tag == 3);
    corpus.add(riff({chunk("fmt ", fmt(k.tag, k.channels, k.rate, k.bits, k.extensible)),
                     chunk("data", data)}));
  }
  const Bytes f16 = fmt(1, 2, 44100, 16, false);
  const Bytes data = tone_bytes(400, 2, false);
  // Puts a LIST chunk before fmt, with an odd 7-byte body so its pad byte must be skipped.
  corpus.add(riff({chunk("LIST", Bytes(7, 'x')), chunk("fmt ", f16), chunk("data", data)}));
  corpus.add(riff({chunk("data", data), chunk("fmt ", f16)}));
  Bytes cut = riff({chunk("fmt ", f16), chunk("data", data)});
  // The data chunk is 800 bytes, so cutting 101 leaves 699 behind a size field that still says
  // 800, ending inside a 4-byte frame.
  cut.resize(cut.size() - 101);
  corpus.add(cut);
  // Edge cases: a rate of 1 Hz with 900 samples, then a rate of 0, then a file with no data chunk.
  corpus.add(
      riff({chunk("fmt ", fmt(1, 1, 1, 8, false)), chunk("data", tone_bytes(900, 1, false))}));
  corpus.add(riff({chunk("fmt ", fmt(1, 1, 0, 16, false)), chunk("data", data)}));
  corpus.add(riff({chunk("fmt ", f16)}));
}

void encode_flac(Corpus& corpus, unsigned channels, unsigned bits, unsigned rate,
                 std::size_t frames, unsigned block, bool constant) {
  // Every seed is encoded through one fixed temporary file, read back once the encoder finishes,
  // then removed. When init fails, no seed is added.
  const std::string path = std::filesystem::temp_directory_path() / "lumoq-fuzz-seed.flac";
  const std::unique_ptr<FLAC__StreamEncoder, void (*)(FLAC__StreamEncoder*)> encoder(
      FLAC__stream_encoder_new(), FLAC__stream_encoder_delete);
  FLAC__StreamEncoder* const e = encoder.get();
  FLAC__stream_encoder_set_channels(e, channels);
  FLAC__stream_encoder_set_bits_per_sample(e, bits);
  FLAC__stream_encoder_set_sample_rate(e, rate);
  FLAC__stream_encoder_set_streamable_subset(e, false);
  FLAC__stream_encoder_set_blocksize(e, block);
  FLAC__stream_encoder_set_compression_level(e, 5);
  if (FLAC__stream_encoder_init_file(e, path.c_str(), nullptr, nullptr) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    return;
  }
  std::vector<FLAC__int32> samples(frames * channels);
  const double scale = std::ldexp(1.0, static_cast<int>(bits) - 1) - 1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Every channel of a frame gets the same value, since the phase uses i / channels. The
    // amplitude is half the full scale, about 1023 for 12 bits, and constant seeds hold 3
    // throughout.
    samples[i] = constant ? 3
                          : static_cast<FLAC__int32>(std::lround(
                                scale * 0.5 * std::sin(static_cast<double>(i / channels) * 0.03)));
  }
  // With zero frames nothing is processed, and finishing leaves only the stream's metadata.
  FLAC__stream_encoder_process_interleaved(e, samples.data(), static_cast<unsigned>(frames));
  FLAC__stream_encoder_finish(e);
  std::ifstream in(path, std::ios::binary);
  corpus.add(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  std::filesystem::remove(path);
}

void flac_seeds(Corpus& corpus) {
  encode_flac(corpus, 1, 16, 44100, 1000, 256, false);
  encode_flac(corpus, 2, 16, 48000, 700, 192, false);
  encode_flac(corpus, 2, 24, 96000, 500, 4096, false);
  encode_flac(corpus, 1, 8, 8000, 300, 100, false);
  encode_flac(corpus, 3, 12, 22050, 400, 160, false);
  encode_flac(corpus, 2, 16, 44100, 200000, 65535, true);  // constant frames: a long decode
  encode_flac(corpus, 1, 16, 44100, 0, 4096, false);       // STREAMINFO only
}

void json_seeds(Corpus& corpus) {
  // Valid values at the edges of numbers and escapes, plus refusals: a trailing comma, a missing
  // value, a bad escape, a leading zero, a cut number and literal, a raw non-UTF-8 byte, and text
  // after the value. A duplicate key is included too.
  for (const char* text : {"{}",
                           "[]",
                           "null",
                           "true",
                           "0",
                           "-0",
                           "1.5",
                           "-12e-3",
                           "1e308",
                           "123456789012345678901",
                           "18446744073709551615",
                           "\"\"",
                           "\"a\\u00e9\\ud83d\\ude00\\n\"",
                           "{\"b\":[1,2,{\"c\":null}],\"a\":\"x\"}",
                           " [ 1 , 2 ] ",
                           "[[[[[[[[[[]]]]]]]]]]",
                           "{\"a\":1,\"a\":2}",
                           "[1,]",
                           "{\"a\"}",
                           "\"\\x\"",
                           "01",
                           "1.",
                           "tru",
                           "\"\xff\"",
                           "[1] 2"}) {
    corpus.add(std::string(text));
  }
}

void base64_seeds(Corpus& corpus) {
  // Canonical padded texts sit beside ones a strict decoder refuses: nonzero bits under the
  // padding, too much padding, padding mid-text, an inner space, a trailing newline and the
  // URL-safe alphabet.
  for (const char* text : {"", "AA==", "AAA=", "AAAA", "TWFu", "TWE=", "TQ==", "+/+/", "AB==",
                           "AAB=", "A===", "AAAA====", "AA==AA==", "TW Fu", "TWFu\n", "-_-_"}) {
    corpus.add(std::string(text));
  }
}

void attestation_seeds(Corpus& corpus) {
  const std::string statement =
      R"({"attested_at":"2024-05-01T12:00:00Z","handle":"ana","kind":"track",)"
      R"("reservation":{"policy":"https://example.org/terms","train_ai":false},"title":"Song","via":"lm"})";
  // Mode 0 gets non-objects, an object with a bogus signature, and one that already carries holds
  // and s. Modes 1 and 2 sign the statements.
  corpus.add(0, "null");
  corpus.add(0, "[1,2]");
  corpus.add(0, R"({"id":"x","signature":"AAAA","statement":"{}","public_key":"AAAA"})");
  corpus.add(0, R"({"id":"x","holds":true,"s":5,"statement":"not json"})");
  corpus.add(1, statement);
  corpus.add(1, "not json at all");
  corpus.add(1, "");
  corpus.add(2, statement);
}

void frame_seeds(Corpus& corpus) {
  const std::string head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";
  const std::string text_frame = std::string("\x81\x05hello", 7);
  const std::string medium = std::string("\x82\x7e\x01\x00", 4) + std::string(256, 'm');
  const std::string huge = std::string("\x82\x7f\x00\x00\x00\x00\x01\x00\x00\x01", 10);
  const std::string masked = std::string("\x81\x85\x01\x02\x03\x04", 6) + "abcde";
  const std::string control = std::string("\x89\x00\x8a\x00\x88\x02\x03\xe8", 8);
  // The first byte sets the fuzzer's chunk size to 1 + byte % 64, giving 1, 8 and 64 bytes.
  for (const char step : {'\x00', '\x07', '\x3f'}) {
    corpus.add(std::string(1, step) + head + text_frame + medium);
    corpus.add(std::string(1, step) + head + masked + control + huge + text_frame);
  }
  // With step 2 the reader gets 3-byte chunks. The handshake answer here has only a status line,
  // with extra CRLF pairs before the text frame.
  corpus.add(std::string(1, '\x02') + "HTTP/1.1 101\r\n\r" + "\n\r\n\r\n" + text_frame);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lumoq-fuzz-seeds <directory>\n", stderr);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  // The root is wiped first so no seeds from an earlier run remain beside the new ones; there is
  // one directory per target name.
  std::filesystem::remove_all(root);
  Corpus wav(root, "wav_reader"), flac(root, "flac"), json(root, "json_reader"),
      base64(root, "base64_strict"), attestation(root, "attestation_check"),
      frames(root, "frame_reader");
  wav_seeds(wav);
  flac_seeds(flac);
  json_seeds(json);
  base64_seeds(base64);
  attestation_seeds(attestation);
  frame_seeds(frames);
  return 0;
}
