// vodiv-check's HTML page in a real browser: tidy reads the page as written,
// headless Chromium renders it (a screenshot kept as an artifact) and hands
// back the DOM it built, and that DOM is held against the JSON records of the
// same songs: a card with one picture for every construct, every diagnostic
// under its line, and links that lead somewhere.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/work_files.h"

namespace {

using namespace vodiv;  // the shared test helpers of work_files.h and run_program.h

namespace fs = std::filesystem;
using nlohmann::json;

// Constructs before, between and after two errors (checking a line stops at
// its error and goes on with the next), and a warning between them.
const char* const kErrorSong =
    "; a song with errors\n"
    "'A {ce}4 {ceg}4 c\n"
    "'A {fg}4 {c} d\n"
    "'A l3 c\n"
    "'B {ce}4,32 e\n"
    "'A {fga}4 {ce}4.,10,5\n";

struct Song {
  const char* name;
  std::vector<std::string> files;  // missing.upi is never written
  int code;
  std::vector<int> codes;  // of the diagnostics, so that the songs keep showing some
};

// Names the case in test names and failures rather than dumping its bytes.
void PrintTo(const Song& song, std::ostream* os) {
  *os << song.name;
}

const Song kSongs[] = {
    {"Demo", {"demo.upi"}, 0, {}},
    {"Errors", {"errors.upi"}, 2, {201, 101, 207}},
    {"SeveralFiles", {"demo.upi", "errors.upi", "missing.upi"}, 2, {201, 101, 207, 103}},
};

// Pieces appended one by one: GCC 12 warns falsely about "literal" + a
// string made on the spot.
template <class... Pieces>
std::string cat(const Pieces&... pieces) {
  std::string text;
  (text.append(pieces), ...);
  return text;
}

// The XPath test for one token of the class attribute.
std::string has_class(const std::string& token) {
  return cat("contains(concat(' ', normalize-space(@class), ' '), ' ", token, " ')");
}

// The nodes of `path` that have the class token, then `after`.
std::string with_class(const std::string& path, const std::string& token,
                       const std::string& after = "") {
  return cat(path, "[", has_class(token), "]", after);
}

// An HTML document as libxml2 reads it, with XPath over it.
class Dom {
 public:
  explicit Dom(const std::string& html)
      : doc_(htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "utf-8",
                            HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET)),
        context_(doc_ != nullptr ? xmlXPathNewContext(doc_) : nullptr) {}
  ~Dom() {
    xmlXPathFreeContext(context_);
    xmlFreeDoc(doc_);
  }
  Dom(const Dom&) = delete;
  Dom& operator=(const Dom&) = delete;

  bool parsed() const { return context_ != nullptr; }

  // The nodes the expression selects from the node (the document when null),
  // in document order.
  std::vector<xmlNodePtr> select(const std::string& xpath, xmlNodePtr from = nullptr) const {
    std::vector<xmlNodePtr> nodes;
    xmlXPathObjectPtr found =
        xmlXPathNodeEval(from != nullptr ? from : xmlDocGetRootElement(doc_),
                         reinterpret_cast<const xmlChar*>(xpath.c_str()), context_);
    EXPECT_NE(found, nullptr) << "bad XPath " << xpath;
    if (found != nullptr && found->nodesetval != nullptr) {
      for (int idx = 0; idx < found->nodesetval->nodeNr; ++idx) {
        nodes.push_back(found->nodesetval->nodeTab[idx]);
      }
    }
    xmlXPathFreeObject(found);
    return nodes;
  }

  static std::string attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
  }

  static std::string text(xmlNodePtr node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string content = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return content;
  }

 private:
  xmlDocPtr doc_;
  xmlXPathContextPtr context_;
};

bool is_ascii(const std::string& text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      return false;
    }
  }
  return true;
}

// The JSON records of one file, in the order vodiv-check gave them.
struct Records {
  std::vector<json> expansions;
  std::vector<json> diagnostics;
};

// One file's section of the page.
struct FileView {
  xmlNodePtr section;
  std::string id;  // f1, f2, ...
  std::string name;
  Records records;
};

class Page : public ::testing::TestWithParam<Song> {
 protected:
  void SetUp() override {
    root_ = make_scratch_directory("vodiv-check-page");
    ASSERT_FALSE(root_.empty());
    fs::create_directory(root_ / "home");
    write_file(root_ / "demo.upi", read_file(VODIV_EXAMPLES "/demo.upi"));
    write_file(root_ / "errors.upi", kErrorSong);
  }

  void TearDown() override { remove_scratch_directory(root_); }

  // In the scratch directory under LC_ALL=C, with a home of its own there.
  Outcome run(std::vector<std::string> words, int seconds = 60) {
    Command command{
        std::move(words), environment_without({"LC_", "LANG", "HOME="}), root_, seconds, {}};
    command.env.push_back("LC_ALL=C");
    command.env.push_back(cat("HOME=", (root_ / "home").string()));
    const Outcome outcome = run_program(command);
    EXPECT_NE(outcome.code, -1) << "could not start " << command.words[0];
    EXPECT_FALSE(outcome.timed_out)
        << command.words[0] << " did not end within " << seconds << " s\n"
        << outcome.err;
    return outcome;
  }

  Outcome check(const std::vector<std::string>& options) {
    std::vector<std::string> words{VODIV_CHECK_BINARY};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), GetParam().files.begin(), GetParam().files.end());
    return run(words);
  }

  // Writes the page to page.html and gives its path.
  fs::path write_page() {
    const Outcome page = check({"--format=html"});
    EXPECT_EQ(page.code, GetParam().code) << page.err;
    EXPECT_EQ(page.err, "");
    write_file(root_ / "page.html", page.out);
    return root_ / "page.html";
  }

  // Each run with a profile of its own, so that no two share a browser.
  Outcome browse(const std::vector<std::string>& options, const fs::path& page) {
    const fs::path profile = root_ / cat("profile-", std::to_string(++browser_runs_));
    std::vector<std::string> words{CHROMIUM_PROGRAM, "--headless",
                                   "--no-sandbox",   "--disable-gpu",
                                   "--no-first-run", cat("--user-data-dir=", profile.string())};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(cat("file://", page.string()));
    const Outcome outcome = run(words, 300);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    return outcome;
  }

  std::map<std::string, Records> records() {
    const Outcome explained = check({"--format=json", "--explain"});
    EXPECT_EQ(explained.code, GetParam().code) << explained.err;
    std::map<std::string, Records> by_file;
    for (const std::string& line : split_lines(explained.out)) {
      const json record = json::parse(line);
      Records& file = by_file[record.at("file").get<std::string>()];
      (record.at("kind") == "expansion" ? file.expansions : file.diagnostics).push_back(record);
    }
    return by_file;
  }

  // The DOM that Chromium built from the page.
  std::string rendered_dom() { return browse({"--dump-dom"}, write_page()).out; }

  // The file sections of the page, one for each file named, in order, each
  // with that file's records.
  std::vector<FileView> file_views(const Dom& dom) {
    std::map<std::string, Records> by_file = records();
    const std::vector<xmlNodePtr> sections = dom.select(with_class("//section", "file"));
    const std::vector<std::string>& names = GetParam().files;
    EXPECT_EQ(sections.size(), names.size());
    std::vector<FileView> views;
    for (std::size_t idx = 0; idx < sections.size() && idx < names.size(); ++idx) {
      const std::string id = cat("f", std::to_string(idx + 1));
      EXPECT_EQ(Dom::attribute(sections[idx], "id"), id);
      EXPECT_EQ(Dom::attribute(sections[idx], "data-file"), names[idx]);
      views.push_back({sections[idx], id, names[idx], by_file[names[idx]]});
    }
    return views;
  }

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
  int browser_runs_ = 0;
};

std::string param_name(const ::testing::TestParamInfo<Song>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Songs, Page, ::testing::ValuesIn(kSongs), param_name);

TEST_P(Page, TidyFindsNothing) {
  const fs::path page = write_page();
  // A diagnostic's flag may hold a space alone, which tidy would take for
  // an empty element to drop.
  const Outcome tidy =
      run({TIDY_PROGRAM, "-errors", "-q", "--drop-empty-elements", "no", page.string()});
  EXPECT_EQ(tidy.code, 0);
  EXPECT_EQ(tidy.out + tidy.err, "");
}

// Read as big-endian 32-bit numbers.
std::size_t png_number(const std::string& bytes, std::size_t at) {
  std::size_t number = 0;
  for (std::size_t idx = at; idx < at + 4; ++idx) {
    number = number * 256 + static_cast<unsigned char>(bytes[idx]);
  }
  return number;
}

TEST_P(Page, ScreenshotIsAPngOfTheWholeWindow) {
  fs::create_directories(VODIV_ARTIFACTS);
  const fs::path shot =
      fs::path(VODIV_ARTIFACTS) / (std::string("page-") + GetParam().name + ".png");
  fs::remove(shot);
  browse({cat("--screenshot=", shot.string()), "--window-size=1280,2400"}, write_page());
  const std::string png = read_file(shot);
  ASSERT_GE(png.size(), 24U) << shot;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png_number(png, 16), 1280U);
  EXPECT_EQ(png_number(png, 20), 2400U);
}

TEST_P(Page, EachFileHasASectionWithItsSongLineByLine) {
  const Dom dom(rendered_dom());
  ASSERT_TRUE(dom.parsed());
  for (const FileView& file : file_views(dom)) {
    SCOPED_TRACE(file.name);
    const fs::path path = root() / file.name;
    const std::vector<std::string> source =
        fs::exists(path) ? split_lines(read_file(path)) : std::vector<std::string>{};
    const std::vector<xmlNodePtr> lines = dom.select(with_class(".//*", "line"), file.section);
    ASSERT_EQ(lines.size(), source.size());
    for (std::size_t idx = 0; idx < lines.size(); ++idx) {
      const std::string number = std::to_string(idx + 1);
      EXPECT_EQ(Dom::attribute(lines[idx], "data-line"), number);
      EXPECT_EQ(Dom::attribute(lines[idx], "id"), file.id + "-l" + number);
      // Shift_JIS text is shown decoded, which only vodiv-check knows how.
      const std::vector<xmlNodePtr> code = dom.select("code", lines[idx]);
      if (is_ascii(source[idx]) && code.size() == 1) {
        EXPECT_EQ(Dom::text(code[0]), source[idx]) << "line " << number;
      }
      EXPECT_EQ(code.size(), 1U) << "line " << number;
    }
  }
}

// One mark for each step of a bend, one for each share of continuous notes,
// and a text alternative for readers that cannot see the picture.
void expect_picture(const Dom& dom, xmlNodePtr svg, const json& record) {
  const bool bend = record.contains("bend");
  ASSERT_TRUE(bend || record.contains("shares"));
  const std::size_t marks =
      bend ? record.at("bend").at("steps").get<std::size_t>() : record.at("shares").size();
  EXPECT_EQ(dom.select(with_class(".//*", bend ? "step" : "share"), svg).size(), marks);
  const bool titled = !dom.select("title[normalize-space(.) != '']", svg).empty();
  const bool labelled = !dom.select("self::*[normalize-space(@aria-label) != '']", svg).empty();
  EXPECT_TRUE(titled || labelled) << "a picture without a text alternative";
  // A label that names nothing would hide the title from a screen reader.
  const std::string labelled_by = Dom::attribute(svg, "aria-labelledby");
  if (!labelled_by.empty()) {
    EXPECT_EQ(dom.select("//*[@id='" + labelled_by + "'][normalize-space(.) != '']").size(), 1U)
        << "aria-labelledby=" << labelled_by;
  }
}

// The card that a construct's mark leads to, by the id in its href.
xmlNodePtr card_of(const Dom& dom, xmlNodePtr mark, xmlNodePtr section) {
  const std::string href = Dom::attribute(mark, "href");
  EXPECT_TRUE(href.starts_with("#")) << href;
  const std::vector<xmlNodePtr> cards =
      dom.select(with_class(".//section", "card", "[@id='" + href.substr(1) + "']"), section);
  EXPECT_EQ(cards.size(), 1U) << href;
  return cards.empty() ? nullptr : cards[0];
}

// One card for each kind of construct, with one picture, which the marks of
// that kind lead to: each mark's record is one the card explains.
TEST_P(Page, EveryKindOfConstructHasACardWithOnePicture) {
  const Dom dom(rendered_dom());
  ASSERT_TRUE(dom.parsed());
  for (const FileView& file : file_views(dom)) {
    SCOPED_TRACE(file.name);
    const std::vector<json>& expansions = file.records.expansions;
    const std::vector<xmlNodePtr> marks = dom.select(with_class(".//a", "m"), file.section);
    ASSERT_EQ(marks.size(), expansions.size());
    std::map<xmlNodePtr, std::size_t> places;  // of each card, by its marks
    for (std::size_t idx = 0; idx < marks.size(); ++idx) {
      const json& record = expansions[idx];
      SCOPED_TRACE(record.dump());
      xmlNodePtr card = card_of(dom, marks[idx], file.section);
      ASSERT_NE(card, nullptr);
      const std::string kind = record.contains("bend") ? "bend" : "continuous";
      EXPECT_EQ(dom.select(with_class("self::*", kind), card).size(), 1U) << kind;
      const std::vector<xmlNodePtr> sources = dom.select(".//p[@class='source']/code", card);
      ASSERT_EQ(sources.size(), 2U);
      EXPECT_EQ(Dom::text(sources[0]), record.at("source").get<std::string>());
      EXPECT_EQ(Dom::text(sources[1]), record.at("expansion").get<std::string>());
      const std::vector<xmlNodePtr> svgs = dom.select(".//svg", card);
      ASSERT_EQ(svgs.size(), 1U);
      expect_picture(dom, svgs[0], record);
      if (places[card]++ == 0) {
        EXPECT_EQ(Dom::attribute(card, "data-line"), std::to_string(record.at("line").get<int>()))
            << "a card stands for its first place";
      }
    }
    const std::vector<xmlNodePtr> cards =
        dom.select(with_class(".//section", "card"), file.section);
    EXPECT_EQ(cards.size(), places.size()) << "a card that no mark leads to";
    for (std::size_t idx = 0; idx < cards.size(); ++idx) {
      EXPECT_EQ(Dom::attribute(cards[idx], "id"), cat(file.id, "-c", std::to_string(idx + 1)));
      EXPECT_EQ(Dom::attribute(cards[idx], "data-places"), std::to_string(places[cards[idx]]));
    }
  }
}

// A diagnostic of line N stands after line N's element with no other line
// between; one of the whole file (no line) anywhere in the file's section.
void expect_diagnostic(const Dom& dom, xmlNodePtr node, const json& record) {
  const int line = record.value("line", 0);
  EXPECT_EQ(Dom::attribute(node, "data-line"), std::to_string(line));
  EXPECT_EQ(Dom::attribute(node, "data-code"), std::to_string(record.at("code").get<int>()));
  const std::string severity = record.at("severity").get<std::string>();
  EXPECT_EQ(dom.select(with_class("self::*", severity), node).size(), 1U) << severity;
  EXPECT_NE(Dom::text(node).find(record.at("message").get<std::string>()), std::string::npos)
      << Dom::text(node);
  if (line > 0) {
    const std::vector<xmlNodePtr> above =
        dom.select(with_class("preceding-sibling::*", "line", "[1]"), node);
    ASSERT_EQ(above.size(), 1U) << "no line above";
    EXPECT_EQ(Dom::attribute(above[0], "data-line"), std::to_string(line));
  }
}

TEST_P(Page, EveryDiagnosticStandsUnderItsLine) {
  const Dom dom(rendered_dom());
  ASSERT_TRUE(dom.parsed());
  const std::vector<FileView> files = file_views(dom);
  std::vector<int> codes;
  for (const FileView& file : files) {
    for (const json& record : file.records.diagnostics) {
      codes.push_back(record.at("code").get<int>());
    }
  }
  EXPECT_EQ(codes, GetParam().codes);
  for (const FileView& file : files) {
    SCOPED_TRACE(file.name);
    const std::vector<xmlNodePtr> shown =
        dom.select(with_class(".//*", "diagnostic"), file.section);
    EXPECT_EQ(shown.size(), file.records.diagnostics.size());
    // Two of one code on one line stand in the order given.
    std::map<std::string, std::vector<xmlNodePtr>> by_place;
    for (xmlNodePtr node : shown) {
      by_place[Dom::attribute(node, "data-line") + ":" + Dom::attribute(node, "data-code")]
          .push_back(node);
    }
    for (const json& record : file.records.diagnostics) {
      SCOPED_TRACE(record.dump());
      std::vector<xmlNodePtr>& found = by_place[std::to_string(record.value("line", 0)) + ":" +
                                                std::to_string(record.at("code").get<int>())];
      ASSERT_FALSE(found.empty()) << "not on the page";
      expect_diagnostic(dom, found.front(), record);
      found.erase(found.begin());
    }
  }
}

TEST_P(Page, EveryLinkLeadsToItsTarget) {
  const Dom dom(rendered_dom());
  ASSERT_TRUE(dom.parsed());
  std::set<std::string> ids;
  for (xmlNodePtr node : dom.select("//*[@id]")) {
    EXPECT_TRUE(ids.insert(Dom::attribute(node, "id")).second)
        << "id used twice: " << Dom::attribute(node, "id");
  }
  for (xmlNodePtr link : dom.select("//a[starts-with(@href, '#')]")) {
    EXPECT_TRUE(ids.contains(Dom::attribute(link, "href").substr(1)))
        << Dom::attribute(link, "href");
  }
}

// The construct's mark stands in its line, and leads to the card of its
// kind, which leads back to that line at the construct's column.
TEST_P(Page, ConstructMarksAndCardsLeadToEachOther) {
  const Dom dom(rendered_dom());
  ASSERT_TRUE(dom.parsed());
  for (const FileView& file : file_views(dom)) {
    SCOPED_TRACE(file.name);
    const std::vector<json>& expansions = file.records.expansions;
    const std::vector<xmlNodePtr> marks = dom.select(with_class(".//a", "m"), file.section);
    ASSERT_EQ(marks.size(), expansions.size());
    for (std::size_t idx = 0; idx < marks.size(); ++idx) {
      const json& record = expansions[idx];
      SCOPED_TRACE(record.dump());
      EXPECT_EQ(Dom::text(marks[idx]), record.at("source").get<std::string>());
      const std::vector<xmlNodePtr> line =
          dom.select(with_class("ancestor::*", "line"), marks[idx]);
      ASSERT_EQ(line.size(), 1U);
      const std::string line_number = std::to_string(record.at("line").get<int>());
      EXPECT_EQ(Dom::attribute(line[0], "data-line"), line_number);
      xmlNodePtr card = card_of(dom, marks[idx], file.section);
      ASSERT_NE(card, nullptr);
      const std::string place =
          cat(line_number, ":", std::to_string(record.at("column").get<int>()));
      const std::string back =
          cat(".//p[@class='places']/a[@href='#", Dom::attribute(line[0], "id"),
              "'][normalize-space(.)='", place, "']");
      EXPECT_EQ(dom.select(back, card).size(), 1U)
          << "card " << Dom::attribute(card, "id") << " does not lead back to " << place;
    }
  }
}

// Each diagnostic of a line underlines its stretch in the line itself, with
// its code and message in the mark's title.
TEST_P(Page, EveryDiagnosticIsFlaggedInItsLine) {
  const Dom dom(rendered_dom());
  ASSERT_TRUE(dom.parsed());
  for (const FileView& file : file_views(dom)) {
    SCOPED_TRACE(file.name);
    for (const json& record : file.records.diagnostics) {
      if (!record.contains("line")) {
        continue;
      }
      SCOPED_TRACE(record.dump());
      const std::string title = cat(record.at("severity").get<std::string>(), " [",
                                    std::to_string(record.at("code").get<int>()), "] ",
                                    record.at("message").get<std::string>());
      const std::string quote = title.find('\'') == std::string::npos ? "'" : "\"";
      const std::string flag =
          cat(".//*[@data-line='", std::to_string(record.at("line").get<int>()), "'][",
              has_class("line"), "]//span[", has_class("flag"), "][contains(@title, ", quote, title,
              quote, ")]");
      EXPECT_FALSE(dom.select(flag, file.section).empty()) << flag;
    }
  }
}

}  // namespace
