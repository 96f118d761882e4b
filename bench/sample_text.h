// Deterministic diary-like text for the benchmarks: Japanese sentences with
// some English words, numbers and punctuation, the same for the same seed.
#ifndef VELMORA_BENCH_SAMPLE_TEXT_H_
#define VELMORA_BENCH_SAMPLE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane::bench {

class SampleText {
 public:
  explicit SampleText(std::uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}

  // One sentence of roughly 20 to 80 bytes, ending in "。" or ".".
  std::string Sentence() {
    static constexpr const char* kSubjects[] = {
        "今日は", "昨日の夜は", "朝から", "東京の友達と", "会社で", "家族で", "週末は",
        "久しぶりに", "雨の日に", "駅前の喫茶店で", "Tom と", "新しいプロジェクトで"};
    static constexpr const char* kObjects[] = {
        "映画を", "本を", "ラーメンを", "公園を", "音楽を", "日記を", "料理を", "写真を",
        "メールを", "コーヒーを", "the report を", "Visual Studio で"};
    static constexpr const char* kVerbs[] = {
        "見ました", "読みました", "食べました", "散歩しました", "聴きました", "書きました",
        "作りました", "撮りました", "送りました", "飲みました", "finished", "調べました"};
    static constexpr const char* kTails[] = {
        "。", "。とても楽しかった。", "。少し疲れた。", "。", "！", "。また行きたい。",
        ". It was good.", "。#日記", "。明日も頑張ろう。", "。"};
    std::string s = Pick(kSubjects);
    if (Next() % 4 == 0) s += std::to_string(Next() % 100) + "時に";
    s += Pick(kObjects);
    s += Pick(kVerbs);
    s += Pick(kTails);
    return s;
  }

  // Lines of sentences, each line under `max_line_bytes`, about `bytes` in all.
  std::string Text(std::size_t bytes, std::size_t max_line_bytes = 8000) {
    std::string text;
    std::string line;
    while (text.size() + line.size() < bytes) {
      std::string sentence = Sentence();
      if (line.size() + sentence.size() >= max_line_bytes || Next() % 8 == 0) {
        text += line + "\n";
        line.clear();
      }
      line += sentence;
    }
    text += line;
    return text;
  }

  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

 private:
  template <std::size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return words[Next() % N];
  }

  std::uint64_t state_;
};

}  // namespace quorvane::bench

#endif  // VELMORA_BENCH_SAMPLE_TEXT_H_
