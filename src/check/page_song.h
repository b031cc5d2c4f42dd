#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_file.h"
#include "diag/diagnostics.h"
#include "host/byte_io.h"
#include "mml/settings.h"

namespace vodiv {

// What the page of one song is made from: the text as the conversion read
// it and every record it gave, in file order.

// An expanded construct of the song; columns are bytes of its line.
struct PageConstruct {
  uint64_t line_number = 0;
  size_t column = 0;
  size_t end_column = 0;
  size_t part = 0;  // the part it stands in, numbered by first use from 1; 0 for none
  size_t kind = 0;  // its entry in the song's kinds
};

// Constructs of the same text under the same settings expand alike, with
// the same figures: one kind, explained once, from its first place.
struct PageKind {
  size_t first = 0;  // the first construct of the kind
  std::string expansion;
  FileSettings settings;  // the settings it was expanded with
  size_t places = 0;      // the constructs of the kind
};

// A part as its header names it.
struct PagePart {
  char letter = 0;
  size_t constructs = 0;
};

struct PageSong {
  std::string name;  // as given
  // The text the conversion read: its carriage returns gone, cut at a Ctrl-Z.
  std::string text;
  std::vector<size_t> line_starts;            // where each line (from 1) starts in text
  std::vector<DiagnosticRecord> diagnostics;  // their settings are not kept
  std::vector<PageConstruct> constructs;
  std::vector<PageKind> kinds;  // in order of first use
  std::vector<PagePart> parts;  // in order of first use
  FileOutcome outcome;
};

// The song's line (from 1), with its feed if it has one.
std::string_view song_line(const PageSong& song, uint64_t line_number);

// The construct's bytes as they stand in its line.
std::string_view construct_text(const PageSong& song, const PageConstruct& construct);

// Converts the source into nothing, as vodiv-check does, and keeps what the
// page shows; the checking goes on after an error up to `max_errors`.
PageSong read_page_source(const std::string& name, ByteSource& source, uint64_t max_errors);

// The same for a file argument ("-": standard input): what vodiv would
// refuse before reading the file is a diagnostic of the whole file.
PageSong read_page_song(const std::string& argument, const FileCheck& check);

}  // namespace vodiv
