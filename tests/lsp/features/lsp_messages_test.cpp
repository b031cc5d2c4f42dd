// The version text of the language server, with the lines GNU tools print
// after the version; a count of clocks in either language.
#include "lsp/features/lsp_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vodiv {
namespace {

TEST(LspMessages, VersionCarriesCopyrightAndLicence) {
  EXPECT_EQ(lsp_version_text("1.2.3"),
            "vodiv-lsp (VODIV) 1.2.3\n"
            "Copyright (C) 2026 the VODIV authors.\n"
            "License MIT: The MIT License <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

// One clock is singular in English; Japanese has one form.
TEST(LspMessages, ClocksAreCountedInTheirNumber) {
  struct Case {
    int clocks;
    MessageLanguage language;
    std::string delay;
    std::string length;
  };
  const std::vector<Case> cases = {
      {1, MessageLanguage::ENGLISH, "delay: no value fits: the length is 1 clock and the speed 1",
       "length in clocks 1–3: the delay is 1 and the speed 1; now 1 clock"},
      {2, MessageLanguage::ENGLISH, "delay: no value fits: the length is 2 clocks and the speed 1",
       "length in clocks 1–3: the delay is 1 and the speed 1; now 2 clocks"},
      {1, MessageLanguage::JAPANESE, "delay: 収まる値はありません: 長さは 1 クロック、speed は 1",
       "長さ (クロック) 1〜3: delay は 1、speed は 1。今は 1 クロック"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    SuffixLimits limits;
    limits.readable = true;
    limits.length.value = c.clocks;
    limits.length.allowed = FieldRange{1, 3};
    limits.delay.value = 1;
    limits.speed.value = 1;
    EXPECT_EQ(delay_field_text(limits, c.language), c.delay);
    EXPECT_EQ(length_field_text(limits, c.language), c.length);
  }
  WalkedState state;
  state.carried.settings.default_note_count = 1;
  state.length_command = "l96";
  const StateFacts facts{"c", 'A', false, &state, 0, {}};
  EXPECT_NE(
      state_hover_text(facts, MessageLanguage::ENGLISH).find("- Default length: 1 clock (`l96`)\n"),
      std::string::npos);
  EXPECT_NE(
      state_hover_text(facts, MessageLanguage::JAPANESE).find("- 既定の音長: 1 クロック (`l96`)\n"),
      std::string::npos);
}

}  // namespace
}  // namespace vodiv
