// The text form of effect files: techniques, passes, stages, samplers and their errors.
#include <gtest/gtest.h>

#include "platform/gpu/effect_source.h"

namespace {

using platform::gpu::EffectSource;
using platform::gpu::ParseEffectSource;

TEST(EffectSourceText, TechniquesPassesStagesAndSamplers) {
  // The first line ends in CRLF and the last has no newline at all, so mixed line endings and an
  // unterminated end are covered too. The comment stands before any technique, where other text is
  // an error.
  const char* text =
      "// a comment\r\n"
      "@sampler Picture 2\n"
      "@common\n"
      "uniform float Shared;\n"
      "@technique first\n"
      "@pass one\n"
      "@vertex screen\n"
      "@fragment\n"
      "out vec4 o_colour;\n"
      "void main() { o_colour = vec4(Shared); }\n"
      "@pass\n"
      "@vertex\n"
      "void main() { gl_Position = vec4(0.0); }\n"
      "@fragment\n"
      "void main() {}\n"
      "@technique second\n"
      "@pass\n"
      "@vertex screen\n"
      "@fragment\n"
      "void main() {}";
  EffectSource source;
  std::string errors;
  ASSERT_TRUE(ParseEffectSource(text, &source, &errors)) << errors;
  // A section's text runs up to the next directive and keeps its own newline; the directive lines
  // are not part of it.
  EXPECT_EQ(source.common, "uniform float Shared;\n");
  ASSERT_EQ(source.samplers.size(), 1u);
  EXPECT_EQ(source.samplers[0], (std::pair<std::string, int>{"Picture", 2}));
  // The sizes are asserted rather than expected, since indexing a shorter vector below would read
  // past its end.
  ASSERT_EQ(source.techniques.size(), 2u);
  const auto& first = source.techniques[0];
  EXPECT_EQ(first.name, "first");
  ASSERT_EQ(first.passes.size(), 2u);
  EXPECT_EQ(first.passes[0].name, "one");
  // "@vertex screen" sets this flag and needs no source after it; the second pass has a bare
  // @vertex with its own source, so its flag stays false.
  EXPECT_TRUE(first.passes[0].screenVertex);
  EXPECT_EQ(first.passes[0].fragment, "out vec4 o_colour;\nvoid main() { o_colour = vec4(Shared); }\n");
  EXPECT_FALSE(first.passes[1].screenVertex);
  EXPECT_EQ(first.passes[1].vertex, "void main() { gl_Position = vec4(0.0); }\n");
  // The text stops right after the brace, yet the stage still ends in a newline.
  EXPECT_EQ(source.techniques[1].passes[0].fragment, "void main() {}\n");
}

TEST(EffectSourceText, ErrorsNameTheirLines) {
  struct Case {
    const char* text;
    // Looked for anywhere in the errors. The number in parentheses is the line at fault, counted
    // from 1: "@vertex sideways" on the third line gives effect(3), while an empty text gives
    // effect(0).
    const char* error;
  } cases[] = {
      {"", "effect(0): error: no technique"},
      {"stray text\n@technique t\n@pass\n@vertex screen\n@fragment\nx\n", "effect(1): error: text outside"},
      {"@pass\n", "effect(1): error: @pass before @technique"},
      {"@technique t\n@fragment\n", "effect(2): error: @fragment before @pass"},
      {"@technique\n", "effect(1): error: a technique needs a name"},
      {"@technique t\n", "technique \"t\" has no pass"},
      {"@technique t\n@pass\n@fragment\nx\n", "has no vertex stage"},
      {"@technique t\n@pass\n@vertex screen\n", "has no fragment stage"},
      {"@technique t\n@pass\n@vertex sideways\n", "effect(3): error: unknown vertex stage \"sideways\""},
      {"@sampler A 8\n", "effect(1): error: @sampler needs a name and a stage 0-7"},
      {"@sampler A x\n", "@sampler needs"},
      {"@sampler\n", "@sampler needs"},
      {"@include other\n", "effect(1): error: unknown directive @include"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Made anew for each case, so an earlier case's message can't satisfy a later one.
    EffectSource source;
    std::string errors;
    EXPECT_FALSE(ParseEffectSource(c.text, &source, &errors));
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
  }
}

}  // namespace
