#include "convert/parallel_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/byte_buffer.h"
#include "scanner/chunk_summary.h"
#include "scanner/scan_text.h"
#include "scanner/scanner.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

// A made-up song that puts what crosses lines everywhere: strings that run
// over lines, C, l and key signatures, part headers of both bend modes,
// constructs that warn, CR LF, and now and then a line far longer than a
// chunk. With `error_line` set, that line fails.
std::string make_song(uint32_t seed, size_t lines, size_t error_line = 0) {
  std::mt19937 random(seed);
  auto pick = [&](std::initializer_list<const char*> pieces) {
    return std::string(*(pieces.begin() + random() % pieces.size()));
  };
  std::string song;
  for (size_t line = 1; line <= lines; ++line) {
    if (line == error_line) {
      song += '"';  // closes a string left open by the line before, if any
      song += pick({"'A {c>>c}16 d\n", "'A l1000 d\n", "'A {ce}#0 d\n", "'A {c}4 d\n",
                    "'A {ce}$1g d\n", "'D {ce}4,40\n"});
      continue;
    }
    const unsigned kind = random() % 16;
    if (kind == 0) {
      song += "'\"a string that runs on";  // closed by a later line
    } else if (kind == 1) {
      song += "still in it \\\" and closed here\" ";
    } else if (kind == 2) {
      song += ";a comment 'A l3 {ce}4;";
    } else {
      song += pick({"'A ", "'D ", "'F ", "'J ", "'Z ", "'B\t"});
    }
    const unsigned items = 1 + random() % 6;
    for (unsigned item = 0; item < items; ++item) {
      song +=
          pick({"c d e ",    "C96 ",    "C$60 ",       "C48 ",       "l8 ",           "l3 ",
                "l4. ",      "l#40 ",   "l$10 ",       "{+f} ",      "{-be} ",        "{=f}",
                "{ce}4 ",    "{ce}3 ",  "{c>e}2,4,2 ", "{ceg}4 ",    "{cdefgab}#48 ", "{f+g}8. ",
                "{ce<}4 ",   "{ce}6. ", "{gab>c}4,2 ", "'\" str\" ", "; c ; ",        "{ce}4{eg}4 ",
                "\x82\xA0 ", "{eg} ",   "l#255 ",      "{ce}8 "});
    }
    // Pieces at the edges of what the commands take: the largest count and
    // one past it (an error as the file's first C), a key signature left
    // open to the line's end, and a brace right before the line feed.
    if (random() % 8 == 0) {
      song += pick({"C255 ", "C256 ", "{+f c ", "l#255 {ce} ", "{"});
    }
    if (random() % 40 == 0 && song.back() != '{') {
      song += std::string(700 + random() % 300, 'r');
    }
    song += random() % 7 == 0 ? "\r\n" : "\n";
  }
  if (seed % 5 == 0) {
    song += "'A {ce}4\x1a 'A {c}";  // nothing after the Ctrl-Z is read
  }
  return song;
}

struct Conversion {
  ResultCode result = ResultCode::OK;
  std::string intermediate;
  std::string diagnostics;
  bool finished = false;

  bool operator==(const Conversion&) const = default;
};

// A conversion as the driver makes it; no plan means the one-thread path.
Conversion convert(std::string_view source, const ParallelPlan* plan, size_t fail_from_write = 0,
                   size_t fail_at_read = 0) {
  StringSource in(source, 0, fail_at_read);
  CaptureSink out(fail_from_write);
  CaptureSink err;
  TextReader reader = make_text_reader(in, plan != nullptr ? 1 << 20 : 1 << 10);
  TextWriter writer = make_text_writer(out, 1 << 10);
  const Console console{&err, Charset::SHIFT_JIS};
  Conversion conversion;
  conversion.result = plan != nullptr
                          ? preprocess_file_in_parallel(reader, writer, "SONG.MML", console, *plan)
                          : preprocess_file(reader, writer, "SONG.MML", console);
  conversion.finished = finish_text(writer);
  conversion.intermediate = out.text();
  conversion.diagnostics = err.text();
  return conversion;
}

// How the chunks come and go: read or seen in place, written in order or
// at their places. The first is what `convert` does.
struct ChunkWays {
  const char* name;
  bool in_place;
  bool at_places;
};
const ChunkWays kChunkWays[] = {{"read, in order", false, false},
                                {"in place, in order", true, false},
                                {"in place, at places", true, true},
                                {"read, at places", false, true}};

// The parallel conversion by one of the ways; `view_fails` makes the view
// lose bytes, `fail_at_byte` fails the write at places of that byte.
Conversion convert_by(std::string_view source, const ParallelPlan& plan, const ChunkWays& ways,
                      bool view_fails = false, size_t fail_at_byte = 0) {
  StringSource read_in(source);
  ViewedSource view_in(source, view_fails);
  ByteSource& in = ways.in_place ? static_cast<ByteSource&>(view_in) : read_in;
  CaptureSink in_order;
  PlacingSink at_places(fail_at_byte);
  ByteSink& out = ways.at_places ? static_cast<ByteSink&>(at_places) : in_order;
  CaptureSink err;
  TextReader reader = make_text_reader(in, 1 << 20);
  TextWriter writer = make_text_writer(out, 1 << 10);
  const Console console{&err, Charset::SHIFT_JIS};
  Conversion conversion;
  conversion.result = preprocess_file_in_parallel(reader, writer, "SONG.MML", console, plan);
  conversion.finished = finish_text(writer);
  conversion.intermediate = ways.at_places ? at_places.text() : in_order.text();
  conversion.diagnostics = err.text();
  EXPECT_FALSE(view_in.read_after_view());
  EXPECT_EQ(at_places.in_order(), 0u);
  return conversion;
}

TEST(ParallelFile, ConvertsExactlyAsOneThreadDoes) {
  const std::vector<ParallelPlan> plans = {
      {1, 2, 4}, {7, 3, 6}, {64, 3, 2}, {300, 4, 8}, {4096, 2, 3}};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const size_t lines = 20 + seed * 7;
    const size_t error_line = seed % 3 == 0 ? lines - seed % 11 : 0;
    const std::string song = make_song(seed, lines, error_line);
    const Conversion serial = convert(song, nullptr);
    if (error_line != 0) {
      ASSERT_GE(code_number(serial.result), 200) << "seed " << seed;
    }
    for (const ParallelPlan& plan : plans) {
      for (const ChunkWays& ways : kChunkWays) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", chunks of " +
                     std::to_string(plan.chunk_size) + ", " + std::to_string(plan.workers) +
                     " workers, " + ways.name);
        const Conversion parallel = convert_by(song, plan, ways);
        EXPECT_EQ(parallel.result, serial.result);
        EXPECT_EQ(parallel.diagnostics, serial.diagnostics);
        EXPECT_TRUE(parallel.intermediate == serial.intermediate);
        EXPECT_EQ(parallel.finished, serial.finished);
      }
    }
  }
}

// Spoils one field of the predicted start (the carried state or the line
// number) of every other chunk, and notes which chunks the writer converted
// again.
class SpoilingProbe final : public ParallelProbe {
 public:
  using Spoil = void (*)(CarriedState&, uint64_t&);
  explicit SpoilingProbe(Spoil spoil) : spoil_(spoil) {}

  void predicted(uint64_t chunk, CarriedState& entry, uint64_t& first_line) override {
    if (chunk % 2 == 0) {
      spoil_(entry, first_line);
      const std::lock_guard<std::mutex> lock(mutex_);
      spoiled_.push_back(chunk);
    }
  }
  void reconverted(uint64_t chunk) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    reconverted_.push_back(chunk);
  }
  std::vector<uint64_t> spoiled() const { return spoiled_; }
  std::vector<uint64_t> reconverted() const { return reconverted_; }

 private:
  Spoil spoil_;
  std::mutex mutex_;
  std::vector<uint64_t> spoiled_;
  std::vector<uint64_t> reconverted_;
};

int8_t other_sign(int8_t value) {
  return value == 1 ? -1 : static_cast<int8_t>(value + 1);
}

template <size_t kEntry>
void spoil_key_entry(CarriedState& state, uint64_t& /*first_line*/) {
  int8_t& entry = state.settings.key_signature.entries[kEntry];
  entry = other_sign(entry);
}

struct SpoiledField {
  const char* name;
  SpoilingProbe::Spoil spoil;
};

const SpoiledField kSpoiledFields[] = {
    {"in_string", [](CarriedState& s, uint64_t&) { s.in_string = !s.in_string; }},
    {"bend_mode",
     [](CarriedState& s, uint64_t&) {
       s.settings.bend_mode = s.settings.bend_mode == BEND_PERIOD ? BEND_SEMITONE : BEND_PERIOD;
     }},
    {"whole_note_count", [](CarriedState& s, uint64_t&) { s.settings.whole_note_count ^= 1; }},
    {"default_note_count", [](CarriedState& s, uint64_t&) { s.settings.default_note_count ^= 1; }},
    {"whole_count_set",
     [](CarriedState& s, uint64_t&) { s.settings.whole_count_set = !s.settings.whole_count_set; }},
    {"key a", spoil_key_entry<0>},
    {"key b", spoil_key_entry<1>},
    {"key c", spoil_key_entry<2>},
    {"key d", spoil_key_entry<3>},
    {"key e", spoil_key_entry<4>},
    {"key f", spoil_key_entry<5>},
    {"key g", spoil_key_entry<6>},
    {"first line", [](CarriedState&, uint64_t& first_line) { ++first_line; }},
};

// A wrong start is only ever repaired by the writer, which no other test
// reaches: whichever carried field is wrong, or the line number, the chunk
// is converted again and the output is the one-thread conversion's.
TEST(ParallelFile, ConvertsAgainAChunkGivenAWrongStart) {
  size_t songs = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string song = make_song(seed, 40 + seed * 5);
    const Conversion serial = convert(song, nullptr);
    if (is_failure(serial.result)) {
      continue;  // chunks after an error are never written
    }
    ++songs;
    for (const SpoiledField& field : kSpoiledFields) {
      SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + ", " + field.name);
      SpoilingProbe probe(field.spoil);
      const ParallelPlan plan{64, 3, 6, &probe};
      const Conversion parallel = convert(song, &plan);
      EXPECT_EQ(parallel.result, serial.result);
      EXPECT_EQ(parallel.diagnostics, serial.diagnostics);
      EXPECT_TRUE(parallel.intermediate == serial.intermediate);
      EXPECT_GT(probe.spoiled().size(), 2u);
      std::vector<uint64_t> reconverted = probe.reconverted();
      std::sort(reconverted.begin(), reconverted.end());
      EXPECT_EQ(reconverted, probe.spoiled());
    }
  }
  EXPECT_GE(songs, 4u);
}

TEST(ParallelFile, ReportsAFailedReadAndAFailedWriteOnce) {
  std::string song;
  for (int line = 0; line < 400; ++line) {
    song += "'A l8 {ce}4 c d e\n";
  }
  const ParallelPlan plan{64, 3, 6};
  const Conversion read_fault = convert(song, &plan, 0, 5);
  EXPECT_EQ(read_fault.result, ResultCode::SOURCE_NOT_OPENED);
  EXPECT_EQ(read_fault.diagnostics.find(tool_text::k103),
            read_fault.diagnostics.size() - tool_text::k103.size());
  const Conversion write_fault = convert(song, &plan, 3);
  EXPECT_EQ(write_fault.result, ResultCode::OUTPUT_NOT_WRITTEN);
  EXPECT_FALSE(write_fault.finished);
  EXPECT_EQ(write_fault.diagnostics.find(tool_text::k105),
            write_fault.diagnostics.size() - tool_text::k105.size());
  // Bytes the view lost make the read fail, and nothing converted of them
  // is reported.
  const Conversion lost = convert_by(song + "'A l3 c\n", plan, kChunkWays[2], true);
  EXPECT_EQ(lost.result, ResultCode::SOURCE_NOT_OPENED);
  EXPECT_EQ(lost.diagnostics, tool_text::k103);
  const size_t size = convert(song, nullptr).intermediate.size();
  for (size_t byte : {size_t{1}, size / 2, size}) {
    const Conversion placed_fault = convert_by(song, plan, kChunkWays[2], false, byte);
    EXPECT_EQ(placed_fault.result, ResultCode::OUTPUT_NOT_WRITTEN) << byte;
    EXPECT_FALSE(placed_fault.finished);
    EXPECT_EQ(placed_fault.diagnostics, tool_text::k105) << byte;
  }
}

// A write that fails at its place keeps back the reports of every later
// chunk, as a write in order would: what comes before the failure is what
// the chunks up to the one that failed reported, each in turn.
TEST(ParallelFile, AFailedWriteAtAPlaceKeepsBackLaterReports) {
  // Eight lines of eight bytes make a chunk of 64, and every line warns.
  constexpr size_t kLinesPerChunk = 8;
  const std::string line = "'A l3 c\n";
  std::string song;
  for (int count = 0; count < 400; ++count) {
    song += line;
  }
  const ParallelPlan plan{kLinesPerChunk * line.size(), 3, 6};
  const Conversion serial = convert(song, nullptr);
  ASSERT_EQ(serial.result, ResultCode::WARNING);
  const size_t line_out = serial.intermediate.size() / 400;
  for (size_t byte : {size_t{1}, serial.intermediate.size() / 3, serial.intermediate.size()}) {
    SCOPED_TRACE("failing at byte " + std::to_string(byte));
    const size_t chunks = (byte - 1) / line_out / kLinesPerChunk + 1;
    const std::string up_to_failure =
        convert(song.substr(0, chunks * kLinesPerChunk * line.size()), nullptr).diagnostics;
    const Conversion at_places = convert_by(song, plan, kChunkWays[2], false, byte);
    EXPECT_EQ(at_places.result, ResultCode::OUTPUT_NOT_WRITTEN);
    EXPECT_EQ(at_places.diagnostics, up_to_failure + tool_text::k105);
  }
}

// Takes its time over every write, as a slow disk does, so that the chunks
// pile up behind the writer.
class SlowSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    text.append(bytes);
    return true;
  }
  bool finish() override { return true; }
  std::string text;
};

// Holds every conversion back until `together` of them are under way at
// once, which only workers converting side by side can bring about; then
// lets all through. Counts the conversions of each chunk.
class TogetherProbe final : public ParallelProbe {
 public:
  explicit TogetherProbe(unsigned together) : together_(together) {}

  void read(uint64_t, size_t held) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    most_held_ = std::max(most_held_, held);
  }
  void converting(uint64_t chunk) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++conversions_[chunk];
    most_at_once_ = std::max(most_at_once_, ++at_once_);
    met_ = met_ || at_once_ >= together_;
    all_through_.notify_all();
    // Far beyond what a few workers take to reach here on a busy machine.
    if (!all_through_.wait_for(lock, std::chrono::seconds(60), [&] { return met_; })) {
      gave_up_ = true;
      met_ = true;
    }
  }
  void converted(uint64_t) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    --at_once_;
  }
  void reconverted(uint64_t chunk) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    reconverted_.push_back(chunk);
  }

  unsigned together_;
  std::mutex mutex_;
  std::condition_variable all_through_;
  unsigned at_once_ = 0;
  unsigned most_at_once_ = 0;
  size_t most_held_ = 0;
  bool met_ = false;
  bool gave_up_ = false;
  std::map<uint64_t, unsigned> conversions_;
  std::vector<uint64_t> reconverted_;
};

// On a song whose predictions all hold, the workers convert chunks side by
// side while the writer lags, and no chunk is converted twice: a path that
// converts one chunk at a time, or that summarises or converts a chunk
// again, fails here although its bytes are right.
TEST(ParallelFile, ConvertsSeveralChunksAtOnceAndNoneTwice) {
  std::string song = "'A C96 l8 {+f}\n";
  for (int line = 0; line < 600; ++line) {
    song += line % 3 == 0 ? "'A {ce}4 c d e {ceg}8\n" : "'D l4 {c>c}2,4,2 r ;c\n";
  }
  const Conversion serial = convert(song, nullptr);
  ASSERT_EQ(serial.result, ResultCode::OK);
  constexpr unsigned kWorkers = 4;
  TogetherProbe probe(kWorkers);
  const ParallelPlan plan{256, kWorkers, 3 * kWorkers, &probe};
  StringSource in(song);
  SlowSink out;
  CaptureSink err;
  TextReader reader = make_text_reader(in);
  TextWriter writer = make_text_writer(out, 1 << 10);
  const ResultCode result = preprocess_file_in_parallel(reader, writer, "SONG.MML",
                                                        Console{&err, Charset::SHIFT_JIS}, plan);
  EXPECT_TRUE(finish_text(writer));
  EXPECT_EQ(result, serial.result);
  EXPECT_EQ(err.text(), serial.diagnostics);
  EXPECT_TRUE(out.text == serial.intermediate);
  EXPECT_FALSE(probe.gave_up_) << "waited a minute for " << kWorkers
                               << " chunks converted at once; the most were "
                               << probe.most_at_once_;
  EXPECT_GE(probe.most_held_, kWorkers);
  EXPECT_GT(probe.conversions_.size(), 3 * kWorkers);
  for (const auto& [chunk, conversions] : probe.conversions_) {
    EXPECT_EQ(conversions, 1u) << "chunk " << chunk;
  }
  EXPECT_TRUE(probe.reconverted_.empty());
}

// The end state the conversion leaves after lines, from a given start, and
// the lines it counted; false when the lines fail.
bool convert_lines(std::string_view lines, CarriedState& state, uint64_t& line_count) {
  Scanner scanner = make_scanner(Console{}, "SONG.MML");
  scanner.carried = state;
  ByteBuffer block;
  if (is_failure(scan_unpadded(scanner, lines, block))) {
    return false;
  }
  state = scanner.carried;
  line_count = scanner.diagnostics.line_number;
  return true;
}

// A wrong prediction only costs a second conversion, so nothing else would
// show it: the light pass must foresee what each chunk carries over.
TEST(ChunkSummary, ForeseesWhatAChunkCarriesOver) {
  size_t pieces_checked = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const std::string song = make_song(seed, 60);
    std::string text;
    for (char c : song) {
      if (c == '\x1a') {
        break;
      }
      if (c != '\r') {
        text += c;
      }
    }
    // Cut the text at line feeds into pieces and carry the state along.
    CarriedState actual;
    size_t start = 0;
    std::mt19937 random(seed);
    while (start < text.size()) {
      size_t end = start;
      for (unsigned lines = 1 + random() % 5; lines > 0 && end < text.size(); --lines) {
        const size_t feed = text.find('\n', end);
        end = feed == std::string::npos ? text.size() : feed + 1;
      }
      const std::string piece = text.substr(start, end - start) + std::string(16, '\0');
      const std::string_view lines(piece.data(), end - start);
      CarriedState predicted = actual;
      const ChunkSummary summary = summarize_chunk(lines, actual.in_string);
      const bool carried = carry_over(summary, predicted);
      uint64_t line_count = 0;
      if (!convert_lines(lines, actual, line_count)) {
        break;  // the song fails here by chance: nothing carries past an error
      }
      ASSERT_TRUE(carried) << "seed " << seed << " at " << start;
      ASSERT_TRUE(predicted == actual) << "seed " << seed << " at " << start << ": " << lines;
      ASSERT_EQ(summary.lines, line_count) << "seed " << seed << " at " << start;
      ++pieces_checked;
      start = end;
    }
  }
  // Most pieces come before any chance error.
  EXPECT_GT(pieces_checked, 600u);
}

TEST(ParallelFile, PlansThreadsOnlyForLargeSources) {
  EXPECT_EQ(plan_conversion(4096, 16).workers, 0u);
  EXPECT_EQ(plan_conversion(64 << 20, 1).workers, 0u);
  const ParallelPlan large = plan_conversion(64 << 20, 64);
  EXPECT_GT(large.workers, 1u);
  EXPECT_LE(large.workers, 64u);
  EXPECT_GE(large.chunks_in_flight, large.workers);
  // A source seen in place leaves no core to its reading.
  EXPECT_EQ(plan_conversion(64 << 20, 4).workers, 3u);
  EXPECT_EQ(plan_conversion(64 << 20, 4).workers_on_view, 4u);
}

}  // namespace
}  // namespace vodiv
