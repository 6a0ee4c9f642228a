// The field extension reader: one keyword at a time, each with its arguments, into the
// settings record; the first error ends the parse and keeps what was stored before it.
#include "field/field_extend.h"

#include <cmath>

#include "core/files/file_access.h"
#include "field/extend_messages.h"
#include "field/keyword_args.h"

namespace {

using A = KeywordArgs;

// Packs three integers into an opaque colour word. Each channel keeps only its low byte and is not
// clamped, so 256 becomes 0 and -1 becomes 255; {255, 128, 0} gives 0xFFFF8000. The alpha is fixed
// at 0xFF, so the result is never 0, the value that means "no background colour".
D3DCOLOR ColourWord(const std::int32_t rgb[3]) {
  return 0xFF000000u | (static_cast<std::uint32_t>(rgb[0]) & 0xFF) << 16 |
         (static_cast<std::uint32_t>(rgb[1]) & 0xFF) << 8 | (static_cast<std::uint32_t>(rgb[2]) & 0xFF);
}

// Unlike ColourWord this neither masks nor clamps: 255 gives 1.0 and 510 gives 2.0, so a file can
// ask for a light brighter than full.
D3DCOLORVALUE LightColour(const std::int32_t rgb[3]) {
  return {static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
          static_cast<float>(rgb[2]) / 255.0f, 1.0f};
}

// Stops at the first argument that is not read; the values before it are already written. Callers
// that must not leave a half-changed group in the record therefore read into a local array first.
bool Ints(A& args, std::int32_t* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!args.Int(&values[i])) return false;
  return true;
}

bool Reals(A& args, float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!args.Real(&values[i])) return false;
  return true;
}

}  // namespace

// Angles (0, 0) give (1, 0, 0), (90, 0) give (0, 0, 1), and an elevation of 90 gives (0, 1, 0)
// whatever the turn. The formula already has unit length, so normalizing only takes out rounding.
D3DVECTOR FieldLightDirection(float a1Degrees, float a2Degrees) {
  const float a1 = a1Degrees * kFieldDegree, a2 = a2Degrees * kFieldDegree;
  D3DXVECTOR3 d(std::cos(a1) * std::cos(a2), std::sin(a2), std::sin(a1) * std::cos(a2));
  D3DXVec3Normalize(&d, &d);
  return d;
}

CFieldExtend::CFieldExtend(SFieldMapInfo* target) : CTextLoader("CFieldExtend"), info_(target) {}

CFieldExtend::~CFieldExtend() = default;

// Relies on ReadKeyword consuming exactly its own arguments, so that the next token fetched here
// is a keyword again.
bool CFieldExtend::Parse(const char* token) {
  for (; token; token = NextToken())
    if (!ReadKeyword(token)) return false;
  return true;
}

// Returns false to end the parse. Most branches store only after all their required arguments are
// read; @bg_image, @sky and @camera_offset read straight into the record, so an error part way
// leaves their earlier values changed.
bool CFieldExtend::ReadKeyword(const char* keyword) {
  SFieldMapInfo& f = *info_;
  D3DLIGHT9& light = f.lights[0];
  auto is = [keyword](const char* word) { return Equal(keyword, word); };

  // The title's values are read only to check them and move past them; nothing goes into the
  // record.
  if (is("@title")) {
    A args(*this, kTitle);
    std::string name;
    std::int32_t n[11] = {};
    if (!args.Name(&name) || !Ints(args, n, 6)) return false;
    for (int i = 6; i < 11; ++i) {
      const A::Optional got = args.OptionalInt(&n[i]);
      // The last five integers are optional: running out of them is a success, a malformed one is
      // an error.
      if (got != A::kGot) return got == A::kAbsent;
    }
    // One further token after the eleventh integer is dropped unless it is a keyword.
    if (const char* extra = NextToken(); extra && IsKeyword(extra)) PushBack();
    return true;
  }
  if (is("@bg_image")) {
    A args(*this, kBgImage);
    if (!args.Name(&f.bgImage) || !args.Real(&f.bgScaleU) || !args.Real(&f.bgScaleV)) return false;
    // A picture without a colour is drawn white, that is, untinted. A colour given earlier stays,
    // even black, because ColourWord stores that as 0xFF000000, and a later @bg_color simply
    // replaces the white.
    if (f.bgColor == 0) f.bgColor = 0xFFFFFFFF;
    return true;
  }
  if (is("@bg_color") || is("@ambient")) {
    const bool bg = is("@bg_color");
    A args(*this, bg ? kBgColor : kAmbient);
    std::int32_t rgb[3];
    if (!Ints(args, rgb, 3)) return false;
    (bg ? f.bgColor : f.ambient) = ColourWord(rgb);
    return true;
  }
  if (is("@bg_form")) {
    A args(*this, kBgForm);
    const char* word = args.Word();
    if (!word) return false;
    static constexpr const char* kForms[] = {"flat", "pipe", "sphere", "landscape"};
    for (std::int32_t i = 0; i < 4; ++i) {
      if (Equal(word, kForms[i])) {
        f.bgForm = i;
        // Only "landscape" (index 3) goes on to look for a height, and it may be left out; the
        // other forms take no argument.
        return i != 3 || args.OptionalReal(&f.landscapeHeight) != A::kWrong;
      }
    }
    return args.Fail(word);
  }
  if (is("@sky")) {
    A args(*this, kSky);
    return args.Name(&f.sky) && args.Real(&f.skyScrollU) && args.Real(&f.skyScrollV);
  }
  if (is("@camera")) {
    A args(*this, kCamera);
    float v[6];
    if (!Reals(args, v, 6)) return false;
    f.SetCamera({v[0], v[1], v[2], v[3] * kFieldDegree, v[4] * kFieldDegree, v[5]});
    return true;
  }
  if (is("@camera_pos")) {
    A args(*this, kCameraPos);
    float v[6];
    if (!Reals(args, v, 6)) return false;
    f.cameraMin.targetX = v[0], f.cameraMin.targetY = v[1], f.cameraMin.targetZ = v[2];
    f.cameraMax.targetX = v[3], f.cameraMax.targetY = v[4], f.cameraMax.targetZ = v[5];
    return true;
  }
  if (is("@camera_axis")) {
    A args(*this, kCameraAxis);
    float v[2];
    if (!Reals(args, v, 2)) return false;
    f.cameraMin.yaw = v[0] * kFieldDegree;
    // Limits of 350 and 10 degrees describe a range across zero: the upper one is raised by a turn
    // to 370, leaving a range of 20 degrees.
    f.cameraMax.yaw = v[1] * kFieldDegree;
    // Whole turns up to the lower limit, counted at once (a huge limit takes no longer).
    f.cameraMax.yaw = static_cast<float>(RaiseYawLimit(f.cameraMin.yaw, f.cameraMax.yaw));
    return true;
  }
  if (is("@camera_angle") || is("@camera_zoom")) {
    const bool angle = is("@camera_angle");
    A args(*this, angle ? kCameraAngle : kCameraZoom);
    float v[2];
    if (!Reals(args, v, 2)) return false;
    // Pitch limits come in degrees and are stored in radians, while distances are stored as
    // written.
    if (angle) {
      f.cameraMin.pitch = v[0] * kFieldDegree;
      f.cameraMax.pitch = v[1] * kFieldDegree;
    } else {
      f.cameraMin.distance = v[0];
      f.cameraMax.distance = v[1];
    }
    return true;
  }
  if (is("@camera_speed")) {
    A args(*this, kCameraSpeed);
    float v[6];
    if (!Reals(args, v, 6)) return false;
    f.cameraSpeed = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
  }
  if (is("@camera_offset")) {
    A args(*this, kCameraOffset);
    return Reals(args, f.cameraOffset, 3);
  }
  if (is("@perspective")) {
    A args(*this, kPerspective);
    float v[3];
    if (!Reals(args, v, 3)) return false;
    f.fov = v[0] * kFieldDegree;
    f.zNear = v[1];
    f.zFar = v[2];
    float aspect = 0.0f;
    const A::Optional got = args.OptionalReal(&aspect);
    // Without a fourth argument the aspect is the screen's, so the keyword replaces any aspect set
    // before.
    f.aspect = got == A::kGot ? aspect : ScreenAspect();
    return got != A::kWrong;
  }
  if (is("@light")) {
    A args(*this, kLight);
    std::int32_t rgb[3];
    float angles[2];
    if (!Ints(args, rgb, 3) || !Reals(args, angles, 2)) return false;
    light.Diffuse = LightColour(rgb);
    light.Specular = light.Diffuse;
    // Ambient is a tenth of the diffuse colour: a channel of 200 gives about 0.784 diffuse and
    // 0.078 ambient. Since this keyword sets all three colours, @light_specular and @light_ambient
    // take effect only when they come after it.
    light.Ambient = {light.Diffuse.r * 0.1f, light.Diffuse.g * 0.1f, light.Diffuse.b * 0.1f, 0.1f};
    light.Direction = FieldLightDirection(angles[0], angles[1]);
    f.lightEnable[0] = 1;
    return true;
  }
  if (is("@light_diffuse") || is("@light_specular") || is("@light_ambient")) {
    const bool diffuse = is("@light_diffuse"), specular = is("@light_specular");
    A args(*this, diffuse ? kLightDiffuse : specular ? kLightSpecular : kLightAmbient);
    std::int32_t rgb[3];
    if (!Ints(args, rgb, 3)) return false;
    (diffuse ? light.Diffuse : specular ? light.Specular : light.Ambient) = LightColour(rgb);
    // Only the diffuse colour switches the light on; the specular or ambient colour alone leaves
    // the switch as it was.
    if (diffuse) f.lightEnable[0] = 1;
    return true;
  }
  if (is("@light_dir")) {
    A args(*this, kLightDir);
    float angles[2];
    if (!Reals(args, angles, 2)) return false;
    light.Direction = FieldLightDirection(angles[0], angles[1]);
    return true;
  }
  if (is("@specular")) {
    f.specularEnable = 1;
    return true;
  }
  if (is("@fog")) {
    A args(*this, kFog);
    float range[2];
    std::int32_t rgb[3];
    if (!Reals(args, range, 2) || !Ints(args, rgb, 3)) return false;
    f.fogStart = range[0];
    f.fogEnd = range[1];
    f.fogColor = ColourWord(rgb);
    f.fogEnable = 1;
    return true;
  }
  if (is("@shadow")) {
    A args(*this, kShadow);
    float v[2];
    if (!Reals(args, v, 2)) return false;
    f.shadowParams[0] = v[0];
    f.shadowParams[1] = v[1];
    return args.OptionalReal(&f.shadowParams[2]) != A::kWrong;
  }
  if (is("@shadowmap")) {
    // Never fails: an argument that is not a number is handed back for the parse loop.
    f.shadowMapDensity = 0.7f;
    f.shadowMapBias = 0.01f;
    // The numbers replace the defaults in order: "@shadowmap 0.5" gives density 0.5 and keeps bias
    // 0.01. A bare keyword still switches the shadow map on, as the default density is not 0.
    for (float* value : {&f.shadowMapDensity, &f.shadowMapBias}) {
      const char* token = NextToken();
      if (!token) break;
      if (!IsNumber(token)) {
        PushBack();
        break;
      }
      *value = ReadFloat(token);
    }
    return true;
  }
  if (is("@glare")) {
    // The defaults are stored first, so a bare @glare already switches glare on: directions and
    // steps are both above 0.
    f.glareStrength = 0.3f;
    f.glareBlend = 0.0f;
    f.glareSpread = 0.06f;
    f.glareDirections = 4;
    f.glareSteps = 2;
    A args(*this, kGlare);
    for (float* value : {&f.glareStrength, &f.glareBlend, &f.glareSpread}) {
      const A::Optional got = args.OptionalReal(value);
      // Arguments go by position, so the first one left out ends the list and the remaining fields
      // keep the defaults above.
      if (got != A::kGot) return got == A::kAbsent;
    }
    const A::Optional got = args.OptionalInt(&f.glareDirections);
    if (got != A::kGot) return got == A::kAbsent;
    return args.OptionalInt(&f.glareSteps) != A::kWrong;
  }
  // A word that matches no keyword is an error and ends the parse.
  Error(kBadData, keyword);
  return false;
}

bool LoadFieldExtend(SFieldMapInfo* info, const char* path) {
  if (!info || !path || !LocateFile(path, nullptr, nullptr)) return false;
  CFieldExtend reader(info);
  return reader.Load(path);
}
