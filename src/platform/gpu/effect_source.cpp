/*
 * Turns the text of an effect into an EffectSource in one pass over its lines, then checks the
 * result as a whole. A directive line chooses the string that the following lines are appended to,
 * so the parser's state between lines is little more than that target. Problems are collected
 * rather than stopping the parse, which lets one run report several. A parsed pass is later joined
 * with the common text into the two complete stages that get compiled.
 */
#include "platform/gpu/effect_source.h"

#include <cstdlib>

namespace platform::gpu {

// The w input holds 1/w, so its inverse is multiplied in and the later perspective divide gives
// the same screen position back. With a viewport 640 wide at 0, x = 0 becomes 0.5 / 640 * 2 - 1 =
// -0.998, the middle of the first pixel. Depth goes from 0..1 to GL's -1..1.
const char kScreenVertexStage[] = R"(layout(location = 0) in vec4 a_position;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 5) in vec4 a_tex1;
uniform vec4 u_viewport;
out vec4 v_diffuse;
out vec2 v_tex0;
out vec2 v_tex1;
void main() {
  // Pre-transformed vertices: screen pixels with their centres on integer coordinates.
  float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
  vec2 ndc = (a_position.xy + 0.5 - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
  gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);
  v_diffuse = a_diffuse;
  v_tex0 = a_tex0.xy;
  v_tex1 = a_tex1.xy;
}
)";

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Splits "word rest" at the first blank.
std::pair<std::string_view, std::string_view> Split(std::string_view s) {
  s = Trim(s);
  std::size_t blank = s.find_first_of(" \t");
  if (blank == std::string_view::npos) return {s, {}};
  return {s.substr(0, blank), Trim(s.substr(blank))};
}

class Parser {
 public:
  Parser(EffectSource* out, std::string* errors) : out_(out), errors_(errors) {}

  void Line(int number, std::string_view line) {
    line_ = number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '@') {
      Directive(line.substr(1));
      return;
    }
    // Inside a block the line is kept as it stands, comments and blank lines included, until a
    // line with "@" in its first column.
    if (block_) {
      block_->append(line);
      block_->push_back('\n');
      return;
    }
    std::string_view t = Trim(line);
    if (!t.empty() && t.substr(0, 2) != "//") Error("text outside a shader block");
  }

  void Finish() {
    line_ = 0;
    if (out_->techniques.empty()) Error("no technique");
    for (const auto& technique : out_->techniques) {
      if (technique.passes.empty()) Error("technique \"" + technique.name + "\" has no pass");
      for (const auto& pass : technique.passes) {
        if (!pass.screenVertex && Trim(pass.vertex).empty())
          Error("a pass of \"" + technique.name + "\" has no vertex stage");
        if (Trim(pass.fragment).empty()) Error("a pass of \"" + technique.name + "\" has no fragment stage");
      }
    }
  }

  bool ok() const { return ok_; }

 private:
  void Directive(std::string_view text) {
    auto [word, rest] = Split(text);
    // Cleared before any push_back below: the pointer leads into a string held by these vectors,
    // and growing them may move it. It also leaves "@vertex screen" without a block, so stray text
    // after it is reported.
    block_ = nullptr;
    if (word == "common") {
      block_ = &out_->common;
    } else if (word == "technique") {
      if (rest.empty()) return Error("a technique needs a name");
      out_->techniques.push_back({std::string(rest), {}});
    } else if (word == "pass") {
      if (out_->techniques.empty()) return Error("@pass before @technique");
      out_->techniques.back().passes.push_back({std::string(rest), false, {}, {}});
    } else if (word == "vertex" || word == "fragment") {
      EffectPassSource* pass = CurrentPass();
      if (!pass) return Error("@" + std::string(word) + " before @pass");
      if (word == "fragment") {
        block_ = &pass->fragment;
      } else if (rest == "screen") {
        pass->screenVertex = true;
      } else if (rest.empty()) {
        block_ = &pass->vertex;
      } else {
        Error("unknown vertex stage \"" + std::string(rest) + "\"");
      }
    } else if (word == "sampler") {
      auto [name, unit] = Split(rest);
      char* end = nullptr;
      std::string digits(unit);
      long value = std::strtol(digits.c_str(), &end, 10);
      // strtol gives 0 for empty digits with *end at the terminator, hence the separate empty
      // test; for "3x" *end is 'x' and the line is refused.
      if (name.empty() || digits.empty() || *end || value < 0 || value > 7)
        return Error("@sampler needs a name and a stage 0-7");
      out_->samplers.emplace_back(std::string(name), static_cast<int>(value));
    } else {
      Error("unknown directive @" + std::string(word));
    }
  }

  EffectPassSource* CurrentPass() {
    if (out_->techniques.empty() || out_->techniques.back().passes.empty()) return nullptr;
    return &out_->techniques.back().passes.back();
  }

  void Error(const std::string& message) {
    ok_ = false;
    if (errors_) *errors_ += "effect(" + std::to_string(line_) + "): error: " + message + "\n";
  }

  EffectSource* out_;
  std::string* errors_;
  std::string* block_ = nullptr;
  int line_ = 0;
  bool ok_ = true;
};

}  // namespace

// Starts from an empty *out, but appends to *errors, which may be null. After a failure *out holds
// whatever was parsed up to the end of the text.
bool ParseEffectSource(std::string_view text, EffectSource* out, std::string* errors) {
  *out = EffectSource{};
  Parser parser(out, errors);
  int number = 1;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    parser.Line(number++, line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  parser.Finish();
  return parser.ok();
}

std::pair<std::string, std::string> PassStages(const EffectSource& source, const EffectPassSource& pass) {
  const std::string head = "#version 330 core\n" + source.common;
  return {head + (pass.screenVertex ? kScreenVertexStage : pass.vertex), head + pass.fragment};
}

}  // namespace platform::gpu
