/*
 * Works out replacement suffixes for brace constructs that failed with one of three codes. A
 * diagnostic that touches the requested range is turned back into its construct, and candidate
 * values are taken from the ranges its suffix fields allow. The construct's line is first
 * converted with the suffix as written, to confirm the reported failure, and then once for each
 * candidate, to keep only those that expand. Fixes that pass go to the caller's visitor one at a
 * time.
 */
#include "lsp/features/quick_fixes.h"

#include <optional>
#include <string_view>
#include <vector>

#include "diag/text_pieces.h"
#include "host/text_file.h"
#include "lsp/features/lsp_messages.h"
#include "lsp/features/placed_construct.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

enum class FixedField : uint8_t { LENGTH, DELAY, SPEED };

struct Candidate {
  FixedField field;
  int value;
};

// The nearest value that fits, for each field that can take the fault away.
std::vector<Candidate> candidates_for(ResultCode code, const SuffixLimits& limits) {
  std::vector<Candidate> candidates;
  const auto add = [&candidates](FixedField field, const SuffixField& now) {
    if (now.allowed.empty()) {
      return;
    }
    const int value = nearest_fit(now.allowed, now.value);
    // A value that is already the nearest fit would give the same suffix again, so it is no
    // candidate.
    if (value != now.value) {
      candidates.push_back(Candidate{field, value});
    }
  };
  if (code == ResultCode::DELAY_TOO_LONG) {
    add(FixedField::DELAY, limits.delay);
  } else if (code == ResultCode::SPEED_TOO_SLOW) {
    add(FixedField::SPEED, limits.speed);
  } else if (code == ResultCode::RATE_TOO_LARGE) {
    // Either field can bring the rate down, so both may be offered, speed first.
    add(FixedField::SPEED, limits.speed);
    add(FixedField::LENGTH, limits.length);
  }
  return candidates;
}

std::string_view piece(std::string_view line, const SuffixField& field) {
  return line.substr(field.start, field.end - field.start);
}

// The suffix with one field set, the others as written; a new length is
// written in clocks.
std::string suffix_with(std::string_view line, const SuffixLimits& limits, const Candidate& fix) {
  const std::string value = number(fix.value);
  // Fields are told apart by their place, so a later field brings the earlier ones with it: 4,2
  // with the speed set to 5 becomes 4,2,5, and 4,9,1 with the length set to 24 becomes #24,9,1.
  const bool speed = fix.field == FixedField::SPEED || limits.speed.written;
  const bool delay = speed || fix.field == FixedField::DELAY || limits.delay.written;
  std::string text =
      fix.field == FixedField::LENGTH ? join("#", value) : std::string(piece(line, limits.length));
  if (delay) {
    text += ',';
    text += fix.field == FixedField::DELAY ? value : std::string(piece(line, limits.delay));
  }
  if (speed) {
    text += ',';
    text += fix.field == FixedField::SPEED ? value : std::string(piece(line, limits.speed));
  }
  return text;
}

// What the conversion made of the construct at one column.
class ConstructWatch final : public ConversionObserver {
 public:
  explicit ConstructWatch(size_t column) : column_(column) {}
  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    // Only records at the watched column count, since the line may hold other constructs; a later
    // failure there replaces an earlier one.
    if (record.begin == column_ && is_failure(record.code)) {
      failure = record.code;
    }
  }
  void expansion(const ExpansionRecord& record) override {
    expanded = expanded || record.column == column_;
  }

  ResultCode failure = ResultCode::OK;
  bool expanded = false;

 private:
  size_t column_;
};

// Converts the construct's line with this suffix in place of its own, from
// the state carried into the line, as the scanner converts it.
ConstructWatch convert_in_place(const PlacedConstruct& construct, std::string_view suffix) {
  ConstructWatch watch(construct.brace);
  const SuffixLimits& limits = construct.limits;
  // body_end is the last byte kept before the suffix and end_pos the first one kept after it, so
  // the text on both sides stays as it was.
  std::string text = construct.line.substr(0, limits.body_end + 1);
  text += suffix;
  text.append(construct.line, limits.end_pos);
  // The length is taken before the padding is appended, so the view leaves the zero bytes out
  // while they still lie in memory just behind it.
  const size_t size = text.size();
  text.append(kTextPadding, '\0');
  // The scanner reports to the watch through a pointer, so the watch is made first and outlives
  // it.
  Scanner scanner = make_scanner(Console{}, "", &watch);
  scanner.carried = construct.carried;
  // The converted bytes are dropped with the block; what counts is what the watch saw.
  ByteBuffer block;
  scan_text_lines(scanner, std::string_view(text.data(), size), block);
  return watch;
}

std::string title_of(const Candidate& fix, MessageLanguage language) {
  switch (fix.field) {
    case FixedField::DELAY:
      return delay_fix_title(fix.value, language);
    case FixedField::SPEED:
      return speed_fix_title(fix.value, language);
    case FixedField::LENGTH:
      break;
  }
  return length_fix_title(fix.value, language);
}

void visit_fixes_of(const PlacedConstruct& construct, const PlacedDiagnostic& diagnostic,
                    MessageLanguage language, const std::function<void(const QuickFix&)>& visit) {
  const SuffixLimits& limits = construct.limits;
  const std::string_view line = construct.line;
  const size_t suffix_start = limits.body_end + 1;
  // The construct read again must fail as the document says, or what it
  // is read as is not what the editor shows.
  const ConstructWatch before =
      convert_in_place(construct, line.substr(suffix_start, limits.end_pos - suffix_start));
  if (before.expanded || before.failure != diagnostic.code) {
    return;
  }
  QuickFix fix;
  // The fix only points at the diagnostic, and one object is reused for all candidates, so a
  // visitor that keeps a fix beyond its call has to copy it and mind the diagnostic's lifetime.
  fix.diagnostic = &diagnostic;
  fix.range = Range{construct_position(construct, suffix_start),
                    construct_position(construct, limits.end_pos)};
  for (const Candidate& candidate : candidates_for(diagnostic.code, limits)) {
    fix.new_text = suffix_with(line, limits, candidate);
    // A value that fits its own field's range can still leave the construct failing, so the trial
    // conversion decides.
    if (!convert_in_place(construct, fix.new_text).expanded) {
      continue;
    }
    fix.title = title_of(candidate, language);
    visit(fix);
  }
}

bool has_quick_fix(ResultCode code) {
  return code == ResultCode::DELAY_TOO_LONG || code == ResultCode::SPEED_TOO_SLOW ||
         code == ResultCode::RATE_TOO_LARGE;
}

}  // namespace

void visit_quick_fixes(const CheckedDocument* document, const Range& range,
                       MessageLanguage language,
                       const std::function<void(const QuickFix&)>& visit) {
  if (document == nullptr) {
    return;
  }
  for (const PlacedDiagnostic& diagnostic : document->diagnostics()) {
    // The start line is checked first, which spares reading again the constructs that cannot touch
    // the range.
    if (!has_quick_fix(diagnostic.code) || diagnostic.begin_at.line < range.start.line ||
        diagnostic.begin_at.line > range.end.line) {
      continue;
    }
    const std::optional<PlacedConstruct> construct = construct_of(*document, diagnostic);
    if (!construct.has_value()) {
      continue;
    }
    const Position end = construct_position(*construct, construct->limits.end_pos);
    // Both ends count as touching: for a construct from character 4 to 12, an empty range at 12 is
    // accepted and one at 13 is not.
    if (construct->brace_at <= range.end && range.start <= end) {
      visit_fixes_of(*construct, diagnostic, language, visit);
    }
  }
}

}  // namespace vodiv
