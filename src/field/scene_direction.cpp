/*
 * Plays timed command lists on field objects. BeginSceneDirection copies an object's channels into
 * a new list entry and leaves it open in g_open; AddSceneCommand and EndSceneDirection then fill
 * and close that same entry. AdvanceSceneDirection moves the entry's clock, recomputes the
 * channels from the copy by running through the started commands, and writes the result to the
 * object. One-shot commands act on the object directly, in the step that passes their start.
 */
#include "field/scene_direction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>

#include "core/log.h"
#include "field/field_object.h"
#include "script/script_system.h"

namespace brosselt {

namespace {

// Shared entries: an evaluation keeps its direction alive while a script easing function
// runs, even when that function begins or ends directions meanwhile.
std::list<std::shared_ptr<SSceneDirection>>& Directions() {
  static std::list<std::shared_ptr<SSceneDirection>> list;
  return list;
}

// Stays the direction that begin made until end, whatever happens to the list meanwhile.
std::shared_ptr<SSceneDirection> g_open;

// N comes from the array itself, so the limit follows the field's size. A 36-character name for
// the 36-byte easing field is logged and cut to 35; null is stored as an empty name.
template <std::size_t N>
void CopyName(char (&field)[N], const char* name, const char* what) {
  const char* text = name ? name : "";
  if (std::strlen(text) >= N)
    LogPrint("scene direction: %s name \"%s\" is longer than %zu characters and is cut.", what, text, N - 1);
  std::snprintf(field, N, "%s", text);
}

// The channels as one flat array, so that a tween of any kind can address its components by index.
// Both Read functions and Write must keep the same layout.
struct Channels {
  float values[19];  // position 0-2, offset 3-5, scale 6-8, centre 9-11, angle 12-14, colour 15-18

  void Read(const CObject& object) {
    Put(0, object.GetPos());
    Put(3, object.GetOffset());
    Put(6, object.GetScale());
    Put(9, object.GetCenter());
    Put(12, object.GetAngle());
    const D3DXCOLOR& c = object.GetColor();
    values[15] = c.r, values[16] = c.g, values[17] = c.b, values[18] = c.a;
  }
  void Read(const SSceneDirection& d) {
    Put(0, d.position);
    Put(3, d.offset);
    Put(6, d.scale);
    Put(9, d.centre);
    Put(12, d.angle);
    values[15] = d.colour.r, values[16] = d.colour.g, values[17] = d.colour.b, values[18] = d.colour.a;
  }
  void Put(int at, const D3DXVECTOR3& v) { values[at] = v.x, values[at + 1] = v.y, values[at + 2] = v.z; }
  D3DXVECTOR3 Vector(int at) const { return {values[at], values[at + 1], values[at + 2]}; }
  void Write(CObject& object) const {
    object.SetPos(Vector(0));
    object.SetOffset(Vector(3));
    object.SetScale(Vector(6));
    object.SetCenter(Vector(9));
    object.SetAngle(Vector(12));
    object.SetColor(D3DXCOLOR(values[15], values[16], values[17], values[18]));
  }
};

// Where a tween kind's channel starts in Channels and how many components it has.
bool ChannelOf(std::int32_t kind, int* first, int* count) {
  // The channel kinds must stay consecutive and in the array's order, with colour last because it
  // alone has four components. Scale is kind 9, so it starts at (9 - 7) * 3 = 6; colour is 12 and
  // starts at 15.
  if (kind < kScenePosition || kind > kSceneColor) return false;
  *first = (kind - kScenePosition) * 3;
  *count = kind == kSceneColor ? 4 : 3;
  return true;
}

// Matches by pointer. A missing entry is no error: a script easing function may already have
// removed it during the evaluation.
void RemoveEntry(const std::shared_ptr<SSceneDirection>& direction) {
  auto& list = Directions();
  auto it = std::find(list.begin(), list.end(), direction);
  if (it != list.end()) list.erase(it);
}

// The one-shot commands, in the evaluation whose step passes their start.
void ActOnce(CObject& object, const SSceneCommand& c, double now) {
  switch (c.kind) {
    case kSceneTimeRate: object.SetTimeRate(c.rate); break;
    case kSceneActive: object.SetFlag(CObject::kActive, c.flag); break;
    case kSceneVisible: object.SetFlag(CObject::kVisible, c.flag); break;
    case kSceneRemove: object.SetFlag(CObject::kRemove, c.flag); break;
    case kSceneParam: object.SetParam(c.index, c.value); break;
    case kSceneAnime:
      object.ClearAnime();
      // The step usually lands a little past the start, so the overshoot is passed on: a start of
      // 2.0 met at clock 2.5 gives 0.5.
      object.SetAnime(c.anime, c.loop, now - c.start);
      break;
    case kSceneBackup: object.Backup(); break;
    default: break;
  }
}

// A command with its start, duration and easing (curve found by name).
SSceneCommand Timed(std::int32_t kind, double start, double duration, const char* easing) {
  SSceneCommand c;
  c.kind = kind;
  c.start = start;
  c.duration = duration;
  CopyName(c.easing, easing, "easing");
  // Looks up the stored copy, so a name that was cut is searched for here and called as a script
  // function in the same cut form.
  c.curve = velmora::easing::find_curve(c.easing);
  return c;
}

}  // namespace

SSceneCommand SceneTween(std::int32_t kind, double start, double duration, const char* easing, float x, float y,
                         float z, float w) {
  SSceneCommand c = Timed(kind, start, duration, easing);
  c.target[0] = x, c.target[1] = y, c.target[2] = z, c.target[3] = w;
  return c;
}

SSceneCommand SceneTimeRate(double start, double duration, const char* easing, double rate) {
  SSceneCommand c = Timed(kSceneTimeRate, start, duration, easing);
  c.rate = rate;
  return c;
}

SSceneCommand SceneFlag(std::int32_t kind, double start, bool flag) {
  SSceneCommand c = SceneMark(kind, start);
  c.flag = flag;
  return c;
}

SSceneCommand SceneParam(double start, std::int32_t index, std::int32_t value) {
  SSceneCommand c = SceneMark(kSceneParam, start);
  c.index = index;
  c.value = value;
  return c;
}

SSceneCommand SceneAnime(double start, double duration, const char* name, bool loop) {
  SSceneCommand c = SceneMark(kSceneAnime, start);
  c.duration = duration;
  CopyName(c.anime, name, "animation");
  c.loop = loop;
  return c;
}

SSceneCommand SceneMark(std::int32_t kind, double start) {
  SSceneCommand c;
  c.kind = kind;
  c.start = start;
  return c;
}

float EaseSceneCommand(const SSceneCommand& c, double p) {
  if (c.curve) return c.curve(p);
  if (c.easing[0] == '\0') return static_cast<float>(p);
  ScriptStack* stack = GetScriptStack();
  if (!stack) return static_cast<float>(p);
  const ScriptValues arguments{ScriptValue::FromNumber(p)};
  ScriptValues results;
  if (!stack->lua.CallFunction(c.easing, &results, 1, &arguments)) return static_cast<float>(p);
  // A result of 0 leaves a tween's channel at the value it started from.
  if (results.empty() || results[0].type != ScriptValue::Number) return 0.0f;
  return static_cast<float>(results[0].value.number);
}

bool BeginSceneDirection(const std::shared_ptr<CObject>& object) {
  if (!object) return false;
  // Comes before the new entry is added, so an object has one direction at most and
  // FindSceneDirection can stop at its first match.
  RemoveSceneDirection(object.get());
  // Directions whose objects are gone can never play again.
  Directions().remove_if([](const std::shared_ptr<SSceneDirection>& d) { return d->object.expired() && d != g_open; });
  auto direction = std::make_shared<SSceneDirection>();
  direction->object = object;
  direction->position = object->GetPos();
  direction->offset = object->GetOffset();
  direction->scale = object->GetScale();
  direction->centre = object->GetCenter();
  direction->angle = object->GetAngle();
  direction->colour = object->GetColor();
  Directions().push_back(direction);
  // The list and g_open share one entry, so commands added later are seen by the next evaluation
  // without being copied over.
  g_open = std::move(direction);
  return true;
}

void AddSceneCommand(const SSceneCommand& command) {
  if (g_open) g_open->commands.push_back(command);
}

bool EndSceneDirection(double time) {
  if (!g_open) return false;
  g_open->commands.push_back(SceneMark(kSceneEnd, time));
  g_open.reset();
  return true;
}

std::int32_t OpenSceneObjectId() {
  if (!g_open) return 0;
  const std::shared_ptr<CObject> object = g_open->object.lock();
  return object ? object->id : 0;
}

std::shared_ptr<SSceneDirection> FindSceneDirection(const CObject* object) {
  if (!object) return {};
  for (const auto& d : Directions()) {
    // Locking first also keeps the entry of a destroyed object from matching a new object at the
    // same address.
    const std::shared_ptr<CObject> o = d->object.lock();
    if (o && o.get() == object) return d;
  }
  return {};
}

bool RemoveSceneDirection(const CObject* object) {
  const std::shared_ptr<SSceneDirection> d = FindSceneDirection(object);
  if (!d) return false;
  RemoveEntry(d);
  return true;
}

bool AdvanceSceneDirection(const std::shared_ptr<CObject>& object, double step) {
  // This shared copy keeps the entry valid to the end of the function even if an easing function
  // clears the list. A null object finds nothing and ends here.
  const std::shared_ptr<SSceneDirection> d = FindSceneDirection(object.get());
  if (!d) return false;
  if (d->commands.empty()) {
    // A direction still open waits for the commands its script is about to add.
    if (d != g_open) RemoveEntry(d);
    return false;
  }
  const double old = d->clock;
  d->clock += step;
  const double now = d->clock;

  // `current` holds the values for this moment, `base` the end values of the commands so far, from
  // which the next tween starts. With x going 0 to 10 over clock 0-2 and then to 20 over 2-4,
  // linear, clock 3 gives base 10 and current 10 + 10 * 0.5 = 15. Commands chain in the order they
  // were added, not by start time.
  Channels current, base;
  current.Read(*d);
  base = current;
  bool end = false;
  // By index and by copy: a script easing function may add commands meanwhile.
  for (std::size_t i = 0; i < d->commands.size(); ++i) {
    const SSceneCommand c = d->commands[i];
    // A command starting exactly now waits for the next step; the negated test also skips a NaN
    // start.
    if (!(c.start < now)) continue;
    // True in one step only while the clock moves forward: for start 1.0, the step 0.9 to 1.0 does
    // not cross it, 1.0 to 1.1 does. A one-shot added with a start already behind the clock does
    // not fire.
    const bool crossed = old <= c.start && now > c.start;
    // Zero duration counts as finished at once and avoids the division. Otherwise start 1,
    // duration 4 and clock 2 give 0.25.
    double p = c.duration == 0.0 ? 1.0 : (now - c.start) / c.duration;
    if (p > 1.0) p = 1.0;
    // Also turns NaN, and the negative progress of a negative duration, into 0.
    if (!(p > 0.0)) p = 0.0;
    const float e = EaseSceneCommand(c, p);
    // The end value is eased too, as a script function need not return 1 for 1. If it returns 0.5,
    // a tween from 0 to 10 ends at 5 and the next one starts there.
    const float f = EaseSceneCommand(c, 1.0);
    int first = 0, count = 0;
    if (c.kind == kSceneEnd) {
      // Only noted here, so that the remaining commands still count and the final values are
      // written before the entry goes.
      end = true;
    } else if (ChannelOf(c.kind, &first, &count)) {
      for (int k = 0; k < count; ++k) {
        const float target = c.target[k];
        if (std::isnan(target)) continue;
        const float from = base.values[first + k];
        current.values[first + k] = from + (target - from) * e;
        base.values[first + k] = from + (target - from) * f;
      }
    } else if (c.kind == kSceneRestore) {
      // Runs in every evaluation after its start, not just once, because each replay begins at the
      // old snapshot again. Rereading the object discards what earlier commands computed, and
      // later tweens start from the restored values.
      object->Restore();
      current.Read(*object);
      base = current;
    } else if (crossed) {
      ActOnce(*object, c, now);
    }
  }
  // Writes all the channels, including those no command touches, so changes made to them elsewhere
  // are overwritten while the direction plays.
  current.Write(*object);
  if (end) RemoveEntry(d);
  return true;
}

void ClearSceneDirections() {
  g_open.reset();
  Directions().clear();
}

// Includes the open direction, and entries whose objects are gone until the next
// BeginSceneDirection drops them.
std::size_t SceneDirectionCount() { return Directions().size(); }

}  // namespace brosselt
