/*
 * Runs the checker over one song and gathers what its section of the page needs. During the check,
 * Gatherer stores the diagnostics and constructs and groups the constructs into kinds, while the
 * raw bytes are kept aside. Only then are those bytes turned into text, cut into lines and walked
 * to give each construct its part. Lines count from 1; columns are byte offsets from 0, with the
 * end column exclusive.
 */
#include "check/page_song.h"

#include <array>
#include <unordered_map>

#include "host/text_file.h"
#include "scanner/lexical_spans.h"

namespace vodiv {

namespace {

class Gatherer final : public RecordWriter {
 public:
  explicit Gatherer(PageSong& song) : song_(song) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    DiagnosticRecord kept = record;
    kept.settings = nullptr;  // it points into the conversion
    song_.diagnostics.push_back(kept);
  }

  void expansion(const ExpansionRecord& record) override {
    const std::string_view text =
        record.line.substr(record.column, record.end_column - record.column);
    // The next free index is offered as the kind's number and dropped if the key is known, so a
    // new key must be followed by the push below. Two equal constructs under equal settings share
    // kind 0 with 2 places; a different one becomes kind 1.
    const auto [found, added] =
        kind_of_.try_emplace(kind_key(text, *record.settings), song_.kinds.size());
    if (added) {
      // The first field is the index this construct gets when it is pushed below. Places start at
      // 0 because the count is raised for new and known kinds alike.
      song_.kinds.push_back(
          PageKind{song_.constructs.size(), std::string(record.expansion), *record.settings, 0});
    }
    ++song_.kinds[found->second].places;
    song_.constructs.push_back(
        PageConstruct{record.line_number, record.column, record.end_column, 0, found->second});
  }

  // The page is written once the whole song is read.
  bool writing() const override { return true; }

 private:
  // The settings' bytes, then the construct's.
  static std::string kind_key(std::string_view text, const FileSettings& settings) {
    // The same text under other settings counts as another kind. Each setting takes one byte ahead
    // of the text, so no separator is needed while the number of entries stays the same.
    std::string key = {static_cast<char>(settings.bend_mode),
                       static_cast<char>(settings.whole_note_count),
                       static_cast<char>(settings.default_note_count),
                       static_cast<char>(settings.whole_count_set)};
    for (const int8_t entry : settings.key_signature.entries) {
      key += static_cast<char>(entry);
    }
    key += text;
    return key;
  }

  PageSong& song_;
  // From a kind's key to its index in the song's kinds.
  std::unordered_map<std::string, size_t> kind_of_;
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

// A final newline opens no further line: "a\nb\n" gives 0 and 2, and empty text gives none.
std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts;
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
  song.text.append(kTextPadding, '\0');
  read_lexical_spans(
      std::string_view(song.text).substr(0, size), state, [&](const SpannedLine& line) {
        for (const LexicalSpan& span : line.spans) {
          // Constructs and spans both run in reading order, so one forward pass is enough. Those
          // before this span take the current part before a header can change it; one further on
          // waits for a later span.
          while (next < song.constructs.size() &&
                 song.constructs[next].line_number <= line.line_number &&
                 (song.constructs[next].line_number < line.line_number ||
                  song.constructs[next].column < span.start)) {
            song.constructs[next++].part = current;
          }
          if (span.kind == SpanKind::PART_HEADER && span.start + 1 < line.text.size()) {
            // Unsigned, since a byte from 0x80 up could otherwise give a negative index.
            const auto letter = static_cast<unsigned char>(line.text[span.start + 1]);
            if (part_of[letter] == 0) {
              song.parts.push_back(PagePart{static_cast<char>(letter), 0});
              // The size after the push is the part's number, from 1. Headers A, B, A give 1, 2
              // and 1 again.
              part_of[letter] = song.parts.size();
            }
            current = part_of[letter];
          }
        }
      });
  song.text.resize(size);
  // Constructs that no later span follows belong to the last part met.
  for (; next < song.constructs.size(); ++next) {
    song.constructs[next].part = current;
  }
  // Constructs before the first header keep part 0 and count towards no part.
  for (const PageConstruct& construct : song.constructs) {
    if (construct.part != 0) {
      ++song.parts[construct.part - 1].constructs;
    }
  }
}

// The text as the records found it, its lines and the parts.
void take_text(PageSong& song, std::string_view bytes) {
  song.text = as_text(bytes);
  song.line_starts = line_starts(song.text);
  place_in_parts(song);
}

}  // namespace

// The line number must be from 1 to the number of lines, as it is not checked. The view keeps the
// line's newline and points into the song's text, so it must not outlive it.
std::string_view song_line(const PageSong& song, uint64_t line_number) {
  const size_t start = song.line_starts[line_number - 1];
  const size_t end =
      line_number < song.line_starts.size() ? song.line_starts[line_number] : song.text.size();
  return std::string_view(song.text).substr(start, end - start);
}

std::string_view construct_text(const PageSong& song, const PageConstruct& construct) {
  return song_line(song, construct.line_number)
      .substr(construct.column, construct.end_column - construct.column);
}

PageSong read_page_source(const std::string& name, ByteSource& source, uint64_t max_errors) {
  PageSong song;
  song.name = name;
  std::string bytes;
  Gatherer gatherer(song);
  song.outcome = check_stream(name, source, FileCheck{max_errors, &bytes}, gatherer);
  take_text(song, bytes);
  return song;
}

PageSong read_page_song(const std::string& argument, const FileCheck& check) {
  PageSong song;
  song.name = reported_name(argument, check);
  std::string bytes;
  Gatherer gatherer(song);
  FileCheck keeping = check;
  // Redirects the kept bytes to the local string, so a buffer set in the caller's check is not
  // filled.
  keeping.kept = &bytes;
  song.outcome = check_file(argument, keeping, gatherer);
  take_text(song, bytes);
  return song;
}

}  // namespace vodiv
