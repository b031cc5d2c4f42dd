/*
 * Runs a song through the converter with its output discarded and gathers what a page needs into
 * one PageSong. The bytes are copied aside as the conversion pulls them, while an observer
 * collects its diagnostics and expansions. Only when the conversion has returned are those bytes
 * turned into text, the text indexed by line, and the constructs assigned to parts, each step
 * using the result of the one before. A file that cannot be opened yields a song with a single
 * diagnostic and no text.
 */
#include "check/page_song.h"

#include <array>

#include "brace/explain.h"
#include "convert/convert_file.h"
#include "host/text_file.h"
#include "scanner/lexical_spans.h"

namespace vodiv {

namespace {

// Keeps every byte the conversion reads, so that the page shows exactly
// the text the records were found in.
class KeepingSource final : public ByteSource {
 public:
  KeepingSource(ByteSource& source, std::string& kept) : source_(source), kept_(kept) {}
  ReadResult read(char* data, size_t size) override {
    const ReadResult got = source_.read(data, size);
    // A failed read adds nothing, whatever size it reports.
    kept_.append(data, got.failed ? 0 : got.size);
    return got;
  }

 private:
  ByteSource& source_;
  std::string& kept_;
};

class Gatherer final : public ConversionObserver {
 public:
  Gatherer(PageSong& song, uint64_t max_errors) : song_(song), max_errors_(max_errors) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    (record.code == ResultCode::WARNING ? song_.outcome.warnings : song_.outcome.errors) = true;
    DiagnosticRecord kept = record;
    // The song outlives the conversion, so the pointer would dangle.
    kept.settings = nullptr;  // it points into the conversion
    song_.diagnostics.push_back(kept);
  }

  // A failed construct may give two records (200, then 201): it is one error.
  bool resumes_after_error() override {
    ++errors_;
    // The error that reaches the limit stops the run: with a limit of 3, the first two return true
    // and the third false.
    return max_errors_ == 0 || errors_ < max_errors_;
  }

  void expansion(const ExpansionRecord& record) override {
    const bool continuous =
        explain_brace(record.line, record.column, *record.settings).notes.continuous;
    // The settings are copied by value for the same lifetime reason. The part stays 0 until
    // place_in_parts fills it in.
    song_.constructs.push_back(PageConstruct{record.line_number, record.column, record.end_column,
                                             std::string(record.expansion), *record.settings, 0,
                                             continuous});
  }

 private:
  PageSong& song_;
  uint64_t max_errors_;
  uint64_t errors_ = 0;
};

// The bytes as text mode reads them: the one reader of returns and Ctrl-Z.
std::string as_text(std::string_view bytes) {
  ViewSource source(bytes);
  TextReader reader = make_text_reader(source);
  std::string text;
  std::string_view lines;
  while (read_text_lines(reader, lines) == ReadStatus::LINES) {
    text.append(lines);
  }
  return text;
}

std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts;
  // "ab\ncd\n" gives 0 and 3: a final feed opens no further line, and empty text has no lines at
  // all.
  for (size_t pos = 0; pos < text.size();) {
    starts.push_back(pos);
    const size_t feed = text.find('\n', pos);
    pos = feed == std::string_view::npos ? text.size() : feed + 1;
  }
  return starts;
}

// Each construct stands in the part of the last header before it.
void place_in_parts(PageSong& song) {
  std::array<size_t, 256> part_of{};  // 0: not met yet, else its number
  size_t next = 0;
  size_t current = 0;
  LexicalState state;
  // The walker reads a few bytes past the text at a time, as the reader's
  // block allows; the padding is taken off again after.
  const size_t size = song.text.size();
  // Appending may move the buffer, so the view is made only afterwards, and the text must not
  // change while the walker holds it.
  song.text.append(kTextPadding, '\0');
  read_lexical_spans(
      std::string_view(song.text).substr(0, size), state, [&](const SpannedLine& line) {
        for (const LexicalSpan& span : line.spans) {
          // Constructs are in file order, so one index serves the whole walk. Before a span can
          // change the part, every construct starting ahead of it takes the current one: with a
          // header at column 8, a construct at column 5 still belongs to the previous part.
          while (next < song.constructs.size() &&
                 song.constructs[next].line_number <= line.line_number &&
                 (song.constructs[next].line_number < line.line_number ||
                  song.constructs[next].column < span.start)) {
            song.constructs[next++].part = current;
          }
          // A header at the very end of a line has no letter to read and leaves the part
          // unchanged.
          if (span.kind == SpanKind::PART_HEADER && span.start + 1 < line.text.size()) {
            // Unsigned, since a byte from 0x80 up could otherwise become a negative index.
            const auto letter = static_cast<unsigned char>(line.text[span.start + 1]);
            if (part_of[letter] == 0) {
              song.parts.push_back(PagePart{static_cast<char>(letter), 0});
              // The size after the push is the part's number from 1, which keeps 0 free for "not
              // met".
              part_of[letter] = song.parts.size();
            }
            current = part_of[letter];
          }
        }
      });
  song.text.resize(size);
  // Constructs after the last span were passed by no later one.
  for (; next < song.constructs.size(); ++next) {
    song.constructs[next].part = current;
  }
  for (const PageConstruct& construct : song.constructs) {
    // Constructs ahead of the first header have part 0 and are counted nowhere.
    if (construct.part != 0) {
      ++song.parts[construct.part - 1].constructs;
    }
  }
}

}  // namespace

std::string_view song_line(const PageSong& song, uint64_t line_number) {
  // The number must lie between 1 and the count of line starts; it is not checked here.
  const size_t start = song.line_starts[line_number - 1];
  const size_t end =
      line_number < song.line_starts.size() ? song.line_starts[line_number] : song.text.size();
  return std::string_view(song.text).substr(start, end - start);
}

PageSong read_page_source(const std::string& name, ByteSource& source, uint64_t max_errors) {
  PageSong song;
  song.name = name;
  std::string bytes;
  KeepingSource keeping(source, bytes);
  Gatherer gatherer(song, max_errors);
  DiscardSink discard;
  const ConversionNames names = name_conversion(name);
  convert_stream(keeping, discard, ConversionRequest{names.base, Console{}, &gatherer, 0});
  // The bytes are complete only now, and hold no more than the conversion read before it stopped.
  song.text = as_text(bytes);
  song.line_starts = line_starts(song.text);
  place_in_parts(song);
  return song;
}

PageSong read_page_song(const std::string& name, uint64_t max_errors) {
  ConversionNames names;
  SourceFile source;
  const ResultCode opened = open_conversion(name, names, source);
  if (!is_failure(opened)) {
    return read_page_source(name, *source.bytes, max_errors);
  }
  PageSong song;
  song.name = name;
  DiagnosticRecord record;
  record.code = opened;
  song.diagnostics.push_back(record);
  song.outcome.errors = true;
  return song;
}

}  // namespace vodiv
