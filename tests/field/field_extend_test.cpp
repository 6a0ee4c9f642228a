// Field extension files: each keyword into the settings record, defaults of the optional
// forms, errors that keep what was stored, and the file loader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/settings.h"
#include "field/field_extend.h"

namespace {

// Feeds settings text to the CFieldExtend parser and checks what ends up in an SFieldMapInfo.
// Reader opens the parser to in-memory strings and gathers its error messages. Read builds a new
// record, parses one text into it and hands the record back with the result and the messages, so a
// value the text does not set is still the constructor's. The last test goes through
// LoadFieldExtend and a real file, with a record that already holds a value.
class Reader : public CFieldExtend {
 public:
  explicit Reader(SFieldMapInfo* info) : CFieldExtend(info) {}
  bool Run(const std::string& text) { return ParseBytes(text.data(), text.size()); }
  // Stores a copy of the text, so the messages do not depend on how long the parser's buffer
  // lives.
  void ErrorOutput(const char* message) override { errors.emplace_back(message); }
  std::vector<std::string> errors;
};

// Parses text into a fresh record; `ok` is the parse result.
SFieldMapInfo Read(const std::string& text, bool* ok = nullptr, std::vector<std::string>* errors = nullptr) {
  // Declared before the reader, which writes through a pointer to it, so the record outlives the
  // reader.
  SFieldMapInfo info;
  Reader r(&info);
  const bool result = r.Run(text);
  if (ok) *ok = result;
  if (errors) *errors = r.errors;
  return info;
}

// Pi / 180: the file gives angles in degrees, the record keeps radians.
constexpr float kDeg = 0.017453292f;

TEST(FieldExtend, Background) {
  SFieldMapInfo f = Read("@bg_image sky.png 2 0.5");
  EXPECT_EQ(f.bgImage, "sky.png");
  EXPECT_EQ(f.bgScaleU, 2.0f);
  EXPECT_EQ(f.bgScaleV, 0.5f);
  // A new record has bgColor 0, so this white was written by @bg_image itself.
  EXPECT_EQ(f.bgColor, 0xFFFFFFFFu);
  // A colour given first stays; given after the image it replaces the white.
  EXPECT_EQ(Read("@bg_color 1 2 3 @bg_image a 1 1").bgColor, 0xFF010203u);
  EXPECT_EQ(Read("@bg_image a 1 1 @bg_color 1 2 3").bgColor, 0xFF010203u);
  // Each value keeps its low 8 bits.
  EXPECT_EQ(Read("@bg_color 300 0 0").bgColor, 0xFF2C0000u);
  EXPECT_EQ(Read("@bg_form PIPE").bgForm, 1);
  // The keyword that follows ends the arguments and is still read as a keyword. Without a height,
  // as in the last landscape check, the value is 0.
  f = Read("@bg_form landscape -4.5 @specular");
  EXPECT_EQ(f.bgForm, 3);
  EXPECT_EQ(f.landscapeHeight, -4.5f);
  EXPECT_EQ(f.specularEnable, 1);
  EXPECT_EQ(Read("@bg_form landscape").landscapeHeight, 0.0f);
  f = Read("@sky clouds.png 0.01 -0.02");
  EXPECT_EQ(f.sky, "clouds.png");
  EXPECT_FLOAT_EQ(f.skyScrollV, -0.02f);
}

TEST(FieldExtend, Camera) {
  // @camera takes the target's x, y and z, then yaw, pitch and distance. @camera_pos takes the
  // three lower target limits, then the three upper ones.
  SFieldMapInfo f = Read(
      "@camera 1 2 3 90 30 150\n@camera_pos -10 -1 -20 10 5 20\n@camera_angle 10 60\n"
      "@camera_zoom 50 300\n@camera_speed 2 3 4 5 6 7\n@camera_offset 0 4.5 0\n");
  EXPECT_EQ(f.camera.targetZ, 3.0f);
  EXPECT_FLOAT_EQ(f.camera.yaw, 90 * kDeg);
  EXPECT_FLOAT_EQ(f.camera.pitch, 30 * kDeg);
  EXPECT_EQ(f.camera.distance, 150.0f);
  EXPECT_EQ(f.cameraMin.targetY, -1.0f);
  EXPECT_EQ(f.cameraMax.targetZ, 20.0f);
  EXPECT_FLOAT_EQ(f.cameraMin.pitch, 10 * kDeg);
  EXPECT_FLOAT_EQ(f.cameraMax.pitch, 60 * kDeg);
  EXPECT_EQ(f.cameraMin.distance, 50.0f);
  EXPECT_EQ(f.cameraMax.distance, 300.0f);
  EXPECT_EQ(f.cameraSpeed.targetX, 2.0f);
  EXPECT_EQ(f.cameraSpeed.distance, 7.0f);
  EXPECT_EQ(f.cameraOffset[1], 4.5f);

  struct Axis {
    const char* text;
    // The expected yaw limits in radians. An upper limit below the lower one is raised by whole
    // turns until it is not: 350 to 10 becomes 350 to 370, and -800 with a lower limit of 0 needs
    // three turns and becomes 280. Equal limits stay equal, with no turn added.
    float lo, hi;
  } axes[] = {
      {"@camera_axis 350 10", 350 * kDeg, 10 * kDeg + 6.2831855f},
      {"@camera_axis 10 350", 10 * kDeg, 350 * kDeg},
      {"@camera_axis 0 -800", 0.0f, -800 * kDeg + 3 * 6.2831855f},
      // Far below: the turns are counted at once from the remainder.
      {"@camera_axis 0 -1e30", 0.0f, 0.6121387f},
      {"@camera_axis 90 90", 90 * kDeg, 90 * kDeg},
  };
  for (const Axis& a : axes) {
    f = Read(a.text);
    EXPECT_FLOAT_EQ(f.cameraMin.yaw, a.lo) << a.text;
    // A tolerance, because adding turns in float arithmetic can round differently from the
    // expected expression.
    EXPECT_NEAR(f.cameraMax.yaw, a.hi, 1e-5f) << a.text;
  }
}

TEST(FieldExtend, Perspective) {
  // Taken from the current settings, so the test holds for whatever screen size is set. The casts
  // keep the division from being done in integers.
  const float screen = static_cast<float>(g_Settings.ScreenWidth) / static_cast<float>(g_Settings.ScreenHeight);
  SFieldMapInfo f = Read("@perspective 45 0.5 5000");
  EXPECT_FLOAT_EQ(f.fov, 45 * kDeg);
  EXPECT_EQ(f.zNear, 0.5f);
  EXPECT_EQ(f.zFar, 5000.0f);
  EXPECT_FLOAT_EQ(f.aspect, screen);
  EXPECT_FLOAT_EQ(Read("@perspective 45 1 100 1.5").aspect, 1.5f);
  // The fourth number is optional: a keyword in its place leaves the screen's aspect and is then
  // read as usual.
  EXPECT_FLOAT_EQ(Read("@perspective 45 1 100 @fog 1 2 3 4 5").aspect, screen);
  bool ok = true;
  // A word in the optional place is not skipped; the parse fails.
  Read("@perspective 45 1 100 wide", &ok);
  EXPECT_FALSE(ok);
}

TEST(FieldExtend, LightFromColourAndAngles) {
  SFieldMapInfo f = Read("@light 255 128 0 30 45");
  const D3DLIGHT9& l = f.lights[0];
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(l.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(l.Diffuse.g, 128 / 255.0f);
  EXPECT_EQ(l.Diffuse.a, 1.0f);
  // The one colour given to @light serves as both diffuse and specular.
  EXPECT_FLOAT_EQ(l.Specular.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(l.Ambient.r, 0.1f);
  // Alpha is 0.1 here as well, whereas @light_ambient below sets it to 1.
  EXPECT_FLOAT_EQ(l.Ambient.a, 0.1f);
  // (cos a1 cos a2, sin a2, sin a1 cos a2): already of length 1.
  EXPECT_NEAR(l.Direction.x, std::cos(30 * kDeg) * std::cos(45 * kDeg), 1e-6f);
  EXPECT_NEAR(l.Direction.y, std::sin(45 * kDeg), 1e-6f);
  EXPECT_NEAR(l.Direction.z, std::sin(30 * kDeg) * std::cos(45 * kDeg), 1e-6f);
  EXPECT_EQ(f.lightEnable[0], 1);
  EXPECT_EQ(f.lightEnable[1], 0);

  f = Read("@light_specular 0 255 0 @light_ambient 51 51 51 @light_dir 0 90");
  EXPECT_EQ(f.lightEnable[0], 0);  // only the diffuse keyword switches the light on
  EXPECT_EQ(f.lights[0].Specular.g, 1.0f);
  // 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(f.lights[0].Ambient.b, 0.2f);
  EXPECT_EQ(f.lights[0].Ambient.a, 1.0f);
  // Angles 0 and 90 give (cos 0 cos 90, sin 90, sin 0 cos 90) = (0, 1, 0).
  EXPECT_NEAR(f.lights[0].Direction.y, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(f.lights[0].Diffuse.r, 0.7f);  // the constructor's
  f = Read("@light_diffuse 0 0 255");
  EXPECT_EQ(f.lightEnable[0], 1);
  EXPECT_EQ(f.lights[0].Diffuse.b, 1.0f);
}

TEST(FieldExtend, AmbientFogAndShadow) {
  SFieldMapInfo f = Read("@ambient 16 32 48 @fog 100 300 10 20 30 @shadow 1 2");
  // 16, 32 and 48 are 0x10, 0x20 and 0x30; the alpha is filled in as 0xFF.
  EXPECT_EQ(f.ambient, 0xFF102030u);
  EXPECT_EQ(f.fogEnable, 1);
  EXPECT_EQ(f.fogStart, 100.0f);
  EXPECT_EQ(f.fogEnd, 300.0f);
  EXPECT_EQ(f.fogColor, 0xFF0A141Eu);
  EXPECT_EQ(f.shadowParams[0], 1.0f);
  EXPECT_EQ(f.shadowParams[1], 2.0f);
  // The third value may be left out and is then 0.1, as in a new record.
  EXPECT_FLOAT_EQ(f.shadowParams[2], 0.1f);
  EXPECT_EQ(Read("@shadow 1 2 3").shadowParams[2], 3.0f);
}

TEST(FieldExtend, ShadowMapAndGlareDefaults) {
  struct Case {
    const char* text;
    bool ok;
    // The last case, an empty text, shows that a new record holds 0 in both, so 0.7 and 0.01 are
    // put there by the keyword.
    float density, bias;
  } shadow[] = {
      {"@shadowmap", true, 0.7f, 0.01f},
      {"@shadowmap 0.5", true, 0.5f, 0.01f},
      {"@shadowmap 0.5 0.002 @specular", true, 0.5f, 0.002f},
      {"@shadowmap @specular", true, 0.7f, 0.01f},
      // A word is handed back and then fails as a keyword.
      {"@shadowmap dark", false, 0.7f, 0.01f},
      {"", true, 0.0f, 0.0f},
  };
  for (const Case& c : shadow) {
    // Starts as the opposite of the expected result, so a Read that failed to set it would be
    // noticed.
    bool ok = !c.ok;
    const SFieldMapInfo f = Read(c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_FLOAT_EQ(f.shadowMapDensity, c.density) << c.text;
    EXPECT_FLOAT_EQ(f.shadowMapBias, c.bias) << c.text;
  }

  SFieldMapInfo f = Read("@glare");
  EXPECT_FLOAT_EQ(f.glareStrength, 0.3f);
  EXPECT_EQ(f.glareBlend, 0.0f);
  EXPECT_FLOAT_EQ(f.glareSpread, 0.06f);
  EXPECT_EQ(f.glareDirections, 4);
  EXPECT_EQ(f.glareSteps, 2);
  // The numbers are strength, blend, spread, directions and steps. They can only be left out from
  // the end, and those missing take the same defaults as with the bare keyword.
  f = Read("@glare 0.8 0.25");
  EXPECT_FLOAT_EQ(f.glareStrength, 0.8f);
  EXPECT_FLOAT_EQ(f.glareBlend, 0.25f);
  EXPECT_FLOAT_EQ(f.glareSpread, 0.06f);
  EXPECT_EQ(f.glareDirections, 4);
  EXPECT_EQ(f.glareSteps, 2);
  f = Read("@glare 1 0 0.1 6 3");
  EXPECT_EQ(f.glareDirections, 6);
  EXPECT_EQ(f.glareSteps, 3);
  bool ok = true;
  Read("@glare 1 bright", &ok);
  EXPECT_FALSE(ok);
}

TEST(FieldExtend, ErrorsKeepWhatWasStoredAndNameTheKeyword) {
  struct Case {
    const char* text;
    // The message ends with the token that did not fit, or "null" when the text ran out. Where
    // that word begins with a hex digit, as in cube and bright, its first letter is an escape too:
    // a plain c after \x42 would be taken as part of that escape.
    const char* message;  // CP932, after the line prefix
  } cases[] = {
      // Five integers where six are needed.
      {"@title name 1 2 3 4 5",
       "\x83\x5E\x83\x43\x83\x67\x83\x8B\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42null"},
      {"@blend add",
       "\x8A\x67\x92\xA3\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8B\x4C\x8F\x71\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42@blend"},
      {"@bg_form cube",
       "\x83\x6F\x83\x62\x83\x4E\x83\x4F\x83\x89\x83\x45\x83\x93\x83\x68\x8C\x60\x8F\xF3\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42\x63ube"},
      {"@fog 1 2 3 4 @ambient 1 2 3",
       "\x83\x74\x83\x48\x83\x4F\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42@ambient"},
      {"@glare 1 bright",
       "\x83\x4F\x83\x8C\x83\x41\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42\x62right"},
  };
  for (const Case& c : cases) {
    bool ok = true;
    std::vector<std::string> errors;
    Read(c.text, &ok, &errors);
    EXPECT_FALSE(ok) << c.text;
    // Must stop the test on failure, since errors[0] is read next. One message means that parsing
    // ended at the first error.
    ASSERT_EQ(errors.size(), 1u) << c.text;
    // Text parsed from memory has no file name, so the prefix shows "*".
    EXPECT_EQ(errors[0], std::string("CFieldExtend: error: file(*): line(1): ") + c.message) << c.text;
  }
  // "@title" takes up to eleven integers and drops one token after them.
  bool ok = false;
  SFieldMapInfo f = Read("@title \"A Field\" 1 2 3 4 5 6 7 8 9 10 11 extra @specular", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(f.specularEnable, 1);
  // With seven integers the next token is a keyword, and it is not the one dropped: @specular
  // still takes effect.
  EXPECT_TRUE(Read("@title t 1 2 3 4 5 6 7 @specular", &ok).specularEnable);
  EXPECT_TRUE(ok);

  // Keywords before the error stay stored; the rest of the file is not read.
  std::vector<std::string> errors;
  // Keywords are matched in capitals too. @fog breaks off at its third value, so the fog is not
  // switched on.
  f = Read("@AMBIENT 1 1 1\n@fog 1 2 x 4 5\n@specular", &ok, &errors);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.ambient, 0xFF010101u);
  EXPECT_EQ(f.fogEnable, 0);
  EXPECT_EQ(f.specularEnable, 0);
  EXPECT_NE(errors.at(0).find("line(2)"), std::string::npos);
}

// A number past the range of a float is a wrong argument, named like any other, in required
// and optional places; the largest finite one still reads.
TEST(FieldExtend, NumbersPastTheRangeOfAFloatAreErrors) {
  // The row of nines would fit a double but not a float; the exponents 400 and 999 are too large
  // for both.
  for (const char* text : {"@camera 0 0 0 0 25 1e999", "@camera_zoom -1e999 10", "@bg_form landscape 1e400",
                           "@camera 0 0 0 0 25 99999999999999999999999999999999999999999"}) {
    bool ok = true;
    std::vector<std::string> errors;
    const SFieldMapInfo f = Read(text, &ok, &errors);
    EXPECT_FALSE(ok) << text;
    ASSERT_EQ(errors.size(), 1u) << text;
    // rfind from position 0 tests whether the message starts with the prefix.
    EXPECT_EQ(errors[0].rfind("CFieldExtend: error: file(*): line(1): "), 0u) << errors[0];
    EXPECT_TRUE(std::isfinite(f.camera.distance) && std::isfinite(f.cameraMin.distance) && std::isfinite(f.landscapeHeight))
        << text;
  }
  bool ok = false;
  // Just below the largest float, about 3.4028e38.
  EXPECT_EQ(Read("@camera 0 0 0 0 25 3.4e38", &ok).camera.distance, 3.4e38f);
  EXPECT_TRUE(ok);
}

TEST(FieldExtend, LoadFieldExtendFillsTheRecordFromAFile) {
  ScratchFolder folder;
  const std::string path = folder.File("field01_env.txt");
  // The comment line and the CRLF line ends must be passed over by the parser.
  ScratchFolder::Write(path, "// field 01\r\n@camera 0 0 0 0 25 100\r\n@fog 50 400 128 128 160\r\n");
  SFieldMapInfo info;
  info.bgImage = "kept";
  EXPECT_TRUE(LoadFieldExtend(&info, path.c_str()));
  EXPECT_EQ(info.camera.distance, 100.0f);
  EXPECT_EQ(info.fogColor, 0xFF8080A0u);
  EXPECT_EQ(info.bgImage, "kept");  // not named in the file

  // @camera needs six numbers and gets two: the load fails, @specular before it stays stored and
  // the distance is still the constructor's 80.
  ScratchFolder::Write(path, "@specular\r\n@camera 1 2\r\n");
  SFieldMapInfo partial;
  EXPECT_FALSE(LoadFieldExtend(&partial, path.c_str()));
  EXPECT_EQ(partial.specularEnable, 1);
  EXPECT_EQ(partial.camera.distance, 80.0f);
}

}  // namespace
